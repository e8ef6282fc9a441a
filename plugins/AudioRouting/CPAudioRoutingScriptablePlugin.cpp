/*
 * Turns the page's on/off switch into one browser policy entry and sends it to the presentation
 * controller. The constructor only registers the page method; the connection is checked anew on
 * each call. No state is kept between calls, because every request carries the complete value and
 * not a change to an earlier one. The outcome is visible in the trace alone, as the method returns
 * nothing to the page.
 */
#include "plugins/AudioRouting/CPAudioRoutingScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_AudioRouting_CPAudioRoutingScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, setBrowserAudio);

FENNICK_REGISTER_PLUGIN(CPAudioRoutingScriptablePlugin, "application/x-trv-audioroutingplugin",
                        false);

namespace {

// The browser policy entry of the audio: mode 1, value 229 (0xE5) for off; on sets the bit of
// value 8 (237, 0xED).
SPMainBrowserPresCtrl::EBrowserMode const kAudioPolicyMode =
    static_cast<SPMainBrowserPresCtrl::EBrowserMode>(1);
unsigned short const kAudioOff = 229;
unsigned short const kAudioOnBit = 8;

}  // namespace

CPAudioRoutingScriptablePlugin::CPAudioRoutingScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPAudioRoutingScriptablePlugin",
                                   CKXVersion(1, 1, 0)),
      mPresCtrlInvoker(instance, *this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  registerScriptableMethod("setBrowserAudio", &CPAudioRoutingScriptablePlugin::setBrowserAudio);
  trace.sendFormattedMessage("Vor_FK_AR Constructor Address: %p completed",
                             static_cast<void*>(this));
}

CPAudioRoutingScriptablePlugin::~CPAudioRoutingScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_AR Destructor Address: %p completed",
                             static_cast<void*>(this));
}

void CPAudioRoutingScriptablePlugin::setBrowserAudio(bool audioOn) {
  CKXTraceScope trace(KX_SCOPE(setBrowserAudio));
  // Without a connection the switch is dropped and not repeated later, so the page has to call
  // again.
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_AR setBrowserPolicy: Interface cannot be called. Function has no effect.");
    return;
  }
  unsigned short value = kAudioOff;
  // The bit is clear in 229 (1110 0101), so setting it adds exactly 8 and leaves the other bits as
  // they are.
  if (audioOn) value |= kAudioOnBit;
  // The 1 reserves room and creates no entry: after the push_back the vector holds one entry, and
  // the peer receives the count 1.
  TKXVector<SPMainBrowserPresCtrl::t_BrowserPolicy> policy(1);
  policy.push_back(SPMainBrowserPresCtrl::t_BrowserPolicy(kAudioPolicyMode, value));
  char const* const audioText = audioOn ? "true" : "false";
  // -1 reports that sending failed; other results do not tell whether the browser applied the
  // policy.
  if (mPresCtrlInvoker.callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestSetBrowserPolicy,
                                   policy) == -1) {
    trace.sendFormattedWarning(
        "Vor_FK_AR internSetBrowserPolicy: Request (requestSetBrowserPolicy) send failed. "
        "Parameter AudioStatus = %s",
        audioText);
  } else {
    trace.sendFormattedMessage(
        "Vor_FK_AR internSetBrowserPolicy: Request (requestSetBrowserPolicy) was sent to Browser. "
        "Parameter AudioStatus = %s",
        audioText);
  }
}
