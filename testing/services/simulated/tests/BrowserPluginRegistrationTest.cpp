// Registration of plugin instances end to end against the simulated plugin controller: the
// test browser embeds the instances (Run policy), the library's bus thread carries the
// requests.
#include <gtest/gtest.h>

#include <vector>

#include "common/Framework/CPluginInstance.h"
#include "common/Framework/NPEntryPoints.h"
#include "common/Plugin/FennickPlugin.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedBrowserPlugin.h"

namespace {

// Shared by the plugin's registration and by embed(), so that the test browser finds this plugin
// for the type.
char const kRegisteredMimeType[] = "application/x-fennick-registered-peer";

// A plugin whose instances register with the plugin controller.
class CPRegisteredPeerPlugin : public TScriptableObjectWithVersion<CPRegisteredPeerPlugin> {
 public:
  explicit CPRegisteredPeerPlugin(CPluginInstanceProxy const& instance)
      : TScriptableObjectWithVersion(instance, *this, "CPRegisteredPeerPlugin",
                                     CKXVersion(1, 0, 0)) {}
};

}  // namespace

FENNICK_REGISTER_PLUGIN(CPRegisteredPeerPlugin, kRegisteredMimeType, true);

namespace {

class BrowserPluginRegistration : public CPluginTestFixture {
 protected:
  // Uses the library's own role name, so that the requests of the real client reach this
  // controller.
  BrowserPluginRegistration() : mController(CSimulatedBrowserPlugin::libraryRole()) {}

  void SetUp() override {
    start({NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue});
    // A fatal failure inside start() ends just that function, so it has to be checked here before
    // going on.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(mController.up());
    // First the bus delivers its messages, then pump() handles what they queued for the browser.
    idle();
    mBrowser.pump();
  }
  void TearDown() override {
    mBrowser.pump();  // the registrations' queued connection news
    CPluginTestFixture::TearDown();
    // Goes down after the base fixture's teardown, so the controller is still there while that
    // runs.
    mController.down();
    idle();
  }

  TestHost::CTestInstance* embedRegistered() {
    embed(kRegisteredMimeType);
    return lastInstance();
  }
  static unsigned int pluginIdOf(TestHost::CTestInstance* embedded) {
    // The browser interface leaves pdata to the plugin; this library keeps its instance object
    // there.
    return static_cast<CPluginInstance*>(embedded->npp()->pdata)->getPluginID();
  }

  CSimulatedBrowserPlugin mController;
};

// Checks the ids on both sides, in the instances and in the controller's list.
TEST_F(BrowserPluginRegistration, TwoInstancesGetIncreasingIdsAndDestructionDeregisters) {
  TestHost::CTestInstance* first = embedRegistered();
  TestHost::CTestInstance* second = embedRegistered();
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(1u, pluginIdOf(first));
  EXPECT_EQ(2u, pluginIdOf(second));
  EXPECT_EQ((std::vector<unsigned int>{1, 2}), mController.getScenario().registered);

  EXPECT_EQ(NPERR_NO_ERROR, first->destroy());
  // The deregistration travels over the bus thread, so the list may be read only once the bus is
  // idle.
  idle();
  EXPECT_EQ(std::vector<unsigned int>{2}, mController.getScenario().registered);
  CReceivedRequest deregistration;
  EXPECT_TRUE(
      mController.getLastRequest(DSCPBrowserPlugin::UPD_ID_requestDeregister, deregistration));
}

}  // namespace
