/*
 * Plays a service peer whose behaviour a test scripts and whose traffic it can inspect.
 * onRequest() waits in the latch if one is set, records the request, then sends the canned answer
 * and runs the handler registered for its method id. Attribute values are kept so that
 * setAttribute() can send them to present subscribers and onSubscribe() to a new one. One mutex
 * guards the records, registrations and attributes, and one condition variable wakes the waiting
 * members when a request or subscription is recorded.
 */
#include "testing/services/CTestService.h"

#include <chrono>

#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/services/CTestLatch.h"

namespace {

std::vector<unsigned char> bytesOf(CXPBOStream const& stream) {
  unsigned char const* data = stream.getData();
  return data != nullptr ? std::vector<unsigned char>(data, data + stream.getSize())
                         : std::vector<unsigned char>();
}

}  // namespace

void CReceivedRequest::open(CXPBIStream& stream) const {
  stream.load(payload.empty() ? nullptr : payload.data(),
              static_cast<unsigned int>(payload.size()));
}

CTestService::CTestService(char const* serviceName, char const* roleName)
    : CXPBService(serviceName, roleName) {}

CTestService::~CTestService() {
  // Leave the bus before the members go: no request may reach a half-destroyed object.
  leave();
}

// Replaces an earlier handler of the method; an empty one counts as none, since onRequest() tests
// it before the call.
void CTestService::onMethod(unsigned int methodId, Handler handler) {
  std::lock_guard<std::mutex> lock(mMutex);
  mHandlers[methodId] = std::move(handler);
}

void CTestService::respondTo(unsigned int methodId, unsigned int responseId,
                             CXPBOStream const& payload, unsigned int resultCode) {
  // Built before the lock is taken, so the payload copy does not hold up requests. The entry
  // shares its map with failTo(), so the later call for a method wins.
  SCanned canned;
  canned.responseId = responseId;
  canned.resultCode = resultCode;
  canned.payload = bytesOf(payload);
  std::lock_guard<std::mutex> lock(mMutex);
  mCanned[methodId] = std::move(canned);
}

void CTestService::failTo(unsigned int methodId, unsigned int resultCode) {
  SCanned canned;
  // responseId stays 0 and unused, because fail() answers under the request's own method id.
  canned.fails = true;
  canned.resultCode = resultCode;
  std::lock_guard<std::mutex> lock(mMutex);
  mCanned[methodId] = std::move(canned);
}

void CTestService::clearMethod(unsigned int methodId) {
  std::lock_guard<std::mutex> lock(mMutex);
  mHandlers.erase(methodId);
  mCanned.erase(methodId);
}

void CTestService::holdRequests(CTestLatch* latch) {
  std::lock_guard<std::mutex> lock(mMutex);
  mLatch = latch;
}

std::vector<CReceivedRequest> CTestService::getRequests() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mRequests;
}

int CTestService::getRequestCount() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return static_cast<int>(mRequests.size());
}

bool CTestService::waitForRequests(int count, unsigned int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mMutex);
  // Counts what is recorded now, so clearRequests() starts it again: after 3 requests and a clear,
  // a count of 1 needs a new request.
  return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return static_cast<int>(mRequests.size()) >= count; });
}

bool CTestService::getLastRequest(unsigned int methodId, CReceivedRequest& request) const {
  std::lock_guard<std::mutex> lock(mMutex);
  // Searches from the newest back; `request` is left as it was when nothing matches.
  for (auto it = mRequests.rbegin(); it != mRequests.rend(); ++it) {
    if (it->methodId == methodId) {
      request = *it;
      return true;
    }
  }
  return false;
}

void CTestService::clearRequests() {
  std::lock_guard<std::mutex> lock(mMutex);
  mRequests.clear();
}

bool CTestService::respond(CReceivedRequest const& request, unsigned int responseId,
                           CXPBOStream const& payload, unsigned int resultCode) {
  return sendMessage(request.clientHandle, resultCode, responseId, request.sequenceNr, payload);
}

bool CTestService::respondEmpty(CReceivedRequest const& request, unsigned int responseId,
                                unsigned int resultCode) {
  return sendMessage(request.clientHandle, resultCode, responseId, request.sequenceNr, nullptr, 0);
}

bool CTestService::fail(CReceivedRequest const& request, unsigned int resultCode) {
  return sendMessage(request.clientHandle, resultCode, request.methodId, request.sequenceNr,
                     nullptr, 0);
}

int CTestService::inform(unsigned int informationId, CXPBOStream const& payload,
                         unsigned int resultCode) {
  return sendToSubscribers(resultCode, informationId, payload.getData(), payload.getSize());
}

int CTestService::setAttribute(unsigned int attributeId, CXPBOStream const& value,
                               XPB::DataStateType state) {
  SAttribute attribute;
  attribute.resultCode =
      state == XPB::DATA_STATE_VALID ? XPB::RESULT_DATA_VALID : XPB::RESULT_DATA_INVALID;
  attribute.value = bytesOf(value);
  // Held while sending, so a new subscriber never receives an older value after a newer.
  std::lock_guard<std::mutex> lock(mMutex);
  // The reference stays valid for the send below because the lock keeps clearAttribute() from
  // erasing the entry.
  SAttribute& kept = mAttributes[attributeId];
  kept = std::move(attribute);
  return sendToSubscribers(kept.resultCode, attributeId,
                           kept.value.empty() ? nullptr : kept.value.data(),
                           static_cast<unsigned int>(kept.value.size()));
}

void CTestService::clearAttribute(unsigned int attributeId) {
  std::lock_guard<std::mutex> lock(mMutex);
  mAttributes.erase(attributeId);
}

bool CTestService::waitForSubscription(unsigned int updateId, unsigned int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mMutex);
  // Looks at present subscriptions: an id subscribed and unsubscribed again before the call keeps
  // it waiting.
  return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return mSubscribed.count(updateId) != 0; });
}

std::vector<std::pair<unsigned int, bool>> CTestService::getSubscriptionLog() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mSubscriptionLog;
}

void CTestService::onRequest(SXPBRequest const& request) {
  // The pointer is copied under the lock but the wait happens outside it, so the other members
  // stay usable while requests are held. holdRequests(nullptr) spares later requests only; one
  // already waiting needs the latch's release().
  CTestLatch* latch = nullptr;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    latch = mLatch;
  }
  if (latch != nullptr) latch->pass();

  CReceivedRequest received;
  received.clientHandle = request.clientHandle;
  received.sequenceNr = request.sequenceNr;
  received.methodId = request.updateId;
  received.requestType = request.requestType;
  received.command = request.command;
  if (request.payloadSize != 0) {
    received.payload.assign(request.payload, request.payload + request.payloadSize);
  }
  // Copies, so that clearMethod() or onMethod() on another thread cannot destroy them while they
  // are in use, and so that both run without the mutex: it is not recursive, and a handler calling
  // getRequests() or setAttribute() would otherwise deadlock.
  Handler handler;
  SCanned canned;
  bool hasCanned = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mRequests.push_back(received);
    auto foundHandler = mHandlers.find(received.methodId);
    if (foundHandler != mHandlers.end()) handler = foundHandler->second;
    auto foundCanned = mCanned.find(received.methodId);
    if (foundCanned != mCanned.end()) {
      canned = foundCanned->second;
      hasCanned = true;
    }
    mChanged.notify_all();
  }
  if (hasCanned) {
    if (canned.fails) {
      fail(received, canned.resultCode);
    } else {
      sendMessage(received.clientHandle, canned.resultCode, canned.responseId, received.sequenceNr,
                  canned.payload.empty() ? nullptr : canned.payload.data(),
                  static_cast<unsigned int>(canned.payload.size()));
    }
  }
  // Runs after a canned answer, not instead of it: a method with both registered sends the canned
  // one first.
  if (handler) handler(*this, received);
}

void CTestService::onSubscribe(int clientHandle, unsigned int updateId) {
  // Held through the send below, so setAttribute() cannot send a newer value ahead of the stored
  // one.
  std::lock_guard<std::mutex> lock(mMutex);
  mSubscribed.insert(updateId);
  mSubscriptionLog.emplace_back(updateId, true);
  mChanged.notify_all();
  auto found = mAttributes.find(updateId);
  if (found == mAttributes.end()) return;
  SAttribute const& attribute = found->second;
  sendMessage(clientHandle, attribute.resultCode, updateId, 0,
              attribute.value.empty() ? nullptr : attribute.value.data(),
              static_cast<unsigned int>(attribute.value.size()));
}

void CTestService::onUnsubscribe(int /*clientHandle*/, unsigned int updateId) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto found = mSubscribed.find(updateId);
  // Erases one entry by iterator, since erasing by key would drop them all: with two clients
  // subscribed to id 7, one leaving keeps a count of 1 and waitForSubscription(7) still succeeds.
  if (found != mSubscribed.end()) mSubscribed.erase(found);
  mSubscriptionLog.emplace_back(updateId, false);
  mChanged.notify_all();
}
