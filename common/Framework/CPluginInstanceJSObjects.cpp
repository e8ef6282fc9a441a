// The JavaScript objects an instance and its handles give out: the window object and new
// result objects made by the page.
#include "common/Framework/CInvokeResult.h"
#include "common/Framework/CObjectMember.h"
#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPluginInstance.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CPluginInstanceProxy

// This file holds methods of two classes. KX_TRACE_PATH names the handle's scopes, so the
// instance's scope is defined, and later looked up, with its path written out.
KX_DEFINE_TRACE_SCOPES(online_Fennick_common_Framework_CPluginInstance, createJSReturnObject);
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, getWindowObject, createJSReturnObject);

CObjectWrapper CPluginInstance::getWindowObject() const {
  return CObjectWrapper(CPluginInstanceProxy(*mPlugin, *this), mWindowObject);
}

CObjectWrapper CPluginInstance::createJSReturnObject() const {
  CKXTraceScope trace(
      KX_TRACE_SCOPE(online_Fennick_common_Framework_CPluginInstance, createJSReturnObject));
  CObjectWrapper window = getWindowObject();
  // Calling the page's Object as a plain function, without `new`, returns a new empty object.
  CObjectMember objectFunction = window["Object"];
  CObjectWrapper created;
  // `created` is given out only when storeResult reports success; a failed call ends in an empty
  // wrapper.
  if (!objectFunction.invokeSilently().storeResult(created)) {
    trace.sendFormattedError("Vor_FK_Framework Return object creation failed");
    return CObjectWrapper();
  }
  return created;
}

CObjectWrapper CPluginInstanceProxy::getWindowObject() const {
  // Loaded once, so that the test and the call use the same pointer. No lock is held, so the
  // instance must not be destroyed during the call.
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    CKXTraceScope trace(KX_SCOPE(getWindowObject));
    trace.sendFormattedError(
        "Vor_FK_Framework getWindowObject is called after plugin instance has been destroyed");
    return CObjectWrapper();
  }
  return instance->getWindowObject();
}

// An empty wrapper can mean a destroyed instance or a failed creation in the page; only the trace
// text tells them apart.
CObjectWrapper CPluginInstanceProxy::createJSReturnObject() const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    CKXTraceScope trace(KX_SCOPE(createJSReturnObject));
    trace.sendFormattedError(
        "Vor_FK_Framework createJSReturnObject is called after plugin instance has been "
        "destroyed");
    return CObjectWrapper();
  }
  return instance->createJSReturnObject();
}
