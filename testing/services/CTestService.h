#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/xpb/CXPBService.h"
#include "platform/xpb/XPBTypes.h"

class CXPBIStream;
class CXPBOStream;
class CTestLatch;

// One request as the test service recorded it.
struct CReceivedRequest {
  int clientHandle = 0;
  int sequenceNr = 0;
  unsigned int methodId = 0;
  XPB::RequestType requestType = XPB::REQUEST_TYPE_REQUEST;
  XPB::Command command = XPB::COMMAND_INVOKE;
  std::vector<unsigned char> payload;

  // Loads a copy of the payload into `stream` for decoding with its read members.
  void open(CXPBIStream& stream) const;
};

// A bus service that tests and the page host use to play a peer. It records every request,
// runs the handler or canned answer registered for its method, keeps attribute values and
// sends them to subscribers (at once to a new subscriber), and can send anything to a
// client, malformed frames included. Every member may be called from any thread.
class CTestService : public CXPBService {
 public:
  // Runs on the thread that sent the request (the client's bus thread), after recording.
  using Handler = std::function<void(CTestService& service, CReceivedRequest const& request)>;

  CTestService(char const* serviceName, char const* roleName);
  ~CTestService() override;

  // --- answers to requests as they arrive ---
  void onMethod(unsigned int methodId, Handler handler);
  // Canned: every request of the method gets this response (payload copied now).
  void respondTo(unsigned int methodId, unsigned int responseId, CXPBOStream const& payload,
                 unsigned int resultCode = XPB::RESULT_DATA_VALID);
  // Canned: every request of the method fails with this result code.
  void failTo(unsigned int methodId, unsigned int resultCode);
  void clearMethod(unsigned int methodId);
  // Every request waits in the latch (on the sender's thread) before it is recorded; null
  // ends that.
  void holdRequests(CTestLatch* latch);

  // --- received requests ---
  std::vector<CReceivedRequest> getRequests() const;
  int getRequestCount() const;
  // Until `count` requests were received in all; false after `timeoutMs`. A request counts
  // once recorded, which is before its handler runs: what a handler stores may still be
  // missing when this returns, so answer from getRequests() instead.
  bool waitForRequests(int count, unsigned int timeoutMs) const;
  // The last received request of a method; false when there is none.
  bool getLastRequest(unsigned int methodId, CReceivedRequest& request) const;
  void clearRequests();

  // --- messages to clients ---
  bool respond(CReceivedRequest const& request, unsigned int responseId, CXPBOStream const& payload,
               unsigned int resultCode = XPB::RESULT_DATA_VALID);
  bool respondEmpty(CReceivedRequest const& request, unsigned int responseId,
                    unsigned int resultCode = XPB::RESULT_DATA_VALID);
  // A request failure: the request's own id as update id, its sequence number, no payload.
  bool fail(CReceivedRequest const& request, unsigned int resultCode);
  // An information (sequence number 0) to every client subscribed to its id.
  int inform(unsigned int informationId, CXPBOStream const& payload,
             unsigned int resultCode = XPB::RESULT_DATA_VALID);

  // --- attributes ---
  // Keeps the value and sends it to every subscriber of the id; returns how many got it.
  // The state travels as the result code: 0x202 for valid, 0x201 otherwise.
  int setAttribute(unsigned int attributeId, CXPBOStream const& value,
                   XPB::DataStateType state = XPB::DATA_STATE_VALID);
  // Forgets the value: later subscribers get nothing at once.
  void clearAttribute(unsigned int attributeId);

  // --- subscriptions ---
  // Until some client has subscribed to the id; false after `timeoutMs`.
  bool waitForSubscription(unsigned int updateId, unsigned int timeoutMs) const;
  // Every subscribe (true) and unsubscribe (false) seen, in order.
  std::vector<std::pair<unsigned int, bool>> getSubscriptionLog() const;

 protected:
  void onRequest(SXPBRequest const& request) override;
  void onSubscribe(int clientHandle, unsigned int updateId) override;
  void onUnsubscribe(int clientHandle, unsigned int updateId) override;

 private:
  struct SCanned {
    bool fails = false;
    unsigned int responseId = 0;
    unsigned int resultCode = 0;
    std::vector<unsigned char> payload;
  };
  struct SAttribute {
    unsigned int resultCode = 0;
    std::vector<unsigned char> value;
  };

  mutable std::mutex mMutex;
  mutable std::condition_variable mChanged;
  std::vector<CReceivedRequest> mRequests;
  std::map<unsigned int, Handler> mHandlers;
  std::map<unsigned int, SCanned> mCanned;
  std::map<unsigned int, SAttribute> mAttributes;
  std::vector<std::pair<unsigned int, bool>> mSubscriptionLog;
  std::multiset<unsigned int> mSubscribed;
  CTestLatch* mLatch = nullptr;
};
