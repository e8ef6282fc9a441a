// The web-app management plugin of libfennick.so, loaded through the test browser's loader,
// against the simulated app installation, download manager, vehicle-data and presentation
// control services on the process's one bus.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/FixedPaths/FixedPaths.h"
#include "interfaces/browser/SPMainBrowserPresCtrl.h"
#include "interfaces/vehicle/DConnTRVDUMM.h"
#include "interfaces/vehicle/DConnTRVFennick.h"
#include "interfaces/vehicle/SPRdc.h"
#include "platform/kx/testing/CKXDescriptorLimit.h"
#include "testing/files/TestFiles.h"
#include "testing/host/CJSArray.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/TProxyOnBus.h"
#include "testing/services/simulated/CSimulatedDumm.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedPresCtrl.h"
#include "testing/services/simulated/CSimulatedRdc.h"

namespace {

using TestFiles::makeDirs;
using TestFiles::makeLink;
using TestFiles::removeTree;
using TestHost::CVariant;

char const kMimeType[] = "application/x-trv-bamplugin";
char const kNotFound[] = "was not found in callback data map. Callback will not be called.";

// The state is passed as a plain number so that rows stay short. The expected events show how the
// page sees it: 2 arrives as transferState 1, 6 and 11 as 0, and 7 as 2.
DConnTRVDUMM::STransfer transfer(unsigned short id, unsigned int state, unsigned int total,
                                 unsigned int processed) {
  DConnTRVDUMM::STransfer t;
  t.transferId = id;
  t.state = static_cast<DConnTRVDUMM::ETransferState>(state);
  t.totalLength = total;
  t.processedLength = processed;
  return t;
}

// SetUp embeds the plugin while the simulated services are still down. A test first sets its
// scenarios and then calls bringUpAll(), so that the first values and replies the plugin gets
// already follow them; a test that never calls it sees the plugin without services. Page calls go
// through ask() or resultOf(), which add the two callbacks and turn the outcome into text.
class BAMPluginTest : public CPluginTestFixture {
 protected:
  // The two callbacks of one request.
  struct SAnswer {
    CJSFunction* ok;
    CJSFunction* err;
  };

  void SetUp() override {
    start();
    embedPlugin(kMimeType);
  }
  // A failed ASSERT leaves only this helper; the calling test goes on.
  void bringUpAll() {
    ASSERT_TRUE(mRdc.up());
    ASSERT_TRUE(mDumm.up());
    ASSERT_TRUE(mFennick.up());
    ASSERT_TRUE(mPresCtrl.up());
    settle();
  }

  // `method` of `plugin` with `arguments`, then ok and err.
  SAnswer ask(CVariant const& plugin, char const* method, std::vector<CVariant> arguments) {
    // The callbacks are appended last, ok before err, which is the order in which the page methods
    // take them.
    SAnswer answer{newCallback(), newCallback()};
    arguments.push_back(CVariant(answer.ok));
    arguments.push_back(CVariant(answer.err));
    // Tells only that the call itself went through. Whether the request succeeded is seen later
    // from the callback that ran.
    bool succeeded = false;
    call(plugin, method, arguments, &succeeded);
    EXPECT_TRUE(succeeded) << method;
    return answer;
  }
  SAnswer ask(char const* method, std::vector<CVariant> arguments = {}) {
    return ask(mPlugin, method, std::move(arguments));
  }
  // Either callback ends the wait, so a test that expects ok does not sit out the whole time when
  // err comes instead.
  bool answered(SAnswer const& answer) {
    return pumpUntil([&] { return answer.ok->callCount() + answer.err->callCount() > 0; });
  }
  // "ok(...)" or "err(...)" with the object the callback received; "" when none ran.
  std::string result(SAnswer const& answer) const {
    // Exactly one call of exactly one callback counts. A request answered twice, or through both,
    // gives "" just like an unanswered one, so a matching text also proves that there was a single
    // answer.
    if (answer.ok->callCount() == 1 && answer.err->callCount() == 0) {
      return "ok(" + json(argument(answer.ok)) + ")";
    }
    if (answer.err->callCount() == 1 && answer.ok->callCount() == 0) {
      return "err(" + json(argument(answer.err)) + ")";
    }
    return "";
  }
  std::string resultOf(char const* method, std::vector<CVariant> arguments = {}) {
    SAnswer const answer = ask(method, std::move(arguments));
    // Not fatal: an unanswered request goes on to give "", which then fails the caller's
    // comparison too.
    EXPECT_TRUE(answered(answer)) << method;
    return result(answer);
  }

  // A page value as JSON, members in the order they were set.
  std::string json(CVariant const& value) const {
    if (value.isNull()) return "null";
    if (value.isVoid()) return "undefined";
    if (value.isBool()) return value.toBool() ? "true" : "false";
    if (value.isNumber()) {
      char text[32];
      // Seventeen digits keep whole numbers whole: 5242880 prints as such, where the default
      // precision of %g would give 5.24288e+06.
      std::snprintf(text, sizeof text, "%.17g", value.toDouble());
      return text;
    }
    // Quotes inside the text are not escaped, so the stored list ["a","b"] appears raw between the
    // outer quotes. Expected texts have to be written the same way.
    if (value.isString()) return "\"" + value.toString() + "\"";
    TestHost::CJSObject* object = TestHost::CJSObject::fromNPObject(value.toObject());
    if (object == nullptr) return "?";
    std::string out;
    // An array is an object of the host as well, so it has to be recognised before the member loop
    // below.
    if (auto* array = dynamic_cast<TestHost::CJSArray*>(object)) {
      for (int32_t k = 0; k < array->length(); ++k) {
        out += (k == 0 ? "" : ",") + json(array->get(k));
      }
      return "[" + out + "]";
    }
    for (NPIdentifier key : object->keys()) {
      TestHost::SHostIdentifier const* id = mBrowser.identifiers().find(key);
      // Members whose identifier is a number, not a string, are left out of the text.
      if (id == nullptr || !id->isString) continue;
      out += (out.empty() ? "\"" : ",\"") + id->text + "\":" + json(object->get(id->text.c_str()));
    }
    return "{" + out + "}";
  }

  // Waits for the plugin to have handled `count` TransferSet updates in all.
  bool transferSetsHandled(size_t count) {
    return pumpUntil([&] {
      // The trace is counted because an update that fires no event leaves the page nothing to wait
      // for.
      return linesContaining("Vor_FK_BAM onTransferSetUpdate: TransferSet size=") >= count;
    });
  }
  void publishTransfers(std::vector<DConnTRVDUMM::STransfer> const& transfers) {
    // Starts from the scenario in force, so that other settings of the service survive. Only the
    // set is replaced, and as a whole: a transfer missing from `transfers` is no longer in it.
    SDummScenario scenario = mDumm.getScenario();
    scenario.transferSet = TKXVector<DConnTRVDUMM::STransfer>();
    for (auto const& t : transfers) scenario.transferSet.push_back(t);
    mDumm.setScenario(scenario);
  }
  // An installation, answered, whose download the app installation service announces.
  void announceDownload(char const* appId) {
    SAnswer const answer =
        ask("installApplication", {CVariant("url"), CVariant(appId), CVariant("1")});
    // Waits for the answer to the installation, not for an event. A test that expects an event
    // from the announcement has to wait for it separately.
    ASSERT_TRUE(answered(answer));
  }

  CSimulatedRdc mRdc{CSimulatedRdc::libraryRole()};
  CSimulatedDumm mDumm{CSimulatedDumm::libraryRole()};
  CSimulatedFennick mFennick{CSimulatedFennick::libraryRole()};
  CSimulatedPresCtrl mPresCtrl{CSimulatedPresCtrl::libraryRole()};
};

// The services are not brought up here, so false is the value "Ready" has before any update.
TEST_F(BAMPluginTest, ShipsInTheModuleWithItsVersionMethodsAndReadyFalse) {
  EXPECT_NE(std::string::npos, std::string(mModule->mimeDescription()).find(kMimeType));
  EXPECT_EQ(CVariant("2.4"), property(mPlugin, "version"));
  EXPECT_EQ(CVariant(false), property(mPlugin, "Ready"));
  for (char const* method :
       {"installApplication", "getInstalledApps", "isAppInstalledOnLocalFileSystem",
        "getLocalAppUrl", "getMainAppUrl", "storeAppList", "readAppList", "removeApplication",
        "removeAllApplications", "getAppDiskSpace", "getSurfaceID"}) {
    EXPECT_TRUE(mBrowser.hasMethod(mPlugin.toObject(), method)) << method;
  }
}

TEST_F(BAMPluginTest, RequestsCarryTheirArgumentsInWireOrder) {
  bringUpAll();
  struct {
    char const* name;
    char const* method;
    std::vector<CVariant> arguments;
    CTestService* peer;
    unsigned int methodId;
    // Compared byte for byte. An argument that a short form lacks goes out as zero. A removal
    // travels as an installation request with task 1 and empty url and hash. The app list is sent
    // with its closing NUL counted, so "ab" takes 3 bytes and an empty list 1.
    Bytes payload;
  } const cases[] = {
      // InstallInfo: id, url, hash, version, task, isMain.
      {"full installation",
       "installApplication",
       {CVariant("u"), CVariant("i"), CVariant("v"), CVariant(true), CVariant("h")},
       &mRdc,
       SPRdc::UPD_ID_requestInstallApplication,
       concat({text("i", 2), text("u", 2), text("h", 2), text("v", 2), le32(0), le32(1)})},
      {"installation without isMain",
       "installApplication",
       {CVariant("u"), CVariant("i"), CVariant("v"), CVariant("h")},
       &mRdc,
       SPRdc::UPD_ID_requestInstallApplication,
       concat({text("i", 2), text("u", 2), text("h", 2), text("v", 2), le32(0), le32(0)})},
      {"installation without hash",
       "installApplication",
       {CVariant("u"), CVariant("i"), CVariant("v"), CVariant(true)},
       &mRdc,
       SPRdc::UPD_ID_requestInstallApplication,
       concat({text("i", 2), text("u", 2), le32(0), text("v", 2), le32(0), le32(1)})},
      {"installation without both",
       "installApplication",
       {CVariant("u"), CVariant("i"), CVariant("v")},
       &mRdc,
       SPRdc::UPD_ID_requestInstallApplication,
       concat({text("i", 2), text("u", 2), le32(0), text("v", 2), le32(0), le32(0)})},
      {"removal",
       "removeApplication",
       {CVariant("i"), CVariant("v")},
       &mRdc,
       SPRdc::UPD_ID_requestInstallApplication,
       concat({text("i", 2), le32(0), le32(0), text("v", 2), le32(1), le32(0)})},
      {"installed apps",
       "getInstalledApps",
       {},
       &mRdc,
       SPRdc::UPD_ID_requestGetInstalledApplicationsList,
       Bytes()},
      {"installed check",
       "isAppInstalledOnLocalFileSystem",
       {CVariant("i"), CVariant("v")},
       &mRdc,
       SPRdc::UPD_ID_requestGetLocalAppUrl,
       concat({text("i", 2), text("v", 0)})},
      {"local URL",
       "getLocalAppUrl",
       {CVariant("i"), CVariant("")},
       &mRdc,
       SPRdc::UPD_ID_requestGetLocalAppUrl,
       concat({text("i", 2), le32(0)})},
      {"empty app list",
       "storeAppList",
       {CVariant("")},
       &mRdc,
       SPRdc::UPD_ID_requestStoreAppList,
       concat({le32(1), byte(0)})},
      {"app list",
       "storeAppList",
       {CVariant("ab")},
       &mRdc,
       SPRdc::UPD_ID_requestStoreAppList,
       concat({le32(3), byte('a'), byte('b'), byte(0)})},
      {"read app list", "readAppList", {}, &mRdc, SPRdc::UPD_ID_requestReadAppList, Bytes()},
      {"removal of all",
       "removeAllApplications",
       {},
       &mRdc,
       SPRdc::UPD_ID_requestCleanUpApps,
       le32(0)},
      {"surface",
       "getSurfaceID",
       {CVariant("app")},
       &mPresCtrl,
       SPMainBrowserPresCtrl::UPD_ID_requestGetSurfaceId,
       text("app", 0)},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the request of the row before, so that the wait for one request and lastPayload()
    // concern this row.
    c.peer->clearRequests();
    SAnswer const answer = ask(c.method, c.arguments);
    ASSERT_TRUE(c.peer->waitForRequests(1, 5000));
    EXPECT_EQ(c.payload, lastPayload(*c.peer, c.methodId));
    // The answer is awaited before the next row, so no late one can run into it.
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(1u, answer.ok->callCount());
  }
  // The short forms say which arguments they lack before the full form runs.
  for (char const* text :
       {"Vor_FK_BAM overloaded request_installApplication(), no [isMain] parameter",
        "Vor_FK_BAM overloaded request_installApplication(), no [hash] parameter",
        "Vor_FK_BAM overloaded request_installApplication(), no [hash][isMain] parameters"}) {
    EXPECT_EQ(1u, mTrace.count(text)) << text;
  }
}

// The rows run in order against one simulated service and build on each other: readAppList returns
// what the row before it stored, and the last getInstalledApps is empty because everything was
// removed just before. Moving a row changes what the later ones must expect. An app that is not
// installed is no error: it comes back through ok, as status false or an empty path.
TEST_F(BAMPluginTest, AnswersReachOkWithTheirObjectsOrErrWithCodeFour) {
  SRdcScenario rdc;
  rdc.installedApps = listOf(
      {SPRdc::ApplicationInfo("/apps/a", "a", "1"), SPRdc::ApplicationInfo("/apps/b", "b", "2")});
  mRdc.setScenario(rdc);
  bringUpAll();
  struct {
    char const* method;
    std::vector<CVariant> arguments;
    char const* succeeded;
  } const cases[] = {
      {"getInstalledApps",
       {},
       "ok({\"apps\":[{\"path\":\"/apps/a\",\"id\":\"a\",\"version\":\"1\"},"
       "{\"path\":\"/apps/b\",\"id\":\"b\",\"version\":\"2\"}]})"},
      {"isAppInstalledOnLocalFileSystem", {CVariant("a"), CVariant("1")}, "ok({\"status\":true})"},
      {"isAppInstalledOnLocalFileSystem", {CVariant("x"), CVariant("1")}, "ok({\"status\":false})"},
      {"getLocalAppUrl", {CVariant("b"), CVariant("")}, "ok({\"path\":\"/apps/b\"})"},
      {"getLocalAppUrl", {CVariant("x"), CVariant("")}, "ok({\"path\":\"\"})"},
      {"storeAppList", {CVariant("[1,2]")}, "ok(null)"},
      {"readAppList", {}, "ok({\"appList\":\"[1,2]\"})"},
      {"installApplication",
       {CVariant("u"), CVariant("c"), CVariant("1")},
       "ok({\"localPath\":\"\"})"},
      {"installApplication",
       {CVariant("u"), CVariant("m"), CVariant("1"), CVariant(true)},
       "ok({\"localPath\":\"/mnt/share/conn/AppFS/MainApp/m\"})"},
      {"removeApplication", {CVariant("a"), CVariant("1")}, "ok(null)"},
      {"removeAllApplications", {}, "ok(null)"},
      {"getInstalledApps", {}, "ok({\"apps\":[]})"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(c.succeeded, resultOf(c.method, c.arguments));
  }
  rdc = mRdc.getScenario();
  // The same rows run again with every reply marked unsuccessful. Whatever the request, the page
  // then gets code 4 and none of the data.
  rdc.success = false;
  mRdc.setScenario(rdc);
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " unsuccessful");
    EXPECT_EQ("err({\"code\":4})", resultOf(c.method, c.arguments));
  }
}

TEST_F(BAMPluginTest, NullCallbacksOnlyWarn) {
  bringUpAll();
  for (bool const success : {true, false}) {
    SCOPED_TRACE(success);
    SRdcScenario rdc = mRdc.getScenario();
    rdc.success = success;
    mRdc.setScenario(rdc);
    // Without this the second pass could be satisfied by lines of the first.
    mTrace.clear();
    // With neither callback there is nothing for the page to see, so the warning is the only proof
    // that the answer arrived. A successful reply reaches the null ok, an unsuccessful one the
    // null err.
    call(mPlugin, "removeAllApplications", {CVariant::null(), CVariant::null()});
    char const* warning = success ? "Vor_FK_BAM responseSuccessCall(): warning null callback"
                                  : "Vor_FK_BAM responseErrorCall(): warning null callback";
    EXPECT_TRUE(pumpUntil([&] { return mTrace.containsText(warning); }));
  }
}

TEST_F(BAMPluginTest, TheStoredListComesBackAsStored) {
  bringUpAll();
  // Nothing has been stored yet, so the reply carries no bytes at all. A stored empty list is one
  // NUL byte instead; the page gets "" for both, and only the first case is checked for the "size
  // is zero" line.
  EXPECT_EQ("ok({\"appList\":\"\"})", resultOf("readAppList"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BAM response_ReadAppList(): appList size is zero"));
  for (char const* list : {"", "[\"a\",\"b\"]"}) {
    SCOPED_TRACE(list);
    EXPECT_EQ("ok(null)", resultOf("storeAppList", {CVariant(list)}));
    EXPECT_EQ(std::string("ok({\"appList\":\"") + list + "\"})", resultOf("readAppList"));
  }
}

TEST_F(BAMPluginTest, AMainAppWithoutACachedPathGetsAnEmptyPath) {
  SRdcScenario rdc;
  // The attribute never gets a value, so there is no path to hand out when the installation is
  // answered. That is still a success: ok runs with an empty localPath and the trace names the
  // missing attribute.
  rdc.attributes[SPRdc::UPD_ID_NewMainApplicationPathAvailable].hasValue = false;
  mRdc.setScenario(rdc);
  bringUpAll();
  EXPECT_EQ("ok({\"localPath\":\"\"})",
            resultOf("installApplication",
                     {CVariant("u"), CVariant("m"), CVariant("1"), CVariant(true), CVariant("h")}));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_BAM response_InstallApplication(): NewMainApplicationPathAvailable attribute "
      "status failed"));
  // The first installation subscribed the path without a handler.
  EXPECT_TRUE(mRdc.waitForSubscription(SPRdc::UPD_ID_NewMainApplicationPathAvailable, 5000));
}

TEST_F(BAMPluginTest, SurfaceErrorsMapToCodesAndAnUnknownOneAnswersNothing) {
  bringUpAll();
  struct {
    unsigned int error;
    char const* answer;
  } const cases[] = {
      {0, "ok({\"surfaceID\":100})"},
      {1, "err({\"code\":16})"},
      {2, "err({\"code\":32})"},
      {3, "err({\"code\":64})"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.error);
    SPresCtrlScenario scenario;
    scenario.surfaceError = static_cast<SPMainBrowserPresCtrl::EGetSurfaceIdError>(c.error);
    mPresCtrl.setScenario(scenario);
    EXPECT_EQ(c.answer, resultOf("getSurfaceID", {CVariant("app")}));
  }
  SPresCtrlScenario scenario;
  // A number outside the four handled above. The request is traced but neither callback runs.
  scenario.surfaceError = static_cast<SPMainBrowserPresCtrl::EGetSurfaceIdError>(4);
  mPresCtrl.setScenario(scenario);
  mTrace.clear();
  SAnswer const unknown = ask("getSurfaceID", {CVariant("app")});
  ASSERT_TRUE(pumpUntil([&] {
    return mTrace.containsText("Vor_FK_BAM response_GetSurfaceId(): surfaceId=0, errorCode=4");
  }));
  // Leaves time for a late answer after the trace line, so that the counts below mean "never" and
  // not "not yet".
  settle();
  EXPECT_EQ("", result(unknown));
  // The empty result alone would not be enough, since a double answer gives "" as well.
  EXPECT_EQ(0u, unknown.ok->callCount() + unknown.err->callCount());
}

// A failure reaches every object of the client: the requester answers, the other finds no
// record and keeps its own request.
TEST_F(BAMPluginTest, RequestFailuresGiveCodesTwoAndThreeToTheirRequesterOnly) {
  SRdcScenario rdc;
  rdc.requests[SPRdc::UPD_ID_requestGetInstalledApplicationsList] = {ERequestMode::FAIL, 3};
  // HOLD keeps the reply back until releaseHeld(), which leaves the second object with an open
  // request while the failures arrive.
  rdc.requests[SPRdc::UPD_ID_requestReadAppList] = {ERequestMode::HOLD};
  mRdc.setScenario(rdc);
  SPresCtrlScenario presCtrl;
  presCtrl.requests[SPMainBrowserPresCtrl::UPD_ID_requestGetSurfaceId] = {ERequestMode::FAIL, 3};
  mPresCtrl.setScenario(presCtrl);
  bringUpAll();
  CVariant other = embed(kMimeType);
  SAnswer const held = ask(other, "readAppList", {});
  // The held request must have reached the service before the failure is provoked; otherwise the
  // second object might have no record that a failure could wrongly take.
  ASSERT_TRUE(mRdc.waitForRequests(1, 5000));
  // The code tells which service failed: 2 for the app installation service, 3 for the
  // presentation control.
  EXPECT_EQ("err({\"code\":2})", resultOf("getInstalledApps"));
  EXPECT_EQ("err({\"code\":3})", resultOf("getSurfaceID", {CVariant("app")}));
  settle();
  EXPECT_EQ(0u, held.ok->callCount() + held.err->callCount());
  // Each object logs the failure; only the requester has its record.
  EXPECT_EQ(2u, linesContaining("Vor_FK_BAM requestRDCMethodFailed(SeqNr="));
  EXPECT_EQ(2u, linesContaining("Vor_FK_BAM requestBPCMethodFailed(SeqNr="));
  // Two failures reach two objects each, which makes four log lines. In each pair one object finds
  // the record and answers, and the other logs this text.
  EXPECT_EQ(2u, linesContaining(kNotFound));
  // The held request can still be answered normally, which shows that the failures left its record
  // in place.
  mRdc.releaseHeld();
  ASSERT_TRUE(answered(held));
  EXPECT_EQ("ok({\"appList\":\"\"})", result(held));
  // Lets go of the second object before the fixture is taken down.
  other = CVariant();
}

TEST_F(BAMPluginTest, WithoutItsServicesEveryRequestGetsCodeOneBeforeItReturns) {
  // Has to be in force before the first request, since the clients' waits are measured by it and
  // then cost no real time. Nine rows use the app installation client and one the presentation
  // control; only the first use of each waits, which gives 2 x 950 = 1900 ms in all.
  CKXVirtualTime& time = useVirtualTime();
  struct {
    char const* method;
    std::vector<CVariant> arguments;
  } const cases[] = {
      {"installApplication",
       {CVariant("u"), CVariant("i"), CVariant("v"), CVariant(true), CVariant("h")}},
      {"installApplication", {CVariant("u"), CVariant("i"), CVariant("v")}},
      {"getInstalledApps", {}},
      {"isAppInstalledOnLocalFileSystem", {CVariant("i"), CVariant("v")}},
      {"getLocalAppUrl", {CVariant("i"), CVariant("v")}},
      {"storeAppList", {CVariant("x")}},
      {"readAppList", {}},
      {"removeApplication", {CVariant("i"), CVariant("v")}},
      {"removeAllApplications", {}},
      {"getSurfaceID", {CVariant("app")}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.method);
    SAnswer const answer = ask(c.method, c.arguments);
    // Read without pumping the browser first: the err callback must have run inside the call.
    EXPECT_EQ("err({\"code\":1})", result(answer));
  }
  // Each record went out again at once: none was ever found still stored under -1.
  EXPECT_EQ(0u, linesContaining("is already set for request sequence number -1"));
  EXPECT_EQ(0u, linesContaining(kNotFound));
  // The app installation and presentation control clients waited once each.
  EXPECT_EQ(2u * 950u, time.totalSleptMs());
  // Gives anything still queued the chance to go out before the services' requests are counted.
  mBrowser.pump();
  EXPECT_EQ(0, mRdc.getRequestCount() + mPresCtrl.getRequestCount());
}

TEST_F(BAMPluginTest, ReadyFollowsItsValidUpdates) {
  CJSFunction* notified = newCallback();
  call(mPlugin, "addNotificationOnPropertyUpdate", {CVariant("Ready"), CVariant(notified)});
  // Registering may itself call the handler, so the calls made up to here are taken as the base.
  size_t const before = notified->callCount();
  bringUpAll();
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "Ready") == CVariant(true); }));
  settle();
  // The first value may reach the client twice (its subscription and the peer's start race);
  // every valid update notifies once.
  size_t const updates = mTrace.count("Vor_FK_BAM onReadyUpdate: value=1");
  EXPECT_GE(updates, 1u);
  // An exact match: an update that did not notify, or one that notified twice, breaks it.
  EXPECT_EQ(before + updates, notified->callCount());
}

TEST_F(BAMPluginTest, AnInvalidReadyUpdateKeepsTheProperty) {
  SFennickScenario fennick;
  // Set before the service comes up, so that the first value to reach the plugin is already
  // invalid.
  fennick.attributes[DConnTRVFennick::UPD_ID_MainAppsCanBeStarted].state = XPB::DATA_STATE_INVALID;
  mFennick.setScenario(fennick);
  bringUpAll();
  // The property does not change, so the trace line is the only sign that the update has been
  // handled.
  ASSERT_TRUE(pumpUntil(
      [&] { return mTrace.containsText("Vor_FK_BAM onReadyUpdate: Value of Ready is invalid"); }));
  EXPECT_EQ(CVariant(false), property(mPlugin, "Ready"));
}

// The event handler is registered before the services come up, so no event can be missed. SetUp
// then waits for the first, empty set, which makes the next published one number two for
// transferSetsHandled().
class BAMDownloadTest : public BAMPluginTest {
 protected:
  void SetUp() override {
    BAMPluginTest::SetUp();
    mEvents = newCallback();
    call(mPlugin, "addNotificationOnEvent", {CVariant("AppDownloadState"), CVariant(mEvents)});
    bringUpAll();
    // The empty TransferSet of the download manager's start.
    ASSERT_TRUE(transferSetsHandled(1));
  }
  std::vector<std::string> events() const {
    std::vector<std::string> all;
    for (size_t k = 0; k < mEvents->callCount(); ++k) all.push_back(json(argument(mEvents, k)));
    return all;
  }
  // Builds the text json() would give, so the members must stand in the order in which the plugin
  // sets them.
  static std::string event(char const* appId, int progress, int state) {
    return std::string("{\"appid\":\"") + appId + "\",\"progress\":" + std::to_string(progress) +
           ",\"transferState\":" + std::to_string(state) + "}";
  }

  CJSFunction* mEvents = nullptr;
};

TEST_F(BAMDownloadTest, UpdatesOfAnnouncedDownloadsFireWhenTheyChangeOrEnd) {
  announceDownload("a");  // download 1
  announceDownload("b");  // download 2
  // Each step starts from what the last one left: the progress last sent and the downloads still
  // followed. "half again" is silent because 50 was already sent. The completed step fires at the
  // same 50 because the transfer ended, and that also ends the following, so the later 900 of 1000
  // for download 1 is silent.
  struct {
    char const* name;
    std::vector<DConnTRVDUMM::STransfer> transfers;
    // Progress is processed x 100 / total in whole percent, and a total of 0 gives 0 instead of a
    // division. 0x80000000 x 100 does not fit in 32 bits, so the step beyond them gives 50 only
    // when the product is formed in a wider type.
    std::vector<std::string> fired;
  } const steps[] = {
      {"half", {transfer(1, 2, 1000, 500)}, {event("a", 50, 1)}},
      {"half again", {transfer(1, 2, 1000, 500)}, {}},
      {"an unknown id and a zero total",
       {transfer(9, 2, 10, 5), transfer(2, 2, 0, 7)},
       {event("b", 0, 1)}},
      {"completed at the same progress", {transfer(1, 6, 1000, 500)}, {event("a", 50, 0)}},
      {"after the end", {transfer(1, 2, 1000, 900)}, {}},
      {"beyond 32 bits", {transfer(2, 2, 0xFFFFFFFFu, 0x80000000u)}, {event("b", 50, 1)}},
      {"failed", {transfer(2, 7, 0xFFFFFFFFu, 0xFFFFFFFFu)}, {event("b", 100, 2)}},
      {"gone", {transfer(1, 2, 1, 1), transfer(2, 2, 1, 1)}, {}},
  };
  // Counted here instead of assumed, so that each step can wait for exactly one more update.
  size_t handled = linesContaining("Vor_FK_BAM onTransferSetUpdate: TransferSet size=");
  for (auto const& s : steps) {
    SCOPED_TRACE(s.name);
    mEvents->clearCalls();
    publishTransfers(s.transfers);
    // Without this wait a step that expects no event would pass before its set had been looked at.
    ASSERT_TRUE(transferSetsHandled(++handled));
    mBrowser.pump();
    EXPECT_EQ(s.fired, events());
  }
  // Download 1 appears in two more sets after its end, yet its mapping is removed just once.
  EXPECT_EQ(1u, mTrace.count("Vor_FK_BAM processTransferSet: download 1 for ApplicationId 'a' is "
                             "finished. Removing mapping"));
}

TEST_F(BAMDownloadTest, AnAnnouncementFindsACachedTransferSetAtOnce) {
  // The set arrives before either download is announced. Transfer 1 stands at 100 of 400, which is
  // 25 percent, and transfer 2 has already ended at 400 of 400.
  publishTransfers({transfer(1, 2, 400, 100), transfer(2, 11, 400, 400)});
  ASSERT_TRUE(transferSetsHandled(2));
  // No app is known for either id yet, so the set fires nothing.
  EXPECT_TRUE(events().empty());
  announceDownload("a");
  // No further set is published after the announcement, so the event can only come from the one
  // already held.
  ASSERT_TRUE(pumpUntil([&] { return mEvents->callCount() > 0; }));
  EXPECT_EQ(std::vector<std::string>{event("a", 25, 1)}, events());
  mEvents->clearCalls();
  announceDownload("b");
  ASSERT_TRUE(pumpUntil([&] { return mEvents->callCount() > 0; }));
  // A download that is over when it is announced still gets its one final event. "a" stays silent
  // although it is in the same set, because its 25 percent was already sent.
  EXPECT_EQ(std::vector<std::string>{event("b", 100, 0)}, events());
}

TEST_F(BAMDownloadTest, AnInvalidTransferSetIsIgnored) {
  announceDownload("a");
  SDummScenario scenario = mDumm.getScenario();
  // The transfer belongs to a followed download and shows new progress, so it would fire if the
  // invalid state were not looked at first.
  scenario.transferSet = listOf({transfer(1, 2, 100, 10)});
  scenario.attributes[DConnTRVDUMM::UPD_ID_TransferSet].state = XPB::DATA_STATE_INVALID;
  mDumm.setScenario(scenario);
  ASSERT_TRUE(pumpUntil([&] {
    return mTrace.containsText("Vor_FK_BAM onTransferSetUpdate: Value of TransferSet is invalid");
  }));
  mBrowser.pump();
  EXPECT_TRUE(events().empty());
}

// A page handler of the event that ends the instance: the rest of the set fires nothing.
TEST_F(BAMDownloadTest, AnEventHandlerThatEndsTheInstanceEndsTheWalk) {
  announceDownload("a");
  announceDownload("b");
  TestHost::CTestInstance* instance = lastInstance();
  // Runs inside the event, while the plugin is still going through the set, and destroys the
  // instance at that point.
  mEvents->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    endPlugin(instance);
    return true;
  });
  // Both downloads are followed and both have new progress, so a walk that went on would call the
  // handler a second time.
  publishTransfers({transfer(1, 2, 100, 10), transfer(2, 2, 100, 20)});
  ASSERT_TRUE(pumpUntil([&] { return !instance->isAlive(); }));
  settle();
  EXPECT_EQ(1u, mEvents->callCount());
}

TEST_F(BAMPluginTest, AnOkThatEndsTheInstanceIsSafeAndTheRestStaysUnanswered) {
  SRdcScenario rdc;
  rdc.requests[SPRdc::UPD_ID_requestReadAppList] = {ERequestMode::HOLD};
  mRdc.setScenario(rdc);
  bringUpAll();
  TestHost::CTestInstance* instance = lastInstance();
  // Still open when the instance ends, so its reply comes back to an object that no longer exists.
  SAnswer const held = ask("readAppList");
  SAnswer const removal = ask("removeApplication", {CVariant("a"), CVariant("1")});
  // Ends the instance from inside the answer of the removal, which means the plugin must not touch
  // its own members once the callback returns.
  removal.ok->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    endPlugin(instance);
    return true;
  });
  ASSERT_TRUE(pumpUntil([&] { return !instance->isAlive(); }));
  // Sends the late reply only after the end of the instance; settle() then gives it time to do
  // harm before the counts are read.
  mRdc.releaseHeld();
  settle();
  EXPECT_EQ(1u, removal.ok->callCount());
  EXPECT_EQ(0u, held.ok->callCount() + held.err->callCount());
}

TEST_F(BAMPluginTest, DestructionWithRequestsPendingAndDownloadsMappedCallsNoOne) {
  SRdcScenario rdc;
  rdc.requests[SPRdc::UPD_ID_requestReadAppList] = {ERequestMode::HOLD};
  mRdc.setScenario(rdc);
  SPresCtrlScenario presCtrl;
  // An error number without a code leaves the surface request unanswered, so its record is still
  // stored at destruction.
  presCtrl.surfaceError = static_cast<SPMainBrowserPresCtrl::EGetSurfaceIdError>(9);
  mPresCtrl.setScenario(presCtrl);
  bringUpAll();
  CJSFunction* events = newCallback();
  call(mPlugin, "addNotificationOnEvent", {CVariant("AppDownloadState"), CVariant(events)});
  announceDownload("a");
  SAnswer const held = ask("readAppList");
  SAnswer const unanswered = ask("getSurfaceID", {CVariant("app")});
  ASSERT_TRUE(pumpUntil([&] {
    return mTrace.containsText("Vor_FK_BAM response_GetSurfaceId(): surfaceId=0, errorCode=9");
  }));
  // At this point a held read, an unanswered surface request and a followed download are all open.
  ASSERT_EQ(NPERR_NO_ERROR, endPlugin());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BAM Destructor completed"));
  // Would have fired for "a" while the plugin lived. Together with the released reply it checks
  // that both services no longer reach the page.
  publishTransfers({transfer(1, 2, 100, 10)});
  mRdc.releaseHeld();
  settle();
  EXPECT_EQ(0u, held.ok->callCount() + held.err->callCount() + unanswered.ok->callCount() +
                    unanswered.err->callCount() + events->callCount());
}

// The app storage and the main-app file below the build's fixed-path prefix.
class BAMFilesTest : public BAMPluginTest {
 protected:
  void SetUp() override {
    // With an empty prefix, clear() would remove the machine's own /mnt. The check therefore has
    // to come before anything else in SetUp.
    if (prefix().empty()) {
      // Leaves SetUp before the base class has run. GoogleTest still calls TearDown after a skip,
      // which is why that has to ask mOwnsFixedPaths before it clears.
      GTEST_SKIP() << "the build places the fixed paths at their release places "
                      "(FENNICK_FIXED_PATH_PREFIX is empty)";
    }
    mOwnsFixedPaths = true;
    clear();
    // Comes after clear(), so the plugin never starts on files that an earlier run left behind.
    BAMPluginTest::SetUp();
  }
  void TearDown() override {
    // The plugin is shut down before the files it reads are removed.
    BAMPluginTest::TearDown();
    if (mOwnsFixedPaths) clear();
  }
  static std::string prefix() { return FixedPaths::PREFIX; }
  static void clear() {
    removeTree(prefix() + "/mnt");
    removeTree(prefix() + "/outside-bam");
  }
  static void write(std::string const& path, std::string const& bytes) {
    // Creates the missing parent directories, so a row can name a deep path directly. The path
    // must contain a slash.
    ASSERT_TRUE(makeDirs(path.substr(0, path.rfind('/'))));
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  std::string diskSpace() { return json(call(mPlugin, "getAppDiskSpace")); }

  // Set once SetUp has not skipped: only then does the test clear its paths.
  bool mOwnsFixedPaths = false;
};

TEST_F(BAMFilesTest, TheMainAppUrlIsTheFileUpToItsFirstNul) {
  std::string const file = FixedPaths::MAIN_APP_PATH_FILE;
  struct {
    char const* name;
    // Builds the file for the row. The text with a NUL inside is given its length, 10 + 1 + 4 =
    // 15, because a plain literal would end at the NUL.
    std::function<void()> setup;
    char const* url;
    // A part of the trace line that has to appear exactly once; "" means that the trace is not
    // checked.
    char const* text;
  } const rows[] = {
      {"missing", [] {}, "", "is not found."},
      {"empty", [&] { write(file, ""); }, "", "Vor_FK_BAM getMainAppUrl(): file is empty."},
      {"a directory", [&] { makeDirs(file); }, "", "is a directory."},
      {"a NUL inside", [&] { write(file, std::string("/apps/main\0rest", 15)); }, "/apps/main",
       "Vor_FK_BAM getMainAppUrl(): main application path (\"/apps/main\")"},
      {"a path", [&] { write(file, "/apps/main/index.html"); }, "/apps/main/index.html", ""},
      // Never through a link, even to a readable file.
      {"a link",
       [&] {
         // The target is a readable file outside /mnt, so the empty answer can only come from the
         // refusal to follow the link.
         write(prefix() + "/outside-bam/url", "/elsewhere");
         makeDirs(file.substr(0, file.rfind('/')));
         makeLink(prefix() + "/outside-bam/url", file);
       },
       "", "unable to open."},
      // size + 1 is 2^32: a 32-bit size would give a 0-byte buffer.
      {"4 GiB - 1",
       [&] {
         // The file is created empty and then stretched, so the 4294967295 bytes take hardly any
         // disk space where sparse files are supported.
         write(file, "");
         ASSERT_EQ(0, truncate(file.c_str(), 0xFFFFFFFFll));
       },
       "", "Vor_FK_BAM getMainAppUrl(): buffer allocation failed (requested 4294967296 bytes)"},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows leave different kinds of entries at the same path. The directory row, for one, would
    // keep the next row from writing its file.
    removeTree(prefix() + "/mnt");
    row.setup();
    mTrace.clear();
    EXPECT_EQ(CVariant(row.url), call(mPlugin, "getMainAppUrl"));
    if (*row.text != '\0') {
      EXPECT_EQ(1u, linesContaining(row.text));
    }
  }
}

TEST_F(BAMFilesTest, AFifoAsTheMainAppFileIsRefusedAtOnce) {
  std::string const file = FixedPaths::MAIN_APP_PATH_FILE;
  ASSERT_TRUE(makeDirs(file.substr(0, file.rfind('/'))));
  ASSERT_EQ(0, mkfifo(file.c_str(), 0666));
  // A reader that waited for a writer would be let go after five seconds.
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  // A safety net: without it, a read that waits for a writer would hang the whole test run instead
  // of failing one test.
  std::thread writer([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!answered.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) {
      // Without a waiting reader this open fails at once instead of blocking, so the helper thread
      // cannot get stuck itself.
      int const descriptor = open(file.c_str(), O_WRONLY | O_NONBLOCK);
      if (descriptor >= 0) close(descriptor);
    }
  });
  auto const start = std::chrono::steady_clock::now();
  CVariant const url = call(mPlugin, "getMainAppUrl");
  auto const elapsed = std::chrono::steady_clock::now() - start;
  {
    std::lock_guard<std::mutex> const lock(mutex);
    // Set under the lock that the waiting thread uses for its check, so the wake-up cannot fall
    // between that check and its sleep.
    done = true;
  }
  answered.notify_one();
  writer.join();
  EXPECT_EQ(CVariant(""), url);
  // Well below the five seconds of the helper thread, so a call that was only let go by it still
  // fails here.
  EXPECT_LT(elapsed, std::chrono::seconds(2));
  EXPECT_EQ(1u, linesContaining("unable to open."));
}

TEST_F(BAMFilesTest, DiskSpaceCountsADeepTreeWholeOnAFewDescriptors) {
  std::string deep = FixedPaths::APP_STORAGE_ROOT;
  // 300 levels against the 64 descriptors allowed below: a walk that kept one open per level would
  // run out long before it reached the file.
  for (int level = 0; level < 300; ++level) deep += "/d";
  write(deep + "/big", "");
  // Sparse: 100 MiB, 102,400 KiB.
  ASSERT_EQ(0, truncate((deep + "/big").c_str(), 100ll * 1024 * 1024));
  std::string space;
  {
    // The block confines the limit to the one call; building and removing the tree are not meant
    // to run under it.
    CKXDescriptorLimit const limit(64);
    ASSERT_TRUE(limit.isSet());
    space = diskSpace();
  }
  // 5242880 - 102400 = 5140480, so the file at the very bottom was reached and counted.
  EXPECT_EQ("{\"available\":5140480,\"limit\":5242880}", space);
}

TEST_F(BAMFilesTest, DiskSpaceWarnsOfAnEntryItCannotReach) {
  // A directory chain whose real path ends 100 to 200 bytes below PATH_MAX, and in it a file
  // whose name makes its real path reach PATH_MAX.
  std::string const deep = TestFiles::makeDeepDirectories(FixedPaths::APP_STORAGE_ROOT);
  ASSERT_FALSE(deep.empty());
  // Adds 2 KiB next to the entry that cannot be reached. The expected 5242878 shows that leaving
  // one entry out does not end the walk or lose its neighbours.
  write(deep + "/counted", std::string(2048, 'x'));
  std::string const name = TestFiles::makeFileReachingPathMax(deep);
  EXPECT_EQ("{\"available\":5242878,\"limit\":5242880}", diskSpace());
  // Checks level, trace path, scope and the full text, including the real path of the entry. On
  // Linux error 36 is ENAMETOOLONG.
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_WARNING,
                              "online_Fennick_BAMPlugin_CPBAMScriptablePlugin", "Method",
                              "Vor_FK_BAM getAppDiskSpace(): \"" + deep + "/" + name +
                                  "\" could not be opened (ErrorCode=36); it is left out of the "
                                  "count"));
  // Its path is too long for the tree helper to remove it.
  EXPECT_TRUE(TestFiles::removeFileReachingPathMax(deep, name));
}

TEST_F(BAMFilesTest, DiskSpaceCountsWholeKiBOfRegularFilesAndNoLinks) {
  std::string const root = FixedPaths::APP_STORAGE_ROOT;
  // The fixture has cleared the root, so it does not exist yet and both numbers stay 0.
  EXPECT_EQ("{\"available\":0,\"limit\":0}", diskSpace());
  EXPECT_EQ(1u, linesContaining("does not exist"));
  // Now the root path is a regular file. It exists but cannot be walked, and the answer is the
  // same pair of zeros.
  write(root, "x");
  EXPECT_EQ("{\"available\":0,\"limit\":0}", diskSpace());
  removeTree(root);

  write(root + "/Apps/a/small1", std::string(1023, 'x'));
  write(root + "/Apps/a/small2", std::string(1023, 'x'));
  // Each file is cut to 0 KiB separately. Rounding their sum of 2046 bytes would have taken 1 KiB
  // off.
  EXPECT_EQ("{\"available\":5242880,\"limit\":5242880}", diskSpace());
  write(root + "/Apps/b/two", std::string(2048 + 1023, 'x'));
  write(root + "/MainApp/one", std::string(1024, 'x'));
  // 3071 bytes count as 2 KiB and 1024 bytes as 1, which leaves 5242880 - 3 = 5242877.
  EXPECT_EQ("{\"available\":5242877,\"limit\":5242880}", diskSpace());
  // A loop, the whole file system and a large directory outside: none is walked or counted.
  write(prefix() + "/outside-bam/big", std::string(64 * 1024, 'x'));
  // This link points back to the root, so a walk that followed it would go round and count the
  // same files again.
  makeLink(root, root + "/Apps/loop");
  makeLink("/", root + "/Apps/everything");
  makeLink(prefix() + "/outside-bam", root + "/outside");
  // A link to a file, not to a directory. Its target would take another 64 KiB off if it were
  // counted.
  makeLink(prefix() + "/outside-bam/big", root + "/big");
  EXPECT_EQ("{\"available\":5242877,\"limit\":5242880}", diskSpace());
}

TEST_F(BAMFilesTest, MoreThanTheLimitGivesANegativeAvailable) {
  std::string const file = std::string(FixedPaths::APP_STORAGE_ROOT) + "/huge";
  write(file, "");
  // Sparse: 5 GiB + 3 KiB.
  ASSERT_EQ(0, truncate(file.c_str(), 5ll * 1024 * 1024 * 1024 + 3 * 1024));
  // 5 GiB + 3 KiB are 5242883 KiB, three more than the limit, and the difference goes to the page
  // with its sign.
  EXPECT_EQ("{\"available\":-3,\"limit\":5242880}", diskSpace());
}

}  // namespace
