/*
 * Drives CXPBClientBase through a fake client and checks how it waits for its peer, routes
 * messages and keeps subscriptions. A message enters through processResponse() and is sorted by
 * its id: a response goes to the processor recorded under its sequence number, a failure to the
 * registered processors, information and attributes to their subscribers. Attribute values are
 * also cached and replayed to later subscribers. Processors may leave while answers or replays are
 * under way, so a request record is tied to its processor by serial as well as by address, and
 * removal waits for a running replay.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#include "common/XPB/core/CXPBRequestContainer.h"
#include "common/XPB/core/tests/FakeClient.h"
#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/kx/testing/CKXVirtualTime.h"

namespace {

using namespace NXPBCommonHelpers;

unsigned int const kResponse = 0x80000001u;
// Lies in the same id range as kResponse, so the range does not tell the two apart; the tests
// deliver information with sequence number 0, as it answers no request.
unsigned int const kInformation = 0x80000007u;
unsigned int const kAttribute = 0xC0000001u;

class ClientBaseTest : public ::testing::Test {
 protected:
  // Plays the part of the bus: the message is processed on the calling thread, so the log can be
  // checked as soon as this returns.
  void deliver(unsigned int resultCode, unsigned int id, int sequenceNr,
               std::vector<unsigned char> const& payload = {}) {
    CXPBIStream stream;
    makeMessage(stream, resultCode, id, sequenceNr, payload);
    client.processResponse(stream);
  }
  std::vector<std::string> tags() {
    std::vector<std::string> result;
    for (SDelivery const& d : log.all()) result.push_back(d.tag);
    return result;
  }

  // Client and log belong to the fixture, while the invokers are locals of the tests; these
  // therefore leave the client while both still exist.
  CFakeClient client;
  CDeliveryLog log;
};

// --- connection wait ---

TEST_F(ClientBaseTest, PeerThatNeverConnectsIsWaitedForOnceOnly) {
  CKXVirtualTime time;
  CKXTraceCapture capture;
  EXPECT_FALSE(client.ensureXPBConnected());
  std::vector<SKXSleep> const sleeps = time.sleeps();
  // The wait is 5 sleeps of 10 ms followed by 9 of 100 ms, 950 ms in all.
  ASSERT_EQ(14u, sleeps.size());
  for (size_t i = 0; i < sleeps.size(); ++i) EXPECT_EQ(i < 5 ? 10u : 100u, sleeps[i].ms);
  EXPECT_EQ(16u, capture.lines().size());
  // Iterations count from 0, so "8 of 9" is the last long wait, and nothing is traced after it.
  EXPECT_EQ(
      "Vor_FK_XPB XPB still not connected to component with role name Fake_1.0 at the "
      "moment. Waiting for connection for next 100ms (wait iteration 8 of 9)",
      capture.texts().back());

  capture.clear();
  // Having waited in vain once, the client only reports the present state from now on. Even a
  // connection seen in between does not bring the wait back: the count stays at 14 and no line is
  // traced.
  EXPECT_FALSE(client.ensureXPBConnected());
  client.implementation.connected = true;
  EXPECT_TRUE(client.ensureXPBConnected());
  client.implementation.connected = false;
  EXPECT_FALSE(client.ensureXPBConnected());
  EXPECT_EQ(14u, time.sleeps().size());
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ClientBaseTest, PeerConnectingDuringTheThirdSleepEndsTheWaitAtOnce) {
  CKXVirtualTime time;
  // The index counts from 0, so the peer appears during the third sleep. The client looks again
  // after a sleep, which is why no fourth one follows.
  time.onSleep([this](size_t index, unsigned int) {
    if (index == 2) client.implementation.connected = true;
  });
  CKXTraceCapture capture;
  EXPECT_TRUE(client.ensureXPBConnected());
  EXPECT_EQ(3u, time.sleeps().size());
  EXPECT_TRUE(capture.containsText(
      "Vor_FK_XPB XPB Client successfully connected to component with role name Fake_1.0. "
      "Stopping wait process"));
  // Not given up: a later disconnection is waited for again.
  client.implementation.connected = false;
  // With the hook gone nothing connects the peer, so the second wait runs through all its 14
  // sleeps.
  time.onSleep(nullptr);
  client.ensureXPBConnected();
  EXPECT_EQ(3u + 14u, time.sleeps().size());
}

// --- routing ---

TEST_F(ClientBaseTest, ResponseReachesOnlyItsRequesterOnce) {
  SFakeInvoker first(client, log, "first");
  SFakeInvoker second(client, log, "second");
  first.handle(RESPONSE_CALLBACK, kResponse);
  second.handle(RESPONSE_CALLBACK, kResponse);
  // Both invokers handle kResponse, so only this record decides: bus number 5 leads to second, and
  // the handler gets the client's own number 11 back from it.
  client.putSequenceNrMap(5, CRequestData(11, 5, second.processor.get()));

  deliver(0x202, kResponse, 5, {1, 2, 3});
  std::vector<SDelivery> deliveries = log.all();
  ASSERT_EQ(1u, deliveries.size());
  EXPECT_EQ("second", deliveries[0].tag);
  EXPECT_EQ(kResponse, deliveries[0].parameters.updateId);
  EXPECT_EQ(11, deliveries[0].parameters.clientSequenceNr);
  EXPECT_EQ(5, deliveries[0].parameters.xpbSequenceNr);
  EXPECT_EQ(second.processor.get(), deliveries[0].parameters.keeper);
  EXPECT_EQ(XPB::DATA_STATE_VALID, deliveries[0].parameters.dataState);
  EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), deliveries[0].bytes);

  CKXTraceCapture capture;
  // The first answer used up the record, so the same number now finds no processor and counts as
  // an error.
  deliver(0x202, kResponse, 5, {1});
  EXPECT_EQ(1u, log.size());
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, "online_Fennick_common_XPB_CXPBClientBase",
                               "processResponse",
                               "Vor_FK_XPB Response processor is null for request with XPB "
                               "SeqNr=5"));
}

// An invoker that goes with requests outstanding, sent before or after it left: their late
// answers are dropped with a message, not an error, and reach no processor. Each record goes
// with its answer; an answer without one keeps its error.
TEST_F(ClientBaseTest, AnswersAfterTheirProcessorLeftAreDroppedWithAMessage) {
  SFakeInvoker stays(client, log, "stays");
  stays.handle(RESPONSE_CALLBACK, kResponse);
  stays.handle(REQUEST_FAILED_CALLBACK, ALL_REQUESTS_FAILED_ID);
  // Declared outside the inner scope to outlive the invoker, as a request still waiting for the
  // bus thread would. It keeps the processor's address and serial.
  CXPBRequestContainer container;
  {
    SFakeInvoker gone(client, log, "gone");
    gone.handle(RESPONSE_CALLBACK, kResponse);
    // Recorded while the processor still exists; the record stays behind when the processor
    // leaves.
    client.putSequenceNrMap(5, CRequestData(1, 5, gone.processor.get()),
                            gone.processor->getSerial(), 3);
    container.setData(nullptr, 2, -1, gone.processor.get());
  }
  // Sent by the bus thread after its invoker went.
  client.putSequenceNrMap(6, CRequestData(2, 6, container.getResponseProcessor()),
                          container.getResponseProcessorSerial(), 3);
  // Request 7 is left unanswered until the disconnection, which drops its record.
  client.putSequenceNrMap(7, CRequestData(3, 7, container.getResponseProcessor()),
                          container.getResponseProcessorSerial(), 3);

  CKXTraceCapture capture;
  deliver(0x202, kResponse, 5, {1});
  deliver(0x202, kResponse, 6, {1});
  client.componentDisconnected();  // no failure for a processor that left
  EXPECT_EQ(0u, log.size());
  for (int sequenceNr : {5, 6}) {
    EXPECT_TRUE(capture.contains(
        KXTrace::LEVEL_MESSAGE, "online_Fennick_common_XPB_CXPBClientBase", "processResponse",
        "Vor_FK_XPB Response processor is already removed for request with XPB SeqNr=" +
            std::to_string(sequenceNr)));
  }
  // Late answers of this kind are expected in normal running, so nothing here may rise above
  // message level.
  for (SKXTraceLine const& line : capture.lines()) {
    EXPECT_EQ(KXTrace::LEVEL_MESSAGE, line.level) << line.text;
  }

  // The record of 5 went with its late answer and that of 7 with the disconnection, so both are
  // now unknown numbers and raise the error.
  deliver(0x202, kResponse, 5, {1});
  deliver(0x202, kResponse, 7, {1});  // dropped with the disconnection
  EXPECT_EQ(1u, capture.count("Vor_FK_XPB Response processor is null for request with XPB "
                              "SeqNr=5"));
  EXPECT_EQ(1u, capture.count("Vor_FK_XPB Response processor is null for request with XPB "
                              "SeqNr=7"));
  EXPECT_EQ(0u, log.size());

  // Its failure reaches the others as one of no request of theirs.
  client.putSequenceNrMap(8, CRequestData(4, 8, container.getResponseProcessor()),
                          container.getResponseProcessorSerial(), 3);
  // The remaining invoker hears of the failure, but with client number -1 instead of 4; otherwise
  // it could mistake the number for one of its own requests.
  deliver(XPB::RESULT_TIMEOUT, 3, 8);
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ("stays", log.all()[0].tag);
  EXPECT_EQ(-1, log.all()[0].parameters.clientSequenceNr);
}

TEST_F(ClientBaseTest, RequestFailureReachesEveryProcessorInRegistrationOrder) {
  SFakeInvoker first(client, log, "first");
  SFakeInvoker second(client, log, "second");
  SFakeInvoker third(client, log, "third");
  first.handle(REQUEST_FAILED_CALLBACK, ALL_REQUESTS_FAILED_ID);
  second.handle(REQUEST_FAILED_CALLBACK, ALL_REQUESTS_FAILED_ID);
  third.handle(REQUEST_FAILED_CALLBACK, ALL_REQUESTS_FAILED_ID);
  client.putSequenceNrMap(6, CRequestData(21, 6, second.processor.get()));

  // Id 3 lies in the failure range. The handlers are registered under ALL_REQUESTS_FAILED_ID, yet
  // they are told the id from the message, together with the numbers of second's request.
  deliver(XPB::RESULT_TIMEOUT, 3, 6);
  ASSERT_EQ((std::vector<std::string>{"first", "second", "third"}), tags());
  for (SDelivery const& d : log.all()) {
    EXPECT_EQ(3u, d.parameters.updateId);
    EXPECT_EQ(21, d.parameters.clientSequenceNr);
    EXPECT_EQ(6, d.parameters.xpbSequenceNr);
    EXPECT_EQ(static_cast<int>(XPB::RESULT_TIMEOUT), d.parameters.resultCode);
    EXPECT_EQ(XPB::DATA_STATE_INVALID, d.parameters.dataState);
  }
  EXPECT_EQ(-1, client.getRequestData(6).clientSequenceNr);  // taken out
}

TEST_F(ClientBaseTest, InformationWithoutSubscriberIsDroppedSilently) {
  SFakeInvoker invoker(client, log, "invoker");
  // Having a handler is not a subscription: until setNotification() is called the message is
  // dropped, and without a warning.
  invoker.handle(INFORMATION_CALLBACK, kInformation);
  CKXTraceCapture capture;
  deliver(0x202, kInformation, 0, {1});
  EXPECT_EQ(0u, log.size());
  for (SKXTraceLine const& line : capture.lines()) EXPECT_EQ(KXTrace::LEVEL_MESSAGE, line.level);

  client.setNotification(invoker.processor.get(), kInformation);
  deliver(0x202, kInformation, 0, {1});
  EXPECT_EQ(1u, log.size());
}

TEST_F(ClientBaseTest, AttributeIsCachedAsValidOnlyForResultCode0x202) {
  struct SCase {
    unsigned int resultCode;
    bool replayed;
  };
  // The codes next to 0x202 on both sides show that validity needs the exact value, not a range.
  // The two subscribers get the message in each case; validity only decides whether the third is
  // served from the cache.
  SCase const cases[] = {{0x202, true}, {0x203, false}, {0x201, false}, {0, false}};
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.resultCode);
    // A fresh client for each case, because a cached value or subscription from the case before
    // would change the counts.
    CFakeClient local;
    CDeliveryLog deliveries;
    SFakeInvoker first(local, deliveries, "first");
    SFakeInvoker second(local, deliveries, "second");
    SFakeInvoker late(local, deliveries, "late");
    for (SFakeInvoker* invoker : {&first, &second, &late}) {
      invoker->handle(ATTRIBUTE_UPDATE_CALLBACK, kAttribute);
    }
    local.setNotification(first.processor.get(), kAttribute);
    local.setNotification(second.processor.get(), kAttribute);
    CXPBIStream stream;
    makeMessage(stream, c.resultCode, kAttribute, 0, {9, 8, 7, 6});
    local.processResponse(stream);
    ASSERT_EQ(2u, deliveries.size());
    for (SDelivery const& d : deliveries.all()) {
      // The peer's data state: valid only for 0x202.
      EXPECT_EQ(NXPBCommonHelpers::dataStateOf(c.resultCode), d.parameters.dataState);
    }
    // Received and valid are separate answers: a value with a bad result code is stored too.
    EXPECT_TRUE(local.isAttributeDataReceived(kAttribute));

    CKXTraceCapture capture;
    local.setNotification(late.processor.get(), kAttribute);
    // Two live deliveries, and a third by replay if the cached value is valid.
    EXPECT_EQ(c.replayed ? 3u : 2u, deliveries.size());
    EXPECT_EQ(!c.replayed,
              capture.containsText("Vor_FK_XPB invalid attribute cached data for 0xC0000001 of "
                                   "Fake_1.0 XPB client"));
  }
}

TEST_F(ClientBaseTest, SecondSubscriberGetsTheCachedValueAtOnce) {
  SFakeInvoker first(client, log, "first");
  SFakeInvoker second(client, log, "second");
  first.handle(ATTRIBUTE_UPDATE_CALLBACK, kAttribute);
  second.handle(ATTRIBUTE_UPDATE_CALLBACK, kAttribute);
  // Needed for the switch at the bus to happen at once; without a connection the subscription
  // would only be noted.
  client.implementation.connected = true;
  client.setNotification(first.processor.get(), kAttribute);
  EXPECT_EQ((std::vector<std::string>{"on 0xC0000001"}), client.log.take());
  deliver(0x202, kAttribute, 0, {4, 5});

  CKXTraceCapture capture;
  client.setNotification(second.processor.get(), kAttribute);
  EXPECT_TRUE(client.log.take().empty());  // not the first subscription: no bus switch
  ASSERT_EQ((std::vector<std::string>{"first", "second"}), tags());
  // Entry 0 is the live delivery to first, entry 1 the replay from the cache.
  SDelivery const replay = log.all()[1];
  EXPECT_EQ((std::vector<unsigned char>{4, 5}), replay.bytes);
  EXPECT_EQ(kAttribute, replay.parameters.updateId);
  // A replay answers no request, so it carries no client number.
  EXPECT_EQ(-1, replay.parameters.clientSequenceNr);
  EXPECT_EQ(XPB::DATA_STATE_VALID, replay.parameters.dataState);  // the cached state
  EXPECT_TRUE(capture.containsText(
      "Vor_FK_XPB invoke callback for cached attribute 0xC0000001 of Fake_1.0 XPB client"));
}

TEST_F(ClientBaseTest, ReconnectionSwitchesEverySubscriptionOffThenOnInAscendingOrder) {
  SFakeInvoker first(client, log, "first");
  SFakeInvoker second(client, log, "second");
  CLoggingListener one(client.log, "one");
  CLoggingListener two(client.log, "two");
  client.addXPBConnectionListener(&one);
  client.addXPBConnectionListener(&two);
  // Four subscriptions for three ids, made out of order: kAttribute has two subscribers but is
  // switched only once, and the switching follows the ids, not the calls.
  client.setNotification(first.processor.get(), 0xC0000002u);
  client.setNotification(second.processor.get(), 0x80000003u);
  client.setNotification(first.processor.get(), kAttribute);
  client.setNotification(second.processor.get(), kAttribute);
  EXPECT_TRUE(client.log.take().empty());  // disconnected: nothing switched yet

  client.implementation.connected = true;
  client.componentConnected();
  // Listeners hear of a connection before the ids are switched on. On disconnection it is the
  // other way round: the ids go off first, then the listeners are told.
  EXPECT_EQ((std::vector<std::string>{"one connected", "two connected", "on 0x80000003",
                                      "on 0xC0000001", "on 0xC0000002"}),
            client.log.take());
  client.implementation.connected = false;
  client.componentDisconnected();
  EXPECT_EQ((std::vector<std::string>{"off 0x80000003", "off 0xC0000001", "off 0xC0000002",
                                      "one disconnected", "two disconnected"}),
            client.log.take());
  // The client outlives these local listeners and holds their addresses, so they have to be taken
  // out before the test ends.
  client.removeXPBConnectionListener(&one);
  client.removeXPBConnectionListener(&two);
}

TEST_F(ClientBaseTest, ListenersAddedToAConnectedClientAreToldAtOnceAndPerEntry) {
  client.implementation.connected = true;
  CLoggingListener one(client.log, "one");
  client.addXPBConnectionListener(&one);
  // The same listener may be added twice and then counts as two entries, each told separately; the
  // null after it is ignored.
  client.addXPBConnectionListener(&one);
  client.addXPBConnectionListener(nullptr);
  client.componentDisconnected();
  EXPECT_EQ((std::vector<std::string>{"one connected", "one connected", "one disconnected",
                                      "one disconnected"}),
            client.log.take());
  // Takes out one of the two entries, so the next connection is reported once.
  client.removeXPBConnectionListener(&one);
  client.componentConnected();
  EXPECT_EQ((std::vector<std::string>{"one connected"}), client.log.take());
  client.removeXPBConnectionListener(&one);
}

TEST_F(ClientBaseTest, RemovingAProcessorDropsItsSubscriptions) {
  client.implementation.connected = true;
  SFakeInvoker staying(client, log, "staying");
  // Held by pointer so that the test can end this invoker while the other stays.
  std::unique_ptr<SFakeInvoker> leaving(new SFakeInvoker(client, log, "leaving"));
  client.setNotification(staying.processor.get(), 0xC0000002u);
  // The first id is shared with the staying invoker; the other two have no other subscriber.
  for (unsigned int id : {0xC0000002u, 0x80000004u, 0xC0000003u}) {
    client.setNotification(leaving->processor.get(), id);
  }
  deliver(0x202, 0xC0000003u, 0, {1});
  // Discards the switches made so far, so that the log below shows only what the removal causes.
  client.log.take();
  leaving.reset();
  // 0xC0000002 stays on for its remaining subscriber. The ids that lost their last one are
  // switched off, and the cached value of 0xC0000003 goes with them.
  EXPECT_EQ((std::vector<std::string>{"off 0x80000004", "off 0xC0000003"}), client.log.take());
  EXPECT_FALSE(client.isAttributeDataReceived(0xC0000003u));
}

TEST_F(ClientBaseTest, LastUnsubscriptionWhileDisconnectedKeepsTheCachedValue) {
  SFakeInvoker invoker(client, log, "invoker");
  client.setNotification(invoker.processor.get(), kAttribute);
  deliver(0x202, kAttribute, 0, {1});
  CKXTraceCapture capture;
  // Without a connection there is nothing to switch off, and the value stays cached, unlike when
  // the last subscriber leaves a connected client.
  client.clearNotification(invoker.processor.get(), kAttribute);
  EXPECT_TRUE(client.isAttributeDataReceived(kAttribute));
  EXPECT_TRUE(client.log.take().empty());
  // Nobody is subscribed any more, so this call is only reported.
  client.clearNotification(invoker.processor.get(), kAttribute);
  EXPECT_TRUE(capture.containsText(
      "Vor_FK_XPB No notifications for UpdateId 0xc0000001 for this XPB client"));
}

TEST_F(ClientBaseTest, MisuseIsReportedAndChangesNothing) {
  SFakeInvoker invoker(client, log, "invoker");
  CCallbacksMap map;
  // Not a processor at all, merely an address the client has never been given. The client has to
  // turn it down by comparing addresses, without reading through it.
  CXPBResponseProcessor* const stranger = reinterpret_cast<CXPBResponseProcessor*>(&map);
  struct SCase {
    char const* text;
    std::function<void()> misuse;
  };
  // The misuses are stored and not run yet, so that each gets a trace capture of its own and its
  // single error line can be compared in full.
  std::vector<SCase> const cases = {
      {"Vor_FK_XPB Response processor already added to this XPB client",
       [&] { client.addResponseProcessor(invoker.processor.get()); }},
      {"Vor_FK_XPB Response processor is not added to this XPB client",
       [&] { client.removeResponseProcessor(stranger); }},
      {"Vor_FK_XPB Response processor is null for Fake_1.0 XPB client",
       [&] { client.setNotification(nullptr, kAttribute); }},
      {"Vor_FK_XPB Response processor is not added to Fake_1.0 XPB client",
       [&] { client.setNotification(stranger, kAttribute); }},
      {"Vor_FK_XPB No notifications for UpdateId 0xc0000001 for this response processor and "
       "XPB client",
       [&] { client.clearNotification(stranger, kAttribute); }},
      {"Vor_FK_XPB Unexpected response type 0 for response id 0xffffffff",
       [&] { deliver(0x202, 0xFFFFFFFFu, 3); }},
  };
  // Gives the misuses something to damage. It also steers the clearNotification() case: with a
  // subscriber present the message blames the processor, while without one it would say that the
  // client has no notifications for the id.
  client.setNotification(invoker.processor.get(), kAttribute);
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.text);
    CKXTraceCapture capture;
    c.misuse();
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_EQ(KXTrace::LEVEL_ERROR, capture.lines()[0].level);
    EXPECT_EQ(c.text, capture.lines()[0].text);
  }
  // The one subscription is intact: an update still reaches it.
  deliver(0x202, kAttribute, 0, {1});
  EXPECT_EQ(0u, log.size());  // no handler registered, but routed without errors
  invoker.handle(ATTRIBUTE_UPDATE_CALLBACK, kAttribute);
  deliver(0x202, kAttribute, 0, {1});
  EXPECT_EQ(1u, log.size());
}

TEST_F(ClientBaseTest, ProcessorWithoutClientReportsItTwice) {
  CKXTraceCapture capture;
  CCallbacksMap map;
  { CXPBResponseProcessor processor(map, nullptr); }
  // The processor lives for one statement, so one report comes from its construction and the other
  // from its destruction.
  EXPECT_EQ(2u, capture.count("Vor_FK_XPB XPB client is null"));
}

// --- the address-reuse mend ---

TEST_F(ClientBaseTest, NewProcessorAtTheAddressOfARemovedOneGetsNoneOfItsAnswers) {
  // Raw storage puts both processors at the same address for certain; with the heap that would be
  // left to chance.
  alignas(CXPBResponseProcessor) unsigned char storage[sizeof(CXPBResponseProcessor)];
  CCallbacksMap map;
  // Both processors share this map, so a wrongly routed answer would find a handler and show up in
  // the log.
  map.addCallback(RESPONSE_CALLBACK, kResponse, new CRecordingWrapper(log, "new"), true, true,
                  false);
  map.addCallback(REQUEST_FAILED_CALLBACK, ALL_REQUESTS_FAILED_ID,
                  new CRecordingWrapper(log, "new"), true, true, false);

  // A request answered after its processor left.
  CXPBResponseProcessor* old = new (storage) CXPBResponseProcessor(map, &client);
  client.putSequenceNrMap(7, CRequestData(1, 7, old));
  // A request whose container was filled by the old processor and runs after it left.
  CXPBRequestContainer container;
  container.setData(nullptr, 2, -1, old);
  // Placement new calls for an explicit destructor call, and this one takes the processor out of
  // the client.
  old->~CXPBResponseProcessor();

  CXPBResponseProcessor* reused = new (storage) CXPBResponseProcessor(map, &client);
  // Guards the test itself: with different addresses the checks below would prove nothing.
  ASSERT_EQ(static_cast<void*>(old), static_cast<void*>(reused));
  // The address in this record now matches a registered processor. Only the older serial shows
  // that request 8 belongs to one that is gone.
  client.putSequenceNrMap(8, CRequestData(2, 8, container.getResponseProcessor()),
                          container.getResponseProcessorSerial());

  deliver(0x202, kResponse, 7);
  deliver(0x202, kResponse, 8);
  EXPECT_EQ(0u, log.size());

  // Its own requests still reach it.
  client.putSequenceNrMap(9, CRequestData(3, 9, reused));
  deliver(0x202, kResponse, 9);
  EXPECT_EQ(1u, log.size());
  // Nothing else would end this object, and the client would be left with a pointer into a dead
  // stack frame.
  reused->~CXPBResponseProcessor();
}

// --- the replay mend ---

// A replayed handler runs without the client's lock, so it may call back into its client.
TEST_F(ClientBaseTest, ReplayedHandlerMayCallBackIntoItsClient) {
  SFakeInvoker first(client, log, "first");
  first.handle(ATTRIBUTE_UPDATE_CALLBACK, kAttribute);
  client.setNotification(first.processor.get(), kAttribute);
  deliver(0x202, kAttribute, 0, {1});

  std::mutex mutex;
  std::condition_variable changed;
  bool subscribed = false;
  bool calledBack = false;
  std::thread caller;
  CCallbacksMap map;
  COverlapDetector* handler = new COverlapDetector([&] {
    // What a handler that calls back into its client does, from a helper thread so that a
    // lock held around the handler shows as a timeout instead of a hang.
    caller = std::thread([&] {
      // Subscribing takes the client's lock, so the helper gets through during the replay only if
      // the replaying thread does not hold it.
      client.setNotification(first.processor.get(), kInformation);
      std::lock_guard<std::mutex> lock(mutex);
      subscribed = true;
      changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    // Yields the predicate's value after at most 2 seconds; false means that the helper was kept
    // waiting.
    calledBack = changed.wait_for(lock, std::chrono::seconds(2), [&] { return subscribed; });
  });
  map.addCallback(ATTRIBUTE_UPDATE_CALLBACK, kAttribute, handler, true, true, false);
  // Declared after the map, so it is destroyed first and has left the client before its handlers
  // are deleted.
  CXPBResponseProcessor second(map, &client);
  client.setNotification(&second, kAttribute);  // the fake's bus thread is this one
  // The helper uses locals of this test by reference and must end before them. If it was blocked
  // during the replay, it can finish now that setNotification() has returned.
  caller.join();
  EXPECT_EQ(1, handler->calls.load());
  EXPECT_TRUE(calledBack);
}

// Removing a processor while its replayed handler runs waits until the handler has returned,
// so that the handler is never deleted under it.
TEST_F(ClientBaseTest, RemovingAProcessorWaitsForItsReplay) {
  SFakeInvoker first(client, log, "first");
  first.handle(ATTRIBUTE_UPDATE_CALLBACK, kAttribute);
  client.setNotification(first.processor.get(), kAttribute);
  deliver(0x202, kAttribute, 0, {1});

  // Written by the remover thread and read inside the handler, hence atomic.
  std::atomic<bool> removed{false};
  // Starts as true so that the test also fails if the handler never runs.
  bool removedDuringTheHandler = true;
  std::thread remover;
  CCallbacksMap map;
  CXPBResponseProcessor* second = new CXPBResponseProcessor(map, &client);
  COverlapDetector* handler = new COverlapDetector([&] {
    // Deletes the processor whose handler is running at this moment, which has to block until the
    // handler returns. A second thread is needed, because waiting on this one would never end.
    remover = std::thread([&] {
      delete second;
      removed = true;
    });
    // Gives the remover time to finish if nothing holds it back; removed would then already be
    // true on the next line.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    removedDuringTheHandler = removed.load();
  });
  map.addCallback(ATTRIBUTE_UPDATE_CALLBACK, kAttribute, handler, true, true, false);
  client.setNotification(second, kAttribute);
  // Once joined, the processor is gone, so the map may delete the handler at the end of the test.
  remover.join();
  EXPECT_EQ(1, handler->calls.load());
  EXPECT_FALSE(removedDuringTheHandler);
  EXPECT_TRUE(removed.load());
}

// --- response processor ---

TEST_F(ClientBaseTest, ProcessorDeliversFailuresAndAttributesWithTheirParameters) {
  SFakeInvoker invoker(client, log, "invoker");
  invoker.handle(REQUEST_FAILED_CALLBACK, ALL_REQUESTS_FAILED_ID);
  // The false asks for a call outside the plugin thread and has to come out again in the delivered
  // parameters.
  invoker.handle(ATTRIBUTE_UPDATE_CALLBACK, kAttribute, false);
  invoker.handle(RESPONSE_CALLBACK, kResponse);
  CKXTraceCapture capture;

  CXPBIStream failure;
  makeMessage(failure, 5, 3, 0, {});
  // Called directly, past the client's routing, so the request data is supplied by hand: client
  // number 4 and bus number 9.
  invoker.processor->processResponse(failure, CRequestData(4, 9, nullptr), 0, 0);
  CXPBIStream attribute;
  makeMessage(attribute, 0x203, kAttribute, 0, {1, 2});
  invoker.processor->processResponse(attribute, CRequestData(), 0, 0);
  CXPBIStream response;
  makeMessage(response, 0x202, kResponse, 0, {3});
  invoker.processor->processResponse(response, CRequestData(), 0, 0);

  std::vector<SDelivery> const d = log.all();
  ASSERT_EQ(3u, d.size());
  EXPECT_EQ(3u, d[0].parameters.updateId);
  EXPECT_EQ(5, d[0].parameters.resultCode);
  EXPECT_EQ(4, d[0].parameters.clientSequenceNr);
  EXPECT_TRUE(d[0].bytes.empty());
  // A failure without payload is traced but still delivered, unlike an attribute without data,
  // which reaches no handler.
  EXPECT_TRUE(capture.containsText(
      "Vor_FK_XPB XPBResponseProcessor::processResponse() no cached stream data. pid: " +
      std::to_string(KXOperatingSystem::getCurrentPID()) +
      ", tid: " + std::to_string(KXOperatingSystem::getCurrentTID()) +
      ", responseId: 0x00000003, responseType: REQUEST_FAILED_CALLBACK, myCallbackType: "
      "REQUEST_FAILED_CALLBACK, isValid: true, xpbNr: 9, clientNr: 4"));
  EXPECT_EQ(XPB::DATA_STATE_INVALID, d[1].parameters.dataState);  // 0x203: not valid
  EXPECT_EQ(0x203, d[1].parameters.resultCode);
  EXPECT_EQ(0, d[1].parameters.xpbSequenceNr);
  EXPECT_FALSE(d[1].parameters.callInPluginThread);
  EXPECT_EQ(XPB::DATA_STATE_VALID, d[2].parameters.dataState);
}

TEST_F(ClientBaseTest, AttributeDeliveryIsClampedToTheStreamAndNeedsData) {
  SFakeInvoker invoker(client, log, "invoker");
  invoker.handle(ATTRIBUTE_UPDATE_CALLBACK, kAttribute);
  CXPBIStream stream;
  makeMessage(stream, 0x202, kAttribute, 0, {1, 2, 3, 4});
  // The stream holds 4 bytes, so the claimed size of 100 is cut down to 4 and the handler never
  // reads past the end.
  invoker.processor->updateAttribute(kAttribute, stream, 100);
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4}), log.all()[0].bytes);

  CKXTraceCapture capture;
  CXPBIStream empty;
  // Without bytes there is no value to hand over: the handler is not called, and a single warning
  // is left in the trace.
  invoker.processor->updateAttribute(kAttribute, empty, 0);
  EXPECT_EQ(1u, log.size());
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_EQ(KXTrace::LEVEL_WARNING, capture.lines()[0].level);
  EXPECT_NE(std::string::npos,
            capture.lines()[0].text.find("myCallbackType: ATTRIBUTE_UPDATE_CALLBACK"));
}

}  // namespace
