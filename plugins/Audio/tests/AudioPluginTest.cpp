// The audio focus plugin of libfennick.so against a presentation controller played on the bus.
#include <vector>

#include "interfaces/browser/SPMainBrowserPresCtrlServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedPresCtrl.h"

namespace {

using TestHost::CVariant;
namespace PresCtrl = SPMainBrowserPresCtrl;

char const kMimeType[] = "application/x-trv-audioplugin";
// Differs from the 0 that windowId starts with in the request test, so a match there has to come
// from the payload.
int const kWindowId = 4711;

// Each test starts with one embedded plugin and three page functions that are not yet handed over.
// The controller exists but joins the bus only when a test brings it up, so a test can also act
// while it is absent.
class AudioPluginTest : public CPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    // Comes before embedPlugin, so the window id is already in place when the instance is created.
    mBrowser.setDefaultView(kWindowId, 0);
    // A fatal failure inside a helper returns from that helper only; the wrapper ends SetUp as
    // well.
    ASSERT_NO_FATAL_FAILURE(embedPlugin(kMimeType));
    for (CJSFunction*& callback : mCallbacks) callback = newCallback();
  }
  void giveCallbacks(CVariant const& plugin, CVariant const& play, CVariant const& stop,
                     CVariant const& pause) {
    bool succeeded = false;
    call(plugin, "setPlaybackControlNotificationCallbacks", {play, stop, pause}, &succeeded);
    EXPECT_TRUE(succeeded);
  }
  void giveCallbacks() {
    giveCallbacks(mPlugin, CVariant(mCallbacks[0]), CVariant(mCallbacks[1]),
                  CVariant(mCallbacks[2]));
  }
  // The presentation controller tells every subscriber the action.
  void inform(unsigned int action) {
    CXPBOStream out;
    // `action` is a plain number cast to the enum, so a test can also send one outside the three
    // known actions, such as 3.
    SPMainBrowserPresCtrlServiceCodec::writeInformationPlaybackControl(
        out, static_cast<PresCtrl::EPlaybackAction>(action));
    mPresCtrl.inform(PresCtrl::UPD_ID_informationPlaybackControl, out);
  }
  void bringUpAndListen() {
    bringUp(mPresCtrl);
    // An update sent before the plugin has subscribed would find no listener, and the test would
    // then wait for a call that never comes.
    ASSERT_TRUE(mPresCtrl.waitForSubscription(PresCtrl::UPD_ID_informationPlaybackControl, 5000));
  }

  CSimulatedPresCtrl mPresCtrl{CSimulatedPresCtrl::libraryRole()};
  CJSFunction* mCallbacks[3] = {};  // play, stop, pause
};

TEST_F(AudioPluginTest, ShipsWithItsVersionAndMethods) {
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  EXPECT_TRUE(mBrowser.hasMethod(mPlugin.toObject(), "setPlaybackControlNotificationCallbacks"));
  EXPECT_TRUE(mBrowser.hasMethod(mPlugin.toObject(), "requestAudio"));
}

TEST_F(AudioPluginTest, RequestAudioSendsTheWishWithTheWindowId) {
  bringUp(mPresCtrl);
  int sent = 0;
  for (bool const required : {true, false}) {
    SCOPED_TRACE(required);
    bool succeeded = false;
    call(mPlugin, "requestAudio", {CVariant(required)}, &succeeded);
    EXPECT_TRUE(succeeded);
    // The count runs on over both rounds, 1 and then 2, so the second round cannot be satisfied by
    // the request of the first.
    ASSERT_TRUE(mPresCtrl.waitForRequests(++sent, 5000));
    CReceivedRequest request;
    ASSERT_TRUE(mPresCtrl.getLastRequest(PresCtrl::UPD_ID_requestAudioRequired, request));
    CXPBIStream in;
    request.open(in);
    // Starts as the opposite of the expected value, so a codec that leaves it untouched fails the
    // comparison.
    bool audioRequired = !required;
    int windowId = 0;
    SPMainBrowserPresCtrlServiceCodec::readRequestAudioRequired(in, audioRequired, windowId);
    EXPECT_EQ(required, audioRequired);
    EXPECT_EQ(kWindowId, windowId);
  }
}

TEST_F(AudioPluginTest, WithoutThePresentationControllerNothingIsSent) {
  useVirtualTime();
  call(mPlugin, "requestAudio", {CVariant(true)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Audio requestAudio: XPB is not connected"));
  // The controller comes up only after the call. A count that is still 0 shows that the request
  // was dropped, not held back until the connection.
  bringUp(mPresCtrl);
  EXPECT_EQ(0u, mPresCtrl.getRequestCount());
}

TEST_F(AudioPluginTest, EachActionCallsItsCallbackOnceWithoutArguments) {
  giveCallbacks();
  bringUpAndListen();
  for (unsigned int action = 0; action < 3; ++action) {
    SCOPED_TRACE(action);
    inform(action);
    ASSERT_TRUE(waitForCalls(mCallbacks[action]));
    // The wait above ends with the first call. Settling gives a second call, or one to a wrong
    // callback, the time to show up before the counts are compared.
    settle();
    for (unsigned int other = 0; other < 3; ++other) {
      EXPECT_EQ(other == action ? 1u : 0u, mCallbacks[other]->callCount()) << other;
    }
    EXPECT_TRUE(mCallbacks[action]->calls()[0].args.empty());
    // Resets the count to 0 for the next rounds and for the check after the unknown action.
    mCallbacks[action]->clearCalls();
  }
  inform(3);
  // An unknown action makes no call to wait for, so its warning is the sign that it was handled;
  // without this wait the zero counts would prove nothing.
  ASSERT_TRUE(pumpUntil([&] {
    return mTrace.containsText(
        "Vor_FK_Audio informationPlaybackControl: Unable to process incoming update of attribute "
        "because out of range playbackAction = 3");
  }));
  for (CJSFunction* callback : mCallbacks) EXPECT_EQ(0u, callback->callCount());
}

TEST_F(AudioPluginTest, AnActionWithoutItsCallbackIsOnlyLogged) {
  giveCallbacks(mPlugin, CVariant(mCallbacks[0]), CVariant::null(), CVariant::null());
  bringUpAndListen();
  inform(1);
  // Stop has a null callback here, so the trace text is again the only proof that the action
  // arrived.
  ASSERT_TRUE(pumpUntil([&] {
    return mTrace.containsText(
        "Vor_FK_Audio processCallback: Web-page won't be notified about 'Stop' because "
        "respective callback is 0");
  }));
  EXPECT_EQ(0u, mCallbacks[0]->callCount());
}

TEST_F(AudioPluginTest, EveryObjectHearsEveryAction) {
  CVariant other = embed(kMimeType);
  CJSFunction* otherPause = newCallback();
  giveCallbacks();
  giveCallbacks(other, CVariant::null(), CVariant::null(), CVariant(otherPause));
  bringUpAndListen();
  // One update is enough for both objects: each has its own pause callback, and both have to be
  // called.
  inform(2);
  ASSERT_TRUE(waitForCalls(mCallbacks[2]));
  ASSERT_TRUE(waitForCalls(otherPause));
  other = CVariant();
}

TEST_F(AudioPluginTest, ActionsQueuedForADestroyedInstanceDoNotRun) {
  giveCallbacks();
  bringUpAndListen();
  inform(0);
  idle();  // the action waits in the browser's queue
  ASSERT_EQ(NPERR_NO_ERROR, endPlugin());
  // The order is the point: the action is queued first, the instance ends, and only then does the
  // pump give the queued action its chance to run.
  mBrowser.pump();
  EXPECT_EQ(0u, mCallbacks[0]->callCount());
}

// The play callback removes the element, and the page keeps no reference to the object: the
// action queued behind it is not run.
TEST_F(AudioPluginTest, APlayCallbackThatEndsTheInstance) {
  giveCallbacks();
  bringUpAndListen();
  TestHost::CTestInstance* instance = lastInstance();
  mCallbacks[0]->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    // Ends the instance from inside its own callback, while processCallback is still on the stack.
    // This is the case its local copy of the callback is for.
    endPlugin(instance);
    return true;
  });
  inform(0);
  // Sent before anything is pumped by the test, so that pause follows play closely and is still
  // outstanding when the play callback ends the instance.
  inform(2);
  settle();
  EXPECT_EQ(1u, mCallbacks[0]->callCount());
  EXPECT_FALSE(instance->isAlive());
  EXPECT_EQ(0u, mCallbacks[2]->callCount());
}

}  // namespace
