// The plugin function table's entries other than NPP_New.
#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstance.h"

NPError CPlugin::NPP_Destroy(NPP instance, NPSavedData** save) {
  NPError result = NPERR_INVALID_INSTANCE_ERROR;
  // An NPP that has no instance keeps the error result set above.
  CPluginInstance* pluginInstance = getPluginInstance(instance);
  if (pluginInstance != nullptr) {
    // The instance clears the NPP's pdata, so a second destroy finds nothing.
    delete pluginInstance;
    result = NPERR_NO_ERROR;
  }
  // Nothing is saved for a later instance, and the out-pointer is cleared on the error path too.
  if (save != nullptr) *save = nullptr;
  return result;
}

NPError CPlugin::NPP_SetWindow(NPP, NPWindow*) {
  return NPERR_NO_ERROR;
}

// Streams are accepted, and the last argument, the stream type, is left as the browser set it.
NPError CPlugin::NPP_NewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16*) {
  return NPERR_NO_ERROR;
}

NPError CPlugin::NPP_DestroyStream(NPP, NPStream*, NPReason) {
  return NPERR_NO_ERROR;
}

void CPlugin::NPP_StreamAsFile(NPP, NPStream*, char const*) {}

int32 CPlugin::NPP_WriteReady(NPP, NPStream*) {
  // 0x10000000 is 268435456 bytes, a fixed answer that does not depend on the stream, since
  // NPP_Write() consumes whatever length it is given.
  return 0x10000000;
}

// All data consumed, nothing kept.
int32 CPlugin::NPP_Write(NPP, NPStream*, int32, int32 len, void*) {
  return len;
}

void CPlugin::NPP_Print(NPP, NPPrint*) {}

// 0 tells the browser that the event was not handled here.
int16 CPlugin::NPP_HandleEvent(NPP, void*) {
  return 0;
}

void CPlugin::NPP_URLNotify(NPP, char const*, NPReason, void*) {}

void* CPlugin::NPP_GetJavaClass() {
  return nullptr;
}

// Needs an instance, because the answer comes from its nppGetValue(); without one, value is left
// untouched.
NPError CPlugin::NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
  CPluginInstance* pluginInstance = getPluginInstance(instance);
  if (pluginInstance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
  return pluginInstance->nppGetValue(variable, value);
}

NPError CPlugin::NPP_SetValue(NPP, NPNVariable, void*) {
  return NPERR_NO_ERROR;
}

// false tells the browser that the plugin does not take the focus.
NPBool CPlugin::NPP_GotFocus(NPP, NPFocusDirection) {
  return false;
}

void CPlugin::NPP_LostFocus(NPP) {}

void CPlugin::NPP_URLRedirectNotify(NPP, char const*, int32, void*) {}

NPError CPlugin::NPP_ClearSiteData(char const*, uint64_t, uint64_t) {
  return NPERR_NO_ERROR;
}

// Null reports no sites, which fits NPP_ClearSiteData() having nothing to clear.
char** CPlugin::NPP_GetSitesWithData() {
  return nullptr;
}
