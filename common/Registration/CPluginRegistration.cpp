/*
 * Registers one plugin instance with the browser plugin controller and deregisters it again. Both
 * requests look up the controller's client first and then go out through the one invoker, whose
 * reply handler is bound during construction. The register request carries the library's own
 * identity pairs, then the page's embed parameters without those that use the library's names.
 * After one request has been posted, further register calls only report success.
 */
#include "common/Registration/CPluginRegistration.h"

#include <strings.h>

#include <new>

#include "common/BrowserId/CBrowserId.h"
#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstance.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/XPB/core/CXPBClientConnection.h"
#include "containers/TKXFormatString.h"
#include "interfaces/ClientRegistry.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"

#define KX_TRACE_PATH online_Fennick_common_Registration_CPluginRegistration

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, sendRequestRegister);

namespace {
// The pairs the library sends first.
char const kBrowserIdName[] = "BrowserId";
char const kWindowIdName[] = "WebKitWindowID";

// HTML attribute names reach the plugin in any case (lower-cased by most browsers), so a page's
// "browserid" is the library's "BrowserId" too.
bool isLibraryOwnName(CKXString const& name) {
  return strcasecmp(name.c_str(), kBrowserIdName) == 0 ||
         strcasecmp(name.c_str(), kWindowIdName) == 0;
}
}  // namespace

// The caller gets null when memory runs out and must check for it.
IPluginRegistration* createPluginRegistration(CPluginInstance& instance) {
  return new (std::nothrow) CPluginRegistration(instance);
}

CPluginRegistration::CPluginRegistration(CPluginInstance& instance)
    : mInstance(instance),
      mInvoker(CPluginInstanceProxy(*instance.getPlugin(), instance), instance, &instance) {
  // Bound before a request can go out, so that the reply to the first one already finds its
  // handler.
  mInvoker.on<&CDSCPBrowserPluginXPBProxy::responseRegister>(&CPluginInstance::responseRegister,
                                                             false);
}

// Looked up at each use instead of kept, because there may be no connection, or no client on it,
// at the time of the call.
TXPBClient<CDSCPBrowserPluginXPBProxy>* CPluginRegistration::client() const {
  CXPBClientConnection* connection = mInstance.getPlugin()->getXPBConnection();
  return connection != nullptr ? connection->getXPBClient<CDSCPBrowserPluginXPBProxy>() : nullptr;
}

bool CPluginRegistration::sendRequestRegister() {
  if (mSent) return true;
  // Returning here leaves mSent false, so a later call tries again.
  TXPBClient<CDSCPBrowserPluginXPBProxy>* controller = client();
  if (controller == nullptr || !controller->ensureXPBConnected()) return false;
  TKXMap<CKXString, CKXString> const& parameters = mInstance.getParameters();
  // Room for the two library pairs and all parameters; six parameters give 8 places, and skipped
  // ones leave theirs unused.
  TKXVector<DSCPBrowserPlugin::tNameValuePair> pairs(2 + static_cast<int>(parameters.size()));
  pairs.push_back(DSCPBrowserPlugin::tNameValuePair(
      kBrowserIdName, CKXString(TKXFormatString<16>("%u", CBrowserId::sBrowserId.browserId))));
  pairs.push_back(DSCPBrowserPlugin::tNameValuePair(
      kWindowIdName, CKXString(TKXFormatString<16>("%d", mInstance.getWindowID()))));
  for (TKXPair<CKXString, CKXString> const& parameter : parameters) {
    // A page must not claim another screen's identity: the library's own names are its own.
    if (isLibraryOwnName(parameter.first)) {
      CKXTraceScope trace(KX_SCOPE(sendRequestRegister));
      trace.sendFormattedWarning(
          "Vor_FK_Framework Embed parameter %s is the library's own and is not sent",
          parameter.first.c_str());
      continue;
    }
    pairs.push_back(DSCPBrowserPlugin::tNameValuePair(parameter.first, parameter.second));
  }
  // The MIME type goes out twice, as the type and as the plugin type.
  mInvoker.callRequest(&CDSCPBrowserPluginXPBProxy::requestRegister, mInstance.getMimeType(),
                       mInstance.getMimeType(), pairs, KXOperatingSystem::getCurrentPID());
  // Counted as sent even when the post failed: the reply is then waited for in vain, once.
  mSent = true;
  return true;
}

// Asks only whether the connection stands, where registering uses ensureXPBConnected: with the
// controller gone, nothing is sent.
void CPluginRegistration::sendRequestDeregister(unsigned int pluginId) {
  TXPBClient<CDSCPBrowserPluginXPBProxy>* controller = client();
  if (controller == nullptr || !controller->isXPBConnected()) return;
  mInvoker.callRequest(&CDSCPBrowserPluginXPBProxy::requestDeregister, pluginId);
}
