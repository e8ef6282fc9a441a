/*
 * Keeps one table from service name to factory: add fills it, find returns the factory or null,
 * and names lists the keys in the map's sorted order. The table is built on first use, so add
 * works even during static initialisation.
 */
#include <map>

#include "tools/pagehost/scenario/IScenarioService.h"

namespace PageHost {
namespace ScenarioServices {
namespace {

std::map<std::string, ScenarioServiceFactory>& table() {
  static std::map<std::string, ScenarioServiceFactory> services;
  return services;
}

}  // namespace

void add(char const* name, ScenarioServiceFactory factory) {
  // Adding a name again replaces the earlier factory.
  table()[name] = factory;
}

ScenarioServiceFactory find(std::string const& name) {
  auto found = table().find(name);
  return found == table().end() ? nullptr : found->second;
}

std::vector<std::string> names() {
  std::vector<std::string> list;
  for (auto const& entry : table()) list.push_back(entry.first);
  return list;
}

}  // namespace ScenarioServices
}  // namespace PageHost
