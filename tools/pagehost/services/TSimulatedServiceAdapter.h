#pragma once

#include <string>

#include "tools/pagehost/scenario/IScenarioService.h"

namespace PageHost {

// A simulated service of testing/services/simulated driven by the scenario, under the role
// the library's client uses on this screen. Requests and attributes are named as in the
// interface (its toString table); values are scalar and enumeration attributes given as
// numbers or booleans, applied as a step of the service that sends that attribute alone.
// TService: a CSimulatedService with libraryRole(), setScenario() and getScenario().
// TUpdateId: the interface's update id enumeration; toName: its toString.
template <typename TService, typename TUpdateId, char const* (*toName)(TUpdateId)>
class TSimulatedServiceAdapter : public IScenarioService {
 public:
  TSimulatedServiceAdapter() : mService(TService::libraryRole()) {}

  bool setValue(std::string const& name, CJsonValue const& value, XPB::DataStateType state,
                std::string& error) override {
    unsigned int id = 0;
    if (!find(kAttributeBase, name, id)) {
      error = "unknown value \"" + name + "\"";
      return false;
    }
    unsigned long long raw = 0;
    if (value.type == CJsonValue::BOOLEAN) {
      raw = value.boolean ? 1 : 0;
    } else if (value.isInteger() && value.number >= 0) {
      raw = static_cast<unsigned long long>(value.number);
    } else {
      error = "\"" + name + "\" takes a number from 0 or a boolean";
      return false;
    }
    // Only this attribute goes out: the service's others are not sent again, so a trigger
    // that stays at 1 does not fire once more.
    if (!mService.stepAlone(SStep{id, raw})) {
      error = "\"" + name + "\" is not a scalar or enumeration value";
      return false;
    }
    auto scenario = mService.getScenario();
    SAttributeState& attribute = scenario.attributes[id];
    if (attribute.hasValue && attribute.state == state) return true;
    // A new data state is a new scenario, which sends every attribute again.
    attribute.hasValue = true;
    attribute.state = state;
    scenario.steps.clear();
    mService.setScenario(scenario);
    return true;
  }

  bool setRequest(std::string const& name, SRequestAnswer const& answer,
                  std::string& error) override {
    unsigned int id = 0;
    if (!find(0, name, id)) {
      error = "unknown request \"" + name + "\"";
      return false;
    }
    auto scenario = mService.getScenario();
    SRequestBehaviour& behaviour = scenario.requests[id];
    behaviour.mode = answer.mode == SRequestAnswer::FAIL     ? ERequestMode::FAIL
                     : answer.mode == SRequestAnswer::SILENT ? ERequestMode::SILENT
                                                             : ERequestMode::ANSWER;
    behaviour.resultCode = answer.resultCode;
    scenario.steps.clear();
    mService.setScenario(scenario);
    return true;
  }

  bool up() override { return mService.up(); }
  void down() override { mService.down(); }

  TService& service() { return mService; }

 private:
  static constexpr unsigned int kAttributeBase = 0xC0000000u;
  static constexpr unsigned int kMaxIds = 1024;

  // The update id of `name` counting from `base` (requests from 0, attributes from
  // 0xC0000000) in the interface's table.
  static bool find(unsigned int base, std::string const& name, unsigned int& id) {
    std::string const wanted = "UPD_ID_" + name;
    for (unsigned int k = 0; k < kMaxIds; ++k) {
      std::string const known = toName(static_cast<TUpdateId>(base + k));
      if (known == "UPD_ID_NOP") return false;
      if (known == wanted) {
        id = base + k;
        return true;
      }
    }
    return false;
  }

  TService mService;
};

}  // namespace PageHost
