// The connection-data plugin end to end: the page calls the shipped object, the library's bus
// thread carries the simulated access control manager's attributes and the error reports.
#include <initializer_list>
#include <string>
#include <vector>

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstance.h"
#include "common/XPB/core/CXPBClientConnection.h"
#include "interfaces/vehicle/DConnTRVACMPlusPlus.h"
#include "interfaces/vehicle/DConnTRVACMPlusPlusServiceCodec.h"
#include "platform/xpb/CXPBConnection.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedAcm.h"

namespace {

using testhost::CVariant;
using namespace DConnTRVACMTypes;
namespace Common = DConnTRVDataComCommonTypes;

// Each test embeds a fresh plugin, brings the simulated access control manager up or leaves it
// down, and then works through page calls and published scenarios. bringUpAcm() and publish() both
// settle before they return, so the assertions after them look at updates that have already
// arrived. Results are read in three places: the status object returned or passed to a callback,
// the callbacks' call counts, and the trace, whose texts must match letter for letter.
char const kMimeType[] = "application/x-trv-connectiondataplugin";

// Enum values come in as plain numbers so that a table row stays short. The order of `costBearers`
// matters, because the plugin reports the first one: {1, 2} reads as cost bearer 1 and {2, 1} as
// 2.
CGrantAccessStatus grant(unsigned char appCode, std::initializer_list<unsigned int> costBearers,
                         unsigned int accessStateData, unsigned int device) {
  CGrantAccessStatus status;
  status.appCode = appCode;
  status.accessStateData = static_cast<eAccessStateData>(accessStateData);
  for (unsigned int bearer : costBearers) {
    status.costBearers.push_back(static_cast<eCostBearer>(bearer));
  }
  status.connectedDevice = static_cast<Common::eDevice>(device);
  return status;
}

// `id` ties an entry to a grant: a grant whose `device` is 1 takes its codes from the entry with
// id 1, wherever that stands in the list.
CConnectedDeviceList device(unsigned int id, char const* smcc, char const* smnc, char const* nmcc,
                            char const* nmnc) {
  CConnectedDeviceList entry;
  entry.device = static_cast<Common::eDevice>(id);
  entry.smcc = smcc;
  entry.smnc = smnc;
  entry.nmcc = nmcc;
  entry.nmnc = nmnc;
  return entry;
}

// The status object the page should see.
struct SStatus {
  // -1 when the AppCode is not granted, 0 when it is granted with an empty cost bearer list.
  int costBearer;
  // Not the raw access state: in the cases below state 1 becomes 2, state 0 stays 0 and state 5
  // becomes 1. -1 means not granted.
  int connectionStatus;
  // The four codes are text, so "01" keeps its leading zero. They are "000" when the first cost
  // bearer is not 1, and empty when the device is unknown or not listed or the AppCode is not
  // granted.
  char const* smcc;
  char const* smnc;
  char const* nmcc;
  char const* nmnc;
};
// What a valid AppCode without a grant yields. It is still an object, unlike the null given for an
// invalid AppCode or unreadable data.
SStatus const kDefaultStatus = {-1, -1, "", "", "", ""};

class ConnectionDataPluginTest : public CPluginTestFixture {
 protected:
  ConnectionDataPluginTest() : mAcm(CSimulatedAcm::libraryRole()) {}

  // The simulated service stays down here, so a test can first check the unconnected plugin and
  // call bringUpAcm() when it needs data.
  void SetUp() override {
    start();
    embedPlugin(kMimeType);
  }
  void TearDown() override {
    // The base fixture is torn down while the service is still up; the service goes down only
    // afterwards.
    CPluginTestFixture::TearDown();
    mAcm.down();
    idle();
  }

  void bringUpAcm(SAcmScenario const& scenario = SAcmScenario()) {
    // Set before up(), so that the first lists the plugin receives are already those of
    // `scenario`.
    mAcm.setScenario(scenario);
    // A failed ASSERT leaves only this helper, not the calling test, which runs on and fails at
    // its own checks.
    ASSERT_TRUE(mAcm.up());
    settle();
  }
  // The service publishes `scenario`; its updates have reached the plugin.
  void publish(SAcmScenario const& scenario) {
    mAcm.setScenario(scenario);
    settle();
  }

  static void expectStatus(CVariant const& object, SStatus const& expected) {
    // Stops here on a null result, so that no members are read from something that is not an
    // object.
    ASSERT_TRUE(object.isObject()) << object.describe();
    EXPECT_EQ(CVariant(expected.costBearer), member(object, "costBearer"));
    EXPECT_EQ(CVariant(expected.connectionStatus), member(object, "connectionStatus"));
    EXPECT_EQ(CVariant(expected.smcc), member(object, "smcc"));
    EXPECT_EQ(CVariant(expected.smnc), member(object, "smnc"));
    EXPECT_EQ(CVariant(expected.nmcc), member(object, "nmcc"));
    EXPECT_EQ(CVariant(expected.nmnc), member(object, "nmnc"));
  }

  // Hands back the plugin's answer unconverted: a handle from 0 up, or -1 when the add was
  // refused.
  CVariant add(int appCode, CJSFunction* callback) {
    return call(mPlugin, "addNotificationForAppCodeStatus",
                {CVariant(appCode), CVariant(static_cast<NPObject*>(callback))});
  }

  // Grants of app codes 1 (cost bearer 1, up) and 2 (cost bearer 2, down), both on device 1.
  static SAcmScenario twoApps() {
    SAcmScenario scenario;
    // AppCode 1 reads as {1, 2, "262", "01", "262", "02"}. AppCode 2 is on the same device but
    // reads as {2, 0, "000", "000", "000", "000"}, because its first cost bearer is not 1.
    scenario.grantAccessStatus = listOf({grant(1, {1}, 1, 1), grant(2, {2}, 0, 1)});
    scenario.connectedDeviceList = listOf({device(1, "262", "01", "262", "02")});
    return scenario;
  }

  // Down until bringUpAcm() is called.
  CSimulatedAcm mAcm;
};

TEST_F(ConnectionDataPluginTest, StatusFollowsGrantAndDevice) {
  struct {
    char const* name;
    int appCode;
    SStatus expected;
    // Trace text the case must leave; nullptr skips that check.
    char const* text;
  } const cases[] = {
      {"cost bearer 1, up, device found",
       10,
       {1, 2, "262", "01", "262", "02"},
       "Vor_FK_CD Device 1 was found in CDL at index 1"},
      {"first cost bearer other than 1, down",
       11,
       {2, 0, "000", "000", "000", "000"},
       "Vor_FK_CD AppCode 11 was found in GAS at index 1"},
      {"no cost bearer, access state 5", 12, {0, 1, "000", "000", "000", "000"}, nullptr},
      {"no device", 13, {1, 2, "", "", "", ""}, "Vor_FK_CD ConnectedDeviceID is Device_UNKNOWN"},
      {"device missing from the list",
       14,
       {1, 2, "", "", "", ""},
       "Vor_FK_CD Device 7 was not found in CDL"},
      {"not granted", 77, kDefaultStatus, "Vor_FK_CD AppCode 77 was not found in GAS"},
      {"first of two entries", 15, {1, 0, "262", "01", "262", "02"}, nullptr},
  };
  SAcmScenario scenario;
  // AppCode 15 is listed twice with different values, which shows that the first entry wins: cost
  // bearer 1 and status 0, not 2 and 2.
  scenario.grantAccessStatus = listOf(
      {grant(10, {1, 2}, 1, 1), grant(11, {2, 1}, 0, 1), grant(12, {}, 5, 1), grant(13, {1}, 1, 0),
       grant(14, {1}, 1, 7), grant(15, {1}, 0, 1), grant(15, {2}, 1, 1)});
  // Device 3 comes first so that device 1 has to be found by its id, at index 1; simply taking the
  // first entry would give "1" for each code.
  scenario.connectedDeviceList =
      listOf({device(3, "1", "1", "1", "1"), device(1, "262", "01", "262", "02")});
  bringUpAcm(scenario);
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that a text left by an earlier row cannot satisfy the check.
    mTrace.clear();
    expectStatus(call(mPlugin, "getAppCodeStatus", {CVariant(c.appCode)}), c.expected);
    if (c.text != nullptr) {
      EXPECT_TRUE(mTrace.containsText(c.text));
    }
  }
  // Relies on AppCode 15 being the last row: the trace was cleared just before that call and not
  // since.
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_CD getAppCodeStatus: (appcode = 15): Result will contain costbeaer = 1, "
      "connectionStatus = 0, smcc = 262, smnc = 01, nmcc = 262, nmnc = 02"));
}

TEST_F(ConnectionDataPluginTest, StatusIsNullForAnInvalidAppCodeOrWithoutData) {
  useVirtualTime();
  // With no connection the answer is null even for a valid AppCode.
  EXPECT_TRUE(call(mPlugin, "getAppCodeStatus", {CVariant(1)}).isNull());
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_CD getAppCodeStatus (appcode = 1): ACM++ XPB is NOT connected. Result value will be "
      "NULL"));

  bringUpAcm(twoApps());
  // The values just outside either end of the range. isValidAppCode() compares as unsigned, so -1
  // turns into a very large number and the single test against 256 rejects both.
  for (int appCode : {256, -1}) {
    SCOPED_TRACE(appCode);
    EXPECT_TRUE(call(mPlugin, "getAppCodeStatus", {CVariant(appCode)}).isNull());
    EXPECT_TRUE(mTrace.containsText(
        "Vor_FK_CD getAppCodeStatus (appcode = " + std::to_string(appCode) +
        "): Appcode value is not valid (must be in range [0; 255]). Result value will be NULL"));
  }
  // The highest valid AppCode is accepted; having no grant, it gets the default status instead of
  // null.
  expectStatus(call(mPlugin, "getAppCodeStatus", {CVariant(255)}), kDefaultStatus);
}

TEST_F(ConnectionDataPluginTest, StatusIsNullWhileAListIsMissing) {
  SAcmScenario noDevices = twoApps();
  // twoApps() has filled the list, but this flag makes the attribute count as having no value.
  noDevices.attributes[DConnTRVACMPlusPlus::UPD_ID_ConnectedDeviceList].hasValue = false;
  bringUpAcm(noDevices);
  // AppCode 1 is granted, yet one unreadable list is enough for null: no half-filled status is
  // handed out.
  EXPECT_TRUE(call(mPlugin, "getAppCodeStatus", {CVariant(1)}).isNull());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_CD ConnectedDeviceList value is invalid"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_CD getAppCodeStatus (appcode = 1): Result will be NULL because appcode not found in "
      "GAS"));
  // A first add is not told anything then.
  CJSFunction* callback = newCallback();
  EXPECT_EQ(CVariant(0), add(1, callback));
  EXPECT_EQ(0u, callback->callCount());
}

TEST_F(ConnectionDataPluginTest, HandlesCountFromZeroOverAllAppCodes) {
  bringUpAcm(twoApps());
  CJSFunction* first = newCallback();
  CJSFunction* second = newCallback();
  CJSFunction* third = newCallback();
  // 0 is a valid handle; failure is told by -1, so a page must not test the handle for truth.
  EXPECT_EQ(CVariant(0), add(1, first));
  EXPECT_EQ(CVariant(1), add(2, second));
  EXPECT_EQ(CVariant(2), add(1, third));
  // Refused adds use up no handle: after this one and the null callback below, the next successful
  // add gets 3.
  EXPECT_EQ(CVariant(-1), add(300, newCallback()));
  EXPECT_EQ(CVariant(-1),
            call(mPlugin, "addNotificationForAppCodeStatus", {CVariant(1), CVariant::null()}));

  // The page passes only the handle, and the plugin finds the AppCode it belongs to. Handle 1 was
  // the only one of AppCode 2, so its whole set goes.
  EXPECT_EQ(CVariant(true), call(mPlugin, "removeNotificationForAppCodeStatus", {CVariant(1)}));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_CD removeNotificationForAppCodeStatus: Notification with handle 1 was last for "
      "AppCode 2 and it was successfully removed. Callbacks container for this AppCode will be "
      "removed too"));
  EXPECT_EQ(CVariant(false), call(mPlugin, "removeNotificationForAppCodeStatus", {CVariant(1)}));
  // Handle 0 still belongs to AppCode 1, so this set stays and the trace text is the other one.
  EXPECT_EQ(CVariant(true), call(mPlugin, "removeNotificationForAppCodeStatus", {CVariant(2)}));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_CD removeNotificationForAppCodeStatus: Notification with handle 2 for AppCode 1 was "
      "successfully removed"));

  // The set of AppCode 2 went with its last callback: the next add is a first one again, told
  // the fresh status.
  CJSFunction* again = newCallback();
  // Handle 3, not the freed 1: handles are not used again, so an old handle cannot remove a newer
  // callback.
  EXPECT_EQ(CVariant(3), add(2, again));
  ASSERT_EQ(1u, again->callCount());
  expectStatus(argument(again), {2, 0, "000", "000", "000", "000"});
}

TEST_F(ConnectionDataPluginTest, FirstAddGetsFreshDataAndLaterAddsTheLastStatusSent) {
  CJSFunction* early = newCallback();
  EXPECT_EQ(CVariant(0), add(1, early));
  // The add succeeds and creates the set, but without a connection there is no status to tell.
  EXPECT_EQ(0u, early->callCount());
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_CD addNotificationForAppCodeStatus: New notification callback for AppCode 1 "
      "(notification handle 0) will not be initially notified because ACM XPB is not connected "
      "at the moment. This will not affect on function result"));
  CJSFunction* second = newCallback();
  EXPECT_EQ(CVariant(1), add(1, second));
  ASSERT_EQ(1u, second->callCount());
  // The set already exists, so this callback is told the remembered status. Nothing has been sent
  // yet, which leaves the defaults of -1 and empty codes.
  expectStatus(argument(second), kDefaultStatus);

  CJSFunction* fresh = newCallback();
  bringUpAcm(twoApps());
  // AppCode 2 is used because it has no set yet; another add for AppCode 1 would take the
  // remembered status instead of reading the lists.
  EXPECT_EQ(CVariant(2), add(2, fresh));
  ASSERT_EQ(1u, fresh->callCount());
  expectStatus(argument(fresh), {2, 0, "000", "000", "000", "000"});
  CJSFunction* later = newCallback();
  EXPECT_EQ(CVariant(3), add(2, later));
  ASSERT_EQ(1u, later->callCount());
  expectStatus(argument(later), {2, 0, "000", "000", "000", "000"});
}

TEST_F(ConnectionDataPluginTest, UpdatesCallTheCallbacksOfChangedStatusesOnly) {
  bringUpAcm(twoApps());
  CJSFunction* one = newCallback();
  CJSFunction* oneAgain = newCallback();
  CJSFunction* two = newCallback();
  add(1, one);
  add(1, oneAgain);
  add(2, two);
  // The adds have already called each function once, so the counts start again here and show only
  // what the updates cause.
  one->clearCalls();
  oneAgain->clearCalls();
  two->clearCalls();

  // The same lists again: nothing changed.
  publish(twoApps());
  EXPECT_EQ(0u, one->callCount() + oneAgain->callCount() + two->callCount());

  // App code 1 goes down; app code 2 stays as it was.
  SAcmScenario scenario = twoApps();
  // Only the access state of AppCode 1 differs from twoApps(), 0 instead of 1, which moves its
  // connection status from 2 to 0.
  scenario.grantAccessStatus = listOf({grant(1, {1}, 0, 1), grant(2, {2}, 0, 1)});
  publish(scenario);
  ASSERT_EQ(1u, one->callCount());
  ASSERT_EQ(1u, oneAgain->callCount());
  EXPECT_EQ(0u, two->callCount());
  expectStatus(argument(one), {1, 0, "262", "01", "262", "02"});
  expectStatus(argument(oneAgain), {1, 0, "262", "01", "262", "02"});

  // The status sent is remembered: a later add gets it.
  CJSFunction* late = newCallback();
  add(1, late);
  ASSERT_EQ(1u, late->callCount());
  expectStatus(argument(late), {1, 0, "262", "01", "262", "02"});
}

TEST_F(ConnectionDataPluginTest, CallbackMayRemoveAnotherSetsCallback) {
  bringUpAcm(twoApps());
  CJSFunction* remover = newCallback();
  CJSFunction* removed = newCallback();
  add(1, remover);
  add(2, removed);
  remover->clearCalls();
  removed->clearCalls();
  // Runs while the plugin is still going through its callback sets, so the removal changes them in
  // the middle of that pass. Handle 1 is the one `removed` got above.
  remover->setHandler([this](NPObject*, std::vector<CVariant> const&, CVariant&) {
    call(mPlugin, "removeNotificationForAppCodeStatus", {CVariant(1)});
    return true;
  });
  // Both statuses change.
  SAcmScenario scenario = twoApps();
  scenario.grantAccessStatus = listOf({grant(1, {1}, 0, 1), grant(2, {2}, 1, 1)});
  publish(scenario);
  // Depends on AppCode 1 being served before AppCode 2; in the other order `removed` would have
  // been called before it was taken out.
  EXPECT_EQ(1u, remover->callCount());
  EXPECT_EQ(0u, removed->callCount());
  // AppCode 2 has no set any more: a new add is a first one, told the fresh status.
  CJSFunction* fresh = newCallback();
  EXPECT_EQ(CVariant(2), add(2, fresh));
  ASSERT_EQ(1u, fresh->callCount());
  // Access state 1 gives status 2, while cost bearer 2 keeps the codes at "000".
  expectStatus(argument(fresh), {2, 2, "000", "000", "000", "000"});
}

TEST_F(ConnectionDataPluginTest, CallbackMayEndThePlugin) {
  bringUpAcm(twoApps());
  CJSFunction* ender = newCallback();
  CJSFunction* next = newCallback();
  CJSFunction* otherSet = newCallback();
  add(1, ender);
  add(1, next);
  add(2, otherSet);
  ender->clearCalls();
  next->clearCalls();
  otherSet->clearCalls();
  // Drops the page's references and destroys the instance from inside a notification, so the
  // plugin must not go on to further callbacks once this one returns.
  ender->setHandler([this](NPObject*, std::vector<CVariant> const&, CVariant&) {
    // The page lets the object go and removes the plugin.
    mPlugin = CVariant();
    mPageObjects.clear();
    EXPECT_EQ(NPERR_NO_ERROR, lastInstance()->destroy());
    return true;
  });
  SAcmScenario scenario = twoApps();
  scenario.grantAccessStatus = listOf({grant(1, {1}, 0, 1), grant(2, {2}, 1, 1)});
  publish(scenario);
  EXPECT_EQ(1u, ender->callCount());
  // `next` is in the same set as `ender` and `otherSet` in another, so both the pass over one set
  // and the pass over the sets have to stop.
  EXPECT_EQ(0u, next->callCount());
  EXPECT_EQ(0u, otherSet->callCount());
}

TEST_F(ConnectionDataPluginTest, FirstNotificationMayEndThePlugin) {
  bringUpAcm(twoApps());
  // The page holds the object only through `holder`, which the callback lets go.
  CVariant holder = mPlugin;
  mPlugin = CVariant();
  mPageObjects.clear();
  CJSFunction* ender = newCallback();
  ender->setHandler([this, &holder](NPObject*, std::vector<CVariant> const&, CVariant&) {
    holder = CVariant();
    EXPECT_EQ(NPERR_NO_ERROR, lastInstance()->destroy());
    return true;
  });
  // Taken before the call, because the callback empties `holder` while the call is still running.
  NPObject* const object = holder.toObject();
  CVariant handle;
  EXPECT_TRUE(mBrowser.call(object, "addNotificationForAppCodeStatus",
                            {CVariant(1), CVariant(static_cast<NPObject*>(ender))}, &handle));
  // The handle still reaches the page although the plugin ended during the call.
  EXPECT_EQ(CVariant(0), handle);
  EXPECT_EQ(1u, ender->callCount());
}

TEST_F(ConnectionDataPluginTest, LinkwayErrorSendsTheLow8BitsOfTheAppCode) {
  EXPECT_EQ(CVariant(false), call(mPlugin, "reportLinkwayError",
                                  {CVariant(44), CVariant(3), CVariant("a"), CVariant("b")}));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_CD reportLinkwayError: CDConnTRVACMPlusPlusXPBProxy interface cannot be called (XPB "
      "is not connected). Function has no effect."));

  // The default scenario will do, since error reports need only the connection and not the lists.
  bringUpAcm();
  struct {
    int given;
    // The given value modulo 256: 300 - 256 = 44, and -1 becomes 255. Unlike getAppCodeStatus(),
    // this call does not refuse values outside 0 to 255.
    int sent;
  } const cases[] = {{44, 44}, {300, 44}, {256, 0}, {-1, 255}, {255, 255}};
  int requests = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.given);
    mTrace.clear();
    EXPECT_EQ(CVariant(true),
              call(mPlugin, "reportLinkwayError",
                   {CVariant(c.given), CVariant(3), CVariant("env7"), CVariant("env8")}));
    // Counts all requests since the start, hence the running total. The request travels on another
    // thread and must have arrived before it can be read.
    ASSERT_TRUE(mAcm.waitForRequests(++requests, 5000));
    CReceivedRequest request;
    ASSERT_TRUE(
        mAcm.getLastRequest(DConnTRVACMPlusPlus::UPD_ID_requestReportLinkwayError, request));
    CXPBIStream in;
    request.open(in);
    // 0 is also the expected value for the given 256, so the isGood() check below is what tells a
    // real 0 from a failed read.
    unsigned char appCode = 0;
    eLinkwayErrorType errorType{};
    CKXString envCon7;
    CKXString envCon8;
    DConnTRVACMPlusPlusServiceCodec::readRequestReportLinkwayError(in, appCode, errorType, envCon7,
                                                                   envCon8);
    EXPECT_TRUE(in.isGood());
    EXPECT_EQ(c.sent, appCode);
    EXPECT_EQ(3u, static_cast<unsigned int>(errorType));
    EXPECT_EQ("env7", std::string(envCon7.c_str()));
    EXPECT_EQ("env8", std::string(envCon8.c_str()));
    // The trace names the AppCode as sent, so a given 300 appears as 44.
    EXPECT_TRUE(mTrace.containsText(
        "Vor_FK_CD reportLinkwayError: Request (requestReportLinkwayError) was sent to ACM. "
        "Parameters: AppCode = " +
        std::to_string(c.sent) + " ErrorType = 3 EnvCon7 = \"env7\" EnvCon8 = \"env8\""));
  }

  // The library's bus stops taking requests while the peer stays connected: not sent, false.
  CPluginInstance* instance = static_cast<CPluginInstance*>(lastInstance()->npp()->pdata);
  // Stops the plugin's own side of the bus and leaves `mAcm` up, so the send itself fails rather
  // than the check for a connection.
  instance->getPlugin()->getXPBConnection()->getConnection().stop(0);
  EXPECT_EQ(CVariant(false), call(mPlugin, "reportLinkwayError",
                                  {CVariant(45), CVariant(3), CVariant("x"), CVariant("y")}));
  EXPECT_TRUE(mTrace.waitForTextStart("Vor_FK_XPB invokeAsync() has failed", 0));
  // The count is unchanged, so the failed report did not reach the service.
  EXPECT_EQ(requests, mAcm.getRequestCount());
}

TEST_F(ConnectionDataPluginTest, NameIsKept) {
  // Empty until a page sets a name.
  EXPECT_EQ(CVariant(""), call(mPlugin, "getName"));
  call(mPlugin, "setName", {CVariant("portal")});
  EXPECT_EQ(CVariant("portal"), call(mPlugin, "getName"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_CD setName: New instance name is 'portal'"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_CD getName: Instance name is 'portal'"));
}

TEST_F(ConnectionDataPluginTest, InvalidUpdateCallsNothing) {
  bringUpAcm(twoApps());
  CJSFunction* callback = newCallback();
  add(1, callback);
  callback->clearCalls();
  SAcmScenario scenario = twoApps();
  // AppCode 1 would go down with this list, so a valid update would call the callback; the invalid
  // state alone has to prevent it.
  scenario.grantAccessStatus = listOf({grant(1, {1}, 0, 1), grant(2, {2}, 0, 1)});
  scenario.attributes[DConnTRVACMPlusPlus::UPD_ID_GrantAccessStatus].state =
      XPB::DATA_STATE_INVALID;
  scenario.attributes[DConnTRVACMPlusPlus::UPD_ID_ConnectedDeviceList].state =
      XPB::DATA_STATE_INVALID;
  publish(scenario);
  EXPECT_EQ(0u, callback->callCount());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_CD Value of GrantAccessStatus is invalid"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_CD Value of ConnectedDeviceList is invalid"));
}

TEST_F(ConnectionDataPluginTest, IsListedAndShowsItsVersion) {
  std::string const description = mModule->mimeDescription();
  // The second colon directly after the type means that the field for file extensions is empty.
  EXPECT_NE(std::string::npos, description.find("application/x-trv-connectiondataplugin::"))
      << description;
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  // The address differs from run to run, so only the start of the text is compared.
  EXPECT_TRUE(mTrace.waitForTextStart("Vor_FK_CD Constructor address: 0x", 0));
}

}  // namespace
