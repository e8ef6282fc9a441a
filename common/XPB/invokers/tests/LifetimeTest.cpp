// Lifetimes on the road: objects destroyed while their answers wait for the plugin thread or
// while the bus thread runs one of their handlers; connection events; refused hand-offs.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <thread>

#include "common/Framework/CPluginThreadCalls.h"
#include "common/Framework/CScriptableObjectBase.h"
#include "common/XPB/invokers/tests/RoadFixture.h"
#include "platform/kx/testing/CKXVirtualTime.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/services/CTestLatch.h"

namespace {

// Ends at the equals sign because the number after it changes from call to call.
char const kHandlerRan[] = "Vor_FK_XPB TPluginAsyncInvoker::onPluginThreadCallback(), clientSeqNr=";

class LifetimeTest : public RoadFixture {
 protected:
  size_t handlerRuns() const {
    size_t n = 0;
    // rfind() with position 0 can match only at the start of the text, which makes this a prefix
    // test.
    for (std::string const& text : mTrace.texts()) n += text.rfind(kHandlerRan, 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(LifetimeTest, TargetDestroyedWithAnswersQueuedRunsNoHandler) {
  start();
  bringUp();
  mService.respondTo(P::REQUEST_ECHO, P::RESPONSE_ECHO, echoPayload(1, "late"));
  CInvokerTestTarget* target = new CInvokerTestTarget(instance(), true);
  target->registerAll();
  std::shared_ptr<CHandledLog> log = target->log();
  // Delivers the connection event now, so that the calls queued later are the answers, the level
  // and the disconnection.
  mBrowser.pump();  // the connection event
  ASSERT_EQ(1u, log->count("connected"));
  ASSERT_GT(target->invoker().callRequest(&P::requestEcho, 1, CKXString("a")), 0);
  ASSERT_GT(target->invoker().callRequest(&P::requestEcho, 2, CKXString("b")), 0);
  idle();
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(4));
  idle();
  mService.down();  // a disconnection queued for the listener as well
  idle();
  // Two echo answers, one level and one disconnection are waiting, none of them run, because
  // idle() does not pump.
  ASSERT_GE(mBrowser.pendingAsyncCalls(), 4u);
  size_t const ranBefore = handlerRuns();

  // Deleted with the calls still queued. The pump that follows must find them harmless, so the
  // checks below read the shared log and the trace, not the target.
  delete target;
  EXPECT_EQ(1u, log->count("disconnected"));  // told directly by the destructor
  mBrowser.pump();

  EXPECT_EQ(ranBefore, handlerRuns());
  EXPECT_EQ(0u, log->count("echo"));
  EXPECT_EQ(0u, log->count("level"));
  // Still one after the pump: the disconnection that was queued before the deletion did not reach
  // the listener as a second one.
  EXPECT_EQ(1u, log->count("disconnected"));
}

TEST_F(LifetimeTest, DestructorWaitsForTheBusThreadInsideAHandler) {
  start();
  bringUp();
  CTestLatch latch;
  CInvokerTestTarget* target = new CInvokerTestTarget(instance(), false);
  target->invoker().registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK, P::INFORMATION_NEWS,
                                     &P::informationNews, &CInvokerTestTarget::onBusNews, false);
  // Holds the bus thread inside the handler until the latch is released.
  target->busHook = [&latch] { latch.pass(); };
  std::shared_ptr<CHandledLog> log = target->log();
  ASSERT_TRUE(mService.waitForSubscription(P::INFORMATION_NEWS, 5000));
  CXPBOStream news;
  news.write(CKXString("held"));
  ASSERT_EQ(1, mService.inform(P::INFORMATION_NEWS, news));
  // Makes sure the handler has been entered; otherwise the deletion could come first and there
  // would be nothing to wait for.
  ASSERT_TRUE(latch.waitHeld(5000));

  std::atomic<bool> released(false);
  // The release has to come from another thread, because this one is blocked in the delete below
  // until the handler returns.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    released.store(true);
    latch.release();
  });
  delete target;
  // The flag is set just before the latch is released, so finding it true shows that the
  // destructor did not return while the handler was still held.
  EXPECT_TRUE(released.load());
  releaser.join();
  EXPECT_EQ(1u, log->count("busNews"));  // the handler finished before its object went
}

TEST_F(LifetimeTest, HandlerReplacedWhileTheBusThreadDecodesIntoTheOldOne) {
  start();
  bringUp();
  CTestLatch latch;
  // The reader of SLatchedText looks at this static pointer, so the stop comes while the message
  // is being decoded, before onHeld() is called.
  SLatchedText::sLatch = &latch;
  CInvokerTestTarget target(instance(), false);
  target.invoker().registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK, P::INFORMATION_HELD,
                                    &P::informationHeld, &CInvokerTestTarget::onHeld);
  ASSERT_TRUE(mService.waitForSubscription(P::INFORMATION_HELD, 5000));
  CXPBOStream text;
  text.write(CKXString("held"));
  ASSERT_EQ(1, mService.inform(P::INFORMATION_HELD, text));
  // From here the bus thread is inside the old wrapper's decoding, which is the moment at which
  // the replacement must happen.
  ASSERT_TRUE(latch.waitHeld(5000));
  // The new registration subscribes, which waits for the dispatch under way: the latch is
  // let go from elsewhere once the old wrapper has been replaced.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    latch.release();
  });
  target.invoker().registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK, P::INFORMATION_HELD,
                                    &P::informationHeld, &CInvokerTestTarget::onHeld);
  releaser.join();
  idle();
  // Cleared once the bus thread is idle, as the pointer is static and the latch is a local of this
  // test.
  SLatchedText::sLatch = nullptr;
  // The information sent before the replacement is delivered once, neither lost with the old
  // wrapper nor repeated by the new one.
  ASSERT_TRUE(pumpUntil([&] { return target.count("held") == 1; }));
}

// Removing a processor waits only for a dispatch under way; a bus-thread handler returns
// promptly, so NPP_Destroy returns at once while informations keep arriving.
TEST_F(LifetimeTest, PromptBusThreadHandlerLetsDestroyReturnAtOnce) {
  start();
  bringUp();
  // The counter is static and keeps its value between plugin instances, so it starts from zero
  // here.
  CPInvokerTestPlugin::sBusNews.store(0);
  mPlugin->listenToNewsOnBusThread();
  ASSERT_TRUE(mService.waitForSubscription(P::INFORMATION_NEWS, 5000));
  std::atomic<bool> informing(true);
  // Sends without a pause until told to stop, so that informations are still arriving during the
  // whole of removeEmbed().
  std::thread informer([&] {
    CXPBOStream news;
    news.write(CKXString("tick"));
    while (informing.load()) {
      mService.inform(P::INFORMATION_NEWS, news);
      std::this_thread::yield();
    }
  });
  while (CPInvokerTestPlugin::sBusNews.load() < 20) std::this_thread::yield();
  // Created just before the removal, so that the sleeps it lists belong to that and not to the
  // set-up.
  CKXVirtualTime time;
  auto const before = std::chrono::steady_clock::now();
  removeEmbed();
  auto const took = std::chrono::steady_clock::now() - before;
  // Stopped only after the time was taken; stopping earlier would measure a removal with no
  // traffic.
  informing.store(false);
  informer.join();
  EXPECT_LT(took, std::chrono::milliseconds(500));
  // The time limit alone could hide a short sleep, so it is also checked that the plugin thread
  // did not sleep at all. Sleeps on other threads are allowed.
  for (SKXSleep const& sleep : time.sleeps()) EXPECT_NE(mPluginThread, sleep.threadId);
}

// A host that drops queued calls of a destroyed instance (as browsers do) and one that still
// runs them: the instance frees the hand-offs still outstanding when it goes, so after many
// instances' ends the table of outstanding calls is back where it began and no handler ran.
TEST_F(LifetimeTest, HandOffsTheHostDropsAreFreedWithTheirInstance) {
  start();
  bringUp();
  mService.respondTo(P::REQUEST_ECHO, P::RESPONSE_ECHO, echoPayload(1, "dropped"));
  settle();
  // Taken as a baseline, since calls that belong to the fixture's own instance may be outstanding
  // as well.
  size_t const outstandingBefore = CPluginThreadCalls::outstandingCount();
  typedef testhost::CTestBrowser::EAsyncPolicy Policy;
  for (Policy const policy : {Policy::Drop, Policy::Run}) {
    // No SCOPED_TRACE: its storage lives where the leak check below does not look.
    char const* const label = policy == Policy::Drop ? "Drop" : "Run";
    mBrowser.setAsyncPolicy(policy);
    testhost::CTestBrowser::SAsyncStats const before = mBrowser.asyncStats();
    int const instances = 8;
    for (int n = 0; n < instances; ++n) {
      testhost::CVariant const page = embed(kInvokerTestMimeType);
      testhost::CTestInstance* embedded = lastInstance();
      CScriptableObjectBase* object = CScriptableObjectBase::dynamicCast(page.toObject());
      ASSERT_NE(nullptr, object);
      // Bound to the newly embedded page's instance, not to the fixture's, so that destroying the
      // embed ends the instance its calls were queued for.
      CInvokerTestTarget* target = new CInvokerTestTarget(object->getInstance(), false);
      target->registerAll();
      for (int i = 0; i < 3; ++i) {
        ASSERT_GT(target->invoker().callRequest(&P::requestEcho, i, CKXString("x")), 0);
      }
      idle();
      // One queued call for each of the three echo answers. They must still be waiting when the
      // instance is destroyed.
      ASSERT_EQ(3u, mBrowser.pendingAsyncCalls()) << label;
      // The instance goes before the target. A call that the host still runs would find a live
      // target, so a count of zero is not owed to the target's own destructor.
      embedded->destroy();
      mBrowser.pump();
      EXPECT_EQ(0u, target->count("echo")) << label;
      delete target;
    }
    EXPECT_EQ(outstandingBefore, CPluginThreadCalls::outstandingCount()) << label;
    testhost::CTestBrowser::SAsyncStats const after = mBrowser.asyncStats();
    // The host counts the calls under the policy in force: 8 instances with 3 answers each give
    // 24, all dropped in the first round and all run in the second.
    size_t const handedOver =
        policy == Policy::Drop ? after.dropped - before.dropped : after.run - before.run;
    EXPECT_EQ(3u * instances, handedOver) << label;
  }
#if defined(__SANITIZE_ADDRESS__)
  // Checks for leaks at this point without ending the process, and returns 0 when there are none.
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
#endif
}

TEST_F(LifetimeTest, ListenerBuiltWhileConnectedHearsAfterTheNextPump) {
  start();
  bringUp();
  CInvokerTestTarget* target = new CInvokerTestTarget(instance(), true);
  std::shared_ptr<CHandledLog> log = target->log();
  // The constructor only queues the event. The listener is not called while its object is still
  // being built.
  EXPECT_EQ(0u, log->count("connected"));
  mBrowser.pump();
  ASSERT_EQ(1u, log->count("connected"));
  EXPECT_EQ(mPluginThread, log->all()[0].threadId);

  bringDown();
  ASSERT_TRUE(pumpUntil([&] { return log->count("disconnected") == 1; }));
  delete target;
  // A disconnection posted, then one more from the destructor.
  EXPECT_EQ(2u, log->count("disconnected"));
  EXPECT_EQ(1u, log->count("connected"));
}

// No bringUp() here, so the single entry can come only from the destructor, which reports a
// disconnection even when no connection was ever reported.
TEST_F(LifetimeTest, ListenerNeverConnectedHearsOneDisconnectionAtDestruction) {
  start();
  CInvokerTestTarget* target = new CInvokerTestTarget(instance(), true);
  std::shared_ptr<CHandledLog> log = target->log();
  mBrowser.pump();
  EXPECT_EQ(0u, log->all().size());
  delete target;
  ASSERT_EQ(1u, log->all().size());
  EXPECT_EQ("disconnected", log->all()[0].what);
  EXPECT_EQ(mPluginThread, log->all()[0].threadId);
}

TEST_F(LifetimeTest, InvokerWithoutListenerTellsNobody) {
  start();
  bringUp();
  CInvokerTestTarget* target = new CInvokerTestTarget(instance(), false);
  std::shared_ptr<CHandledLog> log = target->log();
  bringDown();
  mBrowser.pump();
  delete target;
  EXPECT_EQ(0u, log->all().size());
  // The invoker itself did hear of the disconnection, as its trace shows; with no listener it went
  // no further.
  EXPECT_TRUE(mTrace.containsText("Vor_FK_XPB TXPBAsyncInvoker::componentDisconnected of " +
                                  description() + " client"));
}

TEST_F(LifetimeTest, PostForAGoneInstanceIsRefusedAndFreed) {
  start();
  CInvokerTestTarget target(instance(), false);
  // A second invoker on the same target, built while the instance is valid, so that the refusal
  // below comes from the call and not from the construction.
  TPluginAsyncInvoker<CInvokerTestTarget> invoker(&target, instance());
  mInstance->destroy();

  EXPECT_EQ(-1, invoker.callRequest(&CInvokerTestTarget::onNews, CKXString("gone")));
  EXPECT_EQ(
      1u, mTrace.count("Vor_FK_XPB TPluginAsyncInvoker::invokeAsync(), PluginInstance is invalid"));
  EXPECT_EQ(1u, mTrace.count("Vor_FK_XPB invokeAsync() has failed, pid=" +
                             std::to_string(KXOperatingSystem::getCurrentPID()) +
                             ", tid=" + std::to_string(mPluginThread)));
  // Nothing was handed to the host, so no later pump can bring the refused call back.
  EXPECT_EQ(0u, mBrowser.pendingAsyncCalls());
}

TEST_F(LifetimeTest, HostWithoutThreadCallRefusesAndTheCallerFrees) {
  start([](testhost::CTestBrowser& browser) {
    // Taken out of the browser's function table before the plugin starts, so the host offers no
    // way to reach the plugin thread.
    browser.clearEntry(&NPNetscapeFuncs::pluginthreadasynccall);
  });
  CInvokerTestTarget target(instance(), false);
  TPluginAsyncInvoker<CInvokerTestTarget> invoker(&target, instance());
  // Asking for a number also uses it up. If this returns 10, the refused call takes 11 and the
  // next question gives 12, hence the two below.
  int const before = CSequenceNrGenerator::getSequenceNumber();

  EXPECT_EQ(-1, invoker.callRequest(&CInvokerTestTarget::onNews, CKXString("nowhere")));
  // The refused call used a number: the next is two greater.
  EXPECT_EQ(before + 2, CSequenceNrGenerator::getSequenceNumber());
  EXPECT_EQ(0u, target.count("news"));
}

// The target lives to the end of the test, so the missing second call is due to the deleted
// invoker alone. The first call, pumped before the deletion, shows that the road worked.
TEST_F(LifetimeTest, PluginMemberInvokerDropsCallsQueuedAfterItIsGone) {
  start();
  CInvokerTestTarget target(instance(), false);
  auto* invoker = new TPluginAsyncInvoker<CInvokerTestTarget>(&target, instance());
  ASSERT_GT(invoker->callRequest(&CInvokerTestTarget::onNews, CKXString("first")), 0);
  mBrowser.pump();
  ASSERT_GT(invoker->callRequest(&CInvokerTestTarget::onNews, CKXString("second")), 0);
  delete invoker;
  mBrowser.pump();
  ASSERT_EQ(1u, target.count("news"));
  EXPECT_EQ("first", target.handled()[0].arguments);
}

TEST_F(LifetimeTest, QueuedAnswerStillRunsAfterItsWrapperWasReplaced) {
  start();
  bringUp();
  mService.respondTo(P::REQUEST_ECHO, P::RESPONSE_ECHO, echoPayload(6, "queued"));
  CInvokerTestTarget target(instance(), false);
  target.registerAll();
  int const number = target.invoker().callRequest(&P::requestEcho, 1, CKXString("x"));
  idle();
  // The answer is decoded and queued but not yet delivered, so the replacement below happens
  // between the two.
  ASSERT_EQ(1u, mBrowser.pendingAsyncCalls());
  target.invoker().registerCallback(P::RESPONSE_ECHO, &P::responseEcho,
                                    &CInvokerTestTarget::onEcho);  // deletes the old wrapper
  mBrowser.pump();
  ASSERT_EQ(1u, target.count("echo"));
  EXPECT_EQ("6,queued", target.handled()[0].arguments);
  // The queued call keeps the number of its own request, though a new wrapper is now registered
  // for that id.
  EXPECT_EQ(number, target.handled()[0].clientSequenceNr);
}

TEST_F(LifetimeTest, RequestThatCannotBePostedGivesMinusOne) {
  start();
  CInvokerTestTarget target(instance(), false);
  // Stopped after the target was built, so its invoker has a client and only the posting of the
  // request can fail.
  instance().getPlugin()->getXPBConnection()->stopConnection(0);
  EXPECT_EQ(-1, target.invoker().callRequest(&P::requestPing));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_XPB invokeAsync() has failed, pid=" +
                                  std::to_string(KXOperatingSystem::getCurrentPID()) +
                                  ", tid=" + std::to_string(mPluginThread)));
}

TEST_F(LifetimeTest, InvokerWithoutClientIsInert) {
  start();
  CInvokerTestTarget target(instance(), false);
  {
    // The inner block ends this invoker's life before the target's, so that the last check can see
    // what its destructor tells the listener.
    TXPBAsyncInvoker<CAbsentTestProxy, CInvokerTestTarget> inert(instance(), target, &target);
    EXPECT_TRUE(mTrace.containsText("Vor_FK_XPB Client not found"));
    EXPECT_EQ(-1, inert.callRequest(&CAbsentTestProxy::requestNothing));
    inert.registerCallback(CAbsentTestProxy::ATTRIBUTE_VALUE, &CAbsentTestProxy::onValueUpdate,
                           &CInvokerTestTarget::onLevel);
    inert.registerAttribute(CAbsentTestProxy::ATTRIBUTE_VALUE);
    unsigned int value = 9;
    // A failed read leaves the caller's variable alone, which is why it starts at 9 and is checked
    // for 9 afterwards.
    EXPECT_FALSE(inert.getAttributeValue(CAbsentTestProxy::ATTRIBUTE_VALUE, value));
    EXPECT_EQ(9u, value);
    EXPECT_EQ(-1, inert.getClientSequenceNr());
  }
  // The target's own invoker was built without a listener, so this one entry comes from the inert
  // invoker.
  EXPECT_EQ(1u, target.count("disconnected"));  // its listener still hears the end
}

}  // namespace
