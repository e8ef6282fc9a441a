/*
 * Routes incoming bus messages to the response processors of one client. A sent request is
 * recorded under its bus sequence number, and the record is taken out once, by an answer, a
 * failure or a disconnect. Attribute updates are cached and then handed to the subscribers of
 * their id; a later subscriber gets the cached value through a replay on the bus thread.
 * processorsMutex guards processors, subscriptions, pending records and running replays, and
 * methods ending in Locked expect it to be held. listenersMutex guards the connection listeners.
 */
#include "common/XPB/core/CXPBClientBase.h"

#include "common/XPB/core/CXPBMethodWrapperBase.h"
#include "common/XPB/core/CXPBResponseProcessor.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBIStream.h"

#define KX_TRACE_PATH online_Fennick_common_XPB_CXPBClientBase
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, waitForInterfaceConnect, processResponse, componentConnected,
                       componentDisconnected, addResponseProcessor, removeResponseProcessor,
                       setNotification, clearNotification);

using NXPBCommonHelpers::CRequestData;

CXPBClientBase::CXPBClientBase()
    : connectWaitGivenUp(false),
      processorsMutex(true, CKXMutex::NONRECURSIVE),
      listenersMutex(true, CKXMutex::NONRECURSIVE) {}

CXPBClientBase::~CXPBClientBase() {
  CKXScopedLock lock(processorsMutex);
  sequenceNrMap.clear();
}

bool CXPBClientBase::isXPBConnected() const {
  IXPBImplementation const* implementation = getXPBImplementation();
  return implementation != nullptr && implementation->isConnected();
}

// Waits in two rounds, up to 5 * 10 = 50 ms and then 9 * 100 = 900 ms. When both fail, the flag is
// set and later calls skip the wait, so an absent component costs a caller this delay once and not
// on each request. The result is always the present connection state.
bool CXPBClientBase::ensureXPBConnected() {
  if (!isXPBConnected() && !connectWaitGivenUp.load(std::memory_order_relaxed)) {
    waitForInterfaceConnect(5, 10);
    if (!isXPBConnected()) waitForInterfaceConnect(9, 100);
    if (!isXPBConnected()) connectWaitGivenUp.store(true, std::memory_order_relaxed);
  }
  return isXPBConnected();
}

void CXPBClientBase::waitForInterfaceConnect(unsigned int times, unsigned int ms) const {
  CKXTraceScope scope(KX_SCOPE(waitForInterfaceConnect));
  CKXString const description = getXPBDescription();
  scope.sendFormattedMessage(
      "Vor_FK_XPB XPB client are not connected to component with role name %s at the moment. "
      "To allow client to connect wait for %dms %d times",
      description.c_str(), static_cast<int>(ms), static_cast<int>(times));
  // The connection is tested before each sleep and not after the last one, so the caller has to
  // test it again when this returns.
  for (unsigned int i = 0; i < times; ++i) {
    if (isXPBConnected()) {
      scope.sendFormattedMessage(
          "Vor_FK_XPB XPB Client successfully connected to component with role name %s. "
          "Stopping wait process",
          description.c_str());
      return;
    }
    scope.sendFormattedMessage(
        "Vor_FK_XPB XPB still not connected to component with role name %s at the moment. "
        "Waiting for connection for next %dms (wait iteration %d of %d)",
        description.c_str(), static_cast<int>(ms), static_cast<int>(i), static_cast<int>(times));
    KXOperatingSystem::sleepMs(ms);
  }
}

CKXString CXPBClientBase::getXPBDescription() const {
  IXPBImplementation const* implementation = getXPBImplementation();
  return implementation != nullptr ? implementation->getXPBDescription() : CKXString();
}

int CXPBClientBase::callRequestAsync(CXPBRequestContainer* container) {
  IXPBImplementation* implementation = getXPBImplementation();
  // Without an implementation the result is 0, which is below the sequence numbers that
  // takeRequestLocked looks up.
  return implementation != nullptr ? implementation->callRequestAsync(container) : 0;
}

bool CXPBClientBase::isRegisteredLocked(CXPBResponseProcessor* processor,
                                        unsigned long long processorSerial) const {
  // The pointer is looked up in the list before it is used, so a processor that was destroyed
  // after its removal is never touched. The serial then settles reused addresses: if a record
  // holds serial 5 and the processor now at that address has 9, the record does not belong to it.
  // A serial of 0 accepts whichever processor is registered there.
  if (processor == nullptr || responseProcessors.find(processor) < 0) return false;
  return processorSerial == 0 || processor->getSerial() == processorSerial;
}

void CXPBClientBase::putSequenceNrMap(int xpbSequenceNr, CRequestData const& record) {
  // Serial 0 means that the caller relies on the pointer alone to name the processor.
  putSequenceNrMap(xpbSequenceNr, record, 0);
}

void CXPBClientBase::putSequenceNrMap(int xpbSequenceNr, CRequestData const& record,
                                      unsigned long long processorSerial, unsigned int requestId) {
  // Without a processor there is nobody to answer, so no record is kept.
  if (record.responseProcessor == nullptr) return;
  CKXScopedLock lock(processorsMutex);
  SPendingRequest pending;
  pending.record = record;
  pending.requestId = requestId;
  // A processor that already left never takes the answer, nor does a later one built at its
  // address: the record only tells its answer from one that answers nothing.
  if (isRegisteredLocked(record.responseProcessor, processorSerial)) {
    // Takes the serial from the processor itself, so a caller's 0 does not stay in the record and
    // a later check can tell a successor at the same address.
    pending.processorSerial = record.responseProcessor->getSerial();
  } else {
    markProcessorRemoved(pending);
  }
  sequenceNrMap.set(xpbSequenceNr, pending);
}

// Answers a request that got no bus sequence number. The record is built just for this call and
// never enters sequenceNrMap, so no later message can answer it a second time.
void CXPBClientBase::answerUnsentRequest(unsigned int requestId, CRequestData const& record,
                                         unsigned long long processorSerial,
                                         XPB::ResultType reason) {
  SPendingRequest pending;
  pending.record = record;
  pending.processorSerial = processorSerial;
  pending.requestId = requestId;
  CKXScopedLock lock(processorsMutex);
  failRequestLocked(pending, reason);
}

// Delivers a failure made here as if it had come from the bus: an otherwise empty stream with the
// result and the request id in its header. The processor runs with processorsMutex held, and since
// that mutex is not recursive, it must not call a method of this client that locks it. A processor
// that has left is skipped without a trace.
void CXPBClientBase::failRequestLocked(SPendingRequest const& pending, XPB::ResultType result) {
  CXPBResponseProcessor* const processor = pending.record.responseProcessor;
  if (!isRegisteredLocked(processor, pending.processorSerial)) return;
  CXPBIStream failure;
  failure.setHeader(result, pending.requestId, 0);
  processor->processResponse(failure, pending.record, 0, pending.requestId);
}

void CXPBClientBase::failRequestsInFlightLocked() {
  TKXMap<int, SPendingRequest> inFlight;
  // The map is emptied before the first failure is delivered, so each record is answered once and
  // the loop works on a list that nothing else can reach.
  inFlight.swap(sequenceNrMap);
  for (int i = 0; i < static_cast<int>(inFlight.size()); ++i) {
    failRequestLocked(inFlight.get(i)->second, XPB::RESULT_NOT_CONNECTED);
  }
}

// Finding a record also removes it, so a second message with the same number gets an empty one.
// Numbers below 1 never name a request.
CXPBClientBase::SPendingRequest CXPBClientBase::takeRequestLocked(int xpbSequenceNr) {
  SPendingRequest pending;
  if (xpbSequenceNr < 1) return pending;
  int const index = sequenceNrMap.find(xpbSequenceNr);
  if (index < 0) return pending;
  // Copied before the erase, which ends the life of the entry.
  pending = sequenceNrMap.get(index)->second;
  sequenceNrMap.erase(index);
  return pending;
}

// This consumes the record: an answer that arrives afterwards under the same number no longer
// finds its processor.
CRequestData CXPBClientBase::getRequestData(int xpbSequenceNr) {
  CKXScopedLock lock(processorsMutex);
  return takeRequestLocked(xpbSequenceNr).record;
}

// The cleared pointer can no longer match a processor at that address. The flag keeps the case
// apart from an unknown number, which processResponse reports as an error and not as a plain
// message.
void CXPBClientBase::markProcessorRemoved(SPendingRequest& pending) {
  pending.record.responseProcessor = nullptr;
  pending.processorSerial = 0;
  pending.processorRemoved = true;
}

void CXPBClientBase::markRecordsOfRemovedLocked(CXPBResponseProcessor* processor) {
  for (int i = 0; i < static_cast<int>(sequenceNrMap.size()); ++i) {
    SPendingRequest& pending = sequenceNrMap.get(i)->second;
    if (pending.record.responseProcessor == processor) markProcessorRemoved(pending);
  }
}

void CXPBClientBase::addResponseProcessor(CXPBResponseProcessor* processor) {
  CKXTraceScope scope(KX_SCOPE(addResponseProcessor));
  CKXScopedLock lock(processorsMutex);
  // Each processor is listed once, so a failed request that goes to all of them reaches each one
  // once.
  if (responseProcessors.find(processor) >= 0) {
    scope.sendFormattedError("Vor_FK_XPB Response processor already added to this XPB client");
    return;
  }
  responseProcessors.push_back(processor);
}

// Works in three steps: note the subscriptions, unregister under the lock, then clear the
// subscriptions without it. The processor must stay alive until this returns, because dispatches
// can still reach it through the subscriber lists until the last step is done.
void CXPBClientBase::removeResponseProcessor(CXPBResponseProcessor* processor) {
  CKXTraceScope scope(KX_SCOPE(removeResponseProcessor));
  TKXVector<unsigned int> subscribed;
  {
    CKXScopedLock lock(processorsMutex);
    int const index = responseProcessors.find(processor);
    if (index < 0) {
      scope.sendFormattedError("Vor_FK_XPB Response processor is not added to this XPB client");
      return;
    }
    for (int i = 0; i < static_cast<int>(notifications.size()); ++i) {
      TKXPair<unsigned int, TKXVector<CXPBResponseProcessor*> > const* entry = notifications.get(i);
      // Only the ids are noted here, because clearNotification takes processorsMutex itself and
      // changes the map this loop walks through.
      if (entry->second.find(processor) >= 0) subscribed.push_back(entry->first);
    }
    // Must come before the wait: once the processor is off the list, deliverCachedAttribute
    // refuses to start another replay to it, so the wait has an end.
    responseProcessors.erase(index);
    markRecordsOfRemovedLocked(processor);
    waitForReplaysOfLocked(processor);
  }
  for (unsigned int id : subscribed) clearNotification(processor, id);
}

// Only the first subscriber of an id makes the client register it with the implementation. Later
// ones join the list and, for an attribute, are sent the cached value, since the bus is not asked
// again for them.
void CXPBClientBase::setNotification(CXPBResponseProcessor* processor, unsigned int updateId) {
  CKXTraceScope scope(KX_SCOPE(setNotification));
  if (processor == nullptr) {
    scope.sendFormattedError("Vor_FK_XPB Response processor is null for %s XPB client",
                             getXPBDescription().c_str());
    return;
  }
  bool first = false;
  {
    CKXScopedLock lock(processorsMutex);
    if (responseProcessors.find(processor) < 0) {
      scope.sendFormattedError("Vor_FK_XPB Response processor is not added to %s XPB client",
                               getXPBDescription().c_str());
      return;
    }
    int const index = notifications.find(updateId);
    if (index >= 0) {
      TKXVector<CXPBResponseProcessor*>& subscribers = notifications.get(index)->second;
      // A repeated subscription is not listed twice, but it still goes on to the replay below.
      if (subscribers.find(processor) >= 0) {
        scope.sendFormattedWarning(
            "Vor_FK_XPB Notification for this response processor is already set %s",
            getXPBDescription().c_str());
      } else {
        subscribers.push_back(processor);
      }
    } else {
      TKXVector<CXPBResponseProcessor*> subscribers(1);
      subscribers.push_back(processor);
      notifications.insert(updateId, subscribers);
      first = true;
    }
  }
  if (first) {
    if (isXPBConnected()) {
      // Called after processorsMutex is released. If there is no connection, the subscription
      // stays in the map and componentConnected registers it later.
      getXPBImplementation()->setNotification(updateId);
    } else {
      scope.sendFormattedMessage("Vor_FK_XPB setNotification. XPB %s is not connected ",
                                 getXPBDescription().c_str());
    }
    return;
  }
  // processResponse caches attributes only, so other kinds have nothing to replay.
  if (NXPBCommonHelpers::getCallbackType(updateId) ==
      NXPBCommonHelpers::ATTRIBUTE_UPDATE_CALLBACK) {
    replayCachedAttribute(processor, updateId);
  }
}

namespace {

// The replay of a cached attribute to one processor, run on the bus thread.
class CCachedAttributeReplay : public CXPBMethodWrapperBase {
 public:
  // The serial is read now, while the processor is known to be alive. When the replay runs, the
  // pointer alone could already name another processor.
  CCachedAttributeReplay(CXPBClientBase& client, CXPBResponseProcessor* processor,
                         unsigned int updateId)
      : mClient(client),
        mProcessor(processor),
        mSerial(processor->getSerial()),
        mUpdateId(updateId) {}
  int invoke() override {
    mClient.deliverCachedAttribute(mProcessor, mSerial, mUpdateId);
    return 0;
  }
  // A replay carries no received message, so there is nothing to decode.
  int invoke(CXPBIStream&, NXPBCommonHelpers::COptionalXPBResponseParameters&) override {
    return 0;
  }

 private:
  // A reference, so the client must outlive every replay that is still queued.
  CXPBClientBase& mClient;
  CXPBResponseProcessor* const mProcessor;
  unsigned long long const mSerial;
  unsigned int const mUpdateId;
};

}  // namespace

void CXPBClientBase::replayCachedAttribute(CXPBResponseProcessor* processor,
                                           unsigned int updateId) {
  CKXTraceScope scope(KX_SCOPE(setNotification));
  // Saves a useless trip to the bus thread. It does not replace the check in
  // deliverCachedAttribute, because the value can change before the replay runs.
  if (!attributeValueCacher.isDataValid(updateId)) {
    scope.sendFormattedWarning(
        "Vor_FK_XPB invalid attribute cached data for 0x%08X of %s XPB client", updateId,
        getXPBDescription().c_str());
    return;
  }
  CXPBMethodWrapperBase* replay = new CCachedAttributeReplay(*this, processor, updateId);
  IXPBImplementation* implementation = getXPBImplementation();
  // A result of 0 means the replay was not taken, so it is still owned here and has to be deleted.
  // Once it is accepted, this method no longer touches it.
  if (implementation == nullptr || implementation->runOnBusThread(replay) == 0) {
    delete replay;
    scope.sendFormattedWarning(
        "Vor_FK_XPB cached attribute 0x%08X of %s XPB client could not be replayed", updateId,
        getXPBDescription().c_str());
  }
}

// Runs on the bus thread, some time after the subscription. In between the value may have been
// removed or become invalid and the processor may have left, so all three are checked before
// delivery.
void CXPBClientBase::deliverCachedAttribute(CXPBResponseProcessor* processor,
                                            unsigned long long processorSerial,
                                            unsigned int updateId) {
  CKXTraceScope scope(KX_SCOPE(setNotification));
  CKXString const description = getXPBDescription();  // every path below logs
  // A copy of the cached bytes, taken outside processorsMutex.
  CXPBIStream cached;
  int size = 0;
  if (!attributeValueCacher.getData(updateId, cached, size)) {
    scope.sendFormattedWarning("Vor_FK_XPB no attribute cached data for 0x%08X of %s XPB client",
                               updateId, description.c_str());
    return;
  }
  // The cache is written on this thread only: a value that became invalid since the replay
  // was asked for has reached the subscriber directly.
  if (!attributeValueCacher.isDataValid(updateId)) return;
  // The cache keeps bytes, size and state only, so the result and the update id have to be set
  // again for the processor.
  cached.setHeader(XPB::RESULT_DATA_VALID, updateId, 0);
  scope.sendFormattedMessage(
      "Vor_FK_XPB invoke callback for cached attribute 0x%08X of %s XPB client", updateId,
      description.c_str());
  SReplay replay;
  replay.processor = processor;
  replay.thread = std::this_thread::get_id();
  {
    CKXScopedLock lock(processorsMutex);
    // The check and the entry in replaysUnderWay share one lock. A removal on another thread
    // therefore either comes first and makes this check fail, or finds the entry and waits for it.
    if (!isRegisteredLocked(processor, processorSerial)) return;
    replaysUnderWay.push_back(replay);
  }
  // Without processorsMutex: the handler may call back into this client. The processor
  // stays, since its removal waits for this replay.
  processor->processResponse(cached, CRequestData(), size, updateId);
  CKXScopedLock lock(processorsMutex);
  for (int i = 0; i < static_cast<int>(replaysUnderWay.size()); ++i) {
    SReplay const* entry = replaysUnderWay.get(i);
    // Matching processor and thread is enough: if a handler caused a nested replay on the same
    // thread, both entries are equal and it does not matter which one goes.
    if (entry->processor == replay.processor && entry->thread == replay.thread) {
      replaysUnderWay.erase(i);
      break;
    }
  }
  // Wakes every waiting removal; each one tests again whether its own processor is free.
  replayEnded.notify_all();
}

// Replays on the calling thread do not count. A handler that removes its own processor would
// otherwise wait for itself to return.
bool CXPBClientBase::isReplayingToOtherThreadLocked(CXPBResponseProcessor* processor) const {
  std::thread::id const self = std::this_thread::get_id();
  for (SReplay const& replay : replaysUnderWay) {
    if (replay.processor == processor && replay.thread != self) return true;
  }
  return false;
}

// The wait gives up processorsMutex while it sleeps, which lets the replay lock it, take its entry
// off the list and send the signal. The mutex is held again on return.
void CXPBClientBase::waitForReplaysOfLocked(CXPBResponseProcessor* processor) {
  // Bounded: a handler never blocks.
  replayEnded.wait(processorsMutex, [&] { return !isReplayingToOtherThreadLocked(processor); });
}

// Drops one subscription. While others remain, the bus registration and the cached value stay;
// when the last one goes, both are removed.
void CXPBClientBase::clearNotification(CXPBResponseProcessor* processor, unsigned int updateId) {
  CKXTraceScope scope(KX_SCOPE(clearNotification));
  bool last = false;
  {
    CKXScopedLock lock(processorsMutex);
    int const index = notifications.find(updateId);
    if (index < 0) {
      scope.sendFormattedError(
          "Vor_FK_XPB No notifications for UpdateId 0x%08x for this XPB client", updateId);
      return;
    }
    TKXVector<CXPBResponseProcessor*>& subscribers = notifications.get(index)->second;
    int const position = subscribers.find(processor);
    if (position < 0) {
      scope.sendFormattedError(
          "Vor_FK_XPB No notifications for UpdateId 0x%08x for this response processor and XPB "
          "client",
          updateId);
      return;
    }
    subscribers.erase(position);
    if (subscribers.empty()) {
      // Ends the life of the list that subscribers refers to, so it must not be used after this.
      notifications.erase(index);
      last = true;
    }
  }
  // Done after the lock is released, like the matching call in setNotification. Without a
  // connection both steps are skipped, and the cached value stays readable.
  if (last && isXPBConnected()) {
    getXPBImplementation()->clearNotification(updateId);
    attributeValueCacher.removeAttributeFromCache(updateId);
  }
}

void CXPBClientBase::addXPBConnectionListener(IXPBComponentConnectionListener* listener) {
  if (listener == nullptr) return;
  CKXScopedLock lock(listenersMutex);
  connectionListeners.push_back(listener);
  // A listener that joins while the connection is up is told at once and need not wait for the
  // next connect. It is called with listenersMutex held, so it must not add or remove listeners
  // from inside the call.
  if (isXPBConnected()) listener->componentConnected();
}

void CXPBClientBase::removeXPBConnectionListener(IXPBComponentConnectionListener* listener) {
  CKXScopedLock lock(listenersMutex);
  connectionListeners.remove(listener);
}

void CXPBClientBase::dispatchToSubscribersLocked(CXPBIStream& stream, unsigned int updateId) {
  int const index = notifications.find(updateId);
  // An id without subscribers is normal here, so the message is dropped without a trace.
  if (index < 0) return;
  // processorsMutex is not recursive: nothing called here can change the list.
  TKXVector<CXPBResponseProcessor*> const& subscribers = notifications.get(index)->second;
  for (CXPBResponseProcessor* processor : subscribers) {
    processor->processResponse(stream, CRequestData(), 0, 0);
  }
}

// The order of the branches decides the route. An attribute goes to its subscribers even when it
// carries a sequence number; any other message with number 0 goes there too. With number 17, a
// response goes to the one processor recorded under 17, and a failed request goes to all
// registered processors.
void CXPBClientBase::processResponse(CXPBIStream& stream) {
  CKXTraceScope scope(KX_SCOPE(processResponse));
  unsigned int const updateId = stream.getUpdateId();
  int const sequenceNr = stream.getSequenceNr();
  NXPBCommonHelpers::eXPBCallbackType const type = NXPBCommonHelpers::getCallbackType(updateId);

  bool const isAttribute = type == NXPBCommonHelpers::ATTRIBUTE_UPDATE_CALLBACK;
  if (isAttribute) {
    // Cached before the dispatch, so a subscriber that calls getAttributeValue from its handler
    // sees the new value. The cache has its own mutex, so that call works while processorsMutex is
    // held.
    attributeValueCacher.cacheData(updateId, stream,
                                   NXPBCommonHelpers::dataStateOf(stream.getResultCode()));
  }
  // Attribute updates, and messages that answer no request, go to the id's subscribers.
  if (isAttribute || sequenceNr == 0) {
    CKXScopedLock lock(processorsMutex);
    dispatchToSubscribersLocked(stream, updateId);
    return;
  }
  if (type == NXPBCommonHelpers::RESPONSE_CALLBACK) {
    CKXScopedLock lock(processorsMutex);
    // Taken out before any check, so the record is gone even if its processor has left.
    SPendingRequest const pending = takeRequestLocked(sequenceNr);
    CXPBResponseProcessor* const processor = pending.record.responseProcessor;
    if (processor == nullptr && !pending.processorRemoved) {
      scope.sendFormattedError(
          "Vor_FK_XPB Response processor is null for request with XPB SeqNr=%d", sequenceNr);
      return;
    }
    // The serial check also covers a processor that was replaced by another one at the same
    // address.
    if (pending.processorRemoved || !isRegisteredLocked(processor, pending.processorSerial)) {
      scope.sendFormattedMessage(
          "Vor_FK_XPB Response processor is already removed for request with XPB SeqNr=%d",
          sequenceNr);
      return;
    }
    // An answer that cannot be read still answers its request: as a failure.
    if (!processor->processResponse(stream, pending.record, 0, 0)) {
      failRequestLocked(pending, XPB::RESULT_DATA_INVALID);
    }
    return;
  }
  if (type == NXPBCommonHelpers::REQUEST_FAILED_CALLBACK) {
    scope.sendFormattedMessage("Vor_FK_XPB RequestFailed for request 0x%08x, XPB SeqNr=%d",
                               updateId, sequenceNr);
    CKXScopedLock lock(processorsMutex);
    SPendingRequest const pending = takeRequestLocked(sequenceNr);
    // A request of a processor that left names no request of the others.
    CRequestData const record = pending.processorRemoved ? CRequestData() : pending.record;
    // Each registered processor sees the failure together with the record and has to decide
    // whether the request is its own.
    for (CXPBResponseProcessor* processor : responseProcessors) {
      processor->processResponse(stream, record, 0, 0);
    }
    return;
  }
  // Reached, for example, by an information message with a sequence number other than 0.
  scope.sendFormattedError("Vor_FK_XPB Unexpected response type %d for response id 0x%08x",
                           static_cast<int>(type), updateId);
}

// Tells the listeners first and then registers the ids again, including those subscribed while
// there was no connection. The lock on the listeners is released before processorsMutex is taken.
void CXPBClientBase::componentConnected() {
  CKXTraceScope scope(KX_SCOPE(componentConnected));
  scope.sendFormattedMessage("Vor_FK_XPB XPB component with role name %s has been connected",
                             getXPBDescription().c_str());
  {
    CKXScopedLock lock(listenersMutex);
    for (IXPBComponentConnectionListener* listener : connectionListeners) {
      if (listener != nullptr) listener->componentConnected();
    }
  }
  CKXScopedLock lock(processorsMutex);
  IXPBImplementation* implementation = getXPBImplementation();
  for (int i = 0; i < static_cast<int>(notifications.size()); ++i) {
    // The implementation must be present when this is called, since the pointer is used directly.
    implementation->setNotification(notifications.get(i)->first);
  }
}

// Runs in the reverse order of componentConnected: by the time the listeners hear of the loss, the
// requests in flight have been answered with RESULT_NOT_CONNECTED. Cached attribute values are not
// touched.
void CXPBClientBase::componentDisconnected() {
  CKXTraceScope scope(KX_SCOPE(componentDisconnected));
  scope.sendFormattedMessage("Vor_FK_XPB XPB component with role name %s has been disconnected",
                             getXPBDescription().c_str());
  {
    CKXScopedLock lock(processorsMutex);
    IXPBImplementation* implementation = getXPBImplementation();
    // Only the bus registration is cleared. The entries stay in the map, so the next connect can
    // register them again.
    for (int i = 0; i < static_cast<int>(notifications.size()); ++i) {
      implementation->clearNotification(notifications.get(i)->first);
    }
    // Requests in flight will never be answered now.
    failRequestsInFlightLocked();
  }
  CKXScopedLock lock(listenersMutex);
  for (IXPBComponentConnectionListener* listener : connectionListeners) {
    if (listener != nullptr) listener->componentDisconnected();
  }
}

// Gives the cached bytes even when the last message was invalid, so a caller that needs a current
// value must also ask isAttributeDataValid.
bool CXPBClientBase::getAttributeValue(unsigned int updateId, CXPBIStream& stream) const {
  return attributeValueCacher.getData(updateId, stream);
}

// Stays true after an invalid message, because the entry itself is what counts.
bool CXPBClientBase::isAttributeDataReceived(unsigned int updateId) const {
  return attributeValueCacher.isDataReceived(updateId);
}

bool CXPBClientBase::isAttributeDataValid(unsigned int updateId) const {
  return attributeValueCacher.isDataValid(updateId);
}
