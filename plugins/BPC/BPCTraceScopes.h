#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// The trace scopes of CPBPCScriptablePlugin that its events file opens, defined in
// CPBPCScriptablePlugin.cpp.
KX_DECLARE_TRACE_SCOPES(online_Fennick_BPC_CPBPCScriptablePlugin, onAppCodeUpdate,
                        onCurrentlyDisplayedUpdate, onOnlineStateUpdate,
                        onCriticalMemoryStateUpdate, onShutdown, onDeleteLocalData,
                        onCertificateStatus, onCriticalCPU);

namespace BPCTexts {
inline char const* boolText(bool value) {
  return value ? "true" : "false";
}
}  // namespace BPCTexts
