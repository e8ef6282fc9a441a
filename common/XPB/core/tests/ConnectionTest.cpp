/*
 * Runs the client side of the XPB connection against a test service and checks what arrives, what
 * is traced and what is freed. In the tests with a live service, a request is packed into a
 * container, queued for the bus thread and sent from there; answers, failures and attribute values
 * come back on that thread and land in the shared delivery log. The test's own thread therefore
 * polls for results instead of reading them at once. A test must run the connection and see it
 * connected before it can count on an answer. Some tests start no bus thread and call the
 * implementation directly, so their results are there on return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "common/XPB/core/CSequenceNrGenerator.h"
#include "common/XPB/core/CXPBClientConnection.h"
#include "common/XPB/core/CXPBRequestContainer.h"
#include "common/XPB/core/tests/FakeClient.h"
#include "common/XPB/core/tests/TestProxy.h"
#include "common/XPB/marshal/TXPBMethodWrapper.h"
#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/kx/testing/CKXVirtualTime.h"
#include "testing/services/CTestHoldClient.h"
#include "testing/services/CTestLatch.h"
#include "testing/services/CTestService.h"

namespace {

using namespace NXPBCommonHelpers;

// Polls on the caller's thread until the condition holds. The limit counts the requested sleep
// time and not the clock: 5000 ms at 2 ms a step gives up to 2500 checks, and since a sleep may
// last longer, the real wait can exceed the limit. The condition usually reads state that the bus
// thread changes, so that state must be readable from another thread.
bool waitFor(std::function<bool()> condition, int timeoutMs = 5000) {
  for (int waited = 0; waited < timeoutMs; waited += 2) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last look after the final sleep, so that a change during that sleep still counts. With a
  // timeout of 0 this is the only check.
  return condition();
}

// What TAsyncInvoker::callRequest does for a request: capture, number, post.
template <class... A, class... V>
int postRequest(TXPBClient<CTestXPBProxy>& client, CXPBResponseProcessor* processor,
                int (CTestXPBProxy::*method)(A...), V const&... values) {
  typedef TXPBMethodWrapper<CTestXPBProxy, int, A...> Wrapper;
  Wrapper* wrapper = new Wrapper(testHandle(), *client.getCallTarget(), method,
                                 new typename Wrapper::Parameters(values...));
  // The number is drawn before posting because it travels in the container; the caller later finds
  // the same value as clientSequenceNr in the answer.
  int const number = CSequenceNrGenerator::getSequenceNumber();
  CXPBRequestContainer* container = new CXPBRequestContainer();
  container->setData(wrapper, number, -1, processor);
  // A result of 0 means that the request was not taken, so wrapper and container still belong to
  // this function and are freed one by one. After any other result neither may be touched here, as
  // the bus thread may already have used and deleted them.
  if (client.callRequestAsync(container) == 0) {
    delete wrapper;
    delete container;
    return -1;
  }
  return number;
}

// Keeps only the syslog lines, in the order in which they were captured, and puts the method in
// front of the text: method "notice" and text "Vor_FK_XPB ..." give "notice Vor_FK_XPB ...". Tests
// can so compare level and wording in one string.
std::vector<std::string> syslogTexts(CKXTraceCapture const& capture) {
  std::vector<std::string> texts;
  for (SKXTraceLine const& line : capture.lines()) {
    if (line.scopePath == "syslog") texts.push_back(line.method + " " + line.text);
  }
  return texts;
}

class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTest() : service(CoreTest::SERVICE_NAME, "TestRole") {}
  // Runs after the locals of the test body are gone, so a test's connection is destroyed before
  // the service leaves.
  ~ConnectionTest() override { service.leave(); }

  CTestService service;
  CDeliveryLog log;
};

TEST_F(ConnectionTest, ClientsAreCreatedInRegistryOrderAndFoundByInterface) {
  // The capture has to exist before the connection, because the constructor already writes the
  // lines checked below.
  CKXTraceCapture capture;
  int const creators = static_cast<int>(CXPBClientCreator::getClientCreators().size());
  CXPBClientConnection connection("Fennick");
  EXPECT_TRUE(
      capture.containsText("Vor_FK_XPB Creating " + std::to_string(creators) + " XPB clients"));
  EXPECT_TRUE(
      capture.containsText("Vor_FK_XPB Created " + std::to_string(creators) + " XPB clients"));
  // One client per creator, in the registry's order (libraries linked in may add creators).
  ASSERT_EQ(static_cast<unsigned int>(creators), connection.getClients().size());
  // The address of a creator serves as the ID of its client, so comparing IDs index by index
  // proves both the order and the pairing.
  for (int i = 0; i < creators; ++i) {
    EXPECT_EQ(static_cast<void const*>(CXPBClientCreator::getClientCreators()[i]),
              connection.getClients()[i]->getClientID())
        << i;
  }
  TXPBClient<CTestXPBProxy>* first = connection.getXPBClient<CTestXPBProxy>();
  TXPBClient<CSecondTestXPBProxy>* second = connection.getXPBClient<CSecondTestXPBProxy>();
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(first, connection.getXPBClient<CTestXPBProxy>());
  EXPECT_STREQ("TestRole", first->getCallTarget()->getRoleName());
  // Two calls must give the same pointer: the target is kept and not built anew for each call.
  EXPECT_EQ(first->getCallTarget(), first->getCallTarget());
  EXPECT_STREQ("TestRole_4.0", first->getXPBDescription().c_str());
  EXPECT_STREQ("SecondRole_1.2", second->getXPBDescription().c_str());
  // The ID is printed with %p here as well, since the text of a pointer differs between runs and
  // platforms.
  char expected[128];
  snprintf(expected, sizeof(expected), "Vor_FK_XPB Constructing client with id=%p for XPB %s",
           first->getClientID(), "TestRole_4.0");
  EXPECT_TRUE(capture.containsText(expected));
}

TEST_F(ConnectionTest, InterfaceWithoutCreatorIsNotFound) {
  TKXVector<CXPBClientCreator*>& creators = CXPBClientCreator::getClientCreators();
  CXPBClientCreator* creator = &TXPBClientCreator<CUnregisteredTestXPBProxy>::sCreator;
  // Has to happen before the connection is built, because the constructor makes its clients from
  // this registry.
  creators.remove(creator);
  {
    CXPBClientConnection connection("Fennick");
    // Starts after construction, so that the count of 1 covers the lookup alone.
    CKXTraceCapture capture;
    EXPECT_EQ(nullptr, connection.getXPBClient<CUnregisteredTestXPBProxy>());
    EXPECT_EQ(1u, capture.count("Vor_FK_XPB Client not found"));
  }
  // The registry is shared by the whole process, so later tests need the creator back. It is
  // appended at the end, which may change its place. The checks above are EXPECTs, which do not
  // leave the test early, so this line is reached even when they fail.
  creators.push_back(creator);
}

TEST_F(ConnectionTest, RequestAndEveryKindOfAnswerReachTheRightProcessors) {
  ASSERT_TRUE(service.up());
  CXPBClientConnection connection("Fennick");
  TXPBClient<CTestXPBProxy>& client = *connection.getXPBClient<CTestXPBProxy>();
  connection.runConnection();
  // Without this wait the request could be invoked while the proxy is still disconnected, and no
  // answer would come.
  ASSERT_TRUE(waitFor([&] { return client.isXPBConnected(); }));

  SFakeInvoker requester(client, log, "requester");
  SFakeInvoker other(client, log, "other");
  // Both get a handler for responses and for all failures, though only one of them posts at a
  // time. This shows that a response goes to the poster alone while a failure goes to both.
  for (SFakeInvoker* invoker : {&requester, &other}) {
    invoker->handle(RESPONSE_CALLBACK, CoreTest::UPD_ID_responseEcho);
    invoker->handle(REQUEST_FAILED_CALLBACK, ALL_REQUESTS_FAILED_ID);
  }
  // The arguments must be read in the order in which they were written, number before text. The
  // answer carries the number plus one, so 41 comes back as 42 and cannot be mistaken for an echo
  // of the request bytes.
  service.onMethod(CoreTest::UPD_ID_requestEcho, [](CTestService& s, CReceivedRequest const& r) {
    CXPBIStream in;
    r.open(in);
    int value = 0;
    CKXString text;
    in.read(value);
    in.read(text);
    CXPBOStream out;
    out.write(value + 1);
    out.write(text);
    s.respond(r, CoreTest::UPD_ID_responseEcho, out);
  });

  int const number = postRequest(client, requester.processor.get(), &CTestXPBProxy::requestEcho, 41,
                                 CKXString("hello"));
  ASSERT_GT(number, 0);
  ASSERT_TRUE(waitFor([&] { return log.size() == 1; }));
  SDelivery response = log.all()[0];
  EXPECT_EQ("requester", response.tag);
  EXPECT_EQ(number, response.parameters.clientSequenceNr);
  // This second number is assigned on the bus side, so the test can only demand that it is
  // positive.
  EXPECT_GT(response.parameters.xpbSequenceNr, 0);
  CXPBIStream decoded;
  decoded.load(response.bytes.data(), static_cast<unsigned int>(response.bytes.size()));
  int value = 0;
  CKXString text;
  decoded.read(value);
  decoded.read(text);
  EXPECT_EQ(42, value);
  EXPECT_STREQ("hello", text.c_str());

  // A failure reaches both processors, with the requester's record.
  service.failTo(CoreTest::UPD_ID_requestPing, XPB::RESULT_BUSY);
  int const failing = postRequest(client, other.processor.get(), &CTestXPBProxy::requestPing);
  // One response from before plus one failure for each of the two processors makes 3 entries.
  ASSERT_TRUE(waitFor([&] { return log.size() == 3; }));
  // Entry 0 is the earlier response, so the failures are entries 1 and 2. The requester comes
  // first although the other one posted; both entries carry the poster's sequence number.
  for (int i = 1; i <= 2; ++i) {
    SDelivery const d = log.all()[i];
    EXPECT_EQ(i == 1 ? "requester" : "other", d.tag);
    EXPECT_EQ(CoreTest::UPD_ID_requestPing, d.parameters.updateId);
    EXPECT_EQ(failing, d.parameters.clientSequenceNr);
    EXPECT_EQ(static_cast<int>(XPB::RESULT_BUSY), d.parameters.resultCode);
  }

  // Informations and attributes reach their subscribers only.
  log.clear();
  // A handler in the map alone brings no traffic; the setNotification calls below do the
  // subscribing. Each processor gets only one of the two, so an entry with the wrong tag would
  // show a misdirected delivery.
  requester.handle(INFORMATION_CALLBACK, CoreTest::UPD_ID_informationNews);
  other.handle(ATTRIBUTE_UPDATE_CALLBACK, CoreTest::UPD_ID_Level);
  client.setNotification(requester.processor.get(), CoreTest::UPD_ID_informationNews);
  client.setNotification(other.processor.get(), CoreTest::UPD_ID_Level);
  // Waits for the later of the two subscriptions; the test relies on the news subscription, made
  // just before it, being in place by then.
  ASSERT_TRUE(service.waitForSubscription(CoreTest::UPD_ID_Level, 5000));
  CXPBOStream news;
  news.write(7);
  EXPECT_EQ(1, service.inform(CoreTest::UPD_ID_informationNews, news));
  CXPBOStream level;
  level.write(3);
  EXPECT_EQ(1, service.setAttribute(CoreTest::UPD_ID_Level, level));
  ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
  EXPECT_EQ("requester", log.all()[0].tag);
  EXPECT_EQ(CoreTest::UPD_ID_informationNews, log.all()[0].parameters.updateId);
  EXPECT_EQ("other", log.all()[1].tag);
  CXPBIStream cached;
  // Reads the value that the client kept from the update, without a further request to the
  // service.
  ASSERT_TRUE(client.getAttributeValue(CoreTest::UPD_ID_Level, cached));
  int cachedLevel = 0;
  cached.read(cachedLevel);
  EXPECT_EQ(3, cachedLevel);

  // Locals go in reverse order, so both invokers are destroyed before the connection. Stopping
  // first ends the bus thread while their processors still exist.
  connection.stopConnection(0);
}

TEST_F(ConnectionTest, RequestOfADisconnectedProxyIsNotRecorded) {
  CXPBClientConnection connection("Fennick");
  TXPBClient<CTestXPBProxy>& client = *connection.getXPBClient<CTestXPBProxy>();
  SFakeInvoker invoker(client, log, "invoker");
  invoker.handle(RESPONSE_CALLBACK, CoreTest::UPD_ID_responseEcho);
  connection.runConnection();
  CKXTraceCapture capture;
  // The service is not brought up in this test, yet posting succeeds, since it only queues the
  // request. The failure shows later, on the bus thread, as the trace line awaited below.
  ASSERT_GT(postRequest(client, invoker.processor.get(), &CTestXPBProxy::requestPing), 0);
  ASSERT_TRUE(waitFor([&] {
    return capture.containsText("Vor_FK_XPB processInternalEvent(), invoke method failed, pid = " +
                                std::to_string(KXOperatingSystem::getCurrentPID()) +
                                ", tid = " + std::to_string(connection.getXPBThreadID()));
  }));
  connection.stopConnection(0);
}

TEST_F(ConnectionTest, InternalEventsThatAreNoRequest) {
  CXPBClientConnection connection("Fennick");
  TXPBClient<CTestXPBProxy>& client = *connection.getXPBClient<CTestXPBProxy>();
  CTestXPBProxy* proxy = client.getCallTarget();
  CKXTraceCapture capture;
  int data = 5;
  // The pointer refers to a local variable, so the proxy must neither delete it nor write to it
  // for an event number it does not know. It only logs one error.
  proxy->processInternalEvent(7, &data);  // not ours: left alone
  EXPECT_EQ(5, data);
  EXPECT_EQ(1u, capture.lines().size());
  EXPECT_EQ(KXTrace::LEVEL_ERROR, capture.lines()[0].level);
  // This event number marks a request, so the container changes owner and must come from the heap.
  // It was never given a wrapper, which is reported as the second line instead of being invoked.
  proxy->processInternalEvent(-98765, new CXPBRequestContainer());  // deleted (LeakSanitizer)
  EXPECT_EQ(2u, capture.lines().size());
}

// A call target without a bus. Its result of 5 takes the place of the sequence number that a real
// send returns, which makes the record's key predictable.
struct SFixedRequest {
  int send() { return 5; }
};

TEST_F(ConnectionTest, PostedRequestLeavesItsRecordAndIsDeleted) {
  CXPBConnection bus;
  TRealXPBImplementation<CTestXPBProxy> implementation(bus);
  CFakeClient client;
  SFakeInvoker invoker(client, log, "invoker");
  // The client receives the record, so it must be set before the event is processed; without it
  // only an error is logged, as the next test shows.
  implementation.setXPBClient(&client);
  SFixedRequest target;
  CXPBRequestContainer* container = new CXPBRequestContainer();
  container->setData(new TXPBMethodWrapper<SFixedRequest, int>(
                         testHandle(), target, &SFixedRequest::send, new TXPBParameterWrapper<>()),
                     77, -1, invoker.processor.get());
  implementation.processInternalEvent(-98765, container);  // wrapper and container deleted
  // The record is filed under the number returned by send(), 5, and holds the caller's own number,
  // 77, beside it. This pairing lets an answer that carries the bus number find its request.
  CRequestData const record = client.getRequestData(5);
  EXPECT_EQ(77, record.clientSequenceNr);
  EXPECT_EQ(5, record.xpbSequenceNr);
  EXPECT_EQ(invoker.processor.get(), record.responseProcessor);
}

TEST_F(ConnectionTest, ImplementationWithoutClientOnlyReportsIt) {
  CXPBConnection bus;
  TRealXPBImplementation<CTestXPBProxy> implementation(bus);
  CKXTraceCapture capture;
  CXPBIStream stream;
  implementation.processResponse(stream);
  implementation.componentConnected();
  implementation.componentDisconnected();
  SFixedRequest target;
  CXPBRequestContainer* container = new CXPBRequestContainer();
  container->setData(new TXPBMethodWrapper<SFixedRequest, int>(
                         testHandle(), target, &SFixedRequest::send, new TXPBParameterWrapper<>()),
                     1, -1, nullptr);
  implementation.processInternalEvent(-98765, container);
  // One line for each of the four calls: the response, connected, disconnected and the request
  // event.
  EXPECT_EQ(4u, capture.count("Vor_FK_XPB XPB Client is null"));
}

TEST_F(ConnectionTest, StopReportsFinishedOnlyAfterTheBusThreadEnded) {
  CXPBClientConnection connection("Fennick");
  CKXTraceCapture capture;
  connection.runConnection();
  int const id = connection.getXPBThreadID();
  ASSERT_NE(0, id);
  EXPECT_TRUE(connection.isRunning());
  connection.runConnection();  // a second start only logs
  EXPECT_EQ(id, connection.getXPBThreadID());
  connection.stopConnection(0);
  EXPECT_FALSE(connection.isRunning());
  EXPECT_FALSE(connection.isThreadAbandoned());
  // ESRCH tells that no such thread is left to join, so stopConnection itself has waited for the
  // end of the thread.
  EXPECT_EQ(ESRCH, CKXThreadCtrl::join(id, 1));  // ended and joined already
  std::string const tid = std::to_string(id);
  std::vector<std::string> lines = syslogTexts(capture);
  // The bus thread's own line comes at any time before it ends.
  std::string const busLine = "notice Vor_FK_XPB start XPB thread. pid = " +
                              std::to_string(KXOperatingSystem::getCurrentPID()) + ", tid = " + tid;
  auto const bus = std::find(lines.begin(), lines.end(), busLine);
  // Must be an ASSERT, because erasing the end iterator below would be undefined behaviour.
  ASSERT_NE(lines.end(), bus);
  // Its place among the other lines depends on thread timing. With it taken out, the remaining
  // four come from this thread and can be compared in exact order.
  lines.erase(bus);
  EXPECT_EQ((std::vector<std::string>{
                "notice Vor_FK_XPB CKXThreadCtrl::startThread <Fennick> with XpbThreadId = " + tid,
                "err Vor_FK_XPB XPB thread <Fennick> is already running, tid = " + tid,
                "notice Vor_FK_XPB stop XPB thread <Fennick>, tid = " + tid,
                "notice Vor_FK_XPB XPB thread <Fennick> has finished, tid = " + tid,
            }),
            lines);
}

TEST_F(ConnectionTest, RefusedThreadStartLeavesTheConnectionStopped) {
  CXPBClientConnection connection("Fennick");
  CKXTraceCapture capture;
  // Makes the next thread start fail; the count is set back to 0 below so that other tests can
  // start their threads.
  CKXThreadCtrl::setStartFailuresForTesting(1);
  connection.runConnection();
  CKXThreadCtrl::setStartFailuresForTesting(0);
  EXPECT_FALSE(connection.isRunning());
  EXPECT_EQ(0, connection.getXPBThreadID());
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, "syslog", "crit",
                               "Vor_FK_XPB CKXThreadCtrl::startThread <Fennick> has failed"));
  // Records the sleeps of the stop. With no thread to wait for, one sleep is expected and not the
  // full run of polls.
  CKXVirtualTime time;
  connection.stopConnection(0);
  EXPECT_EQ(1u, time.sleeps().size());
}

TEST_F(ConnectionTest, StopWithQueuedRequestsReleasesThem) {
  ASSERT_TRUE(service.up());
  CTestHoldClient hold;
  CTestLatch latch;
  CXPBClientConnection connection("Fennick");
  connection.addClient(hold);
  TXPBClient<CTestXPBProxy>& client = *connection.getXPBClient<CTestXPBProxy>();
  SFakeInvoker invoker(client, log, "invoker");
  connection.runConnection();
  ASSERT_TRUE(waitFor([&] { return client.isXPBConnected(); }));
  // Occupies the bus thread inside the latch. Only after waitHeld is it certain that requests
  // posted from now on stay in the queue.
  ASSERT_TRUE(hold.hold(latch));
  ASSERT_TRUE(latch.waitHeld(5000));
  for (int i = 0; i < 100; ++i) {
    ASSERT_GT(postRequest(client, invoker.processor.get(), &CTestXPBProxy::requestEcho, i,
                          CKXString("queued")),
              0);
  }
  CKXVirtualTime time;
  // The hook runs inside stopConnection at its first sleep, when the stop is already under way.
  // Only then is the bus thread let go, so it finds the stop before it can send the 100 queued
  // requests. Waiting for its end here makes the outcome independent of timing; later sleeps do
  // nothing.
  time.onSleep([&](size_t index, unsigned int) {
    if (index != 0) return;
    latch.release();
    waitFor([&] { return !connection.isRunning(); });
  });
  connection.stopConnection(0);
  EXPECT_FALSE(connection.isRunning());
  // None of the 100 requests may have reached the service.
  EXPECT_EQ(0, service.getRequestCount());
  // After the stop nothing is taken: the caller keeps (and here frees) the request.
  EXPECT_EQ(-1, postRequest(client, invoker.processor.get(), &CTestXPBProxy::requestPing));
  // The hold client lives on this stack, so it is taken out before the connection frees the
  // clients that it still lists.
  connection.removeClient(hold);
}

TEST_F(ConnectionTest, BusThreadThatDoesNotEndKeepsItsClientsAlive) {
  CTestHoldClient hold;
  CTestLatch latch;
  // Held by pointer so that the test can choose the moment of deletion, after the thread has
  // ended.
  std::unique_ptr<CXPBClientConnection> connection(new CXPBClientConnection("Fennick"));
  connection->addClient(hold);
  connection->runConnection();
  ASSERT_TRUE(hold.hold(latch));
  ASSERT_TRUE(latch.waitHeld(5000));
  CKXTraceCapture capture;
  int const id = connection->getXPBThreadID();
  std::string const tid = std::to_string(id);
  {
    // Lets the whole stop limit pass without real waiting. The thread stays in the latch
    // throughout, so the number of sleeps must be the limit divided by the poll interval.
    CKXVirtualTime time;
    connection->stopConnection(0);
    EXPECT_EQ(CXPBClientConnection::STOP_WAIT_LIMIT_MS / CXPBClientConnection::STOP_POLL_MS,
              time.sleeps().size());
  }
  EXPECT_TRUE(connection->isThreadAbandoned());
  // Given up: detached, so that it cleans up by itself whenever it ends.
  EXPECT_EQ(EINVAL, CKXThreadCtrl::join(id, 1));
  EXPECT_TRUE(capture.containsText(
      "Vor_FK_XPB XPB thread <Fennick> has not finished within 5000 ms, tid = " + tid));
  EXPECT_FALSE(capture.containsText("Vor_FK_XPB XPB thread <Fennick> has finished, tid = " + tid));
  // Once the thread has ended, deletion frees everything (LeakSanitizer).
  latch.release();
  // The thread may still use its clients until this holds, so they must not be removed or deleted
  // earlier.
  ASSERT_TRUE(waitFor([&] { return !connection->isRunning(); }));
  connection->removeClient(hold);
  connection.reset();
  EXPECT_FALSE(capture.containsText(
      "Vor_FK_XPB XPB thread <Fennick> still runs, clients are not deleted, tid = " + tid));
}

// A cached value replayed to a new subscriber runs on the bus thread: although its handler
// runs without the client's lock, it never overlaps a dispatch to the same processor.
TEST_F(ConnectionTest, ReplayNeverOverlapsADispatchToTheSameProcessor) {
  ASSERT_TRUE(service.up());
  CXPBClientConnection connection("Fennick");
  TXPBClient<CTestXPBProxy>& client = *connection.getXPBClient<CTestXPBProxy>();
  connection.runConnection();
  ASSERT_TRUE(waitFor([&] { return client.isXPBConnected(); }));
  SFakeInvoker first(client, log, "first");
  first.handle(ATTRIBUTE_UPDATE_CALLBACK, CoreTest::UPD_ID_Level);
  client.setNotification(first.processor.get(), CoreTest::UPD_ID_Level);
  ASSERT_TRUE(service.waitForSubscription(CoreTest::UPD_ID_Level, 5000));
  CXPBOStream value;
  value.write(1);
  service.setAttribute(CoreTest::UPD_ID_Level, value);
  // Makes sure that the client has the value 1 cached; without it the second subscriber would get
  // no replay.
  ASSERT_TRUE(waitFor([&] { return log.size() == 1; }));

  CTestLatch latch;
  CCallbacksMap map;
  // The first call blocks in the latch and so stays inside the handler. A second call that entered
  // meanwhile would find the inside counter at 1 and set overlapped. The pointer is kept to read
  // both results below.
  COverlapDetector* detector = new COverlapDetector([&] { latch.pass(); });
  map.addCallback(ATTRIBUTE_UPDATE_CALLBACK, CoreTest::UPD_ID_Level, detector, true, true, false);
  {
    CXPBResponseProcessor second(map, &client);
    client.setNotification(&second, CoreTest::UPD_ID_Level);
    // Stored and checked only after the release: an ASSERT here would leave the test with the bus
    // thread still stuck in the latch.
    bool const held = latch.waitHeld(5000);  // the replay, inside its handler
    CXPBOStream next;
    next.write(2);
    // Published while the replay of value 1 is still inside its handler, which is the moment when
    // an overlap could happen.
    service.setAttribute(CoreTest::UPD_ID_Level, next);
    latch.release();
    EXPECT_TRUE(held);
    // The replay and the dispatch of value 2 make two calls. Waiting for both matters, as
    // overlapped proves nothing before the second has run.
    EXPECT_TRUE(waitFor([&] { return detector->calls.load() == 2; }));
    EXPECT_FALSE(detector->overlapped.load());
  }
  connection.stopConnection(0);
}

// Requests, answers, subscriptions and peer up and down from several threads at once.
TEST_F(ConnectionTest, FloodOfTrafficEndsWithoutDeadlock) {
  service.onMethod(CoreTest::UPD_ID_requestEcho, [](CTestService& s, CReceivedRequest const& r) {
    // Mixes both kinds of answer: of the numbers 3, 4 and 5, the request with 3 fails and the
    // other two get an empty response.
    if (r.sequenceNr % 3 == 0) {
      s.fail(r, XPB::RESULT_FAILED);
    } else {
      s.respondEmpty(r, CoreTest::UPD_ID_responseEcho);
    }
  });
  ASSERT_TRUE(service.up());
  CXPBClientConnection connection("Fennick");
  TXPBClient<CTestXPBProxy>& client = *connection.getXPBClient<CTestXPBProxy>();
  CEventLog events;
  CLoggingListener listener(events, "listener");
  connection.runConnection();

  std::atomic<bool> done{false};
  // Takes the service down for about 3 ms and up for about 7 ms, so roughly 40 changes of state
  // pairs fit into the 400 ms. The loop ends after up(), which leaves the service running for the
  // final stop.
  std::thread toggler([&] {
    while (!done) {
      service.down();
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      service.up();
      std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
  });
  std::thread publisher([&] {
    int i = 0;
    while (!done) {
      CXPBOStream value;
      value.write(++i);
      // Every fourth value is sent as invalid, so 4, 8 and 12 are invalid and the values between
      // them valid.
      service.setAttribute(CoreTest::UPD_ID_Level, value,
                           i % 4 == 0 ? XPB::DATA_STATE_INVALID : XPB::DATA_STATE_VALID);
      service.inform(CoreTest::UPD_ID_informationNews, value);
      std::this_thread::yield();
    }
  });

  auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    // Built and destroyed in each round, often while its requests are still open. Answers can
    // therefore arrive for a processor that is already gone, and the client has to cope with that.
    SFakeInvoker invoker(client, log, "flood");
    invoker.handle(RESPONSE_CALLBACK, CoreTest::UPD_ID_responseEcho);
    invoker.handle(REQUEST_FAILED_CALLBACK, ALL_REQUESTS_FAILED_ID);
    invoker.handle(ATTRIBUTE_UPDATE_CALLBACK, CoreTest::UPD_ID_Level);
    invoker.handle(INFORMATION_CALLBACK, CoreTest::UPD_ID_informationNews);
    client.addXPBConnectionListener(&listener);
    client.setNotification(invoker.processor.get(), CoreTest::UPD_ID_Level);
    client.setNotification(invoker.processor.get(), CoreTest::UPD_ID_informationNews);
    for (int i = 0; i < 20; ++i) {
      // The result is ignored on purpose: the service may be down at this moment, and what matters
      // is that the call returns.
      postRequest(client, invoker.processor.get(), &CTestXPBProxy::requestEcho, i,
                  CKXString("flood"));
    }
    CXPBIStream cached;
    client.getAttributeValue(CoreTest::UPD_ID_Level, cached);
    // Even rounds drop one subscription explicitly; odd rounds destroy the processor with both
    // still set, so both ways of ending are used.
    if (rounds % 2 == 0) {
      client.clearNotification(invoker.processor.get(), CoreTest::UPD_ID_informationNews);
    }
    client.removeXPBConnectionListener(&listener);
    ++rounds;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Must come before the joins, since both threads loop until they see it. Both must be joined
  // before their std::thread objects are destroyed, or the program would terminate.
  done = true;
  toggler.join();
  publisher.join();
  connection.stopConnection(0);
  EXPECT_FALSE(connection.isThreadAbandoned());
  // More than 10 rounds in 400 ms means that a round took less than about 40 ms on average, so no
  // call was blocked for long.
  EXPECT_GT(rounds, 10);
  EXPECT_GT(log.size(), 0u);
}

}  // namespace
