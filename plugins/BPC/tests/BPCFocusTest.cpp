// The browser's focus for this window: the one request, the bounded wait in virtual time,
// the bus-thread information, the deprecated callbacks and the property.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "interfaces/browser/BrowserPluginControlsServiceCodec.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/BPC/tests/BPCFixture.h"
#include "testing/services/CTestLatch.h"

namespace {

using TestHost::CVariant;
unsigned int const kFocusRequest = BrowserPluginControls::UPD_ID_requestFocusState;
int const kWindow = 100;  // the test browser's window id

class BPCFocusTest : public BPCFixture {
 protected:
  // Virtual time is in place before the plugin is embedded, so its sleeps and the monitor's waits
  // are paced from the start.
  void SetUp() override {
    BPCFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    pace();
    // The peer answers no focus request: only a test's information arrives.
    SPluginControlsScenario scenario;
    scenario.requests[kFocusRequest] = {ERequestMode::SILENT, 0};
    mControls.setScenario(scenario);
    upAll();
    mPlugin = embedBPC();
  }
  // Counts by thread and by length, which pluginSleeps() does not tell apart: that one would also
  // accept five sleeps of another duration. The test itself runs on the plugin thread, so the
  // current thread id is the one to look for.
  size_t pluginSleepsOf100Ms() {
    int const pluginThread = KXOperatingSystem::getCurrentTID();
    size_t count = 0;
    for (SKXSleep const& sleep : mVirtualTime->sleeps()) {
      if (sleep.threadId == pluginThread && sleep.ms == 100) ++count;
    }
    return count;
  }
  // Waits until the bus has handled the information. The property and the callbacks follow on the
  // plugin thread, so a test has to pump before it looks at them.
  void informFocus(bool focused, int windowId) {
    CXPBOStream out;
    BrowserPluginControlsServiceCodec::writeInformationFocusChanged(out, focused, windowId);
    mControls.inform(BrowserPluginControls::UPD_ID_informationFocusChanged, out);
    idle();
  }
};

// Five sleeps of 100 ms bound the first call to 500 ms of virtual time.
TEST_F(BPCFocusTest, WithoutInformationOneRequestFiveSleepsThenFalseAtOnce) {
  size_t const before = mPacer.pluginSleeps();
  size_t const slept = pluginSleepsOf100Ms();
  EXPECT_EQ(CVariant(false), call(mPlugin, "getBrowserFocusStatus"));
  EXPECT_EQ(before + 5, mPacer.pluginSleeps());
  EXPECT_EQ(slept + 5, pluginSleepsOf100Ms());
  idle();
  EXPECT_EQ(1, countOf(mControls, kFocusRequest));
  CXPBIStream in;
  ASSERT_TRUE(lastRequest(mControls, kFocusRequest, in));
  int windowId = 0;
  BrowserPluginControlsServiceCodec::readRequestFocusState(in, windowId);
  EXPECT_EQ(kWindow, windowId);

  // The wait is spent once: with the focus still unknown, a second call answers false without
  // sleeping and without another request.
  EXPECT_EQ(CVariant(false), call(mPlugin, "getBrowserFocusStatus"));
  EXPECT_EQ(before + 5, mPacer.pluginSleeps());
  idle();
  EXPECT_EQ(1, countOf(mControls, kFocusRequest));

  // The information still arrives later, and is then answered without a wait.
  informFocus(true, kWindow);
  EXPECT_EQ(CVariant(true), call(mPlugin, "getBrowserFocusStatus"));
  EXPECT_EQ(before + 5, mPacer.pluginSleeps());
}

TEST_F(BPCFocusTest, InformationDuringTheThirdSleepEndsTheWait) {
  size_t const before = mPacer.pluginSleeps();
  mPacer.onPluginSleep([&](size_t index) {
    // The index counts from zero, so before + 2 is the third sleep of this call. The information
    // arrives within it, and the call returns after three sleeps instead of five.
    if (index == before + 2) informFocus(true, kWindow);
  });
  EXPECT_EQ(CVariant(true), call(mPlugin, "getBrowserFocusStatus"));
  EXPECT_EQ(before + 3, mPacer.pluginSleeps());
  // The step refers to the local `before`, so it must be gone before this test returns.
  mPacer.onPluginSleep(nullptr);
  // The getter already knew the answer from the bus thread; the property follows once the plugin
  // thread has pumped.
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "browserFocusStatus") == CVariant(true); }));
}

TEST_F(BPCFocusTest, AnotherWindowsInformationChangesNothing) {
  CJSFunction* callback = newCallback();
  EXPECT_EQ(CVariant(1),
            call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(callback)}));
  informFocus(true, kWindow + 1);
  mBrowser.pump();
  EXPECT_EQ(0u, callback->callCount());
  EXPECT_TRUE(property(mPlugin, "browserFocusStatus").isNull());
  // The information for window 101 does not count as an answer either: the call still goes through
  // its full five sleeps.
  size_t const before = mPacer.pluginSleeps();
  EXPECT_EQ(CVariant(false), call(mPlugin, "getBrowserFocusStatus"));
  EXPECT_EQ(before + 5, mPacer.pluginSleeps());
}

// Handles count up from 1. The refused null callback gets -1 and uses up no handle, so the next
// one is still 1.
TEST_F(BPCFocusTest, DeprecatedCallbacksHandlesAndTheirCalls) {
  EXPECT_EQ(CVariant(-1),
            call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant::null()}));
  CJSFunction* first = newCallback();
  CJSFunction* second = newCallback();
  EXPECT_EQ(CVariant(1),
            call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(first)}));
  EXPECT_EQ(CVariant(2),
            call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(second)}));
  informFocus(false, kWindow);
  // Callbacks are called in the order they were added, so once the second has been called the
  // first has its argument too.
  ASSERT_TRUE(waitForCalls(second));
  EXPECT_EQ(CVariant(false), argument(first));
  EXPECT_EQ(CVariant(false), property(mPlugin, "browserFocusStatus"));

  // Known focus: a new callback hears it at once.
  CJSFunction* late = newCallback();
  EXPECT_EQ(CVariant(3),
            call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(late)}));
  // Checked without pumping: the call happens inside addNotificationOnBrowserFocusStatusUpdate
  // itself.
  EXPECT_EQ(1u, late->callCount());
  call(mPlugin, "removeNotificationOnBrowserFocusStatusUpdate", {9});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BPC Callback handle 9 is not registered"));
}

TEST_F(BPCFocusTest, ACallbackThatRemovesALaterOneKeepsItFromBeingCalled) {
  CJSFunction* later = newCallback();
  CJSFunction* remover = mBrowser.newFunction();
  CVariant const plugin = mPlugin;
  remover->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    // Handle 2 is `later`, added second. It is removed while the walk over the callbacks stands at
    // handle 1, so the walk has to notice removals made under way.
    call(plugin, "removeNotificationOnBrowserFocusStatusUpdate", {2});
    return true;
  });
  call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(remover)});
  call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(later)});
  informFocus(true, kWindow);
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "browserFocusStatus") == CVariant(true); }));
  EXPECT_EQ(1u, remover->callCount());
  EXPECT_EQ(0u, later->callCount());
}

TEST_F(BPCFocusTest, ACallbackThatDestroysTheInstanceEndsTheWalk) {
  TestHost::CTestInstance* instance = lastInstance();
  CJSFunction* later = newCallback();
  CJSFunction* destroyer = mBrowser.newFunction();
  destroyer->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    // The page lets the object go, so destruction frees it.
    mPacer.release();  // the destructor joins the monitor
    // Ends the instance from inside its own walk over the callbacks. After this returns the walk
    // must neither touch the object again nor go on to `later`.
    endPlugin(instance);
    return true;
  });
  call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(destroyer)});
  call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(later)});
  informFocus(true, kWindow);
  ASSERT_TRUE(waitForCalls(destroyer));
  mBrowser.pump();
  EXPECT_FALSE(instance->isAlive());
  EXPECT_EQ(0u, later->callCount());
}

// Holds the bus thread in the trace line of the focus information.
class CHoldingCapture : public CKXTraceCapture {
 public:
  CHoldingCapture(char const* prefix, CTestLatch& latch) : mPrefix(prefix), mLatch(latch) {}
  void write(KXTrace::Level level, char const* scopePath, char const* method,
             char const* text) override {
    // The line is stored before the thread is held, so the test can already find it in the capture
    // while the latch is closed.
    CKXTraceCapture::write(level, scopePath, method, text);
    // Compares the start only, as the window and the new state follow in the text. A text shorter
    // than the prefix does not match.
    if (std::string(text).compare(0, mPrefix.size(), mPrefix) == 0) mLatch.pass();
  }

 private:
  std::string const mPrefix;
  CTestLatch& mLatch;
};

TEST_F(BPCFocusTest, DestructionWaitsForAFocusInformationUnderWayAndNothingRunsAfterIt) {
  TestHost::CTestInstance* instance = lastInstance();
  CTestLatch latch;
  CHoldingCapture capture("Vor_FK_BPC Browser focus state changed for window", latch);
  CXPBOStream out;
  BrowserPluginControlsServiceCodec::writeInformationFocusChanged(out, true, kWindow);
  mControls.inform(BrowserPluginControls::UPD_ID_informationFocusChanged, out);
  // From here on the bus thread stands in the middle of handling the information, until the latch
  // is released.
  ASSERT_TRUE(latch.waitHeld(5000));

  std::atomic<bool> released{false};
  // A second thread is needed because endPlugin() below blocks this one in the destructor until
  // the latch opens, so this thread could not open it.
  std::thread releaser([&] {
    // The destructor runs and cannot finish while the dispatch is held.
    EXPECT_TRUE(capture.waitForTextStart("Vor_FK_BPC Destructor: CPBPCScriptablePlugin", 5000));
    // Real time, in which a destructor that did not wait for the bus thread would run on to its
    // base class and leave the trace that is checked next.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(capture.containsText("Vor_FK_Framework Versionable destructor"));
    released = true;
    latch.release();
  });
  mPacer.release();  // the destructor joins the monitor
  endPlugin(instance);
  // The thread uses the capture, the latch and the flag of this function, so it has to end before
  // they go.
  releaser.join();
  EXPECT_TRUE(released);
  settle();
  // The information had been taken up before the destruction, but its part on the plugin thread
  // must not run once the object is gone.
  EXPECT_FALSE(capture.containsText("Vor_FK_BPC Browser focus status updated. New value is true"));
}

}  // namespace
