#pragma once

// The plugin kit: the one header a plugin includes. A plugin is a class on
// TScriptableObjectWithVersion that binds its JavaScript methods and properties in its
// constructor, owns one TXPBAsyncInvoker per bus interface it uses, and is registered under
// its MIME type with FENNICK_REGISTER_PLUGIN. See plugins/README.md and testing/example/.
// It declares the library's bus clients (interfaces/ClientRegistry.h), which an invoker on one
// of their proxies needs before it is instantiated.

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPageArray.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/NPageNumbers.h"
#include "common/Framework/NRegistrationWalk.h"
#include "common/Framework/TScriptableObjectCreator.h"
#include "common/Framework/TScriptableObjectWithVersion.h"
#include "common/Plugin/CPageCallbackMap.h"
#include "common/XPB/invokers/TXPBAsyncInvoker.h"
#include "interfaces/ClientRegistry.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/CKXTraceScopeDef.h"
#include "platform/kx/CKXVersion.h"

// Registers PluginClass under `mimeType`; `registrationInBPCRequired` says whether its
// instances register with the browser plugin controller. Write it once, at namespace scope in
// the plugin's source, after its trace scopes (static initialisation follows the file order).
#define FENNICK_REGISTER_PLUGIN(PluginClass, mimeType, registrationInBPCRequired) \
  namespace {                                                                     \
  bool const sFennickPluginRegistered_##PluginClass =                             \
      registerScriptablePlugin<PluginClass>(mimeType, registrationInBPCRequired); \
  }                                                                               \
  static_assert(true, "")
