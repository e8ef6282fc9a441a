#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// Trace-scope definitions of the bus core's templates, built at library load.
namespace NXPBTraceScopes {

extern CKXTraceScopeDef const sTXPBClientConstructor;

extern CKXTraceScopeDef const sRealImplComponentConnected;
extern CKXTraceScopeDef const sRealImplComponentDisconnected;
extern CKXTraceScopeDef const sRealImplProcessInternalEvent;
extern CKXTraceScopeDef const sRealImplProcessResponse;

// The invokers' scopes.
extern CKXTraceScopeDef const sTAsyncInvokerCallRequest;
extern CKXTraceScopeDef const sTPluginAsyncInvokerMethod;
extern CKXTraceScopeDef const sTPluginAsyncInvokerInvokeAsync;
extern CKXTraceScopeDef const sTXPBAsyncInvokerRegisterCallback;
extern CKXTraceScopeDef const sTXPBAsyncInvokerDestructor;
extern CKXTraceScopeDef const sTXPBAsyncInvokerMapAttribute;
extern CKXTraceScopeDef const sTXPBAsyncInvokerGetAttributeValue;
extern CKXTraceScopeDef const sTXPBAsyncInvokerComponentConnected;
extern CKXTraceScopeDef const sTXPBAsyncInvokerComponentDisconnected;
extern CKXTraceScopeDef const sTMappedAttributeCallbackOnXPBAttributeUpdate;
extern CKXTraceScopeDef const sTMappedAttributeCallbackConstructor;

}  // namespace NXPBTraceScopes

// The response wrappers' and their callers' scopes.
extern CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_XPB_TXPBResponseMethodWrapper_invoke;
extern CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_XPB_TXPBResponseMethodCaller_callMethod;
