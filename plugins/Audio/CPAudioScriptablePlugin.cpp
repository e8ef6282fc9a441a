/*
 * Links the page's audio functions with the presentation controller on the bus, in both
 * directions. The constructor binds the playback update to informationPlaybackControl and
 * registers the two page methods by name. A request goes out at once or is dropped with a trace.
 * An incoming action is mapped by number to one of the three stored callbacks, which
 * processCallback then invokes. The callback members are the only state these two paths keep here,
 * and each setPlaybackControlNotificationCallbacks call replaces them.
 */
#include "plugins/Audio/CPAudioScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_Audio_CPAudioScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, informationPlaybackControl,
                       setPlaybackControlNotificationCallbacks, processCallback, requestAudio);

FENNICK_REGISTER_PLUGIN(CPAudioScriptablePlugin, "application/x-trv-audioplugin", false);

// The page reads CKXVersion(1, 1, 0) as the text "1.1" in its version property.
CPAudioScriptablePlugin::CPAudioScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPAudioScriptablePlugin", CKXVersion(1, 1, 0)),
      mPresCtrlInvoker(instance, *this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  mPresCtrlInvoker.on<&CSPMainBrowserPresCtrlXPBProxy::informationPlaybackControl>(
      &CPAudioScriptablePlugin::informationPlaybackControl);
  registerScriptableMethod("setPlaybackControlNotificationCallbacks",
                           &CPAudioScriptablePlugin::setPlaybackControlNotificationCallbacks);
  registerScriptableMethod("requestAudio", &CPAudioScriptablePlugin::requestAudio);
  trace.sendFormattedMessage("Vor_FK_Audio Constructor address: %p compeleted",
                             static_cast<void*>(this));
}

// Members are destroyed after this body in reverse order of declaration: the invoker goes first,
// the callbacks its handler uses go after it.
CPAudioScriptablePlugin::~CPAudioScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_Audio Destructor address: %p", static_cast<void*>(this));
}

void CPAudioScriptablePlugin::setPlaybackControlNotificationCallbacks(CObjectWrapper const& play,
                                                                      CObjectWrapper const& stop,
                                                                      CObjectWrapper const& pause) {
  CKXTraceScope trace(KX_SCOPE(setPlaybackControlNotificationCallbacks));
  // All three change together. A null wrapper switches off the notification for its action, since
  // processCallback tests for null at the time of the action, not here.
  mPlayCallback = play;
  mStopCallback = stop;
  mPauseCallback = pause;
  trace.sendFormattedMessage(
      "Vor_FK_Audio setPlaybackControlNotificationCallbacks: New callbacks addresses are Play = "
      "<NPObject %p> Stop = <NPObject %p> Pause = <NPObject %p>",
      static_cast<void*>(play.getNPObject()), static_cast<void*>(stop.getNPObject()),
      static_cast<void*>(pause.getNPObject()));
}

void CPAudioScriptablePlugin::requestAudio(bool required) {
  CKXTraceScope trace(KX_SCOPE(requestAudio));
  // Nothing is queued for a later connection: the wish is dropped, and the page has to call again
  // once the controller is there.
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_Audio requestAudio: XPB is not connected");
    return;
  }
  int const windowId = getInstance().getWindowID();
  char const* const requiredText = required ? "true" : "false";
  // -1 means the request could not be sent. Any other result says only that it left, not that the
  // browser granted the audio.
  if (mPresCtrlInvoker.callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestAudioRequired, required,
                                   windowId) == -1) {
    trace.sendFormattedWarning("Vor_FK_Audio requestAudio(%s, %d) sending failed", requiredText,
                               windowId);
  } else {
    trace.sendFormattedMessage("Vor_FK_Audio requestAudio(%s, %d) was successfully sent to browser",
                               requiredText, windowId);
  }
}

void CPAudioScriptablePlugin::informationPlaybackControl(
    SPMainBrowserPresCtrl::EPlaybackAction playbackAction) {
  CKXTraceScope trace(KX_SCOPE(informationPlaybackControl));
  unsigned int const action = static_cast<unsigned int>(playbackAction);
  trace.sendFormattedMessage(
      "Vor_FK_Audio informationPlaybackControl: Processing playbackAction = %d",
      static_cast<int>(action));
  // Switching on the plain number gives values outside the three actions a branch of their own: 3
  // lands in default, is traced and calls nothing.
  switch (action) {
    case 0:
      onPlay();
      return;
    case 1:
      onStop();
      return;
    case 2:
      onPause();
      return;
    default:
      trace.sendFormattedWarning(
          "Vor_FK_Audio informationPlaybackControl: Unable to process incoming update of "
          "attribute because out of range playbackAction = %d",
          static_cast<int>(action));
      return;
  }
}

void CPAudioScriptablePlugin::onPlay() {
  processCallback("Play", mPlayCallback);
}

void CPAudioScriptablePlugin::onStop() {
  processCallback("Stop", mStopCallback);
}

void CPAudioScriptablePlugin::onPause() {
  processCallback("Pause", mPauseCallback);
}

// Static, so it reaches the plugin only through `callback`, which refers to one of the members
// until it is copied below.
void CPAudioScriptablePlugin::processCallback(char const* name, CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(processCallback));
  if (callback.isNull()) {
    trace.sendFormattedMessage(
        "Vor_FK_Audio processCallback: Web-page won't be notified about '%s' because respective "
        "callback is 0",
        name);
    return;
  }
  // The call's own copy: the page's function may replace the callbacks or end the instance,
  // and nothing of the plugin is touched after it.
  CObjectWrapper const call(callback);
  // Whatever the page's function returns is dropped. A failed call is traced and not repeated.
  if (!call().discardResult()) {
    trace.sendFormattedWarning("Vor_FK_Audio JS callback invoke failed");
  }
}
