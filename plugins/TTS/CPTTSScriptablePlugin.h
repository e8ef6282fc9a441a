#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "platform/kx/CKXString.h"

// Read-out: "readout" tells the browser plugin controller that the user pressed read-out, with
// the instance's plugin id (asked at the first read-out that finds the controller). The page
// may name the instance ("setName", "getName"). Nothing is reported back to the page.
class CPTTSScriptablePlugin : public TScriptableObjectWithVersion<CPTTSScriptablePlugin> {
 public:
  explicit CPTTSScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPTTSScriptablePlugin() override;

  // Page methods.
  void setName(CKXString const& name);
  CKXString getName() const;
  void readout();

  // Bus handler, on the plugin thread.
  void requestBPCFailed(unsigned int requestId, XPB::ResultType result);

 private:
  TXPBAsyncInvoker<CBpcPluginContollerXPBProxy, CPTTSScriptablePlugin> mBpcInvoker;
  CKXString mName;
};
