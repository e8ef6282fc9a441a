// The read-out plugin of libfennick.so against the browser plugin controller and the plugin
// registration played on the bus.
#include <atomic>
#include <vector>

#include "interfaces/browser/BpcPluginContollerServiceCodec.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/plugin/CRegisteringPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedBpcPluginController.h"

namespace {

using TestHost::CVariant;

// The plugin is embedded in SetUp, but the simulated controller and the registration peer stay
// down until a test brings them up. Each test thereby chooses which peers the read-out finds.
class TTSPluginTest : public CRegisteringPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    embedPlugin("application/x-trv-ttsplugin");
  }
  // Call this before bringUp(mBpc), so that the first read-out already meets the failing scenario.
  void failReadouts() {
    SBpcPluginControllerScenario scenario;
    scenario.requests[BpcPluginContoller::UPD_ID_requestReadOutPressed] = {ERequestMode::FAIL, 3};
    mBpc.setScenario(scenario);
  }
  // Checks only that the script call itself succeeded. It does so even when no request leaves the
  // plugin, so tests look at the peers or the trace for the effect.
  void readout() {
    bool succeeded = false;
    call(mPlugin, "readout", {}, &succeeded);
    EXPECT_TRUE(succeeded);
  }
  // The plugin id of the last requestReadOutPressed.
  int lastReadOutId() {
    CReceivedRequest request;
    EXPECT_TRUE(mBpc.getLastRequest(BpcPluginContoller::UPD_ID_requestReadOutPressed, request));
    CXPBIStream in;
    request.open(in);
    // -1 differs from both ids the tests expect, 42 and 0, so an id that was not read cannot pass
    // for either.
    int pluginId = -1;
    BpcPluginContollerServiceCodec::readRequestReadOutPressed(in, pluginId);
    return pluginId;
  }

  CSimulatedBpcPluginController mBpc{CSimulatedBpcPluginController::libraryRole()};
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
  bringUpRegistration(42);
  bringUp(mBpc);
  // Embedding registered nothing.
  EXPECT_EQ(0u, mRegistration.getRequestCount());
  // waitForRequests takes the running total: the second pass waits for two requests, not for one
  // more.
  for (size_t n = 1; n <= 2; ++n) {
    readout();
    ASSERT_TRUE(mBpc.waitForRequests(n, 5000));
    EXPECT_EQ(42, lastReadOutId());
  }
  // Two read-outs but one registration: the second one reuses the id obtained by the first.
  EXPECT_EQ(1u, mRegistration.getRequestCount());
}

TEST_F(TTSPluginTest, WithoutTheControllerNothingIsSentAndNoIdAsked) {
  useVirtualTime();
  bringUpRegistration(42);
  readout();
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_TTS readout: Interface cannot be called. Function has no effect."));
  // Lets outstanding work finish first; otherwise the zero below could merely mean that a request
  // was still on its way.
  idle();
  EXPECT_EQ(0u, mRegistration.getRequestCount());
}

// The controller is up but the registration peer is not: one connection wait of the
// registration's client, then the read-out with id 0.
TEST_F(TTSPluginTest, WithoutTheRegistrationPeerTheReadoutCarriesZero) {
  bringUp(mBpc);
  CKXVirtualTime& time = useVirtualTime();
  int const pluginThread = KXOperatingSystem::getCurrentTID();
  readout();
  ASSERT_TRUE(mBpc.waitForRequests(1, 5000));
  EXPECT_EQ(0, lastReadOutId());
  readout();
  ASSERT_TRUE(mBpc.waitForRequests(2, 5000));
  EXPECT_EQ(0, lastReadOutId());
  // Sleeps of other threads are left out. The sum spans both read-outs and is still one wait of
  // 950 ms, so the second read-out did not wait for the peer again.
  unsigned int slept = 0;
  for (SKXSleep const& sleep : time.sleeps()) {
    if (sleep.threadId == pluginThread) slept += sleep.ms;
  }
  EXPECT_EQ(950u, slept);
}

TEST_F(TTSPluginTest, OnlyAFailedReadoutIsWarnedOfAndThePageSeesNothing) {
  bringUpRegistration(42);
  // The controller fails the read-out under another request's id first, then under its own.
  std::atomic<unsigned int> failedId{BpcPluginContoller::UPD_ID_requestMemoryConsumption};
  // failedId is read at each request, so the test can switch it between the two read-outs. The
  // request is copied because it arrives const and its method id has to change.
  mBpc.onMethod(BpcPluginContoller::UPD_ID_requestReadOutPressed,
                [&failedId](CTestService& peer, CReceivedRequest const& request) {
                  CReceivedRequest failed = request;
                  failed.methodId = failedId;
                  peer.fail(failed, 3);
                });
  bringUp(mBpc);
  readout();
  ASSERT_TRUE(mBpc.waitForRequests(1, 5000));
  // The absence of the warning proves something only once the failure has had time to arrive.
  settle();
  EXPECT_FALSE(mTrace.containsText("Vor_FK_TTS requestReadOutPressed failed"));
  failedId = BpcPluginContoller::UPD_ID_requestReadOutPressed;
  readout();
  ASSERT_TRUE(
      pumpUntil([&] { return mTrace.containsText("Vor_FK_TTS requestReadOutPressed failed"); }));
  EXPECT_TRUE(mBrowser.exceptions().empty());
}

TEST_F(TTSPluginTest, AFailureQueuedForADestroyedInstanceDoesNotRun) {
  bringUpRegistration(42);
  failReadouts();
  bringUp(mBpc);
  readout();
  ASSERT_TRUE(mBpc.waitForRequests(1, 5000));
  // The failure now waits in the browser's queue. The instance is ended before pump() runs that
  // queue, so a handler that still ran would leave its warning in the trace.
  idle();
  ASSERT_EQ(NPERR_NO_ERROR, endPlugin());
  mBrowser.pump();
  EXPECT_FALSE(mTrace.containsText("Vor_FK_TTS requestReadOutPressed failed"));
}

}  // namespace
