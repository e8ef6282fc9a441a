#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"

// The browser's apps icon: setBrowserAppsIcon(path, flag) sends the real path of a sandbox
// path, with the page's flag, to the browser. A path outside the sandbox is not sent;
// failures are only traced.
class CPSocialMediaScriptablePlugin
    : public TScriptableObjectWithVersion<CPSocialMediaScriptablePlugin> {
 public:
  explicit CPSocialMediaScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPSocialMediaScriptablePlugin() override;

  void setBrowserAppsIcon(CKXString const& path, bool flag);

  // Plugin thread.
  void requestSetBrowserAppsIconFailed(unsigned int requestId, XPB::ResultType result);

 private:
  TXPBAsyncInvoker<CBpcSocialmediaXPBProxy, CPSocialMediaScriptablePlugin> mSocialmediaInvoker;
};
