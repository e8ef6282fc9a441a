/*
 * Connects the library to the browser's NPAPI tables, creates plugin instances and takes
 * everything down again. The constructor checks and copies the browser's table, fills the plugin's
 * table and starts the XPB connection, reporting its outcome through `result`. After that,
 * newPluginInstance picks a handler by MIME type and builds an instance with that handler's
 * creator, and getPluginInstance finds an instance again from its NPP. The list of instances and
 * the count of live scriptable objects decide in shutDown whether the plugin can be deleted at
 * once.
 */
#include "common/Framework/CPlugin.h"

#include <stddef.h>
#include <string.h>

#include <new>

#include "common/Framework/CMIMETypeHandlerRegistry.h"
#include "common/Framework/CPluginInstance.h"
#include "common/XPB/core/CXPBClientConnection.h"
#include "containers/TKXFormatString.h"
#include "containers/TKXMap.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/kx/KXSyslog.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CPlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, newPluginInstance, getPluginInstance);

namespace {

// Interface version the plugin table is filled with (0.24).
uint16_t const kPluginVersion = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;

}  // namespace

CPlugin::CPlugin(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs,
                 NPP_NewProcPtr newInstance, NPError& result) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  // Entries that the browser's table does not supply stay null after the partial copy below.
  memset(&mBrowserFuncs, 0, sizeof(mBrowserFuncs));
  // The version check returns with this value; the checks of the tables replace it with a more
  // specific one.
  result = NPERR_GENERIC_ERROR;
  if (browserFuncs == nullptr || pluginFuncs == nullptr) {
    trace.sendFormattedError(
        "Vor_FK_Framework Invalid function table. NPNFunctions=%p, NPPFunctions=%p",
        static_cast<void*>(browserFuncs), static_cast<void*>(pluginFuncs));
    result = NPERR_INVALID_FUNCTABLE_ERROR;
    return;
  }
  // The major version is in the high byte and the minor in the low one: 0.27 arrives as 27, and 27
  // >> 8 is 0. Only a higher major version is refused, so a browser with a newer minor version is
  // accepted.
  unsigned int const browserMajor = browserFuncs->version >> 8;
  if (browserMajor > NP_VERSION_MAJOR) {
    trace.sendFormattedError(
        "Vor_FK_Framework Incompatible NPAPI version (browser NPAPI version %u.%u, plugin NPAPI "
        "version %u.%u)",
        browserMajor, static_cast<unsigned int>(browserFuncs->version & 0xFF),
        static_cast<unsigned int>(NP_VERSION_MAJOR), static_cast<unsigned int>(NP_VERSION_MINOR));
    return;
  }
  // Whole entries only: an entry that the size cuts counts as missing.
  size_t copied = browserFuncs->size;
  // A newer browser may pass a larger table than mBrowserFuncs has room for; the surplus is
  // ignored.
  if (copied > NP_BROWSER_FUNCS_REQUIRED_SIZE) copied = NP_BROWSER_FUNCS_REQUIRED_SIZE;
  size_t const firstEntry = offsetof(NPNetscapeFuncs, geturl);
  if (copied > firstEntry) {
    // Rounds down to complete pointers. With 8-byte pointers, a first entry at offset 8 and a size
    // of 30, (30 - 8) / 8 * 8 is 16, so 24 bytes and two entries are copied. Half a pointer would
    // otherwise look like a non-null entry.
    copied = firstEntry + (copied - firstEntry) / sizeof(void*) * sizeof(void*);
  }
  memcpy(&mBrowserFuncs, browserFuncs, copied);
  // Records what was really copied, not the size the browser stated.
  mBrowserFuncs.size = static_cast<uint16_t>(copied);

  // The size tells how much room the browser provided. Filling a smaller table would write past
  // its end, so this check must stay before fillPluginFuncs.
  if (pluginFuncs->size < NP_PLUGIN_FUNCS_REQUIRED_SIZE) {
    trace.sendFormattedError(
        "Vor_FK_Framework NPPFunctions->size (%u) is less than sizeof(NPPluginFuncs) (%u)",
        static_cast<unsigned int>(pluginFuncs->size),
        static_cast<unsigned int>(NP_PLUGIN_FUNCS_REQUIRED_SIZE));
    result = NPERR_INVALID_FUNCTABLE_ERROR;
    return;
  }
  fillPluginFuncs(*pluginFuncs, newInstance);
  result = NPERR_NO_ERROR;

  // Reached only on success: after one of the early returns there are no trace identifiers and no
  // connection has been started.
  mTraceMessageId = getIdentifier("traceMessage");
  mTraceWarningId = getIdentifier("traceWarning");
  mTraceErrorId = getIdentifier("traceError");
  mTraceFatalErrorId = getIdentifier("traceFatalError");
  startXPBClientConnection();
}

CPlugin::~CPlugin() {
  // Null when the connection could not be allocated. A running one is stopped before it is
  // deleted.
  if (mConnection != nullptr) {
    mConnection->stopConnection(0);
    delete mConnection;
    mConnection = nullptr;
  }
}

// Deletes the remaining instances first, the newest before the older ones. The loop takes the last
// entry until the list is empty, so it depends on each deleted instance leaving the list through
// removeInstance; otherwise it would not end. The caller must not use the pointer afterwards, as
// the plugin may already be deleted.
void CPlugin::shutDown(CPlugin* plugin) {
  if (plugin == nullptr) return;
  CKXTraceScope trace(KX_SCOPE(constructor));
  if (!plugin->mInstances.empty()) {
    trace.sendFormattedWarning("Vor_FK_Framework %d plugin instances are still alive at shut-down",
                               static_cast<int>(plugin->mInstances.size()));
  }
  while (!plugin->mInstances.empty()) delete plugin->mInstances.back();
  // Deleting the plugin now would leave these objects with a dangling plugin. It is only marked,
  // and removeScriptableObject deletes it once the last object has gone.
  if (plugin->mLiveObjects > 0) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework %d plugin objects are still held by the page at shut-down",
        plugin->mLiveObjects);
    plugin->mShutDown = true;
    return;
  }
  delete plugin;
}

void CPlugin::addInstance(CPluginInstance* instance) const {
  mInstances.push_back(instance);
}

void CPlugin::removeInstance(CPluginInstance* instance) const {
  mInstances.remove(instance);
}

void CPlugin::removeScriptableObject() const {
  // With two objects left at shut-down, the first removal lowers the count to 1 and the second to
  // 0, which deletes the plugin. Before shut-down a count of 0 is ordinary and deletes nothing. No
  // member may be touched after this line.
  if (--mLiveObjects == 0 && mShutDown) delete this;
}

void CPlugin::fillPluginFuncs(NPPluginFuncs& pluginFuncs, NPP_NewProcPtr newInstance) const {
  // The size field stays as the browser set it.
  pluginFuncs.version = kPluginVersion;
  // The caller supplies this entry, while the other callbacks are static functions of this class.
  pluginFuncs.newp = newInstance;
  pluginFuncs.destroy = &CPlugin::NPP_Destroy;
  pluginFuncs.setwindow = &CPlugin::NPP_SetWindow;
  pluginFuncs.newstream = &CPlugin::NPP_NewStream;
  pluginFuncs.destroystream = &CPlugin::NPP_DestroyStream;
  pluginFuncs.asfile = &CPlugin::NPP_StreamAsFile;
  pluginFuncs.writeready = &CPlugin::NPP_WriteReady;
  pluginFuncs.write = &CPlugin::NPP_Write;
  pluginFuncs.print = &CPlugin::NPP_Print;
  pluginFuncs.event = &CPlugin::NPP_HandleEvent;
  pluginFuncs.urlnotify = &CPlugin::NPP_URLNotify;
  // Holds the result of a call made now, not the address of a function like its neighbours.
  pluginFuncs.javaClass = CPlugin::NPP_GetJavaClass();
  pluginFuncs.getvalue = &CPlugin::NPP_GetValue;
  pluginFuncs.setvalue = &CPlugin::NPP_SetValue;
  pluginFuncs.gotfocus = &CPlugin::NPP_GotFocus;
  pluginFuncs.lostfocus = &CPlugin::NPP_LostFocus;
  pluginFuncs.urlredirectnotify = &CPlugin::NPP_URLRedirectNotify;
  pluginFuncs.clearsitedata = &CPlugin::NPP_ClearSiteData;
  pluginFuncs.getsiteswithdata = &CPlugin::NPP_GetSitesWithData;
}

void CPlugin::startXPBClientConnection() {
  KXSyslog::logMsg(0, KXSyslog::NOTICE, "Vor_FKstartXPBClientConnection.  tid=%d",
                   KXOperatingSystem::getCurrentTID());
  // A failed allocation is tolerated: mConnection stays null, and the constructor has already
  // reported success, so the plugin runs without the connection.
  mConnection = new (std::nothrow) CXPBClientConnection(CKXString("Fennick"));
  if (mConnection == nullptr) return;
  mConnection->runConnection();
}

// Checks the NPP, the MIME type and the arguments before allocating the instance, so a refusal
// leaves nothing to undo. The handler found here still belongs to the registry.
NPError CPlugin::newPluginInstance(char* mimeType, NPP instance, int16 argc, char** argn,
                                   char** argv) {
  CKXTraceScope trace(KX_SCOPE(newPluginInstance));
  // An instance that could not be attached to its NPP would leak: refuse it.
  if (instance == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework NPP is null");
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  if (mimeType == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework MIME type is null");
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  CMIMETypeHandlerRegistry::SMIMETypeHandler* handler =
      CMIMETypeHandlerRegistry::getRegistry().findHandler(mimeType);
  if (handler == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework MIME type '%s' is not supported", mimeType);
    return NPERR_INVALID_PARAM;
  }
  NPError result = NPERR_NO_ERROR;
  TKXMap<CKXString, CKXString> parameters;
  CKXString logText("{");
  // A missing name or value array is only warned about: the instance is then created without
  // parameters, whatever `argc` says. A null entry inside the arrays, by contrast, refuses the
  // instance.
  if (argn == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework ArgNames is null");
  } else if (argv == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework ArgValues is null");
  } else {
    for (int16 i = 0; i < argc; ++i) {
      if (argn[i] == nullptr) {
        trace.sendFormattedWarning("Vor_FK_Framework Parameter %d name is null", i);
        result = NPERR_INVALID_PARAM;
        break;
      }
      if (argv[i] == nullptr) {
        trace.sendFormattedWarning("Vor_FK_Framework Parameter %d value is null", i);
        result = NPERR_INVALID_PARAM;
        break;
      }
      // The insertion fails when the name is already a key, so a repeated parameter refuses the
      // instance instead of one value silently winning.
      if (!parameters.insert(CKXString(argn[i]), CKXString(argv[i]))) {
        trace.sendFormattedWarning("Vor_FK_Framework Parameter %s is specified more than once",
                                   argn[i]);
        result = NPERR_INVALID_PARAM;
        break;
      }
      // Builds the text for the trace only, for example {a="1", b="2"}; the instance gets the map.
      logText.append(
          CKXString(TKXFormatString<256>("%s%s=\"%s\"", i == 0 ? "" : ", ", argn[i], argv[i])));
    }
  }
  logText.append("}", 1);
  if (result != NPERR_NO_ERROR) return result;

  trace.sendFormattedMessage(
      "Vor_FK_Framework Initializing new instance of %s (NPP=%p) with arguments %s", mimeType,
      static_cast<void*>(instance), logText.c_str());
  // The pointer is not stored here; later calls reach the instance through the NPP's pdata, as
  // getPluginInstance does.
  CPluginInstance* created =
      new (std::nothrow) CPluginInstance(*this, mimeType, mBrowserFuncs, instance, parameters,
                                         handler->creator, handler->IsRegistrationInBPCRequired);
  if (created == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework Plugin instance allocation failed");
    return NPERR_OUT_OF_MEMORY_ERROR;
  }
  return NPERR_NO_ERROR;
}

CPluginInstance* CPlugin::getPluginInstance(NPP instance) {
  CKXTraceScope trace(KX_SCOPE(getPluginInstance));
  if (instance == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPP is null");
    return nullptr;
  }
  if (instance->pdata == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPP pdata is null");
    return nullptr;
  }
  // The cast is unchecked: pdata must have been stored as a CPluginInstance pointer, and null was
  // ruled out above.
  return static_cast<CPluginInstance*>(instance->pdata);
}
