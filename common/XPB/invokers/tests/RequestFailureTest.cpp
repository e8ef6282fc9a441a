// Requests that their peer will never answer: each gets the "not connected" request failure
// once, at its requester only, whatever the order of the peer's going and the requests.
#include <atomic>
#include <map>
#include <thread>

#include "common/XPB/invokers/tests/RoadFixture.h"
#include "platform/xpb/CXPBBus.h"
#include "testing/services/CTestHoldClient.h"
#include "testing/services/CTestLatch.h"

namespace {

char const kNotConnected[] = "0,2";  // request 0 (echo), RESULT_NOT_CONNECTED

class RequestFailureTest : public RoadFixture {
 protected:
  void SetUp() override { start(); }

  CXPBConnection& busConnection() {
    return instance().getPlugin()->getXPBConnection()->getConnection();
  }
  static std::vector<SHandled> failures(CInvokerTestTarget const& target) {
    std::vector<SHandled> result;
    for (SHandled const& handled : target.handled()) {
      if (handled.what == "failed") result.push_back(handled);
    }
    return result;
  }
};

TEST_F(RequestFailureTest, RequestInFlightWhenThePeerGoesFailsOnceAtItsRequester) {
  bringUp();
  std::vector<CReceivedRequest> kept;
  mService.onMethod(P::REQUEST_ECHO, [&](CTestService&, CReceivedRequest const& request) {
    kept.push_back(request);
  });
  CInvokerTestTarget requester(instance(), false);
  CInvokerTestTarget other(instance(), false);
  requester.registerAll();
  other.registerAll();
  int const number = requester.invoker().callRequest(&P::requestEcho, 1, CKXString("a"));
  ASSERT_GT(number, 0);
  idle();
  ASSERT_EQ(1u, kept.size());

  bringDown();
  ASSERT_TRUE(pumpUntil([&] { return requester.count("failed") == 1; }));
  std::vector<SHandled> const failed = failures(requester);
  EXPECT_EQ(kNotConnected, failed[0].arguments);
  EXPECT_EQ(number, failed[0].clientSequenceNr);
  EXPECT_EQ(0u, other.count("failed"));

  // The late answer after the peer came back belongs to no request any more.
  bringUp();
  mService.respond(kept[0], P::RESPONSE_ECHO, echoPayload(1, "late"));
  idle();
  mBrowser.pump();
  EXPECT_EQ(1u, requester.count("failed"));
  EXPECT_EQ(0u, requester.count("echo"));
}

// A failure the peer sends reaches every invoker of the client; each can tell whether it is
// its own request's.
TEST_F(RequestFailureTest, EachInvokerTellsWhetherAFailureIsItsOwn) {
  bringUp();
  std::vector<CReceivedRequest> kept;
  mService.onMethod(P::REQUEST_ECHO, [&](CTestService&, CReceivedRequest const& request) {
    kept.push_back(request);
  });
  CInvokerTestTarget first(instance(), false);
  CInvokerTestTarget second(instance(), false);
  first.registerAll();
  second.registerAll();
  first.pending = first.invoker().callRequest(&P::requestEcho, 1, CKXString("a"));
  second.pending = second.invoker().callRequest(&P::requestEcho, 2, CKXString("b"));
  idle();
  ASSERT_EQ(2u, kept.size());
  mService.fail(kept[0], 3);
  ASSERT_TRUE(pumpUntil([&] { return first.count("failed") == 1 && second.count("failed") == 1; }));
  EXPECT_EQ(std::vector<bool>{true}, first.failuresOfPending);
  EXPECT_EQ(std::vector<bool>{false}, second.failuresOfPending);
}

// The bus thread is held while the peer goes and a request is queued, in either order.
TEST_F(RequestFailureTest, RequestQueuedWhileThePeerGoesFailsOnce) {
  CTestHoldClient hold;
  busConnection().add(hold);
  for (bool const requestFirst : {true, false}) {
    SCOPED_TRACE(requestFirst ? "request queued before the disconnection"
                              : "disconnection queued before the request");
    bringUp();
    CInvokerTestTarget requester(instance(), false);
    requester.registerAll();
    CTestLatch latch;
    ASSERT_TRUE(hold.hold(latch));
    ASSERT_TRUE(latch.waitHeld(5000));
    int number = -1;
    if (requestFirst) number = requester.invoker().callRequest(&P::requestEcho, 1, CKXString());
    mService.down();
    if (!requestFirst) number = requester.invoker().callRequest(&P::requestEcho, 2, CKXString());
    ASSERT_GT(number, 0);
    latch.release();
    idle();
    ASSERT_TRUE(pumpUntil([&] { return requester.count("failed") == 1; }));
    EXPECT_EQ(number, failures(requester)[0].clientSequenceNr);
    mBrowser.pump();
    EXPECT_EQ(1u, requester.count("failed"));
  }
  busConnection().remove(hold);
}

// Hundreds of down and up cycles while requests are queued: every request gets exactly one
// answer or failure.
TEST_F(RequestFailureTest, FlappingPeerLosesNoRequest) {
  bringUp();
  mService.respondTo(P::REQUEST_ECHO, P::RESPONSE_ECHO, echoPayload(7, "ok"));
  CInvokerTestTarget requester(instance(), false);
  requester.registerAll();
  std::atomic<bool> flapping(true);
  std::thread flapper([&] {
    for (int cycle = 0; cycle < 300; ++cycle) {
      mService.down();
      std::this_thread::yield();
      mService.up();
    }
    flapping.store(false);
  });
  std::map<int, int> answers;
  int posted = 0;
  // At least 300 requests, at most 2000 however slowly the flapper runs.
  while ((flapping.load() || posted < 300) && posted < 2000) {
    int const number = requester.invoker().callRequest(&P::requestEcho, posted, CKXString("x"));
    ASSERT_GT(number, 0);
    answers[number] = 0;
    ++posted;
    mBrowser.pump();
  }
  flapper.join();
  // Thousands of queued requests drain slowly on a loaded machine under the sanitizers.
  ASSERT_TRUE(CXPBBus::waitUntilIdle(30000));
  ASSERT_TRUE(pumpUntil(
      [&] { return requester.count("echo") + requester.count("failed") >= answers.size(); }));
  idle();
  mBrowser.pump();
  for (SHandled const& handled : requester.handled()) {
    if (handled.what != "echo" && handled.what != "failed") continue;
    ASSERT_EQ(1u, answers.count(handled.clientSequenceNr)) << handled.clientSequenceNr;
    ++answers[handled.clientSequenceNr];
  }
  for (auto const& answer : answers) EXPECT_EQ(1, answer.second) << answer.first;
}

}  // namespace
