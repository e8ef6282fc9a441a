#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// Trace scopes of the response wrappers and their callers.
extern CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_XPB_TXPBResponseMethodWrapper_invoke;
extern CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_XPB_TXPBResponseMethodCaller_callMethod;
