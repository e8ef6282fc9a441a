#pragma once

#include <atomic>

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/CScriptableObjectBase.h"
#include "common/XPB/core/CCallbacksMap.h"
#include "common/XPB/core/CXPBClientConnection.h"
#include "common/XPB/core/CXPBResponseProcessor.h"
#include "common/XPB/core/ISequenceNumberKeeper.h"
#include "common/XPB/core/IXPBComponentConnectionListener.h"
#include "common/XPB/core/TXPBClient.h"
#include "common/XPB/core/XPBTraceScopes.h"
#include "common/XPB/invokers/CLivenessToken.h"
#include "common/XPB/invokers/TAsyncInvoker.h"
#include "common/XPB/invokers/TPluginAsyncInvoker.h"
#include "common/XPB/invokers/TXPBAsyncInvokerAttributes.h"
#include "common/XPB/marshal/TXPBResponseMethodWrapper.h"
#include "common/XPB/wire/TXPBUpdate.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/xpb/XPBTypes.h"

// One plugin object's link to the client of bus interface P (a generated proxy class):
// posts P's requests to the bus thread (callRequest), keeps the object's handlers for
// responses, informations, attribute updates and request failures, reads attributes on
// demand or maps them onto JavaScript properties, and passes the peer's connection events
// to an optional listener on the plugin thread. Plugin is the class whose members handle
// what P sends. Built and destroyed on the plugin thread, by the object it serves.
//
// Everything this invoker hands to the plugin thread carries its liveness token, which the
// destructor clears first: a handler, listener event or mapped update still queued when the
// invoker goes is freed without running. While one runs, the plugin object (when Plugin is a
// scriptable object) is held, so page script called by the handler cannot free it. An invoker whose
// interface has no client is inert: requests give -1, reads false.
//
// Handlers are bound by P's member for the same update: on<&P::member>(&Plugin::handler) takes
// the update id and kind from the member's generated trait (TXPBUpdate), so neither can be
// written wrong. registerCallback is the same with the id and kind spelled out. The attribute
// members are in TXPBAsyncInvokerAttributes.h.
template <class P, class Plugin>
class TXPBAsyncInvoker : public TAsyncInvoker<P>,
                         public IXPBComponentConnectionListener,
                         public TXPBAsyncInvokerAttributes<P, TXPBAsyncInvoker<P, Plugin> > {
  friend class TXPBAsyncInvokerAttributes<P, TXPBAsyncInvoker>;

  template <class M>
  struct TIdentity {
    typedef M type;
  };
  // The handler type of P's receive-side member M: the same parameters on Plugin.
  template <class M>
  struct THandlerOf {
    static_assert(sizeof(M) == 0, "on<&P::member>: the member must be one of this invoker's P");
  };
  template <class... A>
  struct THandlerOf<void (P::*)(A...)> {
    typedef void (Plugin::*type)(A...);
  };

 public:
  TXPBAsyncInvoker(CPluginInstanceProxy const& instance, Plugin& plugin)
      : TXPBAsyncInvoker(instance, plugin, nullptr, findClient(instance)) {}
  TXPBAsyncInvoker(CPluginInstanceProxy const& instance, Plugin& plugin,
                   IXPBComponentConnectionListener* listener)
      : TXPBAsyncInvoker(instance, plugin, listener, findClient(instance)) {}

  // Handlers leave the client's routing (the processor leaves the client, waiting for a
  // dispatch under way) before any of them is deleted.
  ~TXPBAsyncInvoker() override {
    token.clear();
    CKXTraceScope scope(KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBAsyncInvoker, destructor));
    scope.sendFormattedMessage("Vor_FK_XPB TXPBAsyncInvoker destructor start for %s",
                               description().c_str());
    withdrawHandlerSubscriptions();
    callComponentDisconnectedManually();
    if (client != nullptr) {
      client->removeXPBConnectionListener(this);
      client = nullptr;
    }
    if (responseProcessor != nullptr) {
      delete responseProcessor;
      responseProcessor = nullptr;
    }
    unRegisterAllCallbacks();
    this->deleteMappedAttributes();
    scope.sendFormattedMessage("Vor_FK_XPB TXPBAsyncInvoker destructor completed");
  }

  // Handlers. `kind` is NXPBCommonHelpers::RESPONSE_CALLBACK, INFORMATION_CALLBACK or
  // ATTRIBUTE_UPDATE_CALLBACK; `proxyMember` is P's member for the same update and fixes the
  // handler's parameters (it is never called). Informations and attribute updates are
  // subscribed at once, connected or not. A later registration of an id replaces the
  // earlier one.
  template <class... A>
  void registerCallback(NXPBCommonHelpers::eXPBCallbackType kind, unsigned int updateId,
                        void (P::*proxyMember)(A...),
                        typename TIdentity<void (Plugin::*)(A...)>::type handler,
                        bool callInPluginThread = true) {
    (void)proxyMember;
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBAsyncInvoker, registerCallback));
    addHandler(scope, kind, updateId,
               new TXPBResponseMethodWrapper<Plugin, void, A...>(*plugin, handler,
                                                                 this->instanceProxy, token),
               callInPluginThread);
  }
  // The same, with the kind of the id: a response for 0x80000000 and up, an attribute update
  // for 0xC0000000 and up. Informations need the form with the kind.
  template <class... A>
  void registerCallback(unsigned int updateId, void (P::*proxyMember)(A...),
                        typename TIdentity<void (Plugin::*)(A...)>::type handler,
                        bool callInPluginThread = true) {
    registerCallback<A...>(NXPBCommonHelpers::getCallbackType(updateId), updateId, proxyMember,
                           handler, callInPluginThread);
  }

  // The handler of the response, information or attribute update that P's member
  // `ProxyMember` stands for, with that member's parameters: `on<&P::informationX>(&C::onX)`.
  // The update id and kind are the member's (TXPBUpdate); a member without them, or of
  // another proxy, does not compile. Otherwise as registerCallback.
  template <auto ProxyMember>
  void on(typename THandlerOf<decltype(ProxyMember)>::type handler,
          bool callInPluginThread = true) {
    typedef TXPBUpdate<ProxyMember> Update;
    registerCallback(callbackTypeOf(Update::kind), Update::id, ProxyMember, handler,
                     callInPluginThread);
  }

  // One handler for the failure of any request of P: the failed request's update id (its
  // number in the interface) and the failure's result code, on the plugin thread.
  void registerAllRequestMethodsFailed(void (Plugin::*handler)(unsigned int, XPB::ResultType)) {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBAsyncInvoker, registerCallback));
    addHandler(scope, NXPBCommonHelpers::REQUEST_FAILED_CALLBACK,
               NXPBCommonHelpers::ALL_REQUESTS_FAILED_ID,
               new TXPBResponseMethodWrapper<Plugin, void, unsigned int, XPB::ResultType>(
                   *plugin, handler, this->instanceProxy, token),
               true);
  }

  // Removes the handler of `updateId`, withdrawing its subscription first. Not while the
  // bus thread may deliver to it: the destructor calls these once the processor has left.
  void unRegisterCallback(unsigned int updateId) {
    if (client != nullptr && responseProcessor != nullptr && callbacks.isNotifyAble(updateId)) {
      client->clearNotification(responseProcessor, updateId);
    }
    callbacks.removeCallback(updateId);
  }
  void unRegisterAllCallbacks() {
    TKXVector<unsigned int> const ids = callbacks.getAllUpdateIds();
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) unRegisterCallback(*ids.get(i));
  }

  // Whether the peer is connected; while it is not, waits for it as the client does, once
  // per client (CXPBClientBase::ensureXPBConnected). False without a client. Plugin thread.
  bool ensureXPBConnected() { return client != nullptr && client->ensureXPBConnected(); }
  // The same without waiting.
  bool isXPBConnected() const { return client != nullptr && client->isXPBConnected(); }

  // True when the container was posted to the bus thread; otherwise the caller keeps it.
  bool invokeAsync(CXPBRequestContainer* container) override {
    return client != nullptr && client->callRequestAsync(container) != 0;
  }

  // Inside a posted response or request-failed handler: the client sequence number of the
  // request it answers. Elsewhere the number the last such handler saw; -1 before the first.
  int getClientSequenceNr() const {
    return sequenceNumberKeeper != nullptr ? sequenceNumberKeeper->getClientSequenceNr() : -1;
  }

  // Inside a posted response or request-failed handler: whether the message answers the
  // request numbered `clientSequenceNr` (a number callRequest returned). A request failure
  // reaches every invoker of the client; a plugin acts on it only when it is its own.
  bool isAnswerTo(int clientSequenceNr) const {
    return clientSequenceNr > 0 && getClientSequenceNr() == clientSequenceNr;
  }

  // Connection events of the client (bus thread; once on the plugin thread while the
  // invoker is built with the peer connected), posted to the listener.
  void componentConnected() override {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBAsyncInvoker, componentConnected));
    scope.sendFormattedMessage("Vor_FK_XPB TXPBAsyncInvoker::componentConnected of %s client",
                               description().c_str());
    if (connectionListener != nullptr) {
      listenerInvoker.template callRequest<void>(
          &IXPBComponentConnectionListener::componentConnected);
    }
  }
  void componentDisconnected() override {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBAsyncInvoker, componentDisconnected));
    scope.sendFormattedMessage("Vor_FK_XPB TXPBAsyncInvoker::componentDisconnected of %s client",
                               description().c_str());
    if (!disconnectDelivered.load(std::memory_order_acquire) && connectionListener != nullptr) {
      listenerInvoker.template callRequest<void>(
          &IXPBComponentConnectionListener::componentDisconnected);
    }
  }
  // Tells the listener of a disconnection, directly, unless it was told already.
  void callComponentDisconnectedManually() {
    if (disconnectDelivered.load(std::memory_order_acquire)) return;
    if (connectionListener == nullptr) return;
    connectionListener->componentDisconnected();
    disconnectDelivered.store(true, std::memory_order_release);
  }

 private:
  static TXPBClient<P>* findClient(CPluginInstanceProxy const& instance) {
    CPlugin const* owner = instance.getPlugin();
    CXPBClientConnection* connection = owner != nullptr ? owner->getXPBConnection() : nullptr;
    return connection != nullptr ? connection->template getXPBClient<P>() : nullptr;
  }

  TXPBAsyncInvoker(CPluginInstanceProxy const& instance, Plugin& plugin,
                   IXPBComponentConnectionListener* listener, TXPBClient<P>* found)
      : TAsyncInvoker<P>(instance, found != nullptr ? found->getCallTarget() : nullptr),
        client(found),
        plugin(&plugin),
        responseProcessor(nullptr),
        sequenceNumberKeeper(nullptr),
        connectionListener(listener),
        disconnectDelivered(false),
        listenerInvoker(listener, this->instanceProxy, token) {
    token.setHeldObject(instance.getPlugin(), const_cast<NPObject*>(npObjectOf(&plugin)));
    if (client == nullptr) return;
    responseProcessor = new CXPBResponseProcessor(callbacks, client);
    sequenceNumberKeeper = responseProcessor;
    // May call componentConnected() at once, which posts the listener's call.
    client->addXPBConnectionListener(this);
    TAsyncInvoker<P>::responseProcessor = responseProcessor;
  }

  static constexpr NXPBCommonHelpers::eXPBCallbackType callbackTypeOf(XPBWire::eUpdateKind kind) {
    return kind == XPBWire::UPDATE_INFORMATION ? NXPBCommonHelpers::INFORMATION_CALLBACK
           : kind == XPBWire::UPDATE_ATTRIBUTE ? NXPBCommonHelpers::ATTRIBUTE_UPDATE_CALLBACK
                                               : NXPBCommonHelpers::RESPONSE_CALLBACK;
  }

  // The plugin's own NPObject when it is a scriptable object.
  static NPObject const* npObjectOf(CScriptableObjectBase const* object) {
    return object->getNPObject();
  }
  static NPObject const* npObjectOf(void const*) { return nullptr; }

  CKXString description() const {
    return client != nullptr ? client->getXPBDescription() : CKXString();
  }

  void addHandler(CKXTraceScope const& scope, NXPBCommonHelpers::eXPBCallbackType kind,
                  unsigned int updateId, CXPBMethodWrapperBase* wrapper, bool callInPluginThread) {
    callbacks.addCallback(kind, updateId, wrapper, callInPluginThread, true, false);
    bool const notifyAble = subscribe(updateId);
    scope.sendFormattedMessage(
        "Vor_FK_XPB XPBAsyncInvoker::registerCallback, UpdateId: 0x%.8X, isNotifyAble: %s",
        updateId, notifyAble ? "true" : "false");
  }

  // Subscribes the processor to a notify-able id; whether the id is notify-able.
  bool subscribe(unsigned int updateId) {
    if (!callbacks.isNotifyAble(updateId)) return false;
    if (client != nullptr && responseProcessor != nullptr) {
      client->setNotification(responseProcessor, updateId);
    }
    return true;
  }

  // The subscriptions of the handlers, withdrawn while the handlers stay in place.
  void withdrawHandlerSubscriptions() {
    if (client == nullptr || responseProcessor == nullptr) return;
    TKXVector<unsigned int> const ids = callbacks.getAllNotifiedIds();
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
      client->clearNotification(responseProcessor, *ids.get(i));
    }
  }

  // First: hand-offs made for this invoker's objects check it.
  CLivenessToken token;
  TXPBClient<P>* client;                        // not owned
  Plugin* plugin;                               // not owned
  CXPBResponseProcessor* responseProcessor;     // owned
  ISequenceNumberKeeper* sequenceNumberKeeper;  // the processor
  CCallbacksMap callbacks;
  IXPBComponentConnectionListener* connectionListener;  // not owned
  std::atomic<bool> disconnectDelivered;
  TPluginAsyncInvoker<IXPBComponentConnectionListener> listenerInvoker;
};
