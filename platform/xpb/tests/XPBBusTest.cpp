/*
 * Runs requests, answers, attribute updates and peer changes through the in-process bus and checks
 * what the client records. A request goes from client to service on the client's channel; the
 * answer returns as a frame queued on the connection, and the bus thread delivers it to the
 * client, which logs it as an event. After connect(), entry 0 of that log is the CONNECTED event,
 * so answers start at index 1. To show that something did not arrive, the tests wait for the bus
 * to be idle and then count. The stop and flood tests build their own connection because they
 * control its lifetime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBConnection.h"
#include "platform/xpb/XPBBefore.h"
#include "platform/xpb/XPBFrame.h"
#include "testing/services/CTestBusThread.h"
#include "testing/services/CTestClient.h"
#include "testing/services/CTestHoldClient.h"
#include "testing/services/CTestLatch.h"
#include "testing/services/CTestService.h"

namespace {

using Event = CTestClient::SEvent;
// Limit handed to the idle and latch waits, so a lost event ends in a failed check instead of a
// hang.
unsigned int const kWait = 5000;

// The int travels as four little-endian bytes, which is why 42 is expected as {42, 0, 0, 0} in a
// received payload.
CXPBOStream intPayload(int value) {
  CXPBOStream payload;
  payload.write<int>(value);
  return payload;
}

// One connection on its own bus thread, a client of "Radio"/"Main" and its service (down).
class XPBBus : public testing::Test {
 protected:
  XPBBus() : client("Radio", "Main"), service("Radio", "Main") {}
  void SetUp() override {
    // The client is registered before the bus thread starts, and the service is still down, so the
    // log is empty when a test begins.
    ASSERT_TRUE(connection.add(client));
    thread.reset(new CTestBusThread(connection));
  }
  void TearDown() override {
    // The thread goes first so that no callback runs during the removal. The client must then be
    // removed here: members are destroyed in reverse order, so it dies before the connection,
    // which holds a plain pointer to it.
    thread.reset();
    connection.remove(client);
  }
  // Brings the service up and waits for the client to hear of it.
  void connect() {
    // The count is taken before up(), because the bus thread may log CONNECTED at once. Counted
    // afterwards, that event could already be included and the wait would be for one that never
    // comes.
    size_t const seen = client.events().size();
    ASSERT_TRUE(service.up());
    ASSERT_TRUE(client.waitForEvents(seen + 1));
    ASSERT_TRUE(client.isConnected());
  }

  // Declared first and so destroyed last, after the thread that runs it and the client it delivers
  // to.
  CXPBConnection connection;
  CTestClient client;
  CTestService service;
  std::unique_ptr<CTestBusThread> thread;
};

TEST_F(XPBBus, ARequestReachesItsServiceAndTheAnswerComesBackOnTheBusThread) {
  connect();
  // The handler doubles its argument, so the 21 sent below comes back as 42. It answers under
  // update id 0x80000001, not under the method number 3.
  service.onMethod(3, [](CTestService& s, CReceivedRequest const& request) {
    CXPBIStream in;
    request.open(in);
    int argument = 0;
    in.read(argument);
    s.respond(request, 0x80000001u, intPayload(argument * 2));
  });
  int sequenceNr = 0;
  ASSERT_TRUE(client.post([&](CTestClient& c) { sequenceNr = c.request(3, 21); }));
  ASSERT_TRUE(client.waitForEvents(2));
  // Idle means an empty queue and no callback under way. The posted work writes sequenceNr through
  // a reference to this local, so it has to be over before the value is read.
  CXPBBus::waitUntilIdle(kWait);

  Event const answer = client.events()[1];
  EXPECT_EQ(answer.kind, CTestClient::MESSAGE);
  EXPECT_EQ(answer.thread, thread->getThreadId());
  EXPECT_EQ(answer.resultCode, 0x202u);
  EXPECT_EQ(answer.updateId, 0x80000001u);
  EXPECT_GT(sequenceNr, 0);
  EXPECT_EQ(answer.sequenceNr, sequenceNr);
  EXPECT_EQ(answer.payload, (std::vector<unsigned char>{42, 0, 0, 0}));

  CReceivedRequest received;
  ASSERT_TRUE(service.getLastRequest(3, received));
  EXPECT_EQ(received.sequenceNr, sequenceNr);
  EXPECT_EQ(received.clientHandle, client.getClientHandle());
  EXPECT_EQ(received.requestType, XPB::REQUEST_TYPE_REQUEST);
  EXPECT_EQ(received.command, XPB::COMMAND_INVOKE);
}

// Two requests to the same failing method get different sequence numbers, and the failure repeats
// the first one's number, so a caller can match it. The method number 4 returns as the update id.
// With no payload bytes behind the header, reading the payload ends past the end.
TEST_F(XPBBus, FailuresAndEmptyAnswersCarryTheirHeaderWords) {
  connect();
  service.failTo(4, XPB::RESULT_TIMEOUT);
  int first = client.request(4, 0);
  int second = client.request(4, 0);
  EXPECT_NE(first, second);
  ASSERT_TRUE(client.waitForEvents(3));
  Event const failure = client.events()[1];
  EXPECT_EQ(failure.resultCode, static_cast<unsigned int>(XPB::RESULT_TIMEOUT));
  EXPECT_EQ(failure.updateId, 4u);
  EXPECT_EQ(failure.sequenceNr, first);
  EXPECT_TRUE(failure.payload.empty());
  EXPECT_EQ(failure.readError, CXPBStreamBase::ERROR_READ_PAST_END);
}

TEST_F(XPBBus, NothingIsSentWhileTheServiceIsDownOrTheStreamIsInError) {
  EXPECT_EQ(client.request(1, 5), -1);
  connect();
  // This stream is built by hand with a limit of 4 bytes, too little for it to take even one int.
  // The service is up by now, so the -1 from send() comes from the stream's error alone, and the
  // sequence number stays -1.
  CXPBOStream broken(client.getChannel(), nullptr, 0, XPB::REQUEST_TYPE_REQUEST,
                     XPB::COMMAND_INVOKE, 1, client.getSourceParty(), client.getTargetParty(), 0);
  broken.setCapacityLimit(4);
  broken.write<int>(1);
  EXPECT_EQ(broken.getError(), CXPBStreamBase::ERROR_NO_MEMORY);
  EXPECT_EQ(broken.send(-1), -1);
  EXPECT_EQ(broken.getSequenceNr(), -1);
  // Covers both attempts: the request made while the service was down and the stream in error.
  EXPECT_EQ(service.getRequestCount(), 0);
}

// connectedFlag is the client's state as seen inside the callback, so it must already be true in
// CONNECTED and already false in DISCONNECTED. The second connect() starts with two events seen
// and waits for the third.
TEST_F(XPBBus, PeerUpAndDownSetTheFlagBeforeEachCallback) {
  connect();
  service.down();
  ASSERT_TRUE(client.waitForEvents(2));
  EXPECT_FALSE(client.isConnected());
  EXPECT_EQ(client.request(1, 0), -1);
  connect();
  std::vector<Event> const events = client.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, CTestClient::CONNECTED);
  EXPECT_TRUE(events[0].connectedFlag);
  EXPECT_EQ(events[1].kind, CTestClient::DISCONNECTED);
  EXPECT_FALSE(events[1].connectedFlag);
  EXPECT_EQ(events[2].kind, CTestClient::CONNECTED);
  for (Event const& event : events) EXPECT_EQ(event.thread, thread->getThreadId());
}

TEST_F(XPBBus, OnlyAServiceOfTheSameNameAndRoleConnects) {
  CTestService otherRole("Radio", "Rear");
  CTestService otherName("Media", "Main");
  // Both services are up before the matching one. Had either connected the client, the log would
  // hold more than the single event expected at the end.
  ASSERT_TRUE(otherRole.up());
  ASSERT_TRUE(otherName.up());
  CTestService twin("Radio", "Main");
  connect();
  EXPECT_FALSE(twin.up());  // one service per name and role
  EXPECT_TRUE(CXPBBus::waitUntilIdle(kWait));
  EXPECT_EQ(client.events().size(), 1u);
}

// The late client joins while the bus thread is running and hears of the peer without a new up().
// Adding it twice is refused. It is removed by hand because it is destroyed before the fixture's
// connection.
TEST_F(XPBBus, AClientAddedWhileItsServiceIsUpIsToldAtOnce) {
  ASSERT_TRUE(service.up());
  CTestClient late("Radio", "Main");
  ASSERT_TRUE(connection.add(late));
  ASSERT_TRUE(late.waitForEvents(1));
  EXPECT_EQ(late.events()[0].kind, CTestClient::CONNECTED);
  EXPECT_FALSE(connection.add(late));
  EXPECT_TRUE(connection.remove(late));
}

TEST_F(XPBBus, AttributeUpdatesReachOnlySubscribersAndANewSubscriberGetsTheValueAtOnce) {
  unsigned int const attribute = 0xC0000002u;
  connect();
  // The return value is the number of subscribers reached. The value 1 is kept by the service
  // nevertheless, and the later subscription delivers it with sequence number 0, since no request
  // asked for it.
  EXPECT_EQ(service.setAttribute(attribute, intPayload(1)), 0);  // no subscriber yet
  ASSERT_TRUE(client.setNotification(attribute));
  ASSERT_TRUE(client.waitForEvents(2));
  EXPECT_EQ(client.events()[1].updateId, attribute);
  EXPECT_EQ(client.events()[1].sequenceNr, 0);
  EXPECT_EQ(client.events()[1].payload, (std::vector<unsigned char>{1, 0, 0, 0}));

  // The state given with the value selects the result code: DATA_STATE_INVALID arrives as
  // RESULT_DATA_INVALID, while the update is still delivered and counted.
  EXPECT_EQ(service.setAttribute(attribute, intPayload(2), XPB::DATA_STATE_INVALID), 1);
  ASSERT_TRUE(client.waitForEvents(3));
  EXPECT_EQ(client.events()[2].resultCode, static_cast<unsigned int>(XPB::RESULT_DATA_INVALID));

  ASSERT_TRUE(client.clearNotification(attribute));
  EXPECT_EQ(service.setAttribute(attribute, intPayload(3)), 0);
  EXPECT_EQ(service.inform(0x80000007u, intPayload(4)), 0);
  EXPECT_TRUE(CXPBBus::waitUntilIdle(kWait));
  EXPECT_EQ(client.events().size(), 3u);
  EXPECT_EQ(service.getSubscriptionLog(),
            (std::vector<std::pair<unsigned int, bool>>{{attribute, true}, {attribute, false}}));
}

// A subscription needs the service up and is dropped when it goes down: the same inform() reaches
// one subscriber before the restart and none after it.
TEST_F(XPBBus, SubscriptionsEndWithTheServiceAndNeedItUp) {
  EXPECT_FALSE(client.setNotification(0xC0000001u));
  connect();
  ASSERT_TRUE(client.setNotification(0x80000003u));
  EXPECT_EQ(service.inform(0x80000003u, intPayload(9)), 1);
  service.down();
  ASSERT_TRUE(service.up());
  EXPECT_EQ(service.inform(0x80000003u, intPayload(9)), 0);
}

TEST_F(XPBBus, FrameAboveTheMaximumMessageSizeIsRefused) {
  connect();
  int const handle = client.getClientHandle();
  // The limit applies to the payload: 12 header bytes plus the maximum plus 1 is refused, and one
  // byte less is accepted. For sendToSubscribers the whole vector is payload, so it is over the
  // limit too and reaches nobody despite the subscription.
  std::vector<unsigned char> frame(XPBFrame::MESSAGE_HEADER_SIZE + CXPBBus::MAX_MESSAGE_SIZE + 1);
  EXPECT_FALSE(service.sendRawFrame(handle, frame.data(), static_cast<unsigned>(frame.size())));
  ASSERT_TRUE(client.setNotification(0x80000003u));
  EXPECT_EQ(0, service.sendToSubscribers(0x202, 0x80000003u, frame.data(),
                                         static_cast<unsigned>(frame.size())));
  frame.pop_back();
  EXPECT_TRUE(service.sendRawFrame(handle, frame.data(), static_cast<unsigned>(frame.size())));
  EXPECT_TRUE(CXPBBus::waitUntilIdle(kWait));
}

TEST_F(XPBBus, MalformedFramesAreDroppedOrFailToDecode) {
  connect();
  int const handle = client.getClientHandle();
  // Seven bytes are fewer than the 12 of a header. The frame is still accepted for queueing, and
  // only its delivery is dropped, so it leaves no event.
  unsigned char const shortFrame[] = {0x02, 0x02, 0, 0, 1, 0, 0};
  EXPECT_TRUE(service.sendRawFrame(handle, shortFrame, sizeof shortFrame));
  // A whole header with half an int behind it.
  unsigned char const truncated[] = {0x02, 0x02, 0, 0, 5, 0, 0, 0x80, 0, 0, 0, 0, 7, 0};
  // This frame has a full header, with update id 0x80000005, and two payload bytes. It is
  // delivered as the second event, and the failure shows only when an int is read from it. An
  // unknown handle is refused at the send.
  EXPECT_TRUE(service.sendRawFrame(handle, truncated, sizeof truncated));
  EXPECT_FALSE(service.sendRawFrame(handle + 1000, truncated, sizeof truncated));
  ASSERT_TRUE(client.waitForEvents(2));
  EXPECT_TRUE(CXPBBus::waitUntilIdle(kWait));
  std::vector<Event> const events = client.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].updateId, 0x80000005u);
  EXPECT_EQ(events[1].readError, CXPBStreamBase::ERROR_READ_PAST_END);
}

// The vectors need no lock: the bus thread alone appends to them, and the test reads them after
// the idle wait.
TEST_F(XPBBus, InternalEventsArriveInOrderOnTheBusThread) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(client.post([&order, &threads, i](CTestClient&) {
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
    }));
  }
  ASSERT_TRUE(CXPBBus::waitUntilIdle(kWait));
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  for (std::thread::id id : threads) EXPECT_EQ(id, thread->getThreadId());
  EXPECT_EQ(connection.postInternalEvent(103, 0, 1, nullptr), 0);  // no such client
}

TEST_F(XPBBus, SendInternalEventDeliversAtOnceOnlyOnTheBusThread) {
  std::vector<int> order;
  // On the bus thread sendInternalEvent runs the work before it returns, so 1 is recorded ahead of
  // 2. From the test's thread the same call only queues the work, also returns 1, and the work
  // runs later.
  CTestClient::Work* inner = new CTestClient::Work([&](CTestClient&) { order.push_back(1); });
  ASSERT_TRUE(client.post([&](CTestClient& c) {
    EXPECT_EQ(connection.sendInternalEvent(103, c.getClientHandle(), CTestClient::WORK, inner), 1);
    order.push_back(2);
  }));
  ASSERT_TRUE(CXPBBus::waitUntilIdle(kWait));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  CTestClient::Work* queued = new CTestClient::Work([&](CTestClient&) { order.push_back(3); });
  EXPECT_EQ(connection.sendInternalEvent(103, client.getClientHandle(), CTestClient::WORK, queued),
            1);
  ASSERT_TRUE(CXPBBus::waitUntilIdle(kWait));
  EXPECT_EQ(order.back(), 3);
}

TEST_F(XPBBus, RemoveWaitsForACallUnderWayAndNothingFollowsIt) {
  connect();
  CTestLatch latch;
  // The posted request is held inside the service while the bus thread is still in the client's
  // callback. That is the call under way which remove() has to wait for.
  service.holdRequests(&latch);
  ASSERT_TRUE(client.post([](CTestClient& c) { c.request(2, 0); }));
  ASSERT_TRUE(latch.waitHeld(kWait));
  // Traffic queued behind the held call.
  for (int i = 0; i < 20; ++i) {
    client.post([](CTestClient&) {});
    service.sendMessage(client.getClientHandle(), 0x202, 0x80000000u, 0, nullptr, 0);
  }
  std::atomic<bool> returned{false};
  std::thread remover([&] {
    connection.remove(client);
    client.closed = true;
    returned = true;
  });
  // Gives a remove() that did not wait the time to return and set the flag.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned);  // the bus thread is still inside the client
  latch.release();
  remover.join();
  EXPECT_TRUE(CXPBBus::waitUntilIdle(kWait));
  EXPECT_EQ(client.callsAfterClose, 0);
  // The 20 queued work items are released without being run. The request that was held did run and
  // is not counted here.
  EXPECT_EQ(client.workReleased, 20);
  EXPECT_EQ(client.getConnection(), nullptr);
  EXPECT_FALSE(client.isConnected());
  // The latch is a local and is destroyed before the fixture's service, so the service must let go
  // of it.
  service.holdRequests(nullptr);
}

TEST(XPBBusStop, EventsQueuedAtStopAreReleasedNotDelivered) {
  CXPBConnection connection;
  CTestClient client("Stop", "Main");
  CTestHoldClient holder;
  CTestService service("Stop", "Main");
  ASSERT_TRUE(connection.add(client));
  ASSERT_TRUE(connection.add(holder));
  ASSERT_TRUE(service.up());
  CTestBusThread thread(connection);
  CTestLatch latch;
  // The hold occupies the bus thread, so everything posted from here on stays queued until stop()
  // has taken effect.
  ASSERT_TRUE(holder.hold(latch));
  ASSERT_TRUE(latch.waitHeld(kWait));
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(client.post([](CTestClient&) {}));
    service.sendMessage(client.getClientHandle(), 0x202, 0x80000000u, 0, "abcd", 4);
  }
  ASSERT_TRUE(holder.hold(latch));  // a second hold, never delivered
  connection.stop(0);
  EXPECT_EQ(client.post([](CTestClient&) {}), false);  // refused after stop
  latch.release();
  // Returns the code given to stop(). Once the loop has ended, the 100 work items and the second
  // hold have been released, not run; the post refused after stop is not among the 100.
  EXPECT_EQ(thread.stop(), 0);
  EXPECT_EQ(client.workRun, 0);
  EXPECT_EQ(client.workReleased, 100);
  EXPECT_EQ(holder.releasedCount(), 1);
  connection.remove(client);
  connection.remove(holder);
}

TEST(XPBBusStop, ADestroyedConnectionReleasesWhatWasNeverRun) {
  // Lives outside the block so that it survives the connection. No bus thread ever runs here, so
  // the connection's destructor has to release the ten items and clear the client's pointer to it.
  CTestClient client("Never", "Main");
  {
    CXPBConnection connection;
    ASSERT_TRUE(connection.add(client));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(client.post([](CTestClient&) {}));
  }
  EXPECT_EQ(client.workReleased, 10);
  EXPECT_EQ(client.getConnection(), nullptr);
}

// The stop is remembered: a later start() returns its code, 7, without entering the loop.
TEST(XPBBusStop, StopBeforeStartMakesStartReturnAtOnce) {
  CXPBConnection connection;
  connection.stop(7);
  EXPECT_EQ(connection.start(), 7);
  EXPECT_FALSE(connection.isRunning());
}

TEST(XPBBusFlood, TrafficPeerChangesAndARemoveRunTogetherCleanly) {
  CXPBConnection connection;
  CTestClient stays("Flood", "Main");
  CTestClient leaves("Flood", "Main");
  CTestService service("Flood", "Main");
  service.onMethod(1, [](CTestService& s, CReceivedRequest const& request) {
    s.respondEmpty(request, 0x80000001u);
  });
  ASSERT_TRUE(connection.add(stays));
  ASSERT_TRUE(connection.add(leaves));
  CTestBusThread thread(connection);
  ASSERT_TRUE(service.up());

  std::atomic<bool> done{false};
  auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  std::vector<std::thread> threads;
  threads.emplace_back([&] {  // requests from the bus thread, a bounded number in flight
    int posted = 0;
    while (!done) {
      // Posted minus run minus released is the number of work items still queued or running for
      // `stays`. With 70 posted and 10 run, 60 are open and another is posted; at 64 the thread
      // only yields.
      if (posted - stays.workRun - stays.workReleased < 64) {
        stays.post([](CTestClient& c) { c.request(1, 0); });
        leaves.post([](CTestClient& c) { c.request(1, 0); });
        ++posted;
      }
      std::this_thread::yield();
    }
  });
  threads.emplace_back([&] {  // attribute values
    CXPBOStream value;
    value.write<int>(3);
    while (!done) service.setAttribute(0xC0000001u, value);
  });
  threads.emplace_back([&] {  // subscriptions
    while (!done) {
      stays.setNotification(0xC0000001u);
      leaves.setNotification(0xC0000001u);
      stays.clearNotification(0xC0000001u);
    }
  });
  threads.emplace_back([&] {  // the peer comes and goes
    while (!done) {
      service.down();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      service.up();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::this_thread::sleep_until(until - std::chrono::milliseconds(150));
  // Happens about halfway through the traffic. `closed` is set only after remove() has returned,
  // so a callback counted in callsAfterClose is one that came too late.
  ASSERT_TRUE(connection.remove(leaves));
  leaves.closed = true;
  std::this_thread::sleep_until(until);
  done = true;
  for (std::thread& t : threads) t.join();
  // The service has to be up at the end, since the last peer change in the log is expected to be
  // CONNECTED.
  service.up();
  ASSERT_TRUE(CXPBBus::waitUntilIdle(kWait));

  EXPECT_EQ(leaves.callsAfterClose, 0);
  EXPECT_GT(stays.workRun, 0);
  // Peer changes arrive alternating, starting with the first connection.
  bool connected = false;
  // `connected` starts false and flips with each peer change, so two CONNECTED in a row, or a
  // DISCONNECTED first, fails the check.
  for (Event const& event : stays.events()) {
    if (event.kind == CTestClient::MESSAGE) continue;
    EXPECT_EQ(event.kind == CTestClient::CONNECTED, !connected);
    connected = event.kind == CTestClient::CONNECTED;
  }
  EXPECT_TRUE(connected);
}

// Equal keys are not before each other, as a map comparator requires, and a prefix such as "ab"
// comes before "abc".
TEST(XPBBefore, OrdersNumbersAndTextsAscending) {
  EXPECT_TRUE(XPBBefore<int>()(-1, 0));
  EXPECT_FALSE(XPBBefore<unsigned int>()(2u, 2u));
  EXPECT_TRUE(XPBBefore<CKXString>()(CKXString("ab"), CKXString("abc")));
  EXPECT_TRUE(XPBBefore<CKXString>()(CKXString(""), CKXString("a")));
  EXPECT_FALSE(XPBBefore<CKXString>()(CKXString("b"), CKXString("a")));
}

}  // namespace
