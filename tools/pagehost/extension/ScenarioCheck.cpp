// The scenario check the UI program runs before it loads the page: the same loader and
// services as the run, in the UI's process (dlopen of this extension).
#include <glib.h>

#include <set>
#include <string>
#include <vector>

#include "tools/pagehost/scenario/CScenario.h"

extern "C" __attribute__((visibility("default"))) int pagehost_check_scenario(char const* path,
                                                                              char** error) {
  PageHost::ScenarioServiceMap services = PageHost::makeScenarioServices();
  std::set<std::string> down;
  std::vector<PageHost::SScenarioStep> steps;
  std::string reason;
  if (PageHost::loadScenario(path, services, down, steps, reason)) return 1;
  if (error != nullptr) *error = g_strdup(reason.c_str());
  return 0;
}
