#pragma once

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/CScriptableObjectHold.h"
#include "common/XPB/core/CCallbacksMap.h"
#include "common/XPB/core/XPBTraceScopes.h"
#include "common/XPB/invokers/IMappedAttributeCallback.h"
#include "common/XPB/invokers/TMappedAttributeCallback.h"
#include "common/XPB/marshal/TXPBResponseMethodWrapper.h"
#include "common/XPB/wire/TXPBValueReader.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/XPBTypes.h"

// The attribute members of the bus invoker TXPBAsyncInvoker<P, Plugin> (Invoker), its base:
// attributes read on demand, subscriptions without a handler, and attributes mapped onto
// JavaScript properties. They work on the invoker's client, response processor, callbacks map
// and liveness token. Plugin thread only; the id lists have no lock.
template <class P, class Invoker>
class TXPBAsyncInvokerAttributes {
 public:
  // Attributes read on demand. A registered id is subscribed at its first connected read,
  // which waits up to 5 polls of `pollIntervalMs` for the first value.
  void registerAttribute(unsigned int updateId) {
    if (pendingAttributeIds.find(updateId) < 0) pendingAttributeIds.push_back(updateId);
  }
  // The cached value of the attribute. False (value unchanged) when not connected, when no
  // value is cached, or when the cached message does not hold a whole value.
  template <class T>
  bool getAttributeValue(unsigned int updateId, T& value, unsigned int pollIntervalMs = 100) {
    return prepareAttributeRead(updateId, pollIntervalMs) && readCachedAttribute(updateId, value);
  }
  // The same, and false (value unchanged) also when the last message cached for the id was not
  // valid. The state is asked before the value is read: while it is valid the cache holds the
  // bytes of a valid message, since only valid messages replace them.
  template <class T>
  bool getValidAttributeValue(unsigned int updateId, T& value, unsigned int pollIntervalMs = 100) {
    return prepareAttributeRead(updateId, pollIntervalMs) &&
           self().client->isAttributeDataValid(updateId) && readCachedAttribute(updateId, value);
  }
  // One read that subscribes afresh, waits for a first value as a first read does, and
  // withdraws the subscription again: registerAttribute, getAttributeValue and
  // clearNotification in one call. An attribute that a handler of this invoker follows is
  // read the same way but neither subscribed nor withdrawn: for the bus client the two
  // subscriptions are one, so the withdrawal would end the handler's. False as for
  // getAttributeValue.
  template <class T>
  bool readAttributeOnce(unsigned int updateId, T& value, unsigned int pollIntervalMs = 100) {
    if (self().callbacks.isNotifyAble(updateId)) {
      return readFollowedAttribute(updateId, value, pollIntervalMs);
    }
    registerAttribute(updateId);
    bool const read = getAttributeValue(updateId, value, pollIntervalMs);
    clearNotification(updateId);
    return read;
  }
  // Subscribes attribute `updateId` without a handler, for reads of its cached value that
  // need not wait (getAttributeValue) until clearNotification.
  void setNotification(unsigned int updateId) {
    pendingAttributeIds.remove(updateId);
    if (subscribedAttributeIds.find(updateId) < 0) subscribedAttributeIds.push_back(updateId);
    if (self().client != nullptr && self().responseProcessor != nullptr) {
      self().client->setNotification(self().responseProcessor, updateId);
    }
  }
  // Ends what registerAttribute and getAttributeValue started for the id.
  void clearNotification(unsigned int updateId) {
    pendingAttributeIds.remove(updateId);
    int const subscribed = subscribedAttributeIds.find(updateId);
    if (subscribed < 0) return;
    subscribedAttributeIds.erase(subscribed);
    if (self().client != nullptr && self().responseProcessor != nullptr &&
        self().client->isXPBConnected()) {
      self().client->clearNotification(self().responseProcessor, updateId);
    }
  }

  // Keeps property `propertyName` of `object` equal to attribute `updateId` (an enumeration
  // E), `invalidValue` while the attribute has no valid value. Lasts for the invoker's life.
  template <class E>
  void mapAttribute(unsigned int updateId, void (P::*proxyMember)(E, XPB::DataStateType),
                    CObjectWrapper const& object, char const* propertyName,
                    CObjectWrapper const& invalidValue) {
    (void)proxyMember;
    typedef TMappedAttributeCallback<E, CObjectWrapper> Callback;
    Invoker& invoker = self();
    // The callback's first write may run a page setter that frees the plugin object.
    CScriptableObjectHold const hold(invoker.instanceProxy.getPlugin(),
                                     const_cast<NPObject*>(Invoker::npObjectOf(invoker.plugin)));
    CKXTraceScope scope(KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBAsyncInvoker, mapAttribute));
    if (object.isNull()) {
      scope.sendFormattedError("Vor_FK_XPB Callback object is null");
      return;
    }
    CPluginInstanceProxy const instance(invoker.instanceProxy);
    if (!instance.isValid()) {
      scope.sendFormattedError("Vor_FK_XPB Plugin instance is invalid");
      return;
    }
    NPIdentifier const identifier = instance.getPlugin()->getIdentifier(propertyName);
    bool const ownerObject = object.getNPObject() == Invoker::npObjectOf(invoker.plugin);
    Callback* callback = new Callback(instance, object, identifier, invalidValue, ownerObject);
    if (!instance.isValid()) {
      // The page destroyed the instance meanwhile.
      delete callback;
      return;
    }
    invoker.callbacks.addCallback(
        NXPBCommonHelpers::ATTRIBUTE_UPDATE_CALLBACK, updateId,
        new TXPBResponseMethodWrapper<Callback, void, E, XPB::DataStateType>(
            *callback, &Callback::onXPBAttributeUpdate, instance, invoker.token),
        true, true, false);
    invoker.subscribe(updateId);
    mappedCallbacks.push_back(callback);
    scope.sendFormattedMessage(
        "Vor_FK_XPB XPB attribute (id=0x%08x) mapped to property %s of object %p", updateId,
        instance.getPlugin()->getIdentifierStringRepresentation(identifier, true).c_str(),
        static_cast<void*>(object.getNPObject()));
  }

 protected:
  TXPBAsyncInvokerAttributes() : subscribedAttributeIds(4) {}
  ~TXPBAsyncInvokerAttributes() = default;

  // The callbacks of mapAttribute; the invoker calls this once their handlers are gone.
  void deleteMappedAttributes() {
    for (int i = 0; i < static_cast<int>(mappedCallbacks.size()); ++i) {
      delete *mappedCallbacks.get(i);
    }
    mappedCallbacks.clear();
  }

 private:
  Invoker& self() { return static_cast<Invoker&>(*this); }

  // What a read on demand does before it reads the cache: false after the warning when not
  // connected; a registered id is subscribed at its first read, which awaits a first value.
  bool prepareAttributeRead(unsigned int updateId, unsigned int pollIntervalMs) {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBAsyncInvoker, getAttributeValue));
    if (!isConnectedForRead(scope)) return false;
    if (pendingAttributeIds.find(updateId) >= 0) {
      setNotification(updateId);  // takes the id off the registered ones
      if (self().responseProcessor != nullptr) awaitAttribute(updateId, pollIntervalMs);
    }
    return true;
  }
  // The cached value of an attribute that a handler of this invoker follows, after the wait
  // of a first read; the handler's subscription stands.
  template <class T>
  bool readFollowedAttribute(unsigned int updateId, T& value, unsigned int pollIntervalMs) {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBAsyncInvoker, getAttributeValue));
    if (!isConnectedForRead(scope)) return false;
    awaitAttribute(updateId, pollIntervalMs);
    return readCachedAttribute(updateId, value);
  }
  // Whether the invoker's client is connected; otherwise false after the warning in `scope`.
  bool isConnectedForRead(CKXTraceScope const& scope) {
    Invoker& invoker = self();
    if (invoker.client != nullptr && invoker.client->isXPBConnected()) return true;
    scope.sendFormattedWarning("Vor_FK_XPB no XPB connection for '%s'",
                               invoker.description().c_str());
    return false;
  }
  // Up to 5 polls for a cached value of the id, each miss followed by a sleep.
  void awaitAttribute(unsigned int updateId, unsigned int pollIntervalMs) {
    for (int poll = 0; poll < 5; ++poll) {
      if (self().client->isAttributeDataReceived(updateId)) return;
      KXOperatingSystem::sleepMs(pollIntervalMs);
    }
  }
  // The cached message read as a T; false without one or when it holds no whole T.
  template <class T>
  bool readCachedAttribute(unsigned int updateId, T& value) {
    CXPBIStream stream;
    if (!self().client->getAttributeValue(updateId, stream)) return false;
    T read = T();
    TXPBValueReader<T>::read(stream, read);
    if (!stream.isGood()) return false;
    value = read;
    return true;
  }

  TKXVector<unsigned int> subscribedAttributeIds;
  TKXVector<unsigned int> pendingAttributeIds;
  TKXVector<IMappedAttributeCallback*> mappedCallbacks;  // owned
};
