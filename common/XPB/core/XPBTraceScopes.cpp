/*
 * Defines the trace scopes that XPBTraceScopes.h declares, so that the bus templates, whichever
 * translation unit instantiates them, share one definition of each scope. A method must appear
 * here and in the header under the same class name.
 */
#include "common/XPB/core/XPBTraceScopes.h"
#include "platform/kx/CKXTraceScopeDef.h"

KX_DEFINE_TRACE_SCOPES(online_Fennick_common_XPB_TXPBClient, constructor);
KX_DEFINE_TRACE_SCOPES(online_Fennick_common_XPB_TRealXPBImplementation, componentConnected,
                       componentDisconnected, processInternalEvent, processResponse);
KX_DEFINE_TRACE_SCOPES(online_Fennick_common_XPB_TAsyncInvoker, callRequest);
// Names one method of the two that the header declares for this class; the other, invokeAsync,
// follows apart because its definition states a level.
KX_DEFINE_TRACE_SCOPES(online_Fennick_common_XPB_TPluginAsyncInvoker, method);
// The one definition with the base library's default level.
KX_DEFINE_TRACE_SCOPE_LEVEL(online_Fennick_common_XPB_TPluginAsyncInvoker, invokeAsync,
                            CKXTraceScopeDef::DEFAULTLEVEL);
KX_DEFINE_TRACE_SCOPES(online_Fennick_common_XPB_TXPBAsyncInvoker, registerCallback, destructor,
                       mapAttribute, getAttributeValue, componentConnected, componentDisconnected);
KX_DEFINE_TRACE_SCOPES(online_Fennick_common_XPB_TMappedAttributeCallback, onXPBAttributeUpdate,
                       constructor);

KX_DEFINE_TRACE_SCOPES(online_Fennick_common_XPB_TXPBResponseMethodWrapper, invoke);
KX_DEFINE_TRACE_SCOPES(online_Fennick_common_XPB_TXPBResponseMethodCaller, callMethod);
