/*
 * Ties one NPP of the browser to its plugin-side state and passes calls on page objects to the
 * browser with that NPP. The constructor stores the instance in pdata, collects the window object
 * and window id, and lets the creator build the scriptable object, which nppGetValue later hands
 * to the browser. The destructor undoes this in a fixed order: registration, handles, outstanding
 * calls, then the object references. The forwarding methods share one pattern: a missing table
 * entry is traced and answered with null or false, otherwise the browser's answer is returned
 * unchanged.
 */
#include "common/Framework/CPluginInstance.h"

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceLock.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/CPluginThreadCalls.h"
#include "common/Framework/CScriptableObjectBase.h"
#include "common/Framework/IPluginRegistration.h"
#include "common/Framework/IScriptableObjectCreator.h"
#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CPluginInstance

// A private export of the head unit's browser; weak, so that a host without it is a failed
// query rather than an unresolved symbol.
#pragma weak NPN_GetView_private

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, createObject, hasProperty, getProperty,
                       setProperty, pluginThreadAsyncCall, hasMethod, invoke, invokeDefault,
                       nppGetValue);

namespace {

char const kPluginName[] = "Browser plugin";

}  // namespace

// The function table is kept by reference, so it must outlive the instance. The parameters and the
// MIME type are kept as members of their own. An early return leaves a constructed instance whose
// remaining members are null or 0, which the destructor accepts.
CPluginInstance::CPluginInstance(CPlugin& plugin, char* mimeType, NPNetscapeFuncs& browserFuncs,
                                 NPP npp, TKXMap<CKXString, CKXString> const& parameters,
                                 IScriptableObjectCreator* creator, bool registrationRequired)
    : mPlugin(&plugin),
      mBrowserFuncs(browserFuncs),
      mNpp(npp),
      mParameters(parameters),
      mMimeType(mimeType),
      mLock(CPluginInstanceLock::create()) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  // Comes before the first early return, so that the removeInstance in the destructor has its
  // counterpart on every path.
  mPlugin->addInstance(this);
  if (mNpp == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPP is null");
    return;
  }
  // Set before the calls below, so that an NPP entry made during them already finds the instance.
  mNpp->pdata = this;
  takeWindowObject();
  takeWindowId();
  if (registrationRequired) mRegistration = createPluginRegistration(*this);
  if (creator == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework ScriptableObjectCreator is null");
    return;
  }
  // Runs last because the creator receives a handle that can already give out the window object,
  // which must have been taken by then.
  mScriptableObject = creator->createScriptableObject(CPluginInstanceProxy(*mPlugin, *this));
}

void CPluginInstance::takeWindowObject() {
  CKXTraceScope trace(KX_SCOPE(constructor));
  if (mBrowserFuncs.getvalue == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_GetValue is null");
    return;
  }
  NPObject* window = nullptr;
  if (mBrowserFuncs.getvalue(mNpp, NPNVWindowNPObject, &window) != NPERR_NO_ERROR) {
    trace.sendFormattedWarning("Vor_FK_Framework NPN_GetValue failed");
    return;
  }
  // NPN_GetValue returns the window object with a reference for the caller; the destructor gives
  // it back. After a failure the member stays null and nothing is released.
  mWindowObject = window;
}

void CPluginInstance::takeWindowId() {
  CKXTraceScope trace(KX_SCOPE(constructor));
  int windowId = 0;
  // The weak symbol's address is tested before the call, since it is null on a host without the
  // export. The local variable keeps mWindowId at 0 when the query fails.
  if (NPN_GetView_private == nullptr || NPN_GetView_private(mNpp, &windowId) != 0) {
    trace.sendFormattedWarning("Vor_FK_Framework NPN_GetView_private failed for NPP %p",
                               static_cast<void*>(mNpp));
    return;
  }
  mWindowId = windowId;
  trace.sendFormattedMessage("Vor_FK_Framework WindowId=%d for NPP %p", mWindowId,
                             static_cast<void*>(mNpp));
}

CPluginInstance::~CPluginInstance() {
  releaseRegistration();
  {
    // After this block no handle reaches the instance, on any thread.
    CPluginInstanceLockGuard guard(mLock);
    // The lock is not recursive and is held here, so onPluginInstanceDestroy must not take it
    // again. Nor may it call removeReferencingProxy, which would change the list during this loop.
    for (CPluginInstanceProxy* proxy : mProxies) {
      proxy->onPluginInstanceDestroy();
    }
    mProxies.clear();
  }
  // No call can be posted any more: what the browser still holds is freed here.
  CPluginThreadCalls::discardAll(this);
  // No notification can be delivered any more; the page may still hold the object.
  if (CScriptableObjectBase* object = CScriptableObjectBase::dynamicCast(mScriptableObject)) {
    object->onInstanceDestroyed();
  }
  if (mWindowObject != nullptr) mPlugin->releaseObject(mWindowObject);
  if (mScriptableObject != nullptr) mPlugin->releaseObject(mScriptableObject);
  mWindowObject = nullptr;
  mScriptableObject = nullptr;
  // A second NPP_Destroy of the same NPP must find no instance.
  if (mNpp != nullptr && mNpp->pdata == this) mNpp->pdata = nullptr;
  mNpp = nullptr;
  // Must stay outside the guard's block above: this may be the last reference, and the guard would
  // then unlock a deleted lock.
  if (mLock != nullptr) mLock->release();
  mPlugin->removeInstance(this);
}

void CPluginInstance::addReferencingProxy(CPluginInstanceProxy* proxy) const {
  mProxies.push_back(proxy);
}

void CPluginInstance::removeReferencingProxy(CPluginInstanceProxy* proxy) const {
  mProxies.remove(proxy);
}

// The type behind `value` depends on the variable: a char const* for the name and description, an
// NPObject* for the scriptable object. For other variables it is left untouched.
NPError CPluginInstance::nppGetValue(NPPVariable variable, void* value) {
  CKXTraceScope trace(KX_SCOPE(nppGetValue));
  if (value == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework Value result pointer is null");
    return NPERR_INVALID_PARAM;
  }
  switch (variable) {
    case NPPVpluginNameString:
    // Both variables get the same static text, which stays valid after the call and must not be
    // freed.
    case NPPVpluginDescriptionString:
      *static_cast<char const**>(value) = kPluginName;
      return NPERR_NO_ERROR;
    // The browser releases the object it receives, so each query hands out a new reference and the
    // instance keeps its own. Without an object the answer is null, yet still NPERR_NO_ERROR.
    case NPPVpluginScriptableNPObject:
      if (mScriptableObject == nullptr) {
        *static_cast<NPObject**>(value) = nullptr;
        trace.sendFormattedError(
            "Vor_FK_Framework NPP_GetValue(NPPVpluginScriptableNPObject): Scriptable object is "
            "null");
      } else {
        *static_cast<NPObject**>(value) = mPlugin->retainObject(mScriptableObject);
      }
      return NPERR_NO_ERROR;
    default:
      return NPERR_INVALID_PARAM;
  }
}

// The new object comes with one reference, which belongs to the caller.
NPObject* CPluginInstance::createObject(NPClass* npClass) const {
  CKXTraceScope trace(KX_SCOPE(createObject));
  if (mBrowserFuncs.createobject == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_CreateObject is null");
    return nullptr;
  }
  return mBrowserFuncs.createobject(mNpp, npClass);
}

// After true, the caller owns `result` and must release it with releaseVariantValue. False stands
// for both a missing entry and a call the browser failed; with a missing entry `result` is not
// written.
bool CPluginInstance::invoke(NPObject* object, NPIdentifier name, NPVariant const* args,
                             uint32 argCount, NPVariant* result) const {
  CKXTraceScope trace(KX_SCOPE(invoke));
  if (mBrowserFuncs.invoke == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_Invoke is null");
    return false;
  }
  return mBrowserFuncs.invoke(mNpp, object, name, args, argCount, result);
}

// Calls the object itself as a function; `result` follows the same rules as for invoke.
bool CPluginInstance::invokeDefault(NPObject* object, NPVariant const* args, uint32 argCount,
                                    NPVariant* result) const {
  CKXTraceScope trace(KX_SCOPE(invokeDefault));
  if (mBrowserFuncs.invokeDefault == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_InvokeDefault is null");
    return false;
  }
  return mBrowserFuncs.invokeDefault(mNpp, object, args, argCount, result);
}

bool CPluginInstance::hasMethod(NPObject* object, NPIdentifier name) const {
  CKXTraceScope trace(KX_SCOPE(hasMethod));
  if (mBrowserFuncs.hasmethod == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_HasMethod is null");
    return false;
  }
  return mBrowserFuncs.hasmethod(mNpp, object, name);
}

bool CPluginInstance::hasProperty(NPObject* object, NPIdentifier name) const {
  CKXTraceScope trace(KX_SCOPE(hasProperty));
  if (mBrowserFuncs.hasproperty == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_HasProperty is null");
    return false;
  }
  return mBrowserFuncs.hasproperty(mNpp, object, name);
}

// A value that was read belongs to the caller, who releases it with releaseVariantValue.
bool CPluginInstance::getProperty(NPObject* object, NPIdentifier name, NPVariant* result) const {
  CKXTraceScope trace(KX_SCOPE(getProperty));
  if (mBrowserFuncs.getproperty == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_GetProperty is null");
    return false;
  }
  return mBrowserFuncs.getproperty(mNpp, object, name, result);
}

bool CPluginInstance::setProperty(NPObject* object, NPIdentifier name,
                                  NPVariant const* value) const {
  CKXTraceScope trace(KX_SCOPE(setProperty));
  if (mBrowserFuncs.setproperty == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_SetProperty is null");
    return false;
  }
  return mBrowserFuncs.setproperty(mNpp, object, name, value);
}

bool CPluginInstance::pluginThreadAsyncCall(void (*function)(void*), void* data,
                                            void (*discard)(void*)) const {
  CKXTraceScope trace(KX_SCOPE(pluginThreadAsyncCall));
  // On this path `data` is neither run nor discarded, so it remains the caller's to free.
  if (mBrowserFuncs.pluginthreadasynccall == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_PluginThreadAsyncCall is null");
    return false;
  }
  // The instance keeps the call until it runs, and frees it when the instance goes first.
  mBrowserFuncs.pluginthreadasynccall(mNpp, &CPluginThreadCalls::run,
                                      CPluginThreadCalls::add(this, function, data, discard));
  // The browser function returns nothing, so true says only that the call was handed over, not
  // that it will run.
  return true;
}
