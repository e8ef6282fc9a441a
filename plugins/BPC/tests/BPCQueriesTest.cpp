// Memory consumption and available browser services: answers, failures, callers that wait
// for one request, and answers meant for another instance.
#include "plugins/BPC/tests/BPCFixture.h"

namespace {

using TestHost::CVariant;
unsigned int const kMemory = BpcPluginContoller::UPD_ID_requestMemoryConsumption;
unsigned int const kServices = BpcPluginContoller::UPD_ID_requestAvailableBrowserServices;

class BPCQueriesTest : public BPCFixture {
 protected:
  void SetUp() override {
    BPCFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    upAll();
    mPlugin = embedBPC();
  }
  // Changes the mode of one request and keeps the rest of the current scenario, so modes for both
  // requests can be set one after the other.
  void scenario(unsigned int requestId, ERequestMode mode) {
    SBpcPluginControllerScenario s = mController.getScenario();
    s.requests[requestId] = {mode, XPB::RESULT_FAILED};
    mController.setScenario(s);
  }
};

// 3000000000 and 4000000000 do not fit a signed 32-bit int, so they are expected as doubles; as
// ints they would turn negative. Only felActive is set here, gavActive and widgetActive come from
// the scenario's defaults.
TEST_F(BPCQueriesTest, AnswersReachTheCallbackWithUnsignedValuesKeptPositive) {
  SBpcPluginControllerScenario s;
  s.memoryUsed = 3000000000u;
  s.memoryTotal = 4000000000u;
  s.felActive = true;
  mController.setScenario(s);
  CJSFunction* memory = newCallback();
  CJSFunction* services = newCallback();
  call(mPlugin, "getMemoryConsumption", {CVariant(memory)});
  call(mPlugin, "getAvailableBrowserServices", {CVariant(services)});
  ASSERT_TRUE(waitForCalls(memory));
  ASSERT_TRUE(waitForCalls(services));
  EXPECT_EQ(CVariant(3000000000.0), member(argument(memory), "used"));
  EXPECT_EQ(CVariant(4000000000.0), member(argument(memory), "total"));
  EXPECT_EQ(CVariant(true), member(argument(services), "gavActive"));
  EXPECT_EQ(CVariant(true), member(argument(services), "felActive"));
  EXPECT_EQ(CVariant(false), member(argument(services), "widgetActive"));
}

// A failure still calls back, with values that cannot be mistaken for an answer: -1 for the
// amounts, null for the flags, since false would mean an inactive service.
TEST_F(BPCQueriesTest, FailuresAnswerEveryWaitingCallbackOnce) {
  scenario(kMemory, ERequestMode::FAIL);
  scenario(kServices, ERequestMode::FAIL);
  CJSFunction* memory = newCallback();
  CJSFunction* services = newCallback();
  call(mPlugin, "getMemoryConsumption", {CVariant(memory)});
  call(mPlugin, "getAvailableBrowserServices", {CVariant(services)});
  ASSERT_TRUE(waitForCalls(memory));
  ASSERT_TRUE(waitForCalls(services));
  EXPECT_EQ(CVariant(-1), member(argument(memory), "used"));
  EXPECT_EQ(CVariant(-1), member(argument(memory), "total"));
  for (char const* name : {"felActive", "gavActive", "widgetActive"}) {
    EXPECT_TRUE(member(argument(services), name).isNull()) << name;
  }
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BPC requestMemoryConsumption failed"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BPC requestAvailableBrowserServices failed"));
  // One more pump gives a second call for the same failure the chance to show.
  mBrowser.pump();
  EXPECT_EQ(1u, memory->callCount());
  EXPECT_EQ(1u, services->callCount());
}

TEST_F(BPCQueriesTest, ASecondCallerWhilePendingJoinsTheOneRequest) {
  // Holding the request keeps it pending while the second caller arrives; answered at once, it
  // might be over by then and a second request would be right.
  scenario(kMemory, ERequestMode::HOLD);
  CJSFunction* first = newCallback();
  CJSFunction* second = newCallback();
  call(mPlugin, "getMemoryConsumption", {CVariant(first)});
  call(mPlugin, "getMemoryConsumption", {CVariant(second)});
  idle();
  EXPECT_EQ(1, countOf(mController, kMemory));
  // The mode has to change before the held request is released, so that it is answered.
  scenario(kMemory, ERequestMode::ANSWER);
  mController.releaseHeld();
  ASSERT_TRUE(waitForCalls(first));
  ASSERT_TRUE(waitForCalls(second));
  // 64u << 20 is 67108864, the amount the scenario reports by default. The second caller gets the
  // answer to the first one's request.
  EXPECT_EQ(CVariant(static_cast<double>(64u << 20)), member(argument(second), "used"));
}

// The callback asks again while the answer is still being handed out. The old request must already
// count as finished then: joining it would leave `again` without an answer of its own. Two
// requests and a single call of `first` show that the new caller neither joined the old request
// nor caused a repeat.
TEST_F(BPCQueriesTest, ACallbackThatAsksAgainStartsANewRequest) {
  CJSFunction* again = newCallback();
  CVariant const plugin = mPlugin;
  CJSFunction* first = mBrowser.newFunction();
  first->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    call(plugin, "getMemoryConsumption", {CVariant(again)});
    return true;
  });
  call(mPlugin, "getMemoryConsumption", {CVariant(first)});
  ASSERT_TRUE(waitForCalls(again));
  EXPECT_EQ(2, countOf(mController, kMemory));
  EXPECT_EQ(1u, first->callCount());
}

// Both objects ask the same controller, so a failure must be credited to the object whose request
// failed.
TEST_F(BPCQueriesTest, AnotherObjectsFailureLeavesThisObjectsCallbacksWaiting) {
  CVariant const other = embedBPC();  // plugin id 2
  scenario(kMemory, ERequestMode::HOLD);
  CJSFunction* waiting = newCallback();
  call(mPlugin, "getMemoryConsumption", {CVariant(waiting)});
  idle();
  // The first object's request is already held and stays so; the new mode applies to the request
  // the other object sends next.
  scenario(kMemory, ERequestMode::FAIL);
  CJSFunction* failed = newCallback();
  call(other, "getMemoryConsumption", {CVariant(failed)});
  ASSERT_TRUE(waitForCalls(failed));
  EXPECT_EQ(CVariant(-1), member(argument(failed), "used"));
  mBrowser.pump();
  EXPECT_EQ(0u, waiting->callCount());

  // The held request is still open after the other's failure, and its answer still finds the
  // waiting callback.
  scenario(kMemory, ERequestMode::ANSWER);
  mController.releaseHeld();
  ASSERT_TRUE(waitForCalls(waiting));
  EXPECT_EQ(CVariant(static_cast<double>(64u << 20)), member(argument(waiting), "used"));
}

TEST_F(BPCQueriesTest, AnAnswerForAnotherPluginIdIsIgnored) {
  SBpcPluginControllerScenario s;
  // The object under test has plugin id 1, so answers carrying 7 are not for it.
  s.answerPluginId = 7;
  mController.setScenario(s);
  CJSFunction* memory = newCallback();
  CJSFunction* services = newCallback();
  call(mPlugin, "getMemoryConsumption", {CVariant(memory)});
  call(mPlugin, "getAvailableBrowserServices", {CVariant(services)});
  // The services were asked for last, so their trace is the one to wait for; the memory answer has
  // been seen by then.
  ASSERT_TRUE(pumpUntil([&] {
    return mTrace.containsText(
        "Vor_FK_BPC Received \"responseAvailableBrowserServices\" with wrong pluginId=7");
  }));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_BPC Received \"responseMemoryConsumption\" with wrong pluginId=7"));
  // Ignoring such an answer also means not treating it as a failure: the callbacks get no -1 or
  // null but keep waiting.
  EXPECT_EQ(0u, memory->callCount());
  EXPECT_EQ(0u, services->callCount());
}

TEST_F(BPCQueriesTest, ANullCallbackSendsNothing) {
  call(mPlugin, "getMemoryConsumption", {CVariant::null()});
  // Lets a request that was sent by mistake reach the controller before the count of zero is
  // taken.
  idle();
  EXPECT_EQ(0, countOf(mController, kMemory));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BPC Callback parameter is null"));
}

}  // namespace
