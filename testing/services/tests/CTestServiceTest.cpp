/*
 * Tests the scripted service double against a client over the bus, both in one process. The
 * fixture brings the client's connection up first and the service second, so each test starts with
 * one event already in the client's list and counts its own from index 1. Tests script the
 * service, send requests or subscriptions, wait until the bus is idle and then compare the
 * recorded events.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBConnection.h"
#include "testing/services/CTestBusThread.h"
#include "testing/services/CTestClient.h"
#include "testing/services/CTestLatch.h"
#include "testing/services/CTestService.h"

namespace {

unsigned int const kWait = 5000;

class TestService : public testing::Test {
 protected:
  TestService() : client("Player", "Rear"), service(new CTestService("Player", "Rear")) {}
  void SetUp() override {
    ASSERT_TRUE(connection.add(client));
    thread.reset(new CTestBusThread(connection));
    ASSERT_TRUE(service->up());
    // Without this wait a test could read the events before the connect event arrived, and its
    // indexes would be off by one.
    ASSERT_TRUE(client.waitForEvents(1));
  }
  // The bus thread goes before the service. A test that has already destroyed the service is fine,
  // as resetting an empty pointer does nothing.
  void TearDown() override {
    thread.reset();
    service.reset();
  }

  CXPBConnection connection;
  CTestClient client;
  std::unique_ptr<CTestService> service;
  std::unique_ptr<CTestBusThread> thread;
};

TEST_F(TestService, CannedAnswersFollowTheirMethodUntilCleared) {
  CXPBOStream payload;
  payload.write<int>(8);
  service->respondTo(1, 0x80000002u, payload);
  service->failTo(2, XPB::RESULT_BUSY);
  int const answered = client.request(1, 0);
  int const failed = client.request(2, 0);
  service->clearMethod(1);
  client.request(1, 0);  // recorded, not answered
  ASSERT_TRUE(service->waitForRequests(3, kWait));
  ASSERT_TRUE(CXPBBus::waitUntilIdle(kWait));

  auto const events = client.events();
  // One connect event and two answers; the third request came after clearMethod(1) and brings no
  // event.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].updateId, 0x80000002u);
  EXPECT_EQ(events[1].sequenceNr, answered);
  // The int 8 as it lies in the payload, lowest byte first.
  EXPECT_EQ(events[1].payload, (std::vector<unsigned char>{8, 0, 0, 0}));
  EXPECT_EQ(events[2].updateId, 2u);
  EXPECT_EQ(events[2].resultCode, static_cast<unsigned int>(XPB::RESULT_BUSY));
  EXPECT_EQ(events[2].sequenceNr, failed);

  CReceivedRequest last;
  ASSERT_TRUE(service->getLastRequest(1, last));
  EXPECT_NE(last.sequenceNr, answered);
  EXPECT_FALSE(service->getLastRequest(9, last));
}

TEST_F(TestService, AClearedAttributeIsNotSentToANewSubscriber) {
  CXPBOStream value;
  value.write<int>(1);
  service->setAttribute(0xC0000000u, value);
  service->clearAttribute(0xC0000000u);
  ASSERT_TRUE(client.setNotification(0xC0000000u));
  EXPECT_TRUE(service->waitForSubscription(0xC0000000u, kWait));
  ASSERT_TRUE(CXPBBus::waitUntilIdle(kWait));
  EXPECT_EQ(client.events().size(), 1u);
}

TEST_F(TestService, DestroyingTheServiceWaitsForARequestUnderWay) {
  CTestLatch latch;
  service->holdRequests(&latch);
  ASSERT_TRUE(client.post([](CTestClient& c) { c.request(5, 1); }));
  ASSERT_TRUE(latch.waitHeld(kWait));
  std::atomic<bool> gone{false};
  // The destructor is expected to block until the latch is released, so it runs on its own thread;
  // on this one, release() would never be reached.
  std::thread destroyer([&] {
    service.reset();
    gone = true;
  });
  // Gives the destroyer time to finish wrongly; without the pause, `gone` could be false just
  // because the thread had not started.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(gone);
  latch.release();
  destroyer.join();
  ASSERT_TRUE(client.waitForEvents(2));  // the service went down before it left
  EXPECT_EQ(client.events()[1].kind, CTestClient::DISCONNECTED);
  EXPECT_EQ(client.request(5, 1), -1);
}

TEST_F(TestService, WaitsEndAfterTheirTimeout) {
  EXPECT_FALSE(service->waitForRequests(1, 10));
  EXPECT_FALSE(service->waitForSubscription(0xC0000001u, 10));
  CTestLatch latch;
  EXPECT_FALSE(latch.waitHeld(10));
}

}  // namespace
