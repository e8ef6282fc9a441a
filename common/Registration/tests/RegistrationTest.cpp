// Registration of plugin instances with the browser plugin controller, end to end: the test
// browser embeds the instances, the library's bus thread carries the requests, and a test
// service plays the controller.

#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/BrowserId/CBrowserId.h"
#include "common/Framework/CPluginInstance.h"
#include "common/Framework/NPEntryPoints.h"
#include "common/Framework/tests/module/ModuleTestSupport.h"
#include "interfaces/browser/DSCPBrowserPlugin.h"
#include "interfaces/browser/DSCPBrowserPluginServiceCodec.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/kx/testing/CKXVirtualTime.h"
#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/CTestService.h"

namespace {

namespace Codec = DSCPBrowserPluginServiceCodec;

// The texts must match the traced lines exactly, as the tests search for them and count them.
char const kScope[] = "online_Fennick_common_Framework_CPluginInstance";
char const kNotConnected[] = "Vor_FK_Framework DSCPBrowserPlugin XPB is not connected";
char const kWaiting[] = "Vor_FK_Framework Registration is not yet completed. Waiting for PluginId";
char const kNotReceived[] = "Vor_FK_Framework PluginId was not received from BPC.";
char const kReceived42[] = "Vor_FK_Framework Received PluginId=42";

unsigned int const kRegister = DSCPBrowserPlugin::UPD_ID_requestRegister;
unsigned int const kDeregister = DSCPBrowserPlugin::UPD_ID_requestDeregister;

// Holds the controller that the tests talk to and the bookkeeping for replies that arrive while
// the plugin thread sleeps. A test calls start() first, then bringUp() if the controller is to be
// reachable, and embeds instances after that.
class RegistrationTest : public CPluginTestFixture {
 protected:
  // The test body runs on the thread that constructs the fixture, so the id taken here is that of
  // the thread that will call getPluginID and sleep in it.
  RegistrationTest()
      : browser(mBrowser), capture(mTrace), mPluginThread(KXOperatingSystem::getCurrentTID()) {}

  // Starts the linked-in module (whose clients take their role names now) and makes the
  // controller under `controllerRole`.
  void start(char const* controllerRole = "BrowserPluginCtrl") {
    // Made before the module starts, but not up yet: a test that skips bringUp() sees a controller
    // that never connects.
    mController = &service(DSCPBrowserPlugin::SERVICE_NAME, controllerRole);
    CPluginTestFixture::start({NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue},
                              [](testhost::CTestBrowser& host) { host.setDefaultView(77, 0); });
  }
  void TearDown() override {
    // Runs after every test, so a role name set by one test can't reach the next, even when that
    // test failed half-way.
    CPluginTestFixture::TearDown();
    unsetenv("ROLEPLUGINCTRL");
  }

  CTestService& controller() { return *mController; }

  // The controller comes up and the library's client has heard of it.
  void bringUp() {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(controller().up());
    idle();
    browser.pump();
  }

  testhost::CTestInstance* embed(char const* type,
                                 testhost::CPluginModule::Parameters const& parameters = {}) {
    // A failed creation is reported here, but the embedded instance is returned all the same.
    testhost::CTestInstance* embedded = mModule->newInstance(type, parameters);
    EXPECT_EQ(NPERR_NO_ERROR, embedded->newResult());
    return embedded;
  }
  static CPluginInstance& instanceOf(testhost::CTestInstance* embedded) {
    // The plugin keeps its object in the pdata of the NPP, so this holds only after a successful
    // embed() and before destroy().
    return *static_cast<CPluginInstance*>(embedded->npp()->pdata);
  }

  // Every register request is answered at once with `pluginId`.
  void answerRegistrations(unsigned int pluginId) {
    // The payload is written once and serves each register request that follows, so a test calls
    // this before it asks for the id.
    CXPBOStream payload;
    Codec::writeResponseRegister(payload, pluginId, DSCPBrowserPlugin::eResult(0));
    controller().respondTo(kRegister, DSCPBrowserPlugin::UPD_ID_responseRegister, payload);
  }
  // Answers the one register request received so far with 42, and waits until the reply
  // has been delivered.
  void answerPendingRegistration() {
    // Waits in real time, up to 5 s, because the request travels over the bus thread. The count
    // covers all requests since the last clearRequests(), so earlier ones would end the wait too
    // soon.
    ASSERT_TRUE(controller().waitForRequests(1, 5000));
    CReceivedRequest request;
    ASSERT_TRUE(controller().getLastRequest(kRegister, request));
    CXPBOStream payload;
    Codec::writeResponseRegister(payload, 42, DSCPBrowserPlugin::eResult(0));
    ASSERT_TRUE(controller().respond(request, DSCPBrowserPlugin::UPD_ID_responseRegister, payload));
    idle();
  }
  // With `time`: the reply comes `replyMs` after the request, that is during the plugin
  // thread's sleep that passes that moment.
  void replyAfter(CKXVirtualTime& time, unsigned int replyMs) {
    // The hook also hears the sleeps of other threads, such as the bus thread; only those of the
    // plugin thread count towards the reply time.
    time.onSleep([this, replyMs](size_t, unsigned int ms) {
      if (KXOperatingSystem::getCurrentTID() != mPluginThread || mReplied) return;
      mSleptMs += ms;
      // With replyMs 95 and sleeps of 10 ms, the sum reaches 90 after nine sleeps and 100 in the
      // tenth, which is where the reply is sent.
      if (mSleptMs < replyMs) return;
      // Set before answering, so that a sleep of this thread while it waits for the delivery
      // doesn't answer a second time.
      mReplied = true;
      answerPendingRegistration();
    });
  }
  size_t pluginThreadSleeps(CKXVirtualTime const& time) const {
    size_t count = 0;
    // Adds 1 for each sleep of the plugin thread and 0 for those of others.
    for (SKXSleep const& sleep : time.sleeps()) count += sleep.threadId == mPluginThread;
    return count;
  }

  // The method ids in the order of arrival, so a comparison checks the order and the number of
  // requests together. It goes through mController because controller() is not const.
  std::vector<unsigned int> receivedMethods() const {
    std::vector<unsigned int> methods;
    for (CReceivedRequest const& request : mController->getRequests()) {
      methods.push_back(request.methodId);
    }
    return methods;
  }

  testhost::CTestBrowser& browser;
  CKXTraceCapture& capture;
  // What replyAfter has seen of the plugin thread's sleeps.
  unsigned int mSleptMs = 0;
  bool mReplied = false;

 private:
  int const mPluginThread;
  CTestService* mController = nullptr;
};

// Follows one registration from the embed parameters to the decoded request, then checks that the
// id is remembered.
TEST_F(RegistrationTest, RegistersOnceWithBrowserIdWindowIdParametersAndProcessId) {
  start();
  bringUp();
  answerRegistrations(42);
  // A page's own "BrowserId" or "WebKitWindowID", in any case, would claim another identity:
  // left out.
  CPluginInstance& instance = instanceOf(embed(kRegisteredType, {{"a", "1"},
                                                                 {"BrowserId", "9"},
                                                                 {"WebKitWindowID", "1"},
                                                                 {"browserid", "13"},
                                                                 {"WEBKITWINDOWID", "999"},
                                                                 {"b", "2"}}));
  idle();
  EXPECT_EQ(0, controller().getRequestCount());  // nothing before the id is asked for

  // The first request for the id registers and waits for the automatic answer, hence both the
  // waiting and the received message.
  EXPECT_EQ(42u, instance.getPluginID());
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_MESSAGE, kScope, "getPluginID", kWaiting));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_MESSAGE, kScope, "getPluginID", kReceived42));

  CReceivedRequest request;
  ASSERT_TRUE(controller().getLastRequest(kRegister, request));
  CXPBIStream in;
  request.open(in);
  CKXString mimeType, pluginType;
  TKXVector<DSCPBrowserPlugin::tNameValuePair> pairs;
  int processId = 0;
  // Reads the fields in the order in which they were written; isGood() afterwards shows that the
  // payload held all of them.
  Codec::readRequestRegister(in, mimeType, pluginType, pairs, processId);
  ASSERT_TRUE(in.isGood());
  EXPECT_STREQ(kRegisteredType, mimeType.c_str());
  EXPECT_STREQ(kRegisteredType, pluginType.c_str());
  EXPECT_EQ(KXOperatingSystem::getCurrentPID(), processId);
  // The library's pairs come first. The page's pairs follow in the order in which the parameter
  // map yields them, here b before a although a was given first. 77 is the window that start() set
  // as the default view.
  std::vector<std::pair<std::string, std::string>> const expected = {
      {"BrowserId", std::to_string(CBrowserId::sBrowserId.browserId)},
      {"WebKitWindowID", "77"},
      {"b", "2"},
      {"a", "1"}};
  std::vector<std::pair<std::string, std::string>> sent;
  for (DSCPBrowserPlugin::tNameValuePair const& pair : pairs) {
    sent.emplace_back(pair.name.c_str(), pair.value.c_str());
  }
  EXPECT_EQ(expected, sent);
  // Each of the four refused spellings must have its own warning, with the name as the page wrote
  // it.
  for (char const* name : {"BrowserId", "WebKitWindowID", "browserid", "WEBKITWINDOWID"}) {
    EXPECT_TRUE(capture.containsText(std::string("Vor_FK_Framework Embed parameter ") + name +
                                     " is the library's own and is not sent"))
        << name;
  }

  // Later calls neither register again nor trace.
  capture.clear();
  EXPECT_EQ(42u, instance.getPluginID());
  idle();
  EXPECT_EQ(1, controller().getRequestCount());
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(RegistrationTest, ControllerRoleComesFromTheEnvironment) {
  // Must come before start(), where the clients take their role names.
  setenv("ROLEPLUGINCTRL", "OtherPluginCtrl", 1);
  start("OtherPluginCtrl");
  bringUp();
  answerRegistrations(42);
  // The id can only arrive if the client looked for the controller under the changed role.
  EXPECT_EQ(42u, instanceOf(embed(kRegisteredType)).getPluginID());
}

// The received flag is checked before the first sleep, after each of 10 sleeps of 10 ms and
// after each of 10 sleeps of 100 ms.
TEST_F(RegistrationTest, WaitForTheReplyIsBounded) {
  // One reply time with the id, the number of sleeps and the total sleep that it must lead to.
  struct SCase {
    unsigned int replyMs;
    unsigned int pluginId;
    size_t sleeps;
    unsigned long long sleptMs;
  };
  // 95 ms falls into the tenth short sleep, at 100 ms. 450 ms takes the ten short and four long
  // sleeps, 100 + 400 = 500 ms. 1100 ms is reached in the very last sleep and is still noticed,
  // while 1200 ms is never reached.
  SCase const cases[] = {
      {95, 42, 10, 100}, {450, 42, 14, 500}, {1100, 42, 20, 1100}, {1200, 0, 20, 1100}};
  start();
  bringUp();
  for (SCase const& c : cases) {
    SCOPED_TRACE("reply after " + std::to_string(c.replyMs) + " ms");
    // answerPendingRegistration() waits for one request, so those of the previous case must be
    // gone.
    controller().clearRequests();
    // A new instance for each case, because one that has its id would not wait again.
    CPluginInstance& instance = instanceOf(embed(kRegisteredType));
    {
      CKXVirtualTime time;
      replyAfter(time, c.replyMs);
      // Starts the reply clock anew for this case; the hook reads both members at each sleep of
      // the plugin thread.
      mSleptMs = 0;
      mReplied = false;
      capture.clear();
      EXPECT_EQ(c.pluginId, instance.getPluginID());
      EXPECT_EQ(c.sleeps, pluginThreadSleeps(time));
      EXPECT_EQ(c.sleptMs, time.totalSleptMs());
      EXPECT_EQ(c.pluginId != 0 ? 1u : 0u, capture.count(kReceived42));
      EXPECT_EQ(c.pluginId != 0 ? 0u : 1u, capture.count(kNotReceived));
    }
    // Only the case without an id goes on, since its request is still unanswered.
    if (c.pluginId != 0) continue;
    // A reply after the wait: a later call returns it at once, without a message.
    answerPendingRegistration();
    CKXVirtualTime time;
    capture.clear();
    EXPECT_EQ(42u, instance.getPluginID());
    EXPECT_TRUE(time.sleeps().empty());
    EXPECT_TRUE(capture.lines().empty());
  }
}

// The controller exists but is not brought up, so the wait ends before a request is sent.
TEST_F(RegistrationTest, ControllerThatNeverConnectsIsWaitedForOnce) {
  start();
  CPluginInstance& instance = instanceOf(embed(kRegisteredType));
  CKXVirtualTime time;
  EXPECT_EQ(0u, instance.getPluginID());
  // The connection wait: 5 x 10 ms, then 9 x 100 ms; no wait for a reply.
  EXPECT_EQ(14u, pluginThreadSleeps(time));
  // 5 x 10 ms + 9 x 100 ms = 950 ms.
  EXPECT_EQ(950u, time.totalSleptMs());
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kScope, "getPluginID", kNotConnected));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kScope, "getPluginID", kNotReceived));
  EXPECT_EQ(0u, capture.count(kWaiting));

  // Connected now, yet no later call registers or waits.
  bringUp();
  capture.clear();
  // The registration object would try again here, as a failed attempt doesn't count as sent; that
  // no request arrives shows that the instance itself has given up.
  EXPECT_EQ(0u, instance.getPluginID());
  idle();
  // Still the 14 sleeps of the first call: the second one added none.
  EXPECT_EQ(14u, pluginThreadSleeps(time));
  EXPECT_EQ(0, controller().getRequestCount());
  EXPECT_EQ(0u, capture.count(kNotConnected));
  // The missing id is reported again by the second call, unlike the missing connection.
  EXPECT_EQ(1u, capture.count(kNotReceived));
}

// A deregister request needs both an id to name and a controller that is connected when the
// instance is destroyed.
TEST_F(RegistrationTest, DestructionDeregistersOnlyWhenConnectedAndRegistered) {
  struct SCase {
    char const* name;
    bool askForId;
    bool answer;
    bool downBeforeDestroy;
    std::vector<unsigned int> requests;
  };
  // Without a call for the id there is no registration to undo. Without a reply the register
  // request did go out, but there is no id to deregister. With the controller gone, only the
  // earlier register request is on record.
  SCase const cases[] = {
      {"registered", true, true, false, {kRegister, kDeregister}},
      {"registered, controller gone", true, true, true, {kRegister}},
      {"never asked for its id", false, true, false, {}},
      {"no reply", true, false, false, {kRegister}},
  };
  start();
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    bringUp();
    // An automatic answer set up by an earlier case would otherwise also serve the one that must
    // get no reply.
    controller().clearMethod(kRegister);
    if (c.answer) answerRegistrations(42);
    // The list compared at the end must hold this case's requests alone.
    controller().clearRequests();
    testhost::CTestInstance* embedded = embed(kRegisteredType);
    if (c.askForId) {
      // Only the unanswered wait runs on virtual time; an answer comes in real time.
      std::unique_ptr<CKXVirtualTime> time(c.answer ? nullptr : new CKXVirtualTime);
      EXPECT_EQ(c.answer ? 42u : 0u, instanceOf(embedded).getPluginID());
    }
    idle();
    // The connection's end has to reach the library's client before the instance is destroyed,
    // hence the idle().
    if (c.downBeforeDestroy) {
      controller().down();
      idle();
    }
    EXPECT_EQ(NPERR_NO_ERROR, embedded->destroy());
    idle();
    EXPECT_EQ(c.requests, receivedMethods());
    // Two expected requests mark the one case that deregisters; its payload must name the id that
    // the controller gave out.
    if (c.requests.size() == 2) {
      CReceivedRequest request;
      ASSERT_TRUE(controller().getLastRequest(kDeregister, request));
      CXPBIStream in;
      request.open(in);
      unsigned int pluginId = 0;
      Codec::readRequestDeregister(in, pluginId);
      EXPECT_TRUE(in.isGood());
      EXPECT_EQ(42u, pluginId);
    }
    // Every case starts with bringUp(), so the controller goes down at the end of each, also where
    // it is down already.
    controller().down();
    idle();
  }
}

TEST_F(RegistrationTest, InstanceWithoutRegistrationNeverTalksToTheController) {
  start();
  bringUp();
  answerRegistrations(42);
  testhost::CTestInstance* embedded = embed(kPlainType);
  // The message names the instance by its NPP. The fixed text has about 90 characters, so the
  // pointer fits into the 160 as well.
  char text[160];
  snprintf(text, sizeof(text),
           "Vor_FK_Framework PluginId requested by plugin instance %p while registration was not "
           "required",
           static_cast<void*>(embedded->npp()));
  // Asked twice because the message is expected at each call, not just at the first.
  EXPECT_EQ(0u, instanceOf(embedded).getPluginID());
  EXPECT_EQ(0u, instanceOf(embedded).getPluginID());
  EXPECT_EQ(2u, capture.count(text));
  EXPECT_EQ(NPERR_NO_ERROR, embedded->destroy());
  idle();
  // Checked after destruction, so it covers deregistering as well as registering.
  EXPECT_EQ(0, controller().getRequestCount());
}

}  // namespace
