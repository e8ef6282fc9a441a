// The four exported entry points of the module and its NPP_New.
#include "common/Framework/NPEntryPoints.h"

#include <new>

#include "common/Framework/CMIMETypeHandlerRegistry.h"
#include "common/Framework/CPlugin.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_Entry

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, NPInitialize, NPShutdown, NPGetMIMEDescription, NPGetValue,
                       NPPNew);

namespace {

// The one plugin object; null while the module is not initialised. Plugin thread only.
CPlugin* sPlugin = nullptr;

// NP_GetValue hands out the address of this text, so it needs static storage: the browser may read
// it long after the call has returned.
char const kPluginName[] = "Browser plugin";

}  // namespace

extern "C" {

NP_VISIBLE NPError NP_Initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) {
  CKXTraceScope trace(KX_SCOPE(NPInitialize));
  // A second initialisation is refused before anything is touched, so the plugin object already
  // running keeps its state.
  if (sPlugin != nullptr) {
    trace.sendFormattedError("Vor_FK_Framework Plugin is already initialized");
    return NPERR_GENERIC_ERROR;
  }
  trace.sendFormattedMessage("Vor_FK_Framework Initializing browser plugin, pid = %d, tid = %d",
                             KXOperatingSystem::getCurrentPID(),
                             KXOperatingSystem::getCurrentTID());
  // Starts as a failure because the constructor reports only through this variable. If the nothrow
  // allocation fails, no constructor runs and the value stays NPERR_GENERIC_ERROR, so the one
  // check below covers that case too; deleting the null pointer then does nothing.
  NPError result = NPERR_GENERIC_ERROR;
  // sPlugin is assigned only once the constructor has returned, so an NPPNew arriving during
  // construction would still find it null and be turned away.
  sPlugin = new (std::nothrow) CPlugin(browserFuncs, pluginFuncs, &NPPNew, result);
  if (result != NPERR_NO_ERROR) {
    trace.sendFormattedError("Vor_FK_Framework Error initializing plugin");
    delete sPlugin;
    sPlugin = nullptr;
  }
  return result;
}

NP_VISIBLE NPError NP_Shutdown(void) {
  CKXTraceScope trace(KX_SCOPE(NPShutdown));
  // Shutting down without a plugin object is logged but still answers success, since nothing is
  // left to release.
  if (sPlugin == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework Plugin is not initialized");
    return NPERR_NO_ERROR;
  }
  trace.sendFormattedMessage("Vor_FK_Framework Shutting down browser plugin");
  CPlugin::shutDown(sPlugin);
  // Clearing the pointer lets a later NP_Initialize build a new plugin object, and makes NPPNew
  // refuse instances until then.
  sPlugin = nullptr;
  return NPERR_NO_ERROR;
}

NP_VISIBLE const char* NP_GetMIMEDescription(void) {
  CKXTraceScope trace(KX_SCOPE(NPGetMIMEDescription));
  if (sPlugin == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework Plugin is not initialized");
    return nullptr;
  }
  char const* description = CMIMETypeHandlerRegistry::getMIMEDescription();
  trace.sendFormattedMessage("Vor_FK_Framework MIME type description is %s", description);
  return description;
}

NP_VISIBLE NPError NP_GetValue(void*, NPPVariable variable, void* value) {
  CKXTraceScope trace(KX_SCOPE(NPGetValue));
  if (value == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework Value is null");
    return NPERR_NO_ERROR;
  }
  // For these two variables `value` is the address of a char pointer. Both give the same text, and
  // the browser receives only a pointer to it, which it must not free.
  if (variable == NPPVpluginNameString || variable == NPPVpluginDescriptionString) {
    *static_cast<char const**>(value) = kPluginName;
    return NPERR_NO_ERROR;
  }
  trace.sendFormattedWarning("Vor_FK_Framework Unsupported variable");
  return NPERR_INVALID_PARAM;
}

}  // extern "C"

NPError NPPNew(NPMIMEType pluginType, NPP instance, uint16, int16 argc, char* argn[], char* argv[],
               NPSavedData*) {
  CKXTraceScope trace(KX_SCOPE(NPPNew));
  // The function table may still hold this function when no plugin object exists, so the check has
  // to come before the forwarding call below.
  if (sPlugin == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework Plugin is not initialized");
    return NPERR_INVALID_PLUGIN_ERROR;
  }
  return sPlugin->newPluginInstance(pluginType, instance, argc, argn, argv);
}
