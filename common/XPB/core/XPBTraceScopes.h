/*
 * Lets the bus templates name their trace scopes in headers without defining them there. A
 * template picks its scope by class and method, as the constructor of TXPBClient does with
 * KX_TRACE_SCOPE, so a method that is to trace needs its name under its class here and a matching
 * definition in the source file.
 */
#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// Trace scopes of the bus templates (client, implementation, invokers, mapped attributes,
// response wrappers and callers), defined once in XPBTraceScopes.cpp.
KX_DECLARE_TRACE_SCOPES(online_Fennick_common_XPB_TXPBClient, constructor);
KX_DECLARE_TRACE_SCOPES(online_Fennick_common_XPB_TRealXPBImplementation, componentConnected,
                        componentDisconnected, processInternalEvent, processResponse);
KX_DECLARE_TRACE_SCOPES(online_Fennick_common_XPB_TAsyncInvoker, callRequest);
KX_DECLARE_TRACE_SCOPES(online_Fennick_common_XPB_TPluginAsyncInvoker, method, invokeAsync);
KX_DECLARE_TRACE_SCOPES(online_Fennick_common_XPB_TXPBAsyncInvoker, registerCallback, destructor,
                        mapAttribute, getAttributeValue, componentConnected, componentDisconnected);
KX_DECLARE_TRACE_SCOPES(online_Fennick_common_XPB_TMappedAttributeCallback, onXPBAttributeUpdate,
                        constructor);
KX_DECLARE_TRACE_SCOPES(online_Fennick_common_XPB_TXPBResponseMethodWrapper, invoke);
KX_DECLARE_TRACE_SCOPES(online_Fennick_common_XPB_TXPBResponseMethodCaller, callMethod);
