#pragma once

#include <glib.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/pagehost/scenario/CScenario.h"

namespace PageHost {

// The simulated car of one page-host run: every registered service on the process's bus,
// configured by the scenario, and the scenario's timed steps on the main loop.
class CSimulatedCar {
 public:
  using Log = std::function<void(std::string const& line)>;

  ~CSimulatedCar();

  // Loads the scenario (none: the default car) and brings the services up.
  bool start(std::string const& scenarioFile, std::string& error);
  // The timed steps begin (at the first page load); `log` tells each one as it happens.
  void startClock(Log log);
  // Timers cancelled, every service down.
  void stop();

 private:
  static gboolean runStep(gpointer data);
  void apply(SScenarioStep const& step);

  ScenarioServiceMap mServices;
  std::vector<SScenarioStep> mSteps;
  std::vector<guint> mTimers;
  Log mLog;
  struct STimer {
    CSimulatedCar* car;
    size_t step;
  };
  std::vector<STimer> mTimerData;
};

}  // namespace PageHost
