#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/pagehost/scenario/IScenarioService.h"

namespace PageHost {

// A timed step: at `at` ms after the first page load, a value is set or the service goes
// down or up.
struct SScenarioStep {
  enum EKind { SET, DOWN, UP };
  unsigned int at = 0;
  std::string service;
  EKind kind = SET;
  std::string name;
  CJsonValue value;
};

// One service of every registered name, with its defaults (the default car), joined.
ScenarioServiceMap makeScenarioServices();

// Reads a scenario file into `services` (values, states and request answers), the services
// that start down, and the steps in time order. False with "FILE:LINE: reason" for a file
// that cannot be read or parsed, or that names an unknown service, value or request.
//
// {"services": {"NAME": {"up": false, "values": {"Attr": 1}, "states": {"Attr": "invalid"},
//                        "requests": {"requestX": "answer" | "silent" | {"fail": 6}}}},
//  "steps": [{"at": 500, "service": "NAME", "set": {"Attr": 2}},
//            {"at": 900, "service": "NAME", "down": true}, {"at": 1200, ..., "up": true}]}
bool loadScenario(std::string const& path, ScenarioServiceMap& services,
                  std::set<std::string>& downAtStart, std::vector<SScenarioStep>& steps,
                  std::string& error);

}  // namespace PageHost
