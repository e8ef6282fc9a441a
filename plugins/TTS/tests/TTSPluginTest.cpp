// The read-out plugin of libfennick.so against the browser plugin controller and the plugin
// registration played on the bus.
#include <vector>

#include "common/XPB/core/TRoleName.h"
#include "interfaces/browser/BpcPluginContollerServiceCodec.h"
#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserPluginXPBProxy.h"
#include "interfaces/browser/DSCPBrowserPluginServiceCodec.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/plugin/CPluginTestFixture.h"

namespace {

using testhost::CVariant;

class TTSPluginTest : public CPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    mPlugin = embed("application/x-trv-ttsplugin");
    ASSERT_TRUE(mPlugin.isObject());
  }
  void TearDown() override {
    mPlugin = CVariant();
    CPluginTestFixture::TearDown();
  }
  CTestService& bpc() {
    return service(BpcPluginContoller::SERVICE_NAME,
                   TRoleName<CBpcPluginContollerXPBProxy>::getRoleName());
  }
  CTestService& registration() {
    return service(DSCPBrowserPlugin::SERVICE_NAME,
                   TRoleName<CDSCPBrowserPluginXPBProxy>::getRoleName());
  }
  void answerRegistrations(unsigned int pluginId) {
    CXPBOStream payload;
    DSCPBrowserPluginServiceCodec::writeResponseRegister(payload, pluginId,
                                                         DSCPBrowserPlugin::eResult(0));
    registration().respondTo(DSCPBrowserPlugin::UPD_ID_requestRegister,
                             DSCPBrowserPlugin::UPD_ID_responseRegister, payload);
  }
  void readout() {
    bool succeeded = false;
    call(mPlugin, "readout", {}, &succeeded);
    EXPECT_TRUE(succeeded);
  }
  // The plugin id of the last requestReadOutPressed.
  int lastReadOutId() {
    CReceivedRequest request;
    EXPECT_TRUE(bpc().getLastRequest(BpcPluginContoller::UPD_ID_requestReadOutPressed, request));
    CXPBIStream in;
    request.open(in);
    int pluginId = -1;
    BpcPluginContollerServiceCodec::readRequestReadOutPressed(in, pluginId);
    return pluginId;
  }

  CVariant mPlugin;
};

TEST_F(TTSPluginTest, ShipsWithItsVersionAndMethodsAndKeepsItsName) {
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  for (char const* method : {"setName", "getName", "readout"}) {
    EXPECT_TRUE(mBrowser.hasMethod(mPlugin.toObject(), method)) << method;
  }
  EXPECT_EQ(CVariant(""), call(mPlugin, "getName"));
  call(mPlugin, "setName", {CVariant("reader")});
  EXPECT_EQ(CVariant("reader"), call(mPlugin, "getName"));
}

TEST_F(TTSPluginTest, TheFirstReadoutRegistersAndEveryOneSendsTheId) {
  answerRegistrations(42);
  bringUp(registration());
  bringUp(bpc());
  // Embedding registered nothing.
  EXPECT_EQ(0u, registration().getRequestCount());
  for (size_t n = 1; n <= 2; ++n) {
    readout();
    ASSERT_TRUE(bpc().waitForRequests(n, 5000));
    EXPECT_EQ(42, lastReadOutId());
  }
  EXPECT_EQ(1u, registration().getRequestCount());
}

TEST_F(TTSPluginTest, WithoutTheControllerNothingIsSentAndNoIdAsked) {
  useVirtualTime();
  answerRegistrations(42);
  bringUp(registration());
  readout();
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_TTS readout: Interface cannot be called. Function has no effect."));
  idle();
  EXPECT_EQ(0u, registration().getRequestCount());
}

// The controller is up but the registration peer is not: one connection wait of the
// registration's client, then the read-out with id 0.
TEST_F(TTSPluginTest, WithoutTheRegistrationPeerTheReadoutCarriesZero) {
  bringUp(bpc());
  CKXVirtualTime& time = useVirtualTime();
  int const pluginThread = KXOperatingSystem::getCurrentTID();
  readout();
  ASSERT_TRUE(bpc().waitForRequests(1, 5000));
  EXPECT_EQ(0, lastReadOutId());
  readout();
  ASSERT_TRUE(bpc().waitForRequests(2, 5000));
  EXPECT_EQ(0, lastReadOutId());
  unsigned int slept = 0;
  for (SKXSleep const& sleep : time.sleeps()) {
    if (sleep.threadId == pluginThread) slept += sleep.ms;
  }
  EXPECT_EQ(950u, slept);
}

TEST_F(TTSPluginTest, OnlyAFailedReadoutIsWarnedOfAndThePageSeesNothing) {
  answerRegistrations(42);
  bringUp(registration());
  // A failure under another request's id first, then the read-out's own.
  bpc().onMethod(BpcPluginContoller::UPD_ID_requestReadOutPressed,
                 [](CTestService& peer, CReceivedRequest const& request) {
                   CReceivedRequest other = request;
                   other.methodId = BpcPluginContoller::UPD_ID_requestMemoryConsumption;
                   peer.fail(other, 3);
                 });
  bringUp(bpc());
  readout();
  ASSERT_TRUE(bpc().waitForRequests(1, 5000));
  idle();
  mBrowser.pump();
  EXPECT_FALSE(mTrace.containsText("Vor_FK_TTS requestReadOutPressed failed"));
  bpc().failTo(BpcPluginContoller::UPD_ID_requestReadOutPressed, 3);
  readout();
  ASSERT_TRUE(
      pumpUntil([&] { return mTrace.containsText("Vor_FK_TTS requestReadOutPressed failed"); }));
  EXPECT_TRUE(mBrowser.exceptions().empty());
}

TEST_F(TTSPluginTest, AFailureQueuedForADestroyedInstanceDoesNotRun) {
  answerRegistrations(42);
  bringUp(registration());
  bpc().failTo(BpcPluginContoller::UPD_ID_requestReadOutPressed, 3);
  bringUp(bpc());
  readout();
  ASSERT_TRUE(bpc().waitForRequests(1, 5000));
  idle();
  mPlugin = CVariant();
  mPageObjects.clear();
  ASSERT_EQ(NPERR_NO_ERROR, lastInstance()->destroy());
  mBrowser.pump();
  EXPECT_FALSE(mTrace.containsText("Vor_FK_TTS requestReadOutPressed failed"));
}

}  // namespace
