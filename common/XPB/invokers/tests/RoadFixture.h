#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "common/XPB/invokers/tests/CPInvokerTestPlugin.h"
#include "common/XPB/invokers/tests/InvokerTestTarget.h"
#include "testing/plugin/CPluginTestFixture.h"

typedef CInvokerTestProxy P;

// The whole road in one process: the test browser (this thread is the plugin thread), the
// library's module with its bus connection and thread, one page with the test plugin, and
// the test service that plays the peer of the test interface.
class RoadFixture : public CPluginTestFixture {
 protected:
  RoadFixture();
  void TearDown() override;

  // Starts the linked-in module and embeds the page's plugin; `configure` may change the
  // browser first.
  void start(std::function<void(TestHost::CTestBrowser&)> const& configure = {});
  CPluginInstanceProxy const& instance() const { return mPlugin->getInstance(); }
  TXPBClient<CInvokerTestProxy>* client() const;
  std::string description() const { return client()->getXPBDescription().c_str(); }

  // The peer comes up (or goes down) and the client has heard of it.
  void bringUp();
  void bringDown();

  // The page removes the plugin's element: the instance goes and the page drops the object.
  void removeEmbed();

  static CXPBOStream echoPayload(int value, char const* text);
  static CXPBOStream uintPayload(unsigned int value);

  CTestService& mService;
  TestHost::CTestInstance* mInstance = nullptr;
  TestHost::CVariant mPage;
  CPInvokerTestPlugin* mPlugin = nullptr;
  int const mPluginThread;
};
