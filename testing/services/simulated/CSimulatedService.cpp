/*
 * Runs the request and attribute handling that the simulated services share. A request comes to
 * handle(), which fails, ignores, holds or answers it as the scenario says; answerNow() calls the
 * derived answer() under mMutex and sends what came of it after unlocking. Attribute values go
 * from the scenario through writeAttribute() to publish(). mMutex guards the scenario, the step
 * position, the held requests and the message queues. It is not recursive, so handle() and
 * publish() must be called without it.
 */
#include "testing/services/simulated/CSimulatedService.h"

#include <utility>

namespace {

// Attribute ids count up from here: three attributes have the ids 0xC0000000 to 0xC0000002.
// Request ids count up from 0.
unsigned int const kAttributeBase = 0xC0000000u;
unsigned int const kNoAnswer = 0xFFFFFFFFu;  // NO_ANSWER of every service codec

}  // namespace

CSimulatedService::CSimulatedService(char const* serviceName, char const* roleName,
                                     unsigned int requestCount, unsigned int attributeCount,
                                     AnswerTable answerTo)
    : CTestService(serviceName, roleName), mAttributeCount(attributeCount), mAnswerTo(answerTo) {
  for (unsigned int id = 0; id < requestCount; ++id) {
    onMethod(id,
             [this](CTestService&, CReceivedRequest const& request) { handle(request, false); });
  }
}

bool CSimulatedService::up() {
  // Kept before the service is up: a client that subscribes at once gets each value once, at
  // its subscription, not a second time from this publication.
  publish(allAttributes());
  return CTestService::up();
}

bool CSimulatedService::step() {
  unsigned int attributeId = 0;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<SStep> const& steps = common().steps;
    if (mNextStep >= steps.size()) return false;
    // The position moves on before the step is applied, so a step that its attribute does not take
    // returns false but is used up, and the next call goes on behind it.
    SStep const next = steps[mNextStep++];
    if (!applyStep(next)) return false;
    attributeId = next.attributeId;
  }
  publish({attributeId});
  return true;
}

bool CSimulatedService::stepAlone(SStep const& step) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!applyStep(step)) return false;
  }
  publish({step.attributeId});
  return true;
}

void CSimulatedService::releaseHeld() {
  std::vector<CReceivedRequest> held;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Swapping empties the list under the lock, and the requests are handled outside it because
    // handle() locks again. A request held meanwhile waits for the next release.
    held.swap(mHeld);
  }
  for (CReceivedRequest const& request : held) handle(request, true);
}

size_t CSimulatedService::getHeldCount() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mHeld.size();
}

void CSimulatedService::beforeAnswer(std::function<void()> action) {
  mBeforeAnswer.push_back(std::move(action));
}

void CSimulatedService::afterAnswer(std::function<void()> action) {
  mAfterAnswer.push_back(std::move(action));
}

void CSimulatedService::scenarioChanged() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mNextStep = 0;
  }
  publish(allAttributes());
}

void CSimulatedService::publish(std::vector<unsigned int> const& attributeIds) {
  for (unsigned int id : attributeIds) {
    SAttributeState state;
    CXPBOStream value;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      auto const found = common().attributes.find(id);
      // An id without an entry keeps the default state: valid, with its whole value.
      if (found != common().attributes.end()) state = found->second;
      if (state.hasValue) writeAttribute(id, value);
    }
    // The test for a negative count comes before the cast, which would turn -1 into a huge number.
    // For a 4-byte value, 2 sends the first two bytes, while 4 or more sends it whole.
    if (state.hasValue && state.payloadBytes >= 0 &&
        static_cast<unsigned int>(state.payloadBytes) < value.getSize()) {
      CXPBOStream cut;
      cut.write(value.getData(), static_cast<unsigned int>(state.payloadBytes));
      value = std::move(cut);
    }
    if (state.hasValue) {
      setAttribute(id, value, state.state);
    } else {
      clearAttribute(id);
    }
  }
}

void CSimulatedService::handle(CReceivedRequest const& request, bool released) {
  SRequestBehaviour behaviour;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    auto const found = common().requests.find(request.methodId);
    if (found != common().requests.end()) behaviour = found->second;
    // `released` keeps a request from being held again when the scenario still says HOLD.
    if (behaviour.mode == ERequestMode::HOLD && !released) {
      mHeld.push_back(request);
      return;
    }
  }
  switch (behaviour.mode) {
    // Neither a failed nor a silent request reaches answer(), so it changes nothing in the
    // scenario.
    case ERequestMode::FAIL:
      fail(request, behaviour.resultCode);
      return;
    case ERequestMode::SILENT:
      return;
    case ERequestMode::ANSWER:
    case ERequestMode::HOLD:
      answerNow(request);
      return;
  }
}

// The next call may move the streams in memory, so finish writing one payload before asking for
// another stream.
CXPBOStream& CSimulatedService::informAfterAnswer(unsigned int informationId) {
  mInformations.emplace_back(informationId, CXPBOStream());
  return mInformations.back().second;
}

void CSimulatedService::answerNow(CReceivedRequest const& request) {
  CXPBOStream out;
  std::vector<unsigned int> changed;
  std::vector<std::pair<unsigned int, CXPBOStream>> informations;
  std::vector<std::function<void()>> before;
  std::vector<std::function<void()>> after;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    answer(request, out, changed);
    // The queues are emptied under the same lock that answer() ran under, so they hold this
    // request's messages and no other's.
    informations.swap(mInformations);
    before.swap(mBeforeAnswer);
    after.swap(mAfterAnswer);
  }
  for (std::function<void()> const& action : before) action();
  unsigned int const responseId = mAnswerTo(request.methodId);
  // A request without an answer drops `out`, but its attribute changes and messages still go out.
  if (responseId != kNoAnswer) respond(request, responseId, out);
  publish(changed);
  for (auto const& information : informations) inform(information.first, information.second);
  for (std::function<void()> const& action : after) action();
}

std::vector<unsigned int> CSimulatedService::allAttributes() const {
  std::vector<unsigned int> ids;
  for (unsigned int k = 0; k < mAttributeCount; ++k) ids.push_back(kAttributeBase + k);
  return ids;
}
