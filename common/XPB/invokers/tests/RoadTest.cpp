// The asynchronous road end to end: requests from the plugin thread through the bus thread
// to the test service, and answers back to the handlers on the plugin thread.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "common/XPB/invokers/tests/RoadFixture.h"
#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBOStream.h"

namespace {

// Leaves the connection to the tests: those that need the bus call bringUp() themselves, so others
// can register or send requests while still disconnected.
class RoadTest : public RoadFixture {
 protected:
  void SetUp() override { start(); }
};

// Sequence numbers, not arrival order, must pair an answer with its request, so the two answers
// are sent in the opposite order to the requests.
TEST_F(RoadTest, AnswersInReverseOrderReachTheirOwnRequests) {
  bringUp();
  std::mutex mutex;
  std::condition_variable heldChanged;
  std::vector<CReceivedRequest> held;
  // Stores each request without answering, which keeps both outstanding at once. The lambda
  // captures mutex, heldChanged and held by reference and runs outside the test's thread, hence
  // the lock around held and the need for those locals to outlive its calls.
  mService.onMethod(P::REQUEST_ECHO, [&](CTestService&, CReceivedRequest const& request) {
    std::lock_guard<std::mutex> lock(mutex);
    held.push_back(request);
    heldChanged.notify_all();
  });
  CInvokerTestTarget target(instance(), false);
  target.registerAll();

  int const first = target.invoker().callRequest(&P::requestEcho, 1, CKXString("one"));
  int const second = target.invoker().callRequest(&P::requestEcho, 2, CKXString("two"));
  ASSERT_GT(first, 0);
  // One invoker hands out consecutive numbers, so an answer credited to the wrong request would
  // show up below as a number off by one.
  EXPECT_EQ(first + 1, second);
  {
    // The service records a request before its handler runs: wait for the handler's copy.
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(
        heldChanged.wait_for(lock, std::chrono::seconds(5), [&] { return held.size() == 2; }));
    // The payload values 20 and 10 differ from the request values 2 and 1, so the handled text can
    // come only from the answers.
    mService.respond(held[1], P::RESPONSE_ECHO, echoPayload(20, "second"));
    mService.respond(held[0], P::RESPONSE_ECHO, echoPayload(10, "first"));
  }
  ASSERT_TRUE(pumpUntil([&] { return target.count("echo") == 2; }));

  std::vector<SHandled> const handled = target.handled();
  ASSERT_EQ(2u, handled.size());
  EXPECT_EQ("20,second", handled[0].arguments);
  EXPECT_EQ(second, handled[0].clientSequenceNr);
  EXPECT_EQ("10,first", handled[1].arguments);
  EXPECT_EQ(first, handled[1].clientSequenceNr);
  // Both handlers ran inside pumpUntil(), on the thread that pumps, although the answers arrived
  // on another one.
  EXPECT_EQ(mPluginThread, handled[0].threadId);
  EXPECT_EQ(mPluginThread, handled[1].threadId);
}

TEST_F(RoadTest, RequestFailureReachesTheFailedHandlerWithTheRequestsNumber) {
  bringUp();
  mService.failTo(P::REQUEST_PING, XPB::RESULT_TIMEOUT);
  CInvokerTestTarget target(instance(), false);
  target.registerAll();

  int const number = target.invoker().callRequest(&P::requestPing);
  ASSERT_TRUE(pumpUntil([&] { return target.count("failed") == 1; }));

  SHandled const failed = target.handled()[0];
  // Neither value is read from a payload: the request-failed handler form takes the update id and
  // the result code from the delivery's parameters.
  EXPECT_EQ("1,3", failed.arguments);  // request 1, result 3
  EXPECT_EQ(number, failed.clientSequenceNr);
  EXPECT_EQ(0u, target.count("ping"));
}

// bringUp() is left out on purpose: the request is made with no connection at all.
TEST_F(RoadTest, RequestWhileDisconnectedFailsToItsRequesterOnly) {
  CInvokerTestTarget requester(instance(), false);
  CInvokerTestTarget other(instance(), false);
  requester.registerAll();
  other.registerAll();

  int const number = requester.invoker().callRequest(&P::requestEcho, 5, CKXString("lost"));
  // A valid number is returned even without a connection; the failure arrives later through the
  // failed handler, which needs that number to name the request.
  ASSERT_GT(number, 0);
  ASSERT_TRUE(pumpUntil([&] { return requester.count("failed") == 1; }));
  // Lets outstanding bus work finish and then runs what it posted, so that the zero expected for
  // the other target does not merely mean "not delivered yet".
  idle();
  mBrowser.pump();

  SHandled const failed = requester.handled()[0];
  EXPECT_EQ("0,2", failed.arguments);  // request 0, not connected
  EXPECT_EQ(number, failed.clientSequenceNr);
  EXPECT_EQ(0u, other.count("failed"));
  EXPECT_EQ(0, mService.getRequestCount());
}

// A text longer than a bus stream may hold cannot be encoded: the request is never sent and
// its requester alone hears of it as a failure, "invalid parameter" (4).
TEST_F(RoadTest, RequestThatCannotBeEncodedFailsToItsRequesterOnly) {
  bringUp();
  CInvokerTestTarget requester(instance(), false);
  CInvokerTestTarget other(instance(), false);
  requester.registerAll();
  other.registerAll();
  // The characters alone use up the whole limit, so the int 5 and the text's length field in the
  // same payload push the encoding past it.
  unsigned int const length = CXPBStreamBase::DEFAULT_CAPACITY_LIMIT;
  CKXString text(length);
  ASSERT_NE(nullptr, text.getBuffer());
  memset(text.getBuffer(), 'x', length);
  ASSERT_TRUE(text.charConstruct(text.getBuffer(), length, 0));

  int const number = requester.invoker().callRequest(&P::requestEcho, 5, text);
  // Encoding has not been judged when callRequest() returns: the number is positive here too, and
  // the error is reported only through the failed handler.
  ASSERT_GT(number, 0);
  ASSERT_TRUE(pumpUntil([&] { return requester.count("failed") == 1; }));
  idle();
  mBrowser.pump();

  SHandled const failed = requester.handled()[0];
  EXPECT_EQ("0,4", failed.arguments);  // request 0, invalid parameter
  EXPECT_EQ(number, failed.clientSequenceNr);
  // Checked again after the extra pump, so a second report of the same failure would be noticed.
  EXPECT_EQ(1u, requester.count("failed"));
  EXPECT_EQ(0u, other.count("failed"));
  EXPECT_EQ(0, mService.getRequestCount());
}

// An answer that does not decode still answers its request: the requester alone gets a
// request failure, "invalid data" (0x201), and the answer's handler is not called. An
// information that does not decode is dropped: no handler, no failure.
TEST_F(RoadTest, AnswerThatDoesNotDecodeFailsItsRequestAtTheRequesterOnly) {
  // One malformed echo answer; name labels the assertion messages, since all cases share one loop.
  struct SGarbled {
    char const* name;
    std::function<void(CXPBOStream&)> write;  // in place of (int, text)
  };
  SGarbled const cases[] = {
      {"empty", [](CXPBOStream&) {}},
      {"cut inside its text",
       [](CXPBOStream& s) {
         // The int 7 decodes, then the length field announces 10 bytes while only 3 follow, so the
         // failure comes in the middle of the second value.
         s.write(7);
         s.write(10u);
         s.write("abc", 3);
       }},
      {"short of its last field", [](CXPBOStream& s) { s.write(7); }},
      {"text length 0xFFFFFFF0",
       [](CXPBOStream& s) {
         // The length field claims 4294967280 bytes and 4 follow. Read as a signed 32-bit number
         // it would be -16, so a check that mixes signedness could let it through.
         s.write(7);
         s.write(0xFFFFFFF0u);
         s.write("abcd", 4);
       }},
  };
  bringUp();
  CInvokerTestTarget requester(instance(), false);
  CInvokerTestTarget other(instance(), false);
  requester.registerAll();
  other.registerAll();
  // The news sent after the loop must have a subscriber; otherwise the zero counts at the end
  // would hold without testing the decoder.
  ASSERT_TRUE(mService.waitForSubscription(P::INFORMATION_NEWS, 5000));
  size_t failures = 0;
  // No SCOPED_TRACE: its per-thread record would count as a leak in a later test's check.
  for (SGarbled const& c : cases) {
    CXPBOStream payload;
    c.write(payload);
    // Set before the request is made, because the service answers with this payload as soon as the
    // request arrives. Each pass replaces the payload of the previous one.
    mService.respondTo(P::REQUEST_ECHO, P::RESPONSE_ECHO, payload);
    int const number = requester.invoker().callRequest(&P::requestEcho, 1, CKXString("ask"));
    ASSERT_GT(number, 0) << c.name;
    // The target keeps its records across passes, so the count is compared with a running total: 1
    // after the first case, 4 after the last.
    ASSERT_TRUE(pumpUntil([&] { return requester.count("failed") == failures + 1; })) << c.name;
    ++failures;
    SHandled const failed = requester.handled().back();
    EXPECT_EQ("0,513", failed.arguments) << c.name;  // request 0, invalid data
    EXPECT_EQ(number, failed.clientSequenceNr) << c.name;
  }
  CXPBOStream cutNews;  // a text of 9 bytes with 3 of them there
  cutNews.write(10u);
  cutNews.write("abc", 3);
  // The result is 1 although both targets registered for the news, so the message did go out and
  // the zeros below come from the failed decoding.
  EXPECT_EQ(1, mService.inform(P::INFORMATION_NEWS, cutNews));
  idle();
  mBrowser.pump();
  EXPECT_EQ(failures, requester.count("failed"));
  EXPECT_EQ(0u, requester.count("echo"));
  EXPECT_EQ(0u, requester.count("news"));
  EXPECT_EQ(0u, other.count("failed"));
  EXPECT_EQ(0u, other.count("news"));
}

TEST_F(RoadTest, InformationsAndAttributeUpdatesReachSubscribersOnThePluginThread) {
  CInvokerTestTarget target(instance(), false);
  target.registerAll();
  CInvokerTestTarget busSide(instance(), false);
  // The final false asks for delivery on the bus thread, so this handler runs without any pump,
  // unlike those of registerAll().
  busSide.invoker().registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK, P::INFORMATION_NEWS,
                                     &P::informationNews, &CInvokerTestTarget::onBusNews, false);
  bringUp();  // subscriptions made before the connection are switched on now
  ASSERT_TRUE(mService.waitForSubscription(P::INFORMATION_NEWS, 5000));
  ASSERT_TRUE(mService.waitForSubscription(P::ATTRIBUTE_LEVEL, 5000));

  CXPBOStream news;
  news.write(CKXString("hello"));
  EXPECT_EQ(1, mService.inform(P::INFORMATION_NEWS, news));
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(7));
  // Waits without pumping: the bus side finishes its work while calls meant for the plugin thread
  // stay queued, which is what the next checks tell apart.
  idle();
  // The bus-thread handler has run already, without the plugin thread.
  ASSERT_EQ(1u, busSide.count("busNews"));
  EXPECT_NE(mPluginThread, busSide.handled()[0].threadId);
  EXPECT_EQ("hello", busSide.handled()[0].arguments);
  EXPECT_EQ(0u, target.count("news"));

  ASSERT_TRUE(pumpUntil([&] { return target.count("news") == 1 && target.count("level") == 1; }));
  for (SHandled const& handled : target.handled()) {
    EXPECT_EQ(mPluginThread, handled.threadId) << handled.what;
    EXPECT_EQ(-1, handled.clientSequenceNr) << handled.what;  // no request answered yet
  }
  EXPECT_EQ("hello", target.handled()[0].arguments);
  // The 7 comes from the payload; the 2 is the data state, which the attribute form of the handler
  // adds from the delivery's parameters.
  EXPECT_EQ("7,2", target.handled()[1].arguments);
}

TEST_F(RoadTest, AttributeHandlerKeepsTheNumberOfTheLastAnsweredRequest) {
  bringUp();
  mService.respondTo(P::REQUEST_PING, P::RESPONSE_PING, CXPBOStream());
  CInvokerTestTarget target(instance(), false);
  target.registerAll();
  ASSERT_TRUE(mService.waitForSubscription(P::ATTRIBUTE_LEVEL, 5000));

  int const number = target.invoker().callRequest(&P::requestPing);
  ASSERT_TRUE(pumpUntil([&] { return target.count("ping") == 1; }));
  // Set only after the ping answer was handled, so the order of the two records is fixed: ping
  // first, level second.
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(3));
  ASSERT_TRUE(pumpUntil([&] { return target.count("level") == 1; }));

  EXPECT_EQ(number, target.handled()[0].clientSequenceNr);
  // An attribute update answers no request, so the invoker still shows the number the ping answer
  // left there. Had no request been answered before, it would be -1.
  EXPECT_EQ(number, target.handled()[1].clientSequenceNr);
  EXPECT_EQ(number, target.invoker().getClientSequenceNr());
}

TEST_F(RoadTest, LateSubscriberGetsTheCachedValueInALaterCallback) {
  bringUp();
  CInvokerTestTarget first(instance(), false);
  first.registerAll();
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(11));
  // Once the first target has handled 11, the value has reached the client side, so the late
  // subscriber can be served from there without another setAttribute().
  ASSERT_TRUE(pumpUntil([&] { return first.count("level") == 1; }));

  CInvokerTestTarget late(instance(), false);
  late.invoker().registerCallback(P::ATTRIBUTE_LEVEL, &P::onLevelUpdate,
                                  &CInvokerTestTarget::onLevel);
  // The cached value is posted, not delivered from within registerCallback(), so the caller is not
  // re-entered while it is still registering.
  EXPECT_EQ(0u, late.count("level"));  // not inside the registration
  ASSERT_TRUE(pumpUntil([&] { return late.count("level") == 1; }));
  EXPECT_EQ("11,2", late.handled()[0].arguments);
}

TEST_F(RoadTest, ReRegistrationReplacesTheHandlerAndKeepsOneSubscription) {
  bringUp();
  CInvokerTestTarget target(instance(), false);
  // Both registrations use the same update id but handlers that record different names, so the
  // counts show which of them survived.
  target.invoker().registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK, P::INFORMATION_NEWS,
                                    &P::informationNews, &CInvokerTestTarget::onBusNews);
  target.invoker().registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK, P::INFORMATION_NEWS,
                                    &P::informationNews, &CInvokerTestTarget::onNews);
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_XPB Notification for this response processor is already set " + description()));

  CXPBOStream news;
  news.write(CKXString("once"));
  EXPECT_EQ(1, mService.inform(P::INFORMATION_NEWS, news));
  ASSERT_TRUE(pumpUntil([&] { return target.count("news") == 1; }));
  EXPECT_EQ(0u, target.count("busNews"));
}

TEST_F(RoadTest, InvokersOfOneInterfaceShareItsClientAndProxy) {
  CXPBClientConnection* connection = instance().getPlugin()->getXPBConnection();
  TXPBClient<CInvokerTestProxy>* found = connection->getXPBClient<CInvokerTestProxy>();
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(found, connection->getXPBClient<CInvokerTestProxy>());
  // Repeated calls must yield the same proxy object, not a new one each time.
  EXPECT_EQ(found->getCallTarget(), found->getCallTarget());
  EXPECT_EQ(CInvokerTestProxy::ROLE_NAME, std::string(found->getCallTarget()->getRoleName()));
  EXPECT_EQ(nullptr, connection->getXPBClient<CAbsentTestProxy>());
  // Exactly one trace: the absent proxy caused it, and the successful lookups before it added
  // none.
  EXPECT_EQ(1u, mTrace.count("Vor_FK_XPB Client not found"));
}

TEST_F(RoadTest, PostedCallKeepsCopiesOfItsArguments) {
  CInvokerTestTarget target(instance(), false);
  TPluginAsyncInvoker<CInvokerTestTarget> invoker(&target, instance());
  {
    // The text is changed and then destroyed before the pump runs the call, so "copied" can come
    // only from a copy taken inside callRequest().
    CKXString text("copied");
    ASSERT_GT(invoker.callRequest(&CInvokerTestTarget::onEcho, 3, text), 0);
    text = "changed";
  }
  // A single pump is enough, as the call is posted straight to the plugin thread and never crosses
  // the bus.
  mBrowser.pump();
  ASSERT_EQ(1u, target.count("echo"));
  EXPECT_EQ("3,copied", target.handled()[0].arguments);
  EXPECT_EQ(-1, target.handled()[0].clientSequenceNr);  // answers no request
}

}  // namespace
