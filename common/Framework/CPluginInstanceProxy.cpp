/*
 * Implements a handle that forwards scripting calls to a plugin instance for as long as that
 * instance exists. Making, copying and destroying a handle enter it with the instance or take it
 * out again under a lock shared with the instance, so that entry and the handle's pointer change
 * together. A forwarder loads the pointer once, reports a stale use when it is null, and otherwise
 * passes its arguments straight on. The forwarders take no lock and rely on running on the plugin
 * thread, whereas pluginThreadAsyncCall() holds the lock for the whole post.
 */
#include "common/Framework/CPluginInstanceProxy.h"

#include "common/Framework/CPluginInstance.h"
#include "common/Framework/CPluginInstanceLock.h"
#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CPluginInstanceProxy

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, getWindowID, getPluginID, createObject, hasProperty,
                       getProperty, setProperty, hasMethod, invoke, invokeDefault);

namespace {

// Reports a call through a handle whose instance is gone.
void reportStale(CKXTraceScopeDef const& definition) {
  // The trace is opened under the scope of the forwarder that was called, and that scope's method
  // name fills the %s, so a stale invoke() is logged as "invoke is called after ...".
  CKXTraceScope trace(definition);
  trace.sendFormattedError("Vor_FK_Framework %s is called after plugin instance has been destroyed",
                           definition.getMethod());
}

}  // namespace

// With no instance and no lock, each forwarder takes its stale branch, and the destructor has no
// lock reference to give back.
CPluginInstanceProxy::CPluginInstanceProxy(CPlugin const& plugin)
    : mPlugin(&plugin), mInstance(nullptr), mLock(nullptr) {}

CPluginInstanceProxy::CPluginInstanceProxy(CPlugin const& plugin, CPluginInstance const& instance)
    : mPlugin(&plugin), mInstance(nullptr), mLock(instance.getLock()) {
  if (mLock != nullptr) mLock->retain();
  CPluginInstanceLockGuard guard(mLock);
  // Entered with the instance before the pointer is published, both under the lock: isValid()
  // turns true only for a handle that the instance already knows it has to clear.
  instance.addReferencingProxy(this);
  mInstance.store(&instance, std::memory_order_release);
}

CPluginInstanceProxy::CPluginInstanceProxy(CPluginInstanceProxy const& other)
    : mPlugin(other.mPlugin), mInstance(nullptr), mLock(other.mLock) {
  // Retained before it is locked, so the guard works on a lock in which this handle has its own
  // share.
  if (mLock != nullptr) mLock->retain();
  {
    CPluginInstanceLockGuard guard(mLock);
    // Read under the lock, so the instance cannot be invalidated between this load and the entry
    // made with it.
    CPluginInstance const* instance = other.mInstance.load(std::memory_order_acquire);
    if (instance != nullptr) {
      instance->addReferencingProxy(this);
      mInstance.store(instance, std::memory_order_release);
      // The lock reference taken above is kept on this path; the destructor gives it back.
      return;
    }
  }
  // A copy of a stale handle stays out of every list and needs no lock.
  if (mLock != nullptr) {
    // The guard's scope has ended by now. The reference must not be given back while a guard still
    // has to unlock.
    mLock->release();
    mLock = nullptr;
  }
}

CPluginInstanceProxy::~CPluginInstanceProxy() {
  {
    CPluginInstanceLockGuard guard(mLock);
    // Under the lock there are two cases: the instance is still there and this handle takes itself
    // out, or the instance has already cleared the pointer and there is nothing to leave.
    CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
    if (instance != nullptr) {
      instance->removeReferencingProxy(this);
      mInstance.store(nullptr, std::memory_order_release);
    }
  }
  // Kept outside the guard's scope, because this may be the last reference to the lock.
  if (mLock != nullptr) mLock->release();
}

// Clears the instance pointer only. mLock stays, since the destructor still locks and releases it.
void CPluginInstanceProxy::onPluginInstanceDestroy() {
  mInstance.store(nullptr, std::memory_order_release);
}

bool CPluginInstanceProxy::invokeDefault(NPObject* object, NPVariant const* args, uint32 argCount,
                                         NPVariant* result) const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    reportStale(KX_SCOPE(invokeDefault));
    return false;
  }
  return instance->invokeDefault(object, args, argCount, result);
}

bool CPluginInstanceProxy::invoke(NPObject* object, NPIdentifier name, NPVariant const* args,
                                  uint32 argCount, NPVariant* result) const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    reportStale(KX_SCOPE(invoke));
    return false;
  }
  return instance->invoke(object, name, args, argCount, result);
}

bool CPluginInstanceProxy::hasMethod(NPObject* object, NPIdentifier name) const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    reportStale(KX_SCOPE(hasMethod));
    return false;
  }
  return instance->hasMethod(object, name);
}

bool CPluginInstanceProxy::setProperty(NPObject* object, NPIdentifier name,
                                       NPVariant const* value) const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    reportStale(KX_SCOPE(setProperty));
    return false;
  }
  return instance->setProperty(object, name, value);
}

bool CPluginInstanceProxy::getProperty(NPObject* object, NPIdentifier name,
                                       NPVariant* result) const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    reportStale(KX_SCOPE(getProperty));
    return false;
  }
  return instance->getProperty(object, name, result);
}

bool CPluginInstanceProxy::hasProperty(NPObject* object, NPIdentifier name) const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    reportStale(KX_SCOPE(hasProperty));
    return false;
  }
  return instance->hasProperty(object, name);
}

NPObject* CPluginInstanceProxy::createObject(NPClass* npClass) const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    reportStale(KX_SCOPE(createObject));
    return nullptr;
  }
  return instance->createObject(npClass);
}

// Can hold up the plugin thread for about 1.1 s, because the instance's getPluginID() may wait for
// the controller's reply.
unsigned int CPluginInstanceProxy::getPluginID() const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    reportStale(KX_SCOPE(getPluginID));
    return 0;
  }
  return instance->getPluginID();
}

int CPluginInstanceProxy::getWindowID() const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    reportStale(KX_SCOPE(getWindowID));
    return 0;
  }
  return instance->getWindowID();
}

bool CPluginInstanceProxy::pluginThreadAsyncCall(void (*function)(void*), void* data,
                                                 void (*discard)(void*)) const {
  // Exclusive with the instance's invalidation: the instance cannot go while the post is made.
  CPluginInstanceLockGuard guard(mLock);
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) return false;
  return instance->pluginThreadAsyncCall(function, data, discard);
}
