/*
 * Declares a trace scope for each traced step of the plugin, using two macros that hold the long
 * scope path so that a use names only the method.
 */
#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// The web-app management plugin's trace scopes, defined in CPBAMScriptablePlugin.cpp.
#define BAM_SCOPE(method) KX_TRACE_SCOPE(online_Fennick_BAMPlugin_CPBAMScriptablePlugin, method)
#define BAM_DECLARE_SCOPE(method) \
  KX_DECLARE_TRACE_SCOPE(online_Fennick_BAMPlugin_CPBAMScriptablePlugin, method)

BAM_DECLARE_SCOPE(Constructor);
BAM_DECLARE_SCOPE(Destructor);
BAM_DECLARE_SCOPE(Method);
BAM_DECLARE_SCOPE(informationApplicationDownload);
BAM_DECLARE_SCOPE(onTransferSetUpdate);
BAM_DECLARE_SCOPE(processTransferSet);
