#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "common/XPB/core/TRoleName.h"
#include "containers/TKXVector.h"
#include "platform/xpb/CXPBOStream.h"
#include "platform/xpb/XPBTypes.h"
#include "testing/services/CTestService.h"

template <typename T>
TKXVector<T> listOf(std::initializer_list<T> values) {
  TKXVector<T> list;
  for (T const& value : values) list.push_back(value);
  return list;
}

// What a request does under a scenario.
enum class ERequestMode : unsigned int {
  ANSWER,  // the response of the answers table, or none
  FAIL,    // a request failure with the result code
  SILENT,  // nothing
  HOLD     // kept until releaseHeld(), then answered
};

struct SRequestBehaviour {
  ERequestMode mode = ERequestMode::ANSWER;
  unsigned int resultCode = XPB::RESULT_FAILED;
};

// An attribute's data state, or no value at all (subscribers then get nothing).
struct SAttributeState {
  bool hasValue = true;
  XPB::DataStateType state = XPB::DATA_STATE_VALID;
  // Only the value's first bytes are sent (a payload too short for its type); -1: all.
  int payloadBytes = -1;
};

// One step: the attribute takes the value (scalar and enumeration attributes only).
struct SStep {
  unsigned int attributeId = 0;
  unsigned long long value = 0;
};

// The part of every scenario that is the same for all services. Requests and attributes are
// keyed by update id; absent ones answer and are valid.
struct SServiceScenario {
  std::map<unsigned int, SRequestBehaviour> requests;
  std::map<unsigned int, SAttributeState> attributes;
  std::vector<SStep> steps;  // taken one per step() call, never on a clock
};

// A simulated peer: answers every request through its interface's answers table and
// publishes every attribute at up() and on every change.
// A derived service goes down in its own destructor, before its scenario goes.
class CSimulatedService : public CTestService {
 public:
  // Up, then every attribute published.
  bool up();
  // The next step of the scenario; false when none is left.
  bool step();
  // One step now, outside the scenario's list: applies it and publishes that attribute alone.
  // False for an attribute that takes no steps.
  bool stepAlone(SStep const& step);
  // Answers the held requests as the scenario answers them now.
  void releaseHeld();
  size_t getHeldCount() const;
  // True for an attribute whose value the service works out from its other state, so that its
  // own field is not what it sends.
  virtual bool derivesAttribute(unsigned int /*attributeId*/) const { return false; }

 protected:
  using AnswerTable = unsigned int (*)(unsigned int requestId);

  CSimulatedService(char const* serviceName, char const* roleName, unsigned int requestCount,
                    unsigned int attributeCount, AnswerTable answerTo);

  // The rest run under mMutex. The common scenario part of the derived service's scenario.
  virtual SServiceScenario const& common() const = 0;
  // The current value of an attribute.
  virtual void writeAttribute(unsigned int attributeId, CXPBOStream& out) const = 0;
  // Applies a step; false for an attribute that takes no steps.
  virtual bool applyStep(SStep const& step) = 0;
  // Writes the answer's payload and makes the request's changes, adding the attributes that
  // changed to `changed`. Called also for requests that have no answer.
  virtual void answer(CReceivedRequest const& request, CXPBOStream& out,
                      std::vector<unsigned int>& changed) = 0;

  // From answer(): an information that goes out after the answer, to every client subscribed
  // to its id; write its payload into the stream returned.
  CXPBOStream& informAfterAnswer(unsigned int informationId);
  // From answer(): messages of this or another service that go out just before the answer, or
  // after it, its attribute changes and its informations. They run outside the lock, in the order
  // given.
  void beforeAnswer(std::function<void()> action);
  void afterAnswer(std::function<void()> action);

  // A new scenario was stored: starts its steps afresh and publishes every attribute.
  void scenarioChanged();
  void publish(std::vector<unsigned int> const& attributeIds);

  mutable std::mutex mMutex;

 private:
  void handle(CReceivedRequest const& request, bool released);
  void answerNow(CReceivedRequest const& request);
  std::vector<unsigned int> allAttributes() const;

  unsigned int const mAttributeCount;
  AnswerTable const mAnswerTo;
  size_t mNextStep = 0;
  std::vector<CReceivedRequest> mHeld;
  std::vector<std::pair<unsigned int, CXPBOStream>> mInformations;
  std::vector<std::function<void()>> mBeforeAnswer;
  std::vector<std::function<void()>> mAfterAnswer;
};

// The generated values of an interface (`<Interface>Values`), found through the scenario that
// derives from its `SAttributes`.
namespace SimulatedValues {

template <typename TScenario>
bool write(unsigned int attributeId, TScenario const& scenario, CXPBOStream& out) {
  return writeAttribute(attributeId, scenario, out);
}

template <typename TScenario>
bool set(unsigned int attributeId, unsigned long long value, TScenario& scenario) {
  return setScalar(attributeId, value, scenario);
}

}  // namespace SimulatedValues

// A simulated peer of the library's client proxy `Proxy`, holding its scenario. `Scenario`
// derives from the interface's generated `SAttributes`: every attribute is written from its
// field, and every scalar or enumeration attribute takes steps, unless the service says
// otherwise.
template <typename Scenario, typename Proxy>
class TSimulatedService : public CSimulatedService {
 public:
  // The role under which the library's client joins the bus on the current platform.
  static char const* libraryRole() { return TRoleName<Proxy>::getRoleName(); }

  void setScenario(Scenario const& scenario) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mScenario = scenario;
    }
    scenarioChanged();
  }
  Scenario getScenario() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mScenario;
  }
  // `change(scenario)` under the service's lock, then attribute `attributeId` alone is
  // published (a new scenario publishes every attribute). False, publishing nothing, when
  // `change` returns false.
  template <typename TChange>
  bool changeAlone(unsigned int attributeId, TChange&& change) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (!change(mScenario)) return false;
    }
    publish({attributeId});
    return true;
  }

 protected:
  // The request and attribute counts are the interface's.
  TSimulatedService(char const* serviceName, char const* roleName, AnswerTable answerTo)
      : CSimulatedService(serviceName, roleName, Scenario::REQUEST_COUNT, Scenario::ATTRIBUTE_COUNT,
                          answerTo) {}
  SServiceScenario const& common() const override { return mScenario; }
  void writeAttribute(unsigned int attributeId, CXPBOStream& out) const override {
    SimulatedValues::write(attributeId, mScenario, out);
  }
  bool applyStep(SStep const& step) override {
    return SimulatedValues::set(step.attributeId, step.value, mScenario);
  }

  Scenario mScenario;
};
