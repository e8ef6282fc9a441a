#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// The web-app management plugin's trace scopes, defined in CPBAMScriptablePlugin.cpp.
KX_DECLARE_TRACE_SCOPES(online_Fennick_BAMPlugin_CPBAMScriptablePlugin, Constructor, Destructor,
                        Method, informationApplicationDownload, onTransferSetUpdate,
                        processTransferSet);
