// The JavaScript objects an instance and its handles give out: the window object and new
// result objects made by the page.
#include "common/Framework/CInvokeResult.h"
#include "common/Framework/CObjectMember.h"
#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPluginInstance.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "platform/kx/CKXTraceScope.h"

KX_DEFINE_TRACE_SCOPE(online_Fennick_common_Framework_CPluginInstance, createJSReturnObject);
KX_DEFINE_TRACE_SCOPE(online_Fennick_common_Framework_CPluginInstanceProxy, getWindowObject);
KX_DEFINE_TRACE_SCOPE(online_Fennick_common_Framework_CPluginInstanceProxy, createJSReturnObject);

CObjectWrapper CPluginInstance::getWindowObject() const {
  return CObjectWrapper(CPluginInstanceProxy(*mPlugin, *this), mWindowObject);
}

CObjectWrapper CPluginInstance::createJSReturnObject() const {
  CKXTraceScope trace(
      gsTraceServerScopeDef_online_Fennick_common_Framework_CPluginInstance_createJSReturnObject);
  CObjectWrapper window = getWindowObject();
  CObjectMember objectFunction = window["Object"];
  CObjectWrapper created;
  if (!objectFunction.invokeSilently().storeResult(created)) {
    trace.sendFormattedError("Vor_FK_Framework Return object creation failed");
    return CObjectWrapper();
  }
  return created;
}

CObjectWrapper CPluginInstanceProxy::getWindowObject() const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    CKXTraceScope trace(
        gsTraceServerScopeDef_online_Fennick_common_Framework_CPluginInstanceProxy_getWindowObject);
    trace.sendFormattedError(
        "Vor_FK_Framework getWindowObject is called after plugin instance has been destroyed");
    return CObjectWrapper();
  }
  return instance->getWindowObject();
}

CObjectWrapper CPluginInstanceProxy::createJSReturnObject() const {
  CPluginInstance const* instance = mInstance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    CKXTraceScope trace(
        gsTraceServerScopeDef_online_Fennick_common_Framework_CPluginInstanceProxy_createJSReturnObject);
    trace.sendFormattedError(
        "Vor_FK_Framework createJSReturnObject is called after plugin instance has been "
        "destroyed");
    return CObjectWrapper();
  }
  return instance->createJSReturnObject();
}
