// The profile-header upload, the profile events and the account log-out of the EFI plugin,
// and what its callbacks may do to it.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/vehicle/DCARQLMPiaOnlineProfileControl.h"
#include "interfaces/vehicle/DConnQLMCAB.h"
#include "interfaces/vehicle/DConnQLMCABServiceCodec.h"
#include "interfaces/vehicle/SPUsso.h"
#include "interfaces/vehicle/SPUssoServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "plugins/EFI/tests/EfiPluginFixture.h"

namespace {

using efitest::EfiPluginTest;
using efitest::kMimeType;
using testhost::CVariant;

// Serves as the key both for the steps the simulated CAB publishes and for the data state an
// attribute is sent with.
unsigned int const kAgentStatus = DConnQLMCAB::UPD_ID_AttrCabAgentStatus;

// Scripts the CAB and account services and reads the fields of their answers. Both scripting
// helpers replace the whole scenario, so behaviour set by an earlier call does not carry over.
class EfiProfileTest : public EfiPluginTest {
 protected:
  // Queues one agent status per step; nothing is published until stepCab() is called, so a test
  // decides when each status arrives.
  void agentSteps(std::vector<unsigned long long> const& statuses,
                  std::map<unsigned int, SRequestBehaviour> const& requests = {}) {
    SCabScenario scenario;
    for (unsigned long long status : statuses) scenario.steps.push_back({kAgentStatus, status});
    scenario.requests = requests;
    mCab.setScenario(scenario);
  }
  // piaUploadHeader(operation, callback) has been answered with the CAB id `cabId`.
  void started(char const* operation, CJSFunction* callback, unsigned short cabId) {
    // Waits for the trace line that shows the plugin has the CAB id. An agent status published
    // earlier could not be matched to this upload. Ids count up over the uploads of a test, so the
    // second start expects 2.
    callOk("piaUploadHeader", {CVariant(operation), CVariant(callback)});
    std::string const received = "Vor_FK_EFI Received CabId " + std::to_string(cabId);
    ASSERT_TRUE(pumpUntil([&] { return linesContaining(received.c_str()) > 0; }));
  }
  // A failed ASSERT in here leaves only this helper and marks the test as failed; the calling test
  // goes on.
  void stepCab() {
    ASSERT_TRUE(mCab.step());
    settle();
  }
  // The index n picks the call of the callback, counted from 0, and not the argument.
  static CVariant status(CJSFunction const* callback, size_t n = 0) {
    return member(argument(callback, n), "status");
  }
  static CVariant errorCode(CJSFunction const* callback, size_t n = 0) {
    return member(argument(callback, n), "errorCode");
  }
  void usso(std::map<unsigned int, SRequestBehaviour> const& requests, unsigned short result = 0) {
    SUssoScenario scenario;
    scenario.requests = requests;
    scenario.result = result;
    mUsso.setScenario(scenario);
  }
};

TEST_F(EfiProfileTest, TheUploadEndsWithItsAgent) {
  // Status 2 leaves the upload waiting and 10 ends it with success, which the page sees as status
  // 0.
  agentSteps({2, 10});
  ASSERT_TRUE(mCab.up());
  CJSFunction* callback = newCallback();
  started("export", callback, 1);
  CReceivedRequest request;
  ASSERT_TRUE(mCab.getLastRequest(DConnQLMCAB::UPD_ID_requestStartCabAgent, request));
  CXPBIStream in;
  request.open(in);
  DConnQLMCAB::eAppID appId{};
  bool start = false;
  DConnQLMCABServiceCodec::readRequestStartCabAgent(in, appId, start);
  // The operation chooses the agent: "export" starts 178 and "import", further down, 176.
  EXPECT_EQ(178u, static_cast<unsigned int>(appId));
  EXPECT_TRUE(start);
  stepCab();  // 2: still running
  EXPECT_EQ(0u, callback->callCount());
  stepCab();  // 10: finished
  ASSERT_TRUE(waitForCalls(callback));
  EXPECT_EQ(CVariant(0), status(callback));

  // Agent status 5 ends an upload as failed, and the page receives status 2. This is the second
  // start, so its CAB id is 2.
  agentSteps({5});
  CJSFunction* failed = newCallback();
  started("import", failed, 2);
  ASSERT_TRUE(mCab.getLastRequest(DConnQLMCAB::UPD_ID_requestStartCabAgent, request));
  request.open(in);
  DConnQLMCABServiceCodec::readRequestStartCabAgent(in, appId, start);
  EXPECT_EQ(176u, static_cast<unsigned int>(appId));
  stepCab();
  ASSERT_TRUE(waitForCalls(failed));
  EXPECT_EQ(CVariant(2), status(failed));
  // The finished upload no longer listens: the second agent's end did not call the first callback
  // again.
  EXPECT_EQ(1u, callback->callCount());
}

TEST_F(EfiProfileTest, TheUploadAnswersAtOnceWhenItCannotStart) {
  CJSFunction* unknown = newCallback();
  // Operation names are matched with their case, so "Export" is unknown and gives status 1 before
  // the call returns.
  callOk("piaUploadHeader", {CVariant("Export"), CVariant(unknown)});
  ASSERT_EQ(1u, unknown->callCount());
  EXPECT_EQ(CVariant(1), status(unknown));
  {
    // The CAB service is down in this test, so the wait for it runs in virtual time. The page then
    // gets status 2, which sets a missing connection apart from an unknown operation.
    useVirtualTime();
    CJSFunction* unconnected = newCallback();
    callOk("piaUploadHeader", {CVariant("export"), CVariant(unconnected)});
    ASSERT_EQ(1u, unconnected->callCount());
    EXPECT_EQ(CVariant(2), status(unconnected));
  }
  EXPECT_EQ(0, mCab.getRequestCount());
}

TEST_F(EfiProfileTest, AFailedAgentStartAnswersStatusTwo) {
  // The CAB is up and receives the start request but fails it, so the answer comes later and not
  // inside the call. The page cannot tell it from a missing connection, as both give status 2.
  agentSteps({}, {{DConnQLMCAB::UPD_ID_requestStartCabAgent, {ERequestMode::FAIL, 3}}});
  ASSERT_TRUE(mCab.up());
  CJSFunction* callback = newCallback();
  callOk("piaUploadHeader", {CVariant("export"), CVariant(callback)});
  ASSERT_TRUE(waitForCalls(callback));
  EXPECT_EQ(CVariant(2), status(callback));
}

TEST_F(EfiProfileTest, ProfileStatesBecomeEvents) {
  SPiaScenario scenario;
  // Call 0 of each listener comes from the service coming up, so these steps are read from call 1
  // on. Upload state 3 gives status 0, and the unknown 7 gives 2 together with a warning. Download
  // state 1 gives 1, and 4 gives 2.
  scenario.steps = {{DCARQLMPiaOnlineProfileControl::UPD_ID_PIAUploadProfileState, 3},
                    {DCARQLMPiaOnlineProfileControl::UPD_ID_PIAUploadProfileState, 7},
                    {DCARQLMPiaOnlineProfileControl::UPD_ID_PIADownloadProfileState, 1},
                    {DCARQLMPiaOnlineProfileControl::UPD_ID_PIADownloadProfileState, 4}};
  mPia.setScenario(scenario);
  CJSFunction* upload = newCallback();
  CJSFunction* download = newCallback();
  call(mPlugin, "addNotificationOnEvent", {CVariant("piaUploadProfileState"), CVariant(upload)});
  call(mPlugin, "addNotificationOnEvent",
       {CVariant("piaDownloadProfileState"), CVariant(download)});
  ASSERT_TRUE(mPia.up());  // both states 0
  // The initial states are awaited before the first step, so that the call numbers checked below
  // are fixed.
  ASSERT_TRUE(waitForCalls(upload));
  ASSERT_TRUE(waitForCalls(download));
  for (int n = 0; n < 4; ++n) ASSERT_TRUE(mPia.step());
  ASSERT_TRUE(waitForCalls(upload, 3));
  ASSERT_TRUE(waitForCalls(download, 3));
  EXPECT_EQ(CVariant(0), status(upload, 0));
  EXPECT_EQ(CVariant(0), status(upload, 1));
  EXPECT_EQ(CVariant(2), status(upload, 2));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_EFI State of PIAUploadProfile is unknown"));
  EXPECT_EQ(CVariant(1), status(download, 1));
  EXPECT_EQ(CVariant(2), status(download, 2));
}

// A message whose data state is not valid reaches no page: the upload it would end still waits
// and is ended by the same message when valid. The log-out without its service answers -1.
TEST_F(EfiProfileTest, InvalidStatesAndAMissingServiceReportNoSuccess) {
  using DCARQLMPiaOnlineProfileControl::UPD_ID_PIADownloadProfileState;
  using DCARQLMPiaOnlineProfileControl::UPD_ID_PIAUploadProfileState;
  ASSERT_TRUE(mCab.up());
  ASSERT_TRUE(mPia.up());
  settle();
  // The agent of a started upload reports `agentStatus` in `state`.
  auto agent = [&](unsigned long long agentStatus, XPB::DataStateType state) {
    // Starts from the current scenario, so only the data state and the next step change between
    // the invalid message and its valid repeat.
    SCabScenario scenario = mCab.getScenario();
    scenario.attributes[kAgentStatus] = {true, state};
    scenario.steps = {{kAgentStatus, agentStatus}};
    mCab.setScenario(scenario);
    stepCab();
  };
  auto upload = [&](char const* operation, unsigned short cabId) {
    CJSFunction* callback = newCallback();
    started(operation, callback, cabId);
    return callback;
  };
  // The profile service publishes both states, `id` with `value` in `state`.
  auto profile = [&](unsigned int id, unsigned int value, XPB::DataStateType state) {
    SPiaScenario scenario = mPia.getScenario();
    if (id == UPD_ID_PIAUploadProfileState) {
      scenario.piaUploadProfileState =
          static_cast<DCARQLMPiaOnlineProfileControl::PIAUploadState>(value);
    } else {
      scenario.piaDownloadProfileState =
          static_cast<DCARQLMPiaOnlineProfileControl::PIADownloadState>(value);
    }
    // Drops the data state an earlier call set for the other profile state, so only `id` is sent
    // in `state`.
    scenario.attributes.clear();
    scenario.attributes[id] = {true, state};
    mPia.setScenario(scenario);
    settle();
  };
  // Registering alone does not call the listener: the cases below still count no call after it,
  // although the service has already published its states.
  auto event = [&](char const* name) {
    CJSFunction* callback = newCallback();
    call(mPlugin, "addNotificationOnEvent", {CVariant(name), CVariant(callback)});
    return callback;
  };
  CJSFunction* finished = nullptr;
  CJSFunction* failed = nullptr;
  CJSFunction* uploaded = nullptr;
  CJSFunction* downloaded = nullptr;
  struct Case {
    char const* name;
    // Sends the message in an invalid state (or calls without the service); the page function
    // that would hear of it.
    std::function<CJSFunction*()> invalid;
    char const* warning;
    // What that function receives at once, undefined for nothing.
    CVariant atOnce;
    // The same message in the valid state, and what the function then receives; none for
    // the log-out.
    std::function<void()> valid;
    CVariant afterValid;
  };
  // The order of the rows matters. The two uploads expect the CAB ids 1 and 2, so they must run
  // first and in this sequence, and the log-out switches the rest of the test to virtual time.
  std::vector<Case> const cases = {
      {"agent finished, invalid",
       [&] {
         finished = upload("export", 1);
         agent(10, XPB::DATA_STATE_INVALID);
         return finished;
       },
       "Vor_FK_EFI State of AttrCabAgentStatus is invalid", CVariant(),
       [&] { agent(10, XPB::DATA_STATE_VALID); }, CVariant(0)},
      {"agent failed, invalid",
       [&] {
         failed = upload("import", 2);
         agent(5, XPB::DATA_STATE_INVALID);
         return failed;
       },
       "Vor_FK_EFI State of AttrCabAgentStatus is invalid", CVariant(),
       [&] { agent(5, XPB::DATA_STATE_VALID); }, CVariant(2)},
      {"upload state 3, invalid",
       [&] {
         uploaded = event("piaUploadProfileState");
         profile(UPD_ID_PIAUploadProfileState, 3, XPB::DATA_STATE_INVALID);
         return uploaded;
       },
       "Vor_FK_EFI State of PIAUploadProfile is invalid", CVariant(),
       [&] { profile(UPD_ID_PIAUploadProfileState, 3, XPB::DATA_STATE_VALID); }, CVariant(0)},
      {"download state 4, invalid",
       [&] {
         downloaded = event("piaDownloadProfileState");
         profile(UPD_ID_PIADownloadProfileState, 4, XPB::DATA_STATE_INVALID);
         return downloaded;
       },
       "Vor_FK_EFI State of PIADownloadProfile is invalid", CVariant(),
       [&] { profile(UPD_ID_PIADownloadProfileState, 4, XPB::DATA_STATE_VALID); }, CVariant(2)},
      // Last: it waits for the account service in virtual time.
      {"log-out, account service down",
       [&] {
         useVirtualTime();
         CJSFunction* callback = newCallback();
         callOk("ussoLogOut", {CVariant(callback)});
         return callback;
       },
       "Vor_FK_EFI Usso XPB is not connected", CVariant(-1), nullptr, CVariant()},
  };
  for (Case const& c : cases) {
    mTrace.clear();
    CJSFunction* callback = c.invalid();
    settle();
    // Only the log-out row has no valid message, and its answer carries errorCode where the others
    // carry status.
    char const* const field = c.valid == nullptr ? "errorCode" : "status";
    if (c.atOnce.isVoid()) {
      EXPECT_EQ(0u, callback->callCount()) << c.name;
    } else {
      // ASSERT is needed because the next line reads the argument of a call that has to exist.
      ASSERT_EQ(1u, callback->callCount()) << c.name;
      EXPECT_EQ(c.atOnce, member(argument(callback), field)) << c.name;
    }
    EXPECT_TRUE(mTrace.containsText(c.warning)) << c.name;
    if (c.valid == nullptr) continue;
    // Taken after the invalid message, so the call that follows is the one caused by the valid
    // message.
    size_t const before = callback->callCount();
    c.valid();
    // A missing call is recorded and the row is left, since there would be no argument to read,
    // but the remaining rows still run.
    if (!waitForCalls(callback, before + 1)) {
      ADD_FAILURE() << c.name << ": the valid message reached no one";
      continue;
    }
    EXPECT_EQ(c.afterValid, member(argument(callback, before), field)) << c.name;
  }
  // The account service was never brought up, so the -1 came from the plugin itself and not from
  // an answer.
  EXPECT_EQ(0, mUsso.getRequestCount());
}

TEST_F(EfiProfileTest, LogOutIsAnsweredOnceAtATime) {
  // The service's result reaches the page unchanged, so 5 arrives as errorCode 5.
  usso({}, 5);
  ASSERT_TRUE(mUsso.up());
  CJSFunction* answered = newCallback();
  callOk("ussoLogOut", {CVariant(answered)});
  ASSERT_TRUE(waitForCalls(answered));
  EXPECT_EQ(CVariant(5), errorCode(answered));

  usso({{SPUsso::UPD_ID_requestLogOut, {ERequestMode::HOLD, 0}}}, 0);
  CJSFunction* first = newCallback();
  CJSFunction* second = newCallback();
  callOk("ussoLogOut", {CVariant(first)});
  // The total of 2 includes the log-out answered above. Waiting for it makes sure the first
  // request is pending before the second call is made.
  ASSERT_TRUE(mUsso.waitForRequests(2, 5000));
  callOk("ussoLogOut", {CVariant(second)});
  // One object has at most one log-out under way. The second is refused with -1 inside its own
  // call, and the first goes on waiting undisturbed.
  ASSERT_EQ(1u, second->callCount());
  EXPECT_EQ(CVariant(-1), errorCode(second));
  EXPECT_EQ(0u, first->callCount());
  // The holding behaviour is replaced before the release, so that the released request is answered
  // with 0.
  usso({}, 0);
  mUsso.releaseHeld();
  ASSERT_TRUE(waitForCalls(first));
  EXPECT_EQ(CVariant(0), errorCode(first));

  usso({{SPUsso::UPD_ID_requestLogOut, {ERequestMode::FAIL, 3}}});
  CJSFunction* failed = newCallback();
  callOk("ussoLogOut", {CVariant(failed)});
  ASSERT_TRUE(waitForCalls(failed));
  // A failed request gives the same -1 as a refused one, so the page sees one value for a log-out
  // that was not carried out.
  EXPECT_EQ(CVariant(-1), errorCode(failed));
}

// A log-out started from inside the answer's callback is not refused as one in progress.
TEST_F(EfiProfileTest, ALogOutFromItsOwnCallbackIsSent) {
  ASSERT_TRUE(mUsso.up());
  CJSFunction* again = newCallback();
  CJSFunction* first = newCallback();
  // The new log-out is called while the first answer is still being delivered. It succeeds only if
  // the plugin has let go of the first before it runs the callback; otherwise `again` would get
  // -1.
  first->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    call(mPlugin, "ussoLogOut", {CVariant(again)});
    return true;
  });
  callOk("ussoLogOut", {CVariant(first)});
  ASSERT_TRUE(waitForCalls(again));
  EXPECT_EQ(CVariant(0), errorCode(again));
}

// Failures reach every invoker of the client: one object's failed log-out leaves another's
// pending one waiting for its own answer.
TEST_F(EfiProfileTest, OneObjectsFailedLogOutLeavesTheOthersPending) {
  // The service's handler and the test body both use this state, and the handler need not run on
  // the test's thread, hence the atomic counter and the mutex.
  std::atomic<int> seen{0};
  std::vector<CReceivedRequest> held;
  std::mutex heldMutex;
  mUsso.onMethod(SPUsso::UPD_ID_requestLogOut,
                 [&](CTestService& peer, CReceivedRequest const& request) {
                   // The first request is kept unanswered and later ones fail with 3, so the order
                   // of arrival decides which object's log-out fails.
                   if (seen++ == 0) {
                     std::lock_guard<std::mutex> lock(heldMutex);
                     held.push_back(request);
                   } else {
                     peer.fail(request, 3);
                   }
                 });
  ASSERT_TRUE(mUsso.up());
  CVariant const other = embed(kMimeType);
  CJSFunction* pending = newCallback();
  CJSFunction* failing = newCallback();
  call(other, "ussoLogOut", {CVariant(pending)});
  // The other object's request has to arrive first, as the handler keeps only that one.
  ASSERT_TRUE(mUsso.waitForRequests(1, 5000));
  callOk("ussoLogOut", {CVariant(failing)});
  ASSERT_TRUE(waitForCalls(failing));
  EXPECT_EQ(CVariant(-1), errorCode(failing));
  // Leaves time for a wrongly delivered failure to show up before the pending callback is checked.
  settle();
  EXPECT_EQ(0u, pending->callCount());
  CXPBOStream payload;
  // The last value is the result, and the page gets it as errorCode 4, which differs from the -1
  // of the failure and so proves that the pending call got its own answer.
  SPUssoServiceCodec::writeResponseLogOut(payload, 0, 4);
  {
    std::lock_guard<std::mutex> lock(heldMutex);
    ASSERT_EQ(1u, held.size());
    ASSERT_TRUE(mUsso.respond(held[0], SPUsso::UPD_ID_responseLogOut, payload));
  }
  ASSERT_TRUE(waitForCalls(pending));
  EXPECT_EQ(CVariant(4), errorCode(pending));
}

// Everything pending when the object goes is released without a call.
TEST_F(EfiProfileTest, DestructionReleasesWhatWaits) {
  STeleAppScenario teleApp;
  teleApp.functions["FileDownload"] = {1, "", 0};
  mTeleApp.setScenario(teleApp);
  // Without the backend no transfer reports follow, so the first download stays registered and its
  // progress callback stays waiting.
  mTeleApp.setConnectedAppsBackend(nullptr);
  bringUpTeleApp();
  ASSERT_TRUE(mUsso.up());
  std::vector<CJSFunction*> callbacks;
  // In order: the answer and the progress of a running download, a plain function call, a second
  // download, the upload and the log-out.
  for (int n = 0; n < 6; ++n) callbacks.push_back(newCallback());
  // A running download: answered, its progress still to come.
  callOk("startFileDownload",
         {CVariant(callbacks[0]), CVariant("http://h/f"), CVariant("/f"), CVariant(callbacks[1])});
  ASSERT_TRUE(waitForCalls(callbacks[0]));
  STeleAppScenario held = teleApp;
  held.requests[DTeleAppCAB::UPD_ID_requestEfiFunctionSyncCall] = {ERequestMode::HOLD, 0};
  mTeleApp.setScenario(held);
  SCabScenario cab;
  cab.requests[DConnQLMCAB::UPD_ID_requestStartCabAgent] = {ERequestMode::HOLD, 0};
  mCab.setScenario(cab);
  SUssoScenario usso;
  usso.requests[SPUsso::UPD_ID_requestLogOut] = {ERequestMode::HOLD, 0};
  mUsso.setScenario(usso);
  callOk("getCruisingRange", {CVariant(callbacks[2])});
  callOk("startFileDownload",
         {CVariant(callbacks[3]), CVariant("http://h/g"), CVariant("/g"), CVariant::null()});
  callOk("piaUploadHeader", {CVariant("export"), CVariant(callbacks[4])});
  callOk("ussoLogOut", {CVariant(callbacks[5])});
  // Destruction must meet requests that are really under way, so the test waits until the services
  // hold two function calls, one agent start and one log-out.
  ASSERT_TRUE(pumpUntil([&] {
    return mTeleApp.getHeldCount() == 2 && mCab.getHeldCount() == 1 && mUsso.getHeldCount() == 1;
  }));
  // Gives up the test's own reference to the plugin object before the instance is destroyed.
  mPlugin = CVariant();
  ASSERT_EQ(NPERR_NO_ERROR, lastInstance()->destroy());
  // The scenarios are replaced before the release, so the held requests now get ordinary answers,
  // which arrive after the object has gone.
  mTeleApp.setScenario(teleApp);
  mTeleApp.releaseHeld();
  mCab.setScenario(SCabScenario());
  mCab.releaseHeld();
  mUsso.setScenario(SUssoScenario());
  mUsso.releaseHeld();
  settle();
  // The first callback keeps the single call it got before the destruction; the other five are
  // never called.
  EXPECT_EQ(1u, callbacks[0]->callCount());
  for (int n = 1; n < 6; ++n) EXPECT_EQ(0u, callbacks[n]->callCount()) << n;
}

TEST_F(EfiProfileTest, ACallbackMayEndTheInstanceInsideAnAnswer) {
  STeleAppScenario teleApp;
  teleApp.functions["GetCruisingRange"] = {1, "Range=1", 0};
  mTeleApp.setScenario(teleApp);
  bringUpTeleApp();
  CJSFunction* callback = newCallback();
  // The instance is destroyed while the plugin is still delivering the answer, so its code must
  // not touch the object after the callback returns.
  callback->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    mPlugin = CVariant();
    lastInstance()->destroy();
    return true;
  });
  callOk("getCruisingRange", {CVariant(callback)});
  ASSERT_TRUE(waitForCalls(callback));
  // There is no value to check: the test passes if the remaining work runs through without
  // touching the destroyed object.
  settle();
}

TEST_F(EfiProfileTest, AProgressCallbackMayEndTheInstance) {
  STeleAppScenario teleApp;
  teleApp.functions["FileDownload"] = {1, "", 0};
  mTeleApp.setScenario(teleApp);
  bringUpTeleApp();
  CJSFunction* progress = newCallback();
  // Here the instance goes during the first progress report, while the download is still
  // registered and its end report is yet to come.
  progress->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    mPlugin = CVariant();
    lastInstance()->destroy();
    return true;
  });
  callOk("startFileDownload",
         {CVariant::null(), CVariant("http://h/f"), CVariant("/f"), CVariant(progress)});
  ASSERT_TRUE(waitForCalls(progress));
  settle();
  // A full transfer gives two reports, as in the download tests; the single call shows that the
  // end report no longer reaches the page.
  EXPECT_EQ(1u, progress->callCount());
}

}  // namespace
