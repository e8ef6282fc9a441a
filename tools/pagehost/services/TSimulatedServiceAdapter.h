#pragma once

#include <string>

#include "platform/xpb/CXPBOStream.h"
#include "tools/pagehost/scenario/IScenarioService.h"
#include "tools/pagehost/services/CScenarioValueReader.h"

namespace PageHost {

// The parameters of an information read from a scenario value: an object with the
// parameters' names, or, for an information of one parameter, that parameter's value itself.
class CInformationReader {
 public:
  // `parameters`: how many the information has (a first pass with a counting reader).
  explicit CInformationReader(CJsonValue const& json, size_t parameters)
      : mJson(json), mParameters(parameters) {}
  // A reader that only counts the parameters.
  CInformationReader() : mJson(sNone), mCounting(true) {}

  template <typename T>
  bool operator()(char const* name, T& value) {
    mNames.add(name);
    if (mCounting) return true;
    if (mJson.type != CJsonValue::OBJECT) {
      if (mParameters == 1) return read(name, mJson, value);
      mError = "takes an object with its parameters (" + names() + ")";
      return false;
    }
    CJsonValue const* member = mJson.member(name);
    return member == nullptr || read(name, *member, value);
  }

  // After a successful write: false when the object names a parameter the information lacks.
  bool allMembersKnown() {
    if (mJson.type != CJsonValue::OBJECT) return true;
    std::string const* unknown = mNames.firstUnknown(mJson);
    if (unknown == nullptr) return true;
    mError = "unknown parameter \"" + *unknown + "\" (parameters: " + names() + ")";
    return false;
  }
  std::string const& error() const { return mError; }
  size_t count() const { return mNames.count(); }

 private:
  template <typename T>
  bool read(char const* name, CJsonValue const& json, T& value) {
    CScenarioValueReader reader;
    if (reader.read(json, value)) return true;
    mError = std::string("parameter \"") + name + "\": " + reader.error();
    return false;
  }
  std::string names() const {
    std::string const text = mNames.joined();
    return text.empty() ? "(none)" : text;
  }

  static inline CJsonValue const sNone{};
  CJsonValue const& mJson;
  size_t const mParameters = 0;
  bool const mCounting = false;
  CMemberNames mNames;
  std::string mError;
};

// A simulated service of testing/services/simulated driven by the scenario, under the role
// the library's client uses on this screen. Requests, attributes and informations are named as
// in the interface (its toString table). An attribute's value is read with the attribute's
// type from the interface's generated values (numbers, booleans, texts, records as objects,
// lists as arrays) and published alone; an information is told at once.
// TService: a CSimulatedService with libraryRole(), setScenario(), getScenario() and
// changeAlone(). TUpdateId: the interface's update id enumeration; toName: its toString;
// tell: its generated writeInformation.
template <typename TService, typename TUpdateId, char const* (*toName)(TUpdateId),
          bool (*tell)(unsigned int, CInformationReader&, CXPBOStream&)>
class TSimulatedServiceAdapter : public IScenarioService {
 public:
  TSimulatedServiceAdapter() : mService(TService::libraryRole()) {}

  bool setValue(std::string const& name, CJsonValue const& value, XPB::DataStateType state,
                std::string& error) override {
    unsigned int id = 0;
    if (find(kAttributeBase, name, id)) return setAttribute(id, name, value, state, error);
    if (findInformation(name, id)) {
      CInformationReader counter;
      CXPBOStream counted;
      tell(id, counter, counted);
      CInformationReader reader(value, counter.count());
      CXPBOStream payload;
      if (!tell(id, reader, payload) || !reader.allMembersKnown()) {
        error = "\"" + name + "\": " + reader.error();
        return false;
      }
      mService.inform(id, payload);
      return true;
    }
    error = "unknown value \"" + name + "\"";
    return false;
  }

  bool setState(std::string const& name, XPB::DataStateType state, std::string& error) override {
    unsigned int id = 0;
    if (!find(kAttributeBase, name, id)) {
      error = "unknown attribute \"" + name + "\"";
      return false;
    }
    applyState(id, state);
    return true;
  }

  bool isInformation(std::string const& name) const override {
    unsigned int id = 0;
    return findInformation(name, id);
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
  static constexpr unsigned int kReplyBase = 0x80000000u;
  static constexpr unsigned int kAttributeBase = 0xC0000000u;
  static constexpr unsigned int kMaxIds = 1024;

  bool setAttribute(unsigned int id, std::string const& name, CJsonValue const& value,
                    XPB::DataStateType state, std::string& error) {
    if (mService.derivesAttribute(id)) {
      error = "\"" + name + "\" is worked out by the service from its other state";
      return false;
    }
    CScenarioValueReader reader;
    auto readField = [&](auto& field) { return reader.read(value, field); };
    // Only this attribute goes out: the service's others are not sent again, so a trigger
    // that stays at 1 does not fire once more.
    bool const set = mService.changeAlone(
        id, [&](auto& scenario) { return visitAttribute(id, scenario, readField); });
    if (!set) {
      error = "\"" + name + "\": " + reader.error();
      return false;
    }
    applyState(id, state);
    return true;
  }

  // A new data state is a new scenario, which sends every attribute again.
  void applyState(unsigned int id, XPB::DataStateType state) {
    auto scenario = mService.getScenario();
    SAttributeState& attribute = scenario.attributes[id];
    if (attribute.hasValue && attribute.state == state) return;
    attribute.hasValue = true;
    attribute.state = state;
    scenario.steps.clear();
    mService.setScenario(scenario);
  }

  // The update id of `name` counting from `base` (requests from 0, responses and informations
  // from 0x80000000, attributes from 0xC0000000) in the interface's table.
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
  // The update id of an information: a response whose name begins with "information".
  static bool findInformation(std::string const& name, unsigned int& id) {
    return name.compare(0, 11, "information") == 0 && find(kReplyBase, name, id);
  }

  TService mService;
};

}  // namespace PageHost
