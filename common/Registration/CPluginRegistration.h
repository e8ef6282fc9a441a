#pragma once

#include "common/Framework/IPluginRegistration.h"
#include "common/XPB/invokers/TXPBAsyncInvoker.h"
#include "interfaces/browser/CDSCPBrowserPluginXPBProxy.h"

// One instance's registration with the browser plugin controller: its invoker on the
// controller's client delivers the reply to CPluginInstance::responseRegister on the bus
// thread (the plugin thread may be polling for it).
class CPluginRegistration : public IPluginRegistration {
 public:
  explicit CPluginRegistration(CPluginInstance& instance);
  CPluginRegistration(CPluginRegistration const&) = delete;
  CPluginRegistration& operator=(CPluginRegistration const&) = delete;

  bool sendRequestRegister() override;
  void sendRequestDeregister(unsigned int pluginId) override;

 private:
  // The controller's client; null when the library has none.
  TXPBClient<CDSCPBrowserPluginXPBProxy>* client() const;

  CPluginInstance& mInstance;
  TXPBAsyncInvoker<CDSCPBrowserPluginXPBProxy, CPluginInstance> mInvoker;
  bool mSent = false;
};
