#pragma once

#include "containers/TKXVector.h"
#include "platform/kx/CKXString.h"
#include "platform/npapi/npapi.h"
#include "platform/npapi/npfunctions.h"
#include "platform/npapi/npruntime.h"

class CPluginInstance;
class CXPBClientConnection;

// The one plugin object of the module, created by NP_Initialize and deleted by NP_Shutdown.
// Keeps a private copy of the browser's function table and wraps the browser functions the
// framework uses; a missing table entry is reported by name and answered with a neutral value.
// Owns the bus connection. Plugin thread only.
//
// Shut-down (shutDown) destroys the instances still alive, as NPP_Destroy does. Plugin
// objects that the page still holds keep the plugin (and its bus) alive until the last of
// them is released; then it is deleted.
class CPlugin {
 public:
  // `result` is 0 when the object is usable; 1 (generic), 3 (bad function table) otherwise.
  CPlugin(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs, NPP_NewProcPtr newInstance,
          NPError& result);
  // Stops the bus connection (waits for the bus thread) and deletes it.
  virtual ~CPlugin();
  CPlugin(CPlugin const&) = delete;
  CPlugin& operator=(CPlugin const&) = delete;

  // NP_Shutdown: destroys the live instances, then deletes the plugin now or, while the page
  // still holds plugin objects, when the last of them goes.
  static void shutDown(CPlugin* plugin);
  // Kept by the instances and the scriptable objects, each while it lives.
  void addInstance(CPluginInstance* instance) const;
  void removeInstance(CPluginInstance* instance) const;
  void addScriptableObject() const { ++mLiveObjects; }
  // May delete the plugin: the caller's last use of it.
  void removeScriptableObject() const;

  CXPBClientConnection* getXPBConnection() const { return mConnection; }
  void startXPBClientConnection();

  // The NPP_New of the module: finds the MIME type's handler and creates the instance.
  NPError newPluginInstance(char* mimeType, NPP instance, int16 argc, char** argn, char** argv);
  // The instance stored in the NPP's pdata, or null (with an error).
  static CPluginInstance* getPluginInstance(NPP instance);

  // The copied browser table (its size field holds the number of bytes copied).
  NPNetscapeFuncs const& getBrowserFuncs() const { return mBrowserFuncs; }

  // Browser functions.
  void* memAlloc(uint32 size) const;
  void memFree(void* memory) const;
  NPObject* retainObject(NPObject* object) const;
  void releaseObject(NPObject* object) const;
  void releaseVariantValue(NPVariant* variant) const;

  // Identifiers.
  NPIdentifier getIdentifier(char const* name) const;
  NPIdentifier getIdentifier(int value) const;
  bool isIdentifierString(NPIdentifier identifier) const;
  // -1 when the browser function is missing.
  int getIdentifierInt(NPIdentifier identifier) const;
  // The identifier's UTF-8 text (the browser's copy is freed); empty on failure.
  CKXString getIdentifierString(NPIdentifier identifier) const;
  // Log text: a string identifier as its text ("\"%s\"" when quoted, cut to 255 characters),
  // an integer identifier as "%d".
  CKXString getIdentifierStringRepresentation(NPIdentifier identifier, bool quoted) const;
  // The same name in the other kind: "12" <-> 12; null when a text is no whole int.
  NPIdentifier getIdentifierAlternativeName(NPIdentifier identifier) const;

  // Deep copy: strings get their own block of NPN_MemAlloc, objects are retained. False (and
  // `to` Void) on failure.
  bool copyVariant(NPVariant& to, NPVariant const& from) const;

  // The JavaScript trace methods "traceMessage", "traceWarning", "traceError",
  // "traceFatalError" that every plugin object answers.
  bool isTraceMethod(NPIdentifier identifier) const;
  // False when `identifier` is no trace method or the call is refused; else writes the page's
  // text to the page trace, sets `result` Void and returns true.
  bool tryInvokeTraceMethod(NPIdentifier identifier, NPVariant const* args, uint32 argCount,
                            NPVariant* result) const;

  // Plugin function table entries (NPP_New is the module's NPPNew).
  static NPError NPP_Destroy(NPP instance, NPSavedData** save);
  static NPError NPP_SetWindow(NPP instance, NPWindow* window);
  static NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                               uint16* streamType);
  static NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
  static void NPP_StreamAsFile(NPP instance, NPStream* stream, char const* fileName);
  static int32 NPP_WriteReady(NPP instance, NPStream* stream);
  static int32 NPP_Write(NPP instance, NPStream* stream, int32 offset, int32 len, void* buffer);
  static void NPP_Print(NPP instance, NPPrint* platformPrint);
  static int16 NPP_HandleEvent(NPP instance, void* event);
  static void NPP_URLNotify(NPP instance, char const* url, NPReason reason, void* notifyData);
  static void* NPP_GetJavaClass();
  static NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value);
  static NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value);
  static NPBool NPP_GotFocus(NPP instance, NPFocusDirection direction);
  static void NPP_LostFocus(NPP instance);
  static void NPP_URLRedirectNotify(NPP instance, char const* url, int32 status, void* notifyData);
  static NPError NPP_ClearSiteData(char const* site, uint64_t flags, uint64_t maxAge);
  static char** NPP_GetSitesWithData();

 private:
  void fillPluginFuncs(NPPluginFuncs& pluginFuncs, NPP_NewProcPtr newInstance) const;

  NPNetscapeFuncs mBrowserFuncs;
  NPIdentifier mTraceMessageId = nullptr;
  NPIdentifier mTraceWarningId = nullptr;
  NPIdentifier mTraceErrorId = nullptr;
  NPIdentifier mTraceFatalErrorId = nullptr;
  CXPBClientConnection* mConnection = nullptr;
  mutable TKXVector<CPluginInstance*> mInstances;
  mutable int mLiveObjects = 0;
  bool mShutDown = false;
};
