/*
 * Turns a page's icon request into a bus request to the browser. Each call passes a fixed chain:
 * path check, bus connection, plugin id, send; the first step that fails ends it with a trace
 * warning, and the page is told nothing. A request that was sent can still fail later, and that
 * answer arrives separately through the handler set in the constructor.
 */
#include "plugins/SocialMedia/CPSocialMediaScriptablePlugin.h"

#include "common/SandboxPath/CVardelloSandboxPath.h"

#define KX_TRACE_PATH online_Fennick_SocialMedia_CPSocialMediaScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, requestSetBrowserAppsIconFailed, constructor, destructor,
                       setBrowserAppsIcon);

FENNICK_REGISTER_PLUGIN(CPSocialMediaScriptablePlugin, "application/x-trv-socialmediaplugin", true);

CPSocialMediaScriptablePlugin::CPSocialMediaScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPSocialMediaScriptablePlugin",
                                   CKXVersion(1, 1, 0)),
      mSocialmediaInvoker(instance, *this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  registerScriptableMethod("setBrowserAppsIcon",
                           &CPSocialMediaScriptablePlugin::setBrowserAppsIcon);
  // One handler serves the failures of all requests of this proxy, so it has to compare the
  // request id itself.
  mSocialmediaInvoker.registerAllRequestMethodsFailed(
      &CPSocialMediaScriptablePlugin::requestSetBrowserAppsIconFailed);
  trace.sendFormattedMessage("Vor_FK_SM Constructor: CPSocialMediaScriptablePlugin, address %p",
                             static_cast<void*>(this));
}

CPSocialMediaScriptablePlugin::~CPSocialMediaScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_SM Destructor: CPSocialMediaScriptablePlugin, address %p",
                             static_cast<void*>(this));
}

void CPSocialMediaScriptablePlugin::setBrowserAppsIcon(CKXString const& path, bool flag) {
  CKXTraceScope trace(KX_SCOPE(setBrowserAppsIcon));
  CVardelloSandboxPath const sandboxPath(path);
  // Checked first, so a refused path costs neither a connection attempt nor a registration. For
  // example "/a/../b.png" passes and resolves to "/b.png" below the sandbox root, while "/../x",
  // "a/b" and an empty path are refused.
  if (!sandboxPath.isValid()) {
    trace.sendFormattedWarning("Vor_FK_SM \"%s\" is not a valid path inside the sandbox",
                               path.c_str());
    return;
  }
  // Must come before the plugin id is asked for, which may wait. A call without a connection is
  // dropped, not kept for later.
  if (!mSocialmediaInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_SM XPB is not connected");
    return;
  }
  CKXString const realPath = sandboxPath.getRealPath();
  // The plugin id is asked for at first use: this may wait for the registration.
  int const pluginId = static_cast<int>(getInstance().getPluginID());
  // -1 means the request was not sent. Any other value says nothing about the browser's answer.
  if (mSocialmediaInvoker.callRequest(&CBpcSocialmediaXPBProxy::requestSetBrowserAppsIcon, realPath,
                                      flag, pluginId) == -1) {
    trace.sendFormattedWarning("Vor_FK_SM Sending requestSetBrowserAppsIcon has failed");
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_SM requestSetBrowserAppsIcon(\"%s\", %s) has been sent to browser", realPath.c_str(),
      flag ? "true" : "false");
}

void CPSocialMediaScriptablePlugin::requestSetBrowserAppsIconFailed(unsigned int requestId,
                                                                    XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(requestSetBrowserAppsIconFailed));
  if (requestId == BpcSocialmedia::UPD_ID_requestSetBrowserAppsIcon) {
    trace.sendFormattedWarning("Vor_FK_SM requestSetBrowserAppsIcon failed");
  }
}
