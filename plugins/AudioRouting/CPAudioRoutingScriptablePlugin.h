#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"

// Audio routing: the page switches the browser's audio on or off ("setBrowserAudio") through
// one browser policy entry.
class CPAudioRoutingScriptablePlugin
    : public TScriptableObjectWithVersion<CPAudioRoutingScriptablePlugin> {
 public:
  explicit CPAudioRoutingScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPAudioRoutingScriptablePlugin() override;

  void setBrowserAudio(bool audioOn);

 private:
  TXPBAsyncInvoker<CSPMainBrowserPresCtrlXPBProxy, CPAudioRoutingScriptablePlugin> mPresCtrlInvoker;
};
