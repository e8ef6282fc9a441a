/*
 * Defines the shared trace scope objects; the included extern declarations give these const
 * objects external linkage, so other sources can use them.
 */
#include "common/XPB/XPBResponseTraceScopes.h"

CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_XPB_TXPBResponseMethodWrapper_invoke(
        "online_Fennick_common_XPB_TXPBResponseMethodWrapper", "invoke", 255);
CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_XPB_TXPBResponseMethodCaller_callMethod(
        "online_Fennick_common_XPB_TXPBResponseMethodCaller", "callMethod", 255);
