#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// The trace scopes of CPBPCScriptablePlugin, defined in CPBPCScriptablePlugin.cpp.
#define BPC_SCOPE(method) KX_TRACE_SCOPE(online_Fennick_BPC_CPBPCScriptablePlugin, method)
#define BPC_DECLARE_SCOPE(method) \
  KX_DECLARE_TRACE_SCOPE(online_Fennick_BPC_CPBPCScriptablePlugin, method)

BPC_DECLARE_SCOPE(onAppCodeUpdate);
BPC_DECLARE_SCOPE(onCurrentlyDisplayedUpdate);
BPC_DECLARE_SCOPE(onOnlineStateUpdate);
BPC_DECLARE_SCOPE(onCriticalMemoryStateUpdate);
BPC_DECLARE_SCOPE(onShutdown);
BPC_DECLARE_SCOPE(onDeleteLocalData);
BPC_DECLARE_SCOPE(onCertificateStatus);
BPC_DECLARE_SCOPE(onCriticalCPU);
BPC_DECLARE_SCOPE(getMemoryConsumption);
BPC_DECLARE_SCOPE(getAvailableBrowserServices);

namespace BPCTexts {
inline char const* boolText(bool value) {
  return value ? "true" : "false";
}
}  // namespace BPCTexts
