// The shipped music object: what the page finds, calls without the service, and the object's
// end while answers are on their way.
#include "plugins/AuxinPlugin/tests/AuxinFixture.h"

namespace {

using namespace DMMQLMAuxiliaryInput;
using TestHost::CVariant;

class AuxinPluginTest : public AuxinFixture {};

TEST_F(AuxinPluginTest, TheShippedObjectHasItsTypeVersionMethodsAndProperties) {
  EXPECT_NE(nullptr, strstr(mModule->mimeDescription(), "application/x-trv-auxinplugin::"));
  EXPECT_EQ(CVariant("6.0"), property(mPlugin, "version"));
  std::vector<std::string> methods = {"setName", "getName"};
  for (char const* name : kRequestMethods) methods.push_back(name);
  for (char const* attribute :
       {"TrackTime", "DownloadStatus", "CurrentAudioFileInfo", "PlayerStatus", "AppEnabledMode"}) {
    methods.push_back(std::string("register") + attribute);
    methods.push_back(std::string("unregister") + attribute);
  }
  EXPECT_EQ(56u, methods.size());
  for (std::string const& name : methods) {
    EXPECT_TRUE(mBrowser.hasMethod(mPlugin.toObject(), name.c_str())) << name;
  }
  // Every property starts without a value, registrable ones and property-only ones alike.
  for (char const* name : {"DownloadStatus", "CurrentAudioFileInfo", "TrackTime", "PlayerStatus",
                           "FingerprintStatus", "SkipMode", "RepeatMode", "CombiListMode",
                           "PlaybackSpeed", "PlaybackMode", "AppEnabledMode"}) {
    EXPECT_EQ("{\"userData\":null,\"result\":null,\"errorCode\":8}", json(property(mPlugin, name)))
        << name;
  }
}

TEST_F(AuxinPluginTest, NameIsEmptyUntilSet) {
  EXPECT_EQ(CVariant(""), call(mPlugin, "getName"));
  call(mPlugin, "setName", {CVariant("kitchen")});
  EXPECT_EQ(CVariant("kitchen"), call(mPlugin, "getName"));
}

TEST_F(AuxinPluginTest, WithoutTheServiceEveryRequestIsAnsweredAtOnceWithBitOne) {
  CKXVirtualTime& time = useVirtualTime();
  bool first = true;
  for (char const* method : kRequestMethods) {
    SCOPED_TRACE(method);
    CVariant const properties = object({});
    CJSFunction* callback = request(method, properties);
    // Answered before the call returned, with the very property object.
    ASSERT_EQ(1u, callback->callCount());
    EXPECT_EQ(properties, argument(callback, 0, 0));
    EXPECT_EQ("{\"result\":null,\"errorCode\":1}", json(answer(callback)));
    if (first) {
      // The one wait for the client: 5 x 10 ms, then 9 x 100 ms.
      EXPECT_EQ(950u, time.totalSleptMs());
      first = false;
    }
  }
  EXPECT_EQ(950u, time.totalSleptMs());
  mBrowser.pump();
  EXPECT_EQ(0, music().getRequestCount());
  EXPECT_TRUE(
      mTrace.containsText("Vor_FK_AuxinPlugin setPlaybackMode: Auxin XPB is not connected"));
  // Real time again for the shut-down: its wait for the bus thread must not run on the
  // virtual clock, or the thread is left unjoined.
  mVirtualTime.reset();
}

TEST_F(AuxinPluginTest, AppEnabledModeTurnsTrueOnlyAfterThePostedConnection) {
  musicUp();
  // A second object made while the service is up: its constructor does not see it.
  CVariant second = embed(kAuxinPluginMimeType);
  EXPECT_EQ(CVariant(8), member(property(second, "AppEnabledMode"), "errorCode"));
  mBrowser.pump();
  EXPECT_EQ("{\"userData\":null,\"result\":{\"AppEnabledMode\":true},\"errorCode\":0}",
            json(property(second, "AppEnabledMode")));
}

// The object goes with a request held at the service, answers queued for the plugin thread
// and an AppEnabledMode registration: nothing reaches the page, and the last disconnection
// builds no page object.
TEST_F(AuxinPluginTest, DestroyedWithAnswersOnTheWayCallsNothing) {
  SMusicScenario scenario;
  scenario.requests[UPD_ID_requestGetCacheStatus] = {ERequestMode::HOLD};
  music().setScenario(scenario);
  musicUp();
  CJSFunction* mode = newCallback();
  call(mPlugin, "registerAppEnabledMode", {CVariant(mode), CVariant::null()});
  ASSERT_EQ(1u, mode->callCount());
  CJSFunction* held = request("GetCacheStatus", object({{"requestID", "held"}}));
  CJSFunction* queued = request("GetObject", object({{"key", "k"}, {"requestID", "queued"}}));
  ASSERT_TRUE(music().waitForRequests(2, 5000));
  idle();  // the GetObject answer waits in the browser's queue
  EXPECT_GT(mBrowser.pendingAsyncCalls(), 0u);
  mTrace.clear();

  ASSERT_EQ(NPERR_NO_ERROR, lastInstance()->destroy());
  dropPageReferences();
  music().releaseHeld();
  settle();

  EXPECT_EQ(0u, held->callCount());
  EXPECT_EQ(0u, queued->callCount());
  EXPECT_EQ(1u, mode->callCount());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_AuxinPlugin Auxin componentDisconnected received"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_AuxinPlugin Destructor completed"));
  EXPECT_EQ(0u, linesContaining("after plugin instance has been destroyed"));
  EXPECT_TRUE(mBrowser.violations().empty());
}

// A TrackTime callback that ends the instance while two registrations are served; the page
// keeps no other reference to the object.
TEST_F(AuxinPluginTest, ACallbackThatEndsTheInstanceStopsTheDelivery) {
  musicUp();
  TestHost::CTestInstance* instance = lastInstance();
  CJSFunction* ending = newCallback();
  CJSFunction* second = newCallback();
  bool armed = false;
  ending->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    if (!armed) return true;
    endPlugin(instance);
    return true;
  });
  call(mPlugin, "registerTrackTime", {CVariant(ending), CVariant::null()});
  call(mPlugin, "registerTrackTime", {CVariant(second), CVariant::null()});
  // The registration calls came at once with the value published at up; start afresh.
  ending->clearCalls();
  second->clearCalls();
  armed = true;
  SMusicScenario scenario;
  scenario.trackTime = DMMQLMAuxiliaryInputTypes::tTrackTime(5, 200);
  music().setScenario(scenario);
  ASSERT_TRUE(pumpUntil([&] { return ending->callCount() == 1; }));
  settle();
  EXPECT_EQ(0u, second->callCount());
  EXPECT_FALSE(instance->isAlive());
}

}  // namespace
