#pragma once

#include <atomic>
#include <condition_variable>
#include <thread>

#include "common/XPB/core/CAttributeValueCacher.h"
#include "common/XPB/core/IXPBComponentConnectionListener.h"
#include "common/XPB/core/IXPBImplementation.h"
#include "common/XPB/core/NXPBCommonHelpers.h"
#include "containers/TKXMap.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXMutex.h"
#include "platform/kx/CKXString.h"

class CXPBIStream;
class CXPBRequestContainer;
class CXPBResponseProcessor;

// The client of one bus interface, shared by every plugin object that uses it: keeps the
// records of sent requests, the registered response processors and their subscriptions,
// the attribute cache and the connection listeners, and routes every incoming message.
//
// Locks: processorsMutex guards the processors, the subscriptions, the records of sent
// requests and the replays under way, and is held for the whole dispatch of a message from
// the bus (so such a handler must not call back into its client); the replay of a cached
// value runs its handler without it. listenersMutex guards the listeners. The two are never
// held together, and the attribute cache's lock is never taken inside either.
class CXPBClientBase {
 public:
  CXPBClientBase();
  virtual ~CXPBClientBase();
  CXPBClientBase(CXPBClientBase const&) = delete;
  CXPBClientBase& operator=(CXPBClientBase const&) = delete;

  // The identity of the client's interface.
  virtual void const* getClientID() const = 0;
  virtual IXPBImplementation* getXPBImplementation() = 0;
  virtual IXPBImplementation const* getXPBImplementation() const = 0;

  // Connection state. ensureXPBConnected waits 5 x 10 ms, then 9 x 100 ms, while the peer
  // is not connected, until one such wait has ended unconnected; never again after that.
  bool isXPBConnected() const;
  bool ensureXPBConnected();
  void waitForInterfaceConnect(unsigned int times, unsigned int ms) const;
  CKXString getXPBDescription() const;

  // Posts a request container to the bus thread; 0 when it was not posted (the caller
  // keeps it).
  int callRequestAsync(CXPBRequestContainer* container);

  // Records of sent requests (bus thread). `processorSerial` names the processor that made
  // the request (0: the one registered at that address now); `requestId` is the request's
  // update id. A request whose processor has left, before or after the send, keeps a record
  // marked as belonging to a removed processor, so that its answer is dropped with a
  // message; it reaches no processor.
  void putSequenceNrMap(int xpbSequenceNr, NXPBCommonHelpers::CRequestData const& record);
  void putSequenceNrMap(int xpbSequenceNr, NXPBCommonHelpers::CRequestData const& record,
                        unsigned long long processorSerial,
                        unsigned int requestId = NXPBCommonHelpers::ALL_REQUESTS_FAILED_ID);
  // Answers a request that was not sent (bus thread): a failure of `reason`, the "not
  // connected" failure when its peer is not there (as for requests in flight when the peer
  // disconnects), "invalid parameter" when an argument could not be encoded.
  void answerUnsentRequest(unsigned int requestId, NXPBCommonHelpers::CRequestData const& record,
                           unsigned long long processorSerial, XPB::ResultType reason);
  // Takes the record out; {-1, -1, null} for a number below 1 or without a record.
  NXPBCommonHelpers::CRequestData getRequestData(int xpbSequenceNr);

  // Processors and subscriptions (plugin thread). Removing a processor drops its
  // subscriptions, marks its records as belonging to a removed processor, and waits for a
  // dispatch to it that is under way.
  void addResponseProcessor(CXPBResponseProcessor* processor);
  void removeResponseProcessor(CXPBResponseProcessor* processor);
  void setNotification(CXPBResponseProcessor* processor, unsigned int updateId);
  void clearNotification(CXPBResponseProcessor* processor, unsigned int updateId);

  // Listeners (plugin thread). A listener added while the peer is connected is told so at
  // once, on the calling thread.
  void addXPBConnectionListener(IXPBComponentConnectionListener* listener);
  void removeXPBConnectionListener(IXPBComponentConnectionListener* listener);

  // Bus side (bus thread).
  void processResponse(CXPBIStream& stream);
  void componentConnected();
  void componentDisconnected();
  // The replay of the cached value to a new subscriber, while it is registered. Its handler
  // runs without processorsMutex and may call back into this client; removing the processor
  // meanwhile waits until it has returned.
  void deliverCachedAttribute(CXPBResponseProcessor* processor, unsigned long long processorSerial,
                              unsigned int updateId);

  // Cached attribute values (any thread), whatever their data state.
  bool getAttributeValue(unsigned int updateId, CXPBIStream& stream) const;
  bool isAttributeDataReceived(unsigned int updateId) const;
  // Whether the last message cached for the id was valid (data state 2).
  bool isAttributeDataValid(unsigned int updateId) const;

 private:
  // A replay whose handler runs now, on `thread`.
  struct SReplay {
    CXPBResponseProcessor* processor = nullptr;
    std::thread::id thread;
  };

  struct SPendingRequest {
    NXPBCommonHelpers::CRequestData record;
    unsigned long long processorSerial = 0;
    unsigned int requestId = NXPBCommonHelpers::ALL_REQUESTS_FAILED_ID;
    // The processor left the client; record.responseProcessor is then null.
    bool processorRemoved = false;
  };

  // With processorsMutex held.
  bool isRegisteredLocked(CXPBResponseProcessor* processor,
                          unsigned long long processorSerial) const;
  SPendingRequest takeRequestLocked(int xpbSequenceNr);
  // The one answer of a request that its peer will never answer, or whose answer cannot be
  // read: a request failure with `result` and the request's update id, to the processor
  // that made the request only, while it is registered.
  void failRequestLocked(SPendingRequest const& pending, XPB::ResultType result);
  void failRequestsInFlightLocked();
  void dispatchToSubscribersLocked(CXPBIStream& stream, unsigned int updateId);
  static void markProcessorRemoved(SPendingRequest& pending);
  void markRecordsOfRemovedLocked(CXPBResponseProcessor* processor);
  // Until no replay to `processor` runs on another thread (the calling one may be inside it).
  void waitForReplaysOfLocked(CXPBResponseProcessor* processor);
  bool isReplayingToOtherThreadLocked(CXPBResponseProcessor* processor) const;
  // A new subscriber of an attribute gets its cached valid value: delivered on the bus
  // thread, like every other dispatch, so that each handler runs on the thread it was
  // registered for and never beside another dispatch to the same processor.
  void replayCachedAttribute(CXPBResponseProcessor* processor, unsigned int updateId);

  std::atomic<bool> connectWaitGivenUp;
  TKXMap<int, SPendingRequest> sequenceNrMap;
  TKXVector<CXPBResponseProcessor*> responseProcessors;
  TKXMap<unsigned int, TKXVector<CXPBResponseProcessor*> > notifications;
  mutable CKXMutex processorsMutex;
  TKXVector<SReplay> replaysUnderWay;
  std::condition_variable_any replayEnded;  // with processorsMutex
  CAttributeValueCacher attributeValueCacher;
  TKXVector<IXPBComponentConnectionListener*> connectionListeners;
  mutable CKXMutex listenersMutex;
};
