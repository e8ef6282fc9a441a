// CPluginInstance's plugin id: asked of the browser plugin controller through the
// instance's registration (common/Registration), waited for on the plugin thread.

#include "common/Framework/CPluginInstance.h"
#include "common/Framework/IPluginRegistration.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CPluginInstance

// Only getPluginID() opens a trace scope in this part; the other methods run without tracing.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, getPluginID);

namespace {

// The wait for the controller's reply: the flag is checked before the first sleep and after
// each one.
unsigned int const kShortPolls = 10;
unsigned int const kShortPollMs = 10;
unsigned int const kLongPolls = 10;
unsigned int const kLongPollMs = 100;

}  // namespace

// The deregister request carries the id, so it is sent only once an id has arrived; an unanswered
// registration is just deleted. Clearing the pointer makes a second call return at once.
void CPluginInstance::releaseRegistration() {
  if (mRegistration == nullptr) return;
  if (mPluginIdReceived.load(std::memory_order_acquire)) {
    mRegistration->sendRequestDeregister(mPluginId.load(std::memory_order_relaxed));
  }
  delete mRegistration;
  mRegistration = nullptr;
}

// The outcome of the send is kept, so a failed send is tried again on the next call, while a
// successful one is not repeated.
void CPluginInstance::sendRequestRegister() const {
  if (mRegistration == nullptr || mRegistrationSent) return;
  mRegistrationSent = mRegistration->sendRequestRegister();
}

// The id is written before the flag, and the flag with release order: a thread that acquires a
// true flag also sees the id, which is why the id itself can be relaxed.
void CPluginInstance::responseRegister(unsigned int pluginId, DSCPBrowserPlugin::eResult) {
  mPluginId.store(pluginId, std::memory_order_relaxed);
  mPluginIdReceived.store(true, std::memory_order_release);
}

// Gives up after 10 x 10 ms plus 10 x 100 ms, about 1.1 s. The check after the last sleep is not
// made in this loop but by getPluginID().
void CPluginInstance::waitForPluginId() const {
  for (unsigned int sleeps = 0; sleeps < kShortPolls + kLongPolls; ++sleeps) {
    if (mPluginIdReceived.load(std::memory_order_acquire)) return;
    KXOperatingSystem::sleepMs(sleeps < kShortPolls ? kShortPollMs : kLongPollMs);
  }
}

unsigned int CPluginInstance::getPluginID() const {
  CKXTraceScope trace(KX_SCOPE(getPluginID));
  if (mPluginIdReceived.load(std::memory_order_acquire)) {
    return mPluginId.load(std::memory_order_relaxed);
  }
  if (mRegistration == nullptr) {
    trace.sendFormattedError(
        "Vor_FK_Framework PluginId requested by plugin instance %p while registration was not "
        "required",
        static_cast<void*>(mNpp));
    return mPluginId.load(std::memory_order_relaxed);
  }
  // The flag set below limits the blocking wait to one attempt; later calls go straight to the
  // check of the received flag.
  if (!mWaitedForPluginId) {
    sendRequestRegister();
    if (!mRegistrationSent) {
      trace.sendFormattedWarning("Vor_FK_Framework DSCPBrowserPlugin XPB is not connected");
    } else {
      trace.sendFormattedMessage(
          "Vor_FK_Framework Registration is not yet completed. Waiting for PluginId");
      waitForPluginId();
    }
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
