// The registration of a plugin instance with the browser plugin controller.

#include <new>

#include "common/Framework/CBrowserId.h"
#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstance.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/XPB/CXPBClientConnection.h"
#include "common/XPB/TXPBAsyncInvoker.h"
#include "common/XPB/TXPBClientCreator.h"
#include "containers/TKXFormatString.h"
#include "interfaces/browser/CDSCPBrowserPluginXPBProxy.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"

FENNICK_XPB_DECLARE_CLIENT_CREATOR(CDSCPBrowserPluginXPBProxy);

CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_Framework_CPluginInstance_getPluginID(
        "online_Fennick_common_Framework_CPluginInstance", "getPluginID", 255);

namespace {

// The wait for the controller's reply: the flag is checked before the first sleep and after
// each one.
unsigned int const kShortPolls = 10;
unsigned int const kShortPollMs = 10;
unsigned int const kLongPolls = 10;
unsigned int const kLongPollMs = 100;

}  // namespace

// A failed allocation is not reported here: the pointer stays null, and sendRequestRegister(),
// releaseRegistration() and getPluginID() then treat the instance as one without a registration.
void CPluginInstance::createRegistrationInvoker() {
  mRegistrationInvoker =
      new (std::nothrow) CRegistrationInvoker(CPluginInstanceProxy(*mPlugin, *this), *this, this);
  if (mRegistrationInvoker == nullptr) return;
  // Delivered on the bus thread: the plugin thread may be polling for it.
  mRegistrationInvoker->registerCallback(DSCPBrowserPlugin::UPD_ID_responseRegister,
                                         &CDSCPBrowserPluginXPBProxy::responseRegister,
                                         &CPluginInstance::responseRegister, false);
}

void CPluginInstance::releaseRegistration() {
  if (mRegistrationInvoker == nullptr) return;
  TXPBClient<CDSCPBrowserPluginXPBProxy>* client = registrationClient();
  // A deregister request needs a connected client and an id to name. This path only asks whether
  // the client is connected; getPluginID() is where a connection is demanded.
  if (client != nullptr && client->isXPBConnected() &&
      mPluginIdReceived.load(std::memory_order_acquire)) {
    mRegistrationInvoker->callRequest(&CDSCPBrowserPluginXPBProxy::requestDeregister,
                                      mPluginId.load(std::memory_order_relaxed));
  }
  // Deleted whether or not a request went out; the null pointer makes a second release return at
  // once.
  delete mRegistrationInvoker;
  mRegistrationInvoker = nullptr;
}

// Looked up on each use instead of being kept in the instance. Null when the plugin has no
// connection, so the result has to be tested before use.
TXPBClient<CDSCPBrowserPluginXPBProxy>* CPluginInstance::registrationClient() const {
  CXPBClientConnection* connection = mPlugin->getXPBConnection();
  return connection != nullptr ? connection->getXPBClient<CDSCPBrowserPluginXPBProxy>() : nullptr;
}

// Does nothing once a request has gone out. It does not test the connection itself: getPluginID()
// calls it only after ensureXPBConnected() has succeeded.
void CPluginInstance::sendRequestRegister() const {
  if (mRegistrationInvoker == nullptr || mRegistrationSent) return;
  // Two fixed pairs plus one for each entry of mParameters: 3 parameters give 5.
  TKXVector<DSCPBrowserPlugin::tNameValuePair> pairs(2 + static_cast<int>(mParameters.size()));
  pairs.push_back(DSCPBrowserPlugin::tNameValuePair(
      "BrowserId", CKXString(TKXFormatString<16>("%u", CBrowserId::sBrowserId.browserId))));
  // The longest text a 32-bit %d can give is 11 characters, as in -2147483648, and %u gives at
  // most 10, so 16 leaves room for both.
  pairs.push_back(DSCPBrowserPlugin::tNameValuePair(
      "WebKitWindowID", CKXString(TKXFormatString<16>("%d", mWindowId))));
  for (TKXPair<CKXString, CKXString> const& parameter : mParameters) {
    pairs.push_back(DSCPBrowserPlugin::tNameValuePair(parameter.first, parameter.second));
  }
  mRegistrationInvoker->callRequest(&CDSCPBrowserPluginXPBProxy::requestRegister, mMimeType,
                                    mMimeType, pairs, KXOperatingSystem::getCurrentPID());
  // Set when the request has been handed over, not when it is answered; the answer shows only in
  // mPluginIdReceived.
  mRegistrationSent = true;
}

// Runs on the bus thread while the plugin thread may be sleeping in waitForPluginId(). The release
// store of the flag comes last, so a reader that acquires a true flag gets the matching id.
void CPluginInstance::responseRegister(unsigned int pluginId, DSCPBrowserPlugin::eResult) {
  mPluginId.store(pluginId, std::memory_order_relaxed);
  mPluginIdReceived.store(true, std::memory_order_release);
}

// Polls for up to 100 ms in short steps and then for up to 1000 ms in long ones. For a reply after
// 35 ms, the checks at about 10, 20 and 30 ms fail and the one at about 40 ms returns. The caller
// is not told which way it ended and has to read the flag again.
void CPluginInstance::waitForPluginId() const {
  for (unsigned int sleeps = 0; sleeps < kShortPolls + kLongPolls; ++sleeps) {
    if (mPluginIdReceived.load(std::memory_order_acquire)) return;
    KXOperatingSystem::sleepMs(sleeps < kShortPolls ? kShortPollMs : kLongPollMs);
  }
}

unsigned int CPluginInstance::getPluginID() const {
  CKXTraceScope trace(
      gsTraceServerScopeDef_online_Fennick_common_Framework_CPluginInstance_getPluginID);
  if (mPluginIdReceived.load(std::memory_order_acquire)) {
    return mPluginId.load(std::memory_order_relaxed);
  }
  // Without an invoker no reply can arrive, so the stored id is returned without waiting.
  if (mRegistrationInvoker == nullptr) {
    trace.sendFormattedError(
        "Vor_FK_Framework PluginId requested by plugin instance %p while registration was not "
        "required",
        static_cast<void*>(mNpp));
    return mPluginId.load(std::memory_order_relaxed);
  }
  if (!mWaitedForPluginId) {
    if (!mRegistrationSent) {
      TXPBClient<CDSCPBrowserPluginXPBProxy>* client = registrationClient();
      // The connection is made sure of before the request is sent. If that fails,
      // mRegistrationSent stays false and the wait below is skipped, as there would be no reply to
      // wait for.
      if (client != nullptr && client->ensureXPBConnected()) sendRequestRegister();
    }
    if (!mRegistrationSent) {
      trace.sendFormattedWarning("Vor_FK_Framework DSCPBrowserPlugin XPB is not connected");
    } else {
      trace.sendFormattedMessage(
          "Vor_FK_Framework Registration is not yet completed. Waiting for PluginId");
      waitForPluginId();
    }
    // Set after a failed send as well, so later calls neither try to connect nor wait again; a
    // reply that comes in late is still picked up through the flag.
    mWaitedForPluginId = true;
  }
  if (mPluginIdReceived.load(std::memory_order_acquire)) {
    unsigned int const pluginId = mPluginId.load(std::memory_order_relaxed);
    trace.sendFormattedMessage("Vor_FK_Framework Received PluginId=%u", pluginId);
    return pluginId;
  }
  trace.sendFormattedWarning("Vor_FK_Framework PluginId was not received from BPC.");
  return mPluginId.load(std::memory_order_relaxed);
}
