#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"
#include "platform/kx/CKXString.h"

// Speech control: the speech dialogue system names a function of the page, which every object
// calls on its window without arguments; when that is not possible, the window function
// "SVSinfo" gets the name. No page methods of its own. The instance registers with the browser
// plugin controller while the object is built.
class CPSVSScriptablePlugin : public TScriptableObjectWithVersion<CPSVSScriptablePlugin> {
 public:
  explicit CPSVSScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPSVSScriptablePlugin() override;

  // Bus handler, on the plugin thread.
  void informationSvsPluginCallback(CKXString const& functionName);

 private:
  TXPBAsyncInvoker<CSPMainBrowserPresCtrlXPBProxy, CPSVSScriptablePlugin> mPresCtrlInvoker;
};
