#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"

// Audio focus: the page asks the browser for audio for its window ("requestAudio") and hears
// play, stop and pause through the three callbacks it gave, each called without arguments.
// Every object hears every playback action, whatever window asked.
class CPAudioScriptablePlugin : public TScriptableObjectWithVersion<CPAudioScriptablePlugin> {
 public:
  explicit CPAudioScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPAudioScriptablePlugin() override;

  // Page methods.
  void setPlaybackControlNotificationCallbacks(CObjectWrapper const& play,
                                               CObjectWrapper const& stop,
                                               CObjectWrapper const& pause);
  void requestAudio(bool required);

  // Bus handler, on the plugin thread.
  void informationPlaybackControl(SPMainBrowserPresCtrl::EPlaybackAction playbackAction);

 private:
  void onPlay();
  void onStop();
  void onPause();
  // Calls `callback` without arguments; `name` names the action for the trace.
  static void processCallback(char const* name, CObjectWrapper const& callback);

  CObjectWrapper mPlayCallback;
  CObjectWrapper mStopCallback;
  CObjectWrapper mPauseCallback;
  TXPBAsyncInvoker<CSPMainBrowserPresCtrlXPBProxy, CPAudioScriptablePlugin> mPresCtrlInvoker;
};
