/*
 * Builds the simulated services and configures them from a scenario file. loadScenario reads the
 * whole file, has parseJson turn it into a tree and gives the tree to a CLoader, which checks each
 * entry and passes it to the service it names. Timed steps are not applied here: they are tried on
 * a second, private set of services and collected in time order for the caller. Every check
 * returns false after storing one message with file and line, and its callers return at once, so
 * the first fault in the file is the one reported.
 */
#include "tools/pagehost/scenario/CScenario.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace PageHost {
namespace {

class CLoader {
 public:
  CLoader(std::string const& path, ScenarioServiceMap& services)
      : mPath(path), mServices(services), mScratch(makeScenarioServices()) {}

  bool fail(int line, std::string const& reason) {
    mError = mPath + ":" + std::to_string(line) + ": " + reason;
    return false;
  }
  std::string const& error() const { return mError; }

  bool expect(CJsonValue const& value, CJsonValue::EType type, std::string const& what) {
    if (value.type == type) return true;
    // A blank value of the wanted type lends its typeName(), which gives texts such as: "steps"
    // must be an array, not a number.
    CJsonValue kind;
    kind.type = type;
    return fail(value.line, what + " must be " + kind.typeName() + ", not " + value.typeName());
  }

  bool onlyMembers(CJsonValue const& object, std::vector<std::string> const& allowed,
                   std::string const& where) {
    auto const* unknown = object.memberNotIn(allowed);
    if (unknown == nullptr) return true;
    return fail(unknown->second.line, "unknown member \"" + unknown->first + "\" in " + where);
  }

  bool state(CJsonValue const& value, XPB::DataStateType& state) {
    static char const* const kStates[] = {"unknown", "invalid", "valid"};
    for (int i = 0; i < 3; ++i) {
      if (value.type == CJsonValue::STRING && value.text == kStates[i]) {
        // The position in kStates is cast straight to the enum, so the order of the list must
        // match the numeric values of XPB::DataStateType.
        state = static_cast<XPB::DataStateType>(i);
        return true;
      }
    }
    return fail(value.line, "a data state is \"valid\", \"invalid\" or \"unknown\"");
  }

  bool answer(CJsonValue const& value, SRequestAnswer& answer) {
    if (value.type == CJsonValue::STRING && (value.text == "answer" || value.text == "silent")) {
      answer.mode = value.text == "answer" ? SRequestAnswer::ANSWER : SRequestAnswer::SILENT;
      return true;
    }
    // Only an object with "fail" as its single member gives a code. Other shapes leave it null and
    // get the same message as a bad code.
    CJsonValue const* code = value.type == CJsonValue::OBJECT && value.members.size() == 1
                                 ? value.member("fail")
                                 : nullptr;
    // The range is checked before the cast below, since converting a double that does not fit an
    // unsigned int is undefined. {"fail": 6} gives mode FAIL with result code 6.
    if (code == nullptr || !code->isInteger() || code->number < 0 || code->number > 0xFFFF) {
      return fail(value.line,
                  "a request answers \"answer\", \"silent\" or {\"fail\": result code}");
    }
    answer.mode = SRequestAnswer::FAIL;
    answer.resultCode = static_cast<unsigned int>(code->number);
    return true;
  }

  bool service(std::string const& name, CJsonValue const& part, std::set<std::string>& down) {
    // load() has already checked the name, so the subscript finds an entry and does not insert an
    // empty one.
    IScenarioService* service = mServices[name].get();
    std::string const where = "service \"" + name + "\"";
    if (!expect(part, CJsonValue::OBJECT, where) ||
        !onlyMembers(part, {"up", "values", "states", "requests", "functions"}, where)) {
      return false;
    }
    std::string reason;
    CJsonValue const* up = part.member("up");
    if (up != nullptr) {
      if (!expect(*up, CJsonValue::BOOLEAN, "\"up\"")) return false;
      // Only noted here: bringing services up is left to the caller, which can skip the names
      // collected in this set.
      if (!up->boolean) down.insert(name);
    }
    // States are read before values because setValue takes both together: "Attr": 1 under "values"
    // and "Attr": "invalid" under "states" become one call with 1 and invalid. A value with no
    // entry here counts as valid.
    std::map<std::string, XPB::DataStateType> states;
    CJsonValue const* stateList = part.member("states");
    if (stateList != nullptr) {
      if (!expect(*stateList, CJsonValue::OBJECT, "\"states\"")) return false;
      for (auto const& entry : stateList->members) {
        if (!state(entry.second, states[entry.first])) return false;
      }
    }
    // Names whose state was already set along with their value, so that the later pass over the
    // states skips them.
    std::set<std::string> valued;
    if (CJsonValue const* list = part.member("values")) {
      if (!expect(*list, CJsonValue::OBJECT, "\"values\"")) return false;
      for (auto const& entry : list->members) {
        if (service->isInformation(entry.first)) {
          return fail(entry.second.line,
                      where + ": \"" + entry.first + "\" is an information: a step tells it");
        }
        auto found = states.find(entry.first);
        XPB::DataStateType const valueState =
            found != states.end() ? found->second : XPB::DATA_STATE_VALID;
        if (!service->setValue(entry.first, entry.second, valueState, reason)) {
          return fail(entry.second.line, where + ": " + reason);
        }
        valued.insert(entry.first);
      }
    }
    // A state without a value applies to the attribute's default value.
    if (stateList != nullptr) {
      for (auto const& entry : stateList->members) {
        if (valued.count(entry.first) != 0) continue;
        if (!service->setState(entry.first, states[entry.first], reason)) {
          return fail(entry.second.line, where + ": " + reason);
        }
      }
    }
    if (CJsonValue const* list = part.member("functions")) {
      if (!expect(*list, CJsonValue::OBJECT, "\"functions\"")) return false;
      for (auto const& entry : list->members) {
        if (!service->setFunction(entry.first, entry.second, reason)) {
          return fail(entry.second.line, where + ": " + reason);
        }
      }
    }
    if (CJsonValue const* list = part.member("requests")) {
      if (!expect(*list, CJsonValue::OBJECT, "\"requests\"")) return false;
      for (auto const& entry : list->members) {
        SRequestAnswer request;
        if (!answer(entry.second, request)) return false;
        if (!service->setRequest(entry.first, request, reason)) {
          return fail(entry.second.line, where + ": " + reason);
        }
      }
    }
    return true;
  }

  bool step(CJsonValue const& item, std::vector<SScenarioStep>& steps) {
    if (!expect(item, CJsonValue::OBJECT, "a step") ||
        !onlyMembers(item, {"at", "service", "set", "down", "up"}, "a step")) {
      return false;
    }
    CJsonValue const* at = item.member("at");
    CJsonValue const* name = item.member("service");
    // isInteger() also refuses anything that is not a number, and the upper bound of one hour in
    // milliseconds fits the cast to unsigned int below.
    if (at == nullptr || !at->isInteger() || at->number < 0 || at->number > 3600000) {
      return fail(item.line,
                  "a step needs \"at\": milliseconds after the page loads (0 to 3600000)");
    }
    if (name == nullptr || name->type != CJsonValue::STRING) {
      return fail(item.line, "a step needs \"service\": a service name");
    }
    if (mServices.find(name->text) == mServices.end()) {
      return fail(name->line, "unknown service \"" + name->text + "\"");
    }
    CJsonValue const* set = item.member("set");
    CJsonValue const* down = item.member("down");
    CJsonValue const* up = item.member("up");
    // Each comparison counts as 0 or 1, so the sum is the number of actions given. A step with
    // none is refused just like a step with two.
    if ((set != nullptr) + (down != nullptr) + (up != nullptr) != 1) {
      return fail(item.line, "a step does one of \"set\", \"down\": true or \"up\": true");
    }
    SScenarioStep base;
    base.at = static_cast<unsigned int>(at->number);
    base.service = name->text;
    if (set == nullptr) {
      // Exactly one action is present and it is not "set", so "up" cannot be null when "down" is.
      CJsonValue const& flag = down != nullptr ? *down : *up;
      if (flag.type != CJsonValue::BOOLEAN || !flag.boolean) {
        return fail(flag.line, "\"down\" and \"up\" take true");
      }
      base.kind = down != nullptr ? SScenarioStep::DOWN : SScenarioStep::UP;
      steps.push_back(base);
      return true;
    }
    if (!expect(*set, CJsonValue::OBJECT, "\"set\"")) return false;
    // Each entry becomes a step of its own with the same time: {"A": 1, "B": 2} at 500 gives two
    // SET steps. An empty "set" is accepted and adds none.
    for (auto const& entry : set->members) {
      std::string reason;
      // Checked on a scratch service now, applied to the running one at its time.
      if (!mScratch[name->text]->setValue(entry.first, entry.second, XPB::DATA_STATE_VALID,
                                          reason)) {
        return fail(entry.second.line, "service \"" + name->text + "\": " + reason);
      }
      SScenarioStep change = base;
      change.name = entry.first;
      change.value = entry.second;
      steps.push_back(change);
    }
    return true;
  }

  bool load(CJsonValue const& root, std::set<std::string>& down,
            std::vector<SScenarioStep>& steps) {
    if (!expect(root, CJsonValue::OBJECT, "the scenario") ||
        !onlyMembers(root, {"services", "steps"}, "the scenario")) {
      return false;
    }
    // Both sections are optional, so {} is a valid scenario that keeps the default car.
    if (CJsonValue const* list = root.member("services")) {
      if (!expect(*list, CJsonValue::OBJECT, "\"services\"")) return false;
      for (auto const& entry : list->members) {
        if (mServices.find(entry.first) == mServices.end()) {
          return fail(entry.second.line, "unknown service \"" + entry.first + "\"");
        }
        if (!service(entry.first, entry.second, down)) return false;
      }
    }
    if (CJsonValue const* list = root.member("steps")) {
      if (!expect(*list, CJsonValue::ARRAY, "\"steps\"")) return false;
      for (CJsonValue const& item : list->items) {
        if (!step(item, steps)) return false;
      }
    }
    // The sort has to be stable so that steps with equal times keep their file order, including
    // the entries of one "set". Times 900, 500, 500 become the two at 500 in the order written,
    // then 900.
    std::stable_sort(steps.begin(), steps.end(),
                     [](SScenarioStep const& a, SScenarioStep const& b) { return a.at < b.at; });
    return true;
  }

 private:
  std::string const mPath;
  ScenarioServiceMap& mServices;
  ScenarioServiceMap mScratch;
  std::string mError;
};

}  // namespace

ScenarioServiceMap makeScenarioServices() {
  ScenarioServiceMap services;
  for (std::string const& name : ScenarioServices::names()) {
    // The names come from the registry itself, so find() has a factory to return for each of them.
    services[name] = ScenarioServices::find(name)();
  }
  // Needs its own pass, because join() may look up any other service and must find the map
  // complete. The map holds pointers, so the services keep their addresses when it is returned.
  for (auto const& service : services) service.second->join(services);
  return services;
}

// Syntax is checked for the whole file before a service is touched, then the loader checks the
// meaning and applies entries as it goes. A syntax error therefore leaves the outputs alone, while
// a fault found by the loader can leave them partly filled, so use them only after true.
bool loadScenario(std::string const& path, ScenarioServiceMap& services,
                  std::set<std::string>& downAtStart, std::vector<SScenarioStep>& steps,
                  std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  CJsonValue root;
  int line = 0;
  std::string reason;
  if (!parseJson(text.str(), root, line, reason)) {
    error = path + ":" + std::to_string(line) + ": " + reason;
    return false;
  }
  CLoader loader(path, services);
  if (!loader.load(root, downAtStart, steps)) {
    error = loader.error();
    return false;
  }
  return true;
}

}  // namespace PageHost
