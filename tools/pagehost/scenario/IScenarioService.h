#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/xpb/XPBTypes.h"
#include "tools/pagehost/scenario/CJsonValue.h"

namespace pagehost {

// What a request does in the scenario.
struct SRequestAnswer {
  enum EMode { ANSWER, FAIL, SILENT };
  EMode mode = ANSWER;
  unsigned int resultCode = XPB::RESULT_FAILED;
};

class IScenarioService;
using ScenarioServiceMap = std::map<std::string, std::unique_ptr<IScenarioService>>;

// One simulated service as the scenario drives it, under the name the scenario uses for it
// (the bus interface's). A service plugs in with PAGEHOST_SCENARIO_SERVICE. Its defaults are
// the default car: up, with plausible values. Setters return false with the reason for an
// unknown name or a value of the wrong kind; the caller adds file and line.
class IScenarioService {
 public:
  virtual ~IScenarioService() = default;

  // An attribute's value and data state (sent to subscribers when up), or a value the service
  // tells (an information, sent when up).
  virtual bool setValue(std::string const& name, CJsonValue const& value, XPB::DataStateType state,
                        std::string& error) = 0;
  // The data state of an attribute, keeping its value.
  virtual bool setState(std::string const& name, XPB::DataStateType state, std::string& error) = 0;
  // True for a value that the service tells (an information) rather than keeps: a scenario
  // gives it in a step, since nobody hears it before the page runs.
  virtual bool isInformation(std::string const& name) const = 0;
  virtual bool setRequest(std::string const& name, SRequestAnswer const& answer,
                          std::string& error) = 0;
  // How the service answers one of its functions (the tele-app's EFI functions); the others
  // have none.
  virtual bool setFunction(std::string const& name, CJsonValue const& /*value*/,
                           std::string& error) {
    error = "has no functions to answer (\"" + name + "\")";
    return false;
  }
  virtual bool up() = 0;
  virtual void down() = 0;
  // Once every service of the car exists, before any is up: a service that plays together
  // with another takes it here.
  virtual void join(ScenarioServiceMap const& /*services*/) {}
};

using ScenarioServiceFactory = std::unique_ptr<IScenarioService> (*)();

// The services a scenario may name, registered at load time.
namespace ScenarioServices {

void add(char const* name, ScenarioServiceFactory factory);
// Null for an unknown name.
ScenarioServiceFactory find(std::string const& name);
std::vector<std::string> names();

}  // namespace ScenarioServices

struct SScenarioServiceRegistration {
  SScenarioServiceRegistration(char const* name, ScenarioServiceFactory factory) {
    ScenarioServices::add(name, factory);
  }
};

}  // namespace pagehost

#define PAGEHOST_SCENARIO_SERVICE(Class, name)                                   \
  static ::pagehost::SScenarioServiceRegistration const sScenarioService##Class( \
      name, []() -> std::unique_ptr<::pagehost::IScenarioService> {              \
        return std::unique_ptr<::pagehost::IScenarioService>(new Class);         \
      })
