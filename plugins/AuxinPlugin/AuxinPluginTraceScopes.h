#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// The trace scopes of CPAuxinScriptablePlugin that its request and answer files open, defined
// in CPAuxinScriptablePlugin.cpp.
KX_DECLARE_TRACE_SCOPES(online_Fennick_AuxinPlugin_CPAuxinScriptablePlugin, Method,
                        invokePropertyCallback);
