// The audio routing plugin of libfennick.so against a presentation controller played on the
// bus: the policy bytes as the peer receives them.
#include "interfaces/browser/SPMainBrowserPresCtrl.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/TProxyOnBus.h"
#include "testing/services/simulated/CSimulatedPresCtrl.h"

namespace {

using TestHost::CVariant;
namespace PresCtrl = SPMainBrowserPresCtrl;

class AudioRoutingPluginTest : public CPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    embedPlugin("application/x-trv-audioroutingplugin");
  }

  CSimulatedPresCtrl mPresCtrl{CSimulatedPresCtrl::libraryRole()};
};

TEST_F(AudioRoutingPluginTest, ShipsWithItsVersionAndMethod) {
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  EXPECT_TRUE(mBrowser.hasMethod(mPlugin.toObject(), "setBrowserAudio"));
}

TEST_F(AudioRoutingPluginTest, SetBrowserAudioSendsOnePolicyEntry) {
  bringUp(mPresCtrl);
  struct {
    bool audioOn;
    unsigned short value;
  } const cases[] = {{true, 237}, {false, 229}};
  int sent = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.audioOn);
    bool succeeded = false;
    call(mPlugin, "setBrowserAudio", {CVariant(c.audioOn)}, &succeeded);
    EXPECT_TRUE(succeeded);
    ASSERT_TRUE(mPresCtrl.waitForRequests(++sent, 5000));
    CReceivedRequest request;
    ASSERT_TRUE(mPresCtrl.getLastRequest(PresCtrl::UPD_ID_requestSetBrowserPolicy, request));
    // The count, then the entry: the mode as u32 and the value as u16.
    EXPECT_EQ(concat({le32(1), le32(1), le16(c.value)}), request.payload);
  }
}

TEST_F(AudioRoutingPluginTest, WithoutThePresentationControllerNothingIsSent) {
  useVirtualTime();
  call(mPlugin, "setBrowserAudio", {CVariant(true)});
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_AR setBrowserPolicy: Interface cannot be called. Function has no effect."));
  bringUp(mPresCtrl);
  EXPECT_EQ(0u, mPresCtrl.getRequestCount());
}

}  // namespace
