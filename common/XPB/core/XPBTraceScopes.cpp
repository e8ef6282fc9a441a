#include "common/XPB/core/XPBTraceScopes.h"

namespace NXPBTraceScopes {

namespace {
char const kClient[] = "online_Fennick_common_XPB_TXPBClient";
char const kRealImpl[] = "online_Fennick_common_XPB_TRealXPBImplementation";
char const kAsyncInvoker[] = "online_Fennick_common_XPB_TAsyncInvoker";
char const kPluginAsyncInvoker[] = "online_Fennick_common_XPB_TPluginAsyncInvoker";
char const kXPBAsyncInvoker[] = "online_Fennick_common_XPB_TXPBAsyncInvoker";
char const kMappedAttribute[] = "online_Fennick_common_XPB_TMappedAttributeCallback";
}  // namespace

CKXTraceScopeDef const sTXPBClientConstructor(kClient, "constructor", 255);

CKXTraceScopeDef const sRealImplComponentConnected(kRealImpl, "componentConnected", 255);
CKXTraceScopeDef const sRealImplComponentDisconnected(kRealImpl, "componentDisconnected", 255);
CKXTraceScopeDef const sRealImplProcessInternalEvent(kRealImpl, "processInternalEvent", 255);
CKXTraceScopeDef const sRealImplProcessResponse(kRealImpl, "processResponse", 255);

CKXTraceScopeDef const sTAsyncInvokerCallRequest(kAsyncInvoker, "callRequest", 255);
CKXTraceScopeDef const sTPluginAsyncInvokerMethod(kPluginAsyncInvoker, "method", 255);
// The one definition with the base library's default level.
CKXTraceScopeDef const sTPluginAsyncInvokerInvokeAsync(kPluginAsyncInvoker, "invokeAsync");
CKXTraceScopeDef const sTXPBAsyncInvokerRegisterCallback(kXPBAsyncInvoker, "registerCallback", 255);
CKXTraceScopeDef const sTXPBAsyncInvokerDestructor(kXPBAsyncInvoker, "destructor", 255);
CKXTraceScopeDef const sTXPBAsyncInvokerMapAttribute(kXPBAsyncInvoker, "mapAttribute", 255);
CKXTraceScopeDef const sTXPBAsyncInvokerGetAttributeValue(kXPBAsyncInvoker, "getAttributeValue",
                                                          255);
CKXTraceScopeDef const sTXPBAsyncInvokerComponentConnected(kXPBAsyncInvoker, "componentConnected",
                                                           255);
CKXTraceScopeDef const sTXPBAsyncInvokerComponentDisconnected(kXPBAsyncInvoker,
                                                              "componentDisconnected", 255);
CKXTraceScopeDef const sTMappedAttributeCallbackOnXPBAttributeUpdate(kMappedAttribute,
                                                                     "onXPBAttributeUpdate", 255);
CKXTraceScopeDef const sTMappedAttributeCallbackConstructor(kMappedAttribute, "constructor", 255);

}  // namespace NXPBTraceScopes

CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_XPB_TXPBResponseMethodWrapper_invoke(
        "online_Fennick_common_XPB_TXPBResponseMethodWrapper", "invoke", 255);
CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_XPB_TXPBResponseMethodCaller_callMethod(
        "online_Fennick_common_XPB_TXPBResponseMethodCaller", "callMethod", 255);
