/*
 * Runs the simulated services and plays the scenario's timed steps on them. start() builds and
 * configures the services, startClock() sets one GLib timer per step, and stop() cancels the
 * timers still pending and takes the services down. start() has to come first, because the timers
 * are made from the steps it loads.
 */
#include "tools/pagehost/scenario/CSimulatedCar.h"

#include <stdio.h>

namespace PageHost {

CSimulatedCar::~CSimulatedCar() {
  stop();
}

bool CSimulatedCar::start(std::string const& scenarioFile, std::string& error) {
  mServices = makeScenarioServices();
  std::set<std::string> down;
  if (!scenarioFile.empty() && !loadScenario(scenarioFile, mServices, down, mSteps, error)) {
    return false;
  }
  for (auto& service : mServices) {
    if (down.count(service.first) == 0) service.second->up();
  }
  return true;
}

void CSimulatedCar::startClock(Log log) {
  mLog = std::move(log);
  // The timers keep pointers into this vector, so it must not reallocate while it is being filled.
  mTimerData.reserve(mSteps.size());
  for (size_t i = 0; i < mSteps.size(); ++i) {
    mTimerData.push_back(STimer{this, i});
    mTimers.push_back(g_timeout_add(mSteps[i].at, runStep, &mTimerData.back()));
  }
}

gboolean CSimulatedCar::runStep(gpointer data) {
  STimer* timer = static_cast<STimer*>(data);
  // Returning G_SOURCE_REMOVE ends this timer, so its id is cleared first and stop() will not
  // remove it again.
  timer->car->mTimers[timer->step] = 0;
  timer->car->apply(timer->car->mSteps[timer->step]);
  return G_SOURCE_REMOVE;
}

void CSimulatedCar::apply(SScenarioStep const& step) {
  IScenarioService* service = mServices[step.service].get();
  char at[32];
  snprintf(at, sizeof(at), "%.2f s", step.at / 1000.0);
  std::string line = std::string("scenario at ") + at + ": " + step.service;
  std::string error;
  switch (step.kind) {
    case SScenarioStep::SET:
      service->setValue(step.name, step.value, XPB::DATA_STATE_VALID, error);
      line += " " + step.name + " = " + step.value.toString();
      break;
    case SScenarioStep::DOWN:
      service->down();
      line += " down";
      break;
    case SScenarioStep::UP:
      service->up();
      line += " up";
      break;
  }
  if (mLog) mLog(line);
}

void CSimulatedCar::stop() {
  for (guint timer : mTimers) {
    if (timer != 0) g_source_remove(timer);
  }
  mTimers.clear();
  for (auto& service : mServices) service.second->down();
}

}  // namespace PageHost
