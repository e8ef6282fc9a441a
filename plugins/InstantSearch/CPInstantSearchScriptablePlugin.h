#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"

// The head unit's search speller: openSearchSpeller(callback, settings) opens it with a
// title, a preset text and typewriter settings; every text entered later for this
// instance's plugin id reaches the callback of the last accepted call as
// {spellerStatus, text}. Failures are only traced.
class CPInstantSearchScriptablePlugin
    : public TScriptableObjectWithVersion<CPInstantSearchScriptablePlugin> {
 public:
  explicit CPInstantSearchScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPInstantSearchScriptablePlugin() override;

  void openSearchSpeller(CObjectWrapper const& spellerCallback,
                         CObjectWrapper const& spellerSettings);

  // Bus handlers, on the plugin thread.
  void responseOpenSearchSpeller(int status);
  void informationSearchSpellerResult(unsigned int pluginId, CKXString const& text,
                                      BPCCommonTypes::EBrowserSpellerStatus status);
  void onBpcSearchSpellerXPBRequestFailed(unsigned int requestId, XPB::ResultType result);

 private:
  void updateSpellerResult(CKXString const& text, BPCCommonTypes::EBrowserSpellerStatus status);

  CObjectWrapper mSpellerCallback;
  TXPBAsyncInvoker<CBpcSearchSpellerXPBProxy, CPInstantSearchScriptablePlugin> mSpellerInvoker;
};
