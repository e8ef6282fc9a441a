// The provisioning plugin end to end: the simulated provisioning data module and vehicle data
// feed the page's properties and event; the page's provisioning task reaches the module.
#include <climits>
#include <string>
#include <vector>

#include "interfaces/vehicle/DConnTRVFennick.h"
#include "interfaces/vehicle/DConnTRVProvDataModule.h"
#include "interfaces/vehicle/DConnTRVProvDataModuleServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/host/CJSObject.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedProv.h"

namespace {

using TestHost::CVariant;
namespace Types = DConnTRVProvisioningTypes;
namespace Prov = DConnTRVProvDataModule;

char const kMimeType[] = "application/x-trv-provisioningplugin";

// The order matters: entry k belongs to byte k / 4 of the network application state and to the two
// bits starting at bit 2 * (k % 4). Entry 5, OnlinePoiEnrichmentAvailability, is therefore read
// from bits 2 and 3 of Button5to8.
char const* const kFunctionNames[32] = {"OnlinePiaExportAvailability",
                                        "OnlinePiaImportAvailability",
                                        "OnlineTripImportAvailability",
                                        "OnlineTripExportAvailability",
                                        "OnlineMyPoiDownloadAvailability",
                                        "OnlinePoiEnrichmentAvailability",
                                        "OnlineRouteInfoAvailability",
                                        "OnlineCountryInformationAvailability",
                                        "OnlineId3TagUpdateAvailability",
                                        "OnlineActivateEmailLoginAvailability",
                                        "OnlineStartWebClientAvailability",
                                        "OnlineContactBookEnrichmentAvailability",
                                        "OnlineTrafficCameraAvailability",
                                        "OnlineActivateCbUpdateLoginAvailability",
                                        "OnlineEmailCompleteViewAvailability",
                                        "OnlinePoiOnlineSearchAvailability",
                                        "PicturesOnDestination",
                                        "WeatherInMap",
                                        "HybridNavi",
                                        "NavigateToMeetingLocation",
                                        "OnlineChangeServicePartner",
                                        "VardelloAvailability",
                                        "IntermodalInformation",
                                        "IntermodalRouting",
                                        "NavigateToContact",
                                        "FuelPriceInformation",
                                        "LearningADAS",
                                        "NAVIUpdateSettings",
                                        "LinkwayStore",
                                        "Button_30",
                                        "Button_31",
                                        "Button_32"};

// Builds an attempt from the four values that the page can see. The other text fields are fixed,
// so two attempts made here differ only by the arguments; a test that varies a fixed field has to
// call the constructor itself.
Types::TProvisioningAttempt attempt(unsigned int result, char const* time, unsigned int dataState,
                                    unsigned int trigger) {
  return Types::TProvisioningAttempt(static_cast<Types::eAttemptResult>(result), "other", time, "",
                                     "", "", static_cast<Types::eProvisioningDataState>(dataState),
                                     static_cast<Types::eOTATrigger>(trigger));
}

// Each test starts with the plugin embedded and both simulated services down. A service comes up
// at the first publish() of its scenario, so a test that publishes to one service leaves the other
// disconnected.
class ProvisioningPluginTest : public CPluginTestFixture {
 protected:
  ProvisioningPluginTest()
      : mProv(CSimulatedProv::libraryRole()), mFennick(CSimulatedFennick::libraryRole()) {}

  // The plugin is embedded before either service is up. The tests of null properties and of calls
  // without a connection rely on this order.
  void SetUp() override {
    start();
    embedPlugin(kMimeType);
  }
  // The base fixture goes first, while the services may still be up, and the services follow. Both
  // down() calls are reached even when a test never brought that service up.
  void TearDown() override {
    CPluginTestFixture::TearDown();
    mProv.down();
    mFennick.down();
    idle();
  }

  // The service publishes `scenario` (brought up first when it is down).
  void publish(SProvScenario const& scenario) {
    // The scenario is set before up(), so a service that is just starting already has these
    // values. When the service is up, this call alone publishes them.
    mProv.setScenario(scenario);
    if (!mProv.isUp()) {
      // A fatal assertion in a helper leaves only the helper: the test itself goes on after a
      // failed start.
      ASSERT_TRUE(mProv.up());
    }
    // Callers read properties and call counts directly after publish(), so the updates have to be
    // through before it returns.
    settle();
  }
  void publish(SFennickScenario const& scenario) {
    mFennick.setScenario(scenario);
    if (!mFennick.isUp()) {
      ASSERT_TRUE(mFennick.up());
    }
    settle();
  }
  // A page function following a property; its call at registration is cleared.
  CJSFunction* watch(char const* property) {
    // Registration calls the function at once. Clearing that call means callCount() counts only
    // the times the property is set afterwards.
    CJSFunction* watcher = newCallback();
    call(mPlugin, "addNotificationOnPropertyUpdate", {CVariant(property), CVariant(watcher)});
    watcher->clearCalls();
    return watcher;
  }
  // The elements of a page array, in order. When the length is not a number the result is empty,
  // so the caller's check of the size stops the test before it indexes anything.
  static std::vector<CVariant> elements(CVariant const& array) {
    std::vector<CVariant> result;
    CVariant const length = member(array, "length");
    if (!length.isNumber()) return result;
    for (int i = 0; i < length.toInt(); ++i) {
      result.push_back(TestHost::CJSObject::fromNPObject(array.toObject())->get(i));
    }
    return result;
  }

  // The test framework builds a new fixture for each test, so no scenario or connection carries
  // over from one test to the next.
  CSimulatedProv mProv;
  CSimulatedFennick mFennick;
};

// Nothing has been published here, so null stands for "no value received yet", as distinct from
// zero or an empty array.
TEST_F(ProvisioningPluginTest, PropertiesAreNullAtFirst) {
  for (char const* name :
       {"updateState", "dataState", "LastProvisioningDate", "UpdateTRVServices",
        "NetworkApplicationState", "AvailableTelematicServices", "AvailableTeleServices"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(property(mPlugin, name).isNull()) << property(mPlugin, name);
  }
}

// Each byte holds four two-bit fields, lowest bits first, and a field's value v is shown as (v +
// 1) % 4. 0xE4 is 11 10 01 00 in binary, so its fields are 0, 1, 2, 3 and the page sees 1, 2, 3,
// 0. 0x1B holds the same fields in reverse, which reveals a wrong bit order.
TEST_F(ProvisioningPluginTest, NetworkApplicationStateDecodesTwoBitFields) {
  struct {
    char const* name;
    DConnTRVFennick::tNetworkApplicationState value;
  } const cases[] = {
      {"0xE4: fields 0, 1, 2, 3", {0xE4, 0, 0, 0, 0, 0, 0, 0}},
      {"zeros", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"every byte", {0x1B, 0xFF, 0x55, 0xAA, 0x39, 0xC6, 0x00, 0xE4}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    SFennickScenario scenario;
    scenario.networkApplicationState = c.value;
    publish(scenario);
    CVariant const functions = property(mPlugin, "NetworkApplicationState");
    ASSERT_TRUE(functions.isObject()) << functions;
    // The exact count catches surplus members; the loop below catches missing or exchanged ones.
    EXPECT_EQ(32u, TestHost::CJSObject::fromNPObject(functions.toObject())->keys().size());
    // Listed in button order, so that the index k / 4 finds the byte for name k.
    unsigned char const bytes[8] = {
        c.value.Button1to4,   c.value.Button5to8,   c.value.Button9to12,  c.value.Button13to16,
        c.value.Button17to20, c.value.Button21to24, c.value.Button25to28, c.value.Button29to32};
    for (int k = 0; k < 32; ++k) {
      SCOPED_TRACE(kFunctionNames[k]);
      // For k = 6 this takes byte 1 shifted right by 4. In the last case that byte is 0xFF, so raw
      // is 3 and the page must show 0.
      int const raw = (bytes[k / 4] >> (2 * (k % 4))) & 3;
      int const expected[4] = {1, 2, 3, 0};
      EXPECT_EQ(CVariant(expected[raw]), member(functions, kFunctionNames[k]));
    }
  }
  // The trace of the last case: two hexadecimal digits per byte, with the leading zero kept, as in
  // 0x00.
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_PROV onNetworkApplicationStateUpdate: Button1to4=0x1b, Button5to8=0xff, "
      "Button9to12=0x55, Button13to16=0xaa, Button17to20=0x39, Button21to24=0xc6, "
      "Button25to28=0x00, Button29to32=0xe4"));
}

// The rows form a sequence, each compared by the plugin with the attempt before it, so they can't
// be reordered or run alone. A new result, data state or trigger sets UpdateTRVServices; a new
// time sets LastProvisioningDate.
TEST_F(ProvisioningPluginTest, AttemptSetsWhatChanged) {
  CJSFunction* services = watch("UpdateTRVServices");
  CJSFunction* date = watch("LastProvisioningDate");
  // The first row must set both properties although its visible values are all zero or empty.
  // Comparing it with a default attempt would find no change, so the plugin has to know that none
  // has arrived yet.
  struct {
    char const* name;
    Types::TProvisioningAttempt attempt;
    bool servicesSet;
    bool dateSet;
  } const cases[] = {
      {"first, all defaults", attempt(0, "", 0, 0), true, true},
      {"repeated", attempt(0, "", 0, 0), false, false},
      {"a field no property shows",
       Types::TProvisioningAttempt(Types::eAttemptResult(), "changed", "", "x", "y", "z",
                                   Types::eProvisioningDataState(), Types::eOTATrigger()),
       false, false},
      {"new time", attempt(0, "2026-12-27T22:00:00Z", 0, 0), false, true},
      {"new result", attempt(1, "2026-12-27T22:00:00Z", 0, 0), true, false},
      {"new data state and trigger", attempt(1, "2026-12-27T22:00:00Z", 2, 3), true, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so the counts below belong to this attempt alone.
    services->clearCalls();
    date->clearCalls();
    SProvScenario scenario;
    scenario.provisioningAttemptState = c.attempt;
    publish(scenario);
    // The count is exact: the last row changes data state and trigger together and still sets the
    // property once.
    EXPECT_EQ(c.servicesSet ? 1u : 0u, services->callCount());
    EXPECT_EQ(c.dateSet ? 1u : 0u, date->callCount());
    // The values are checked in rows without a call too, since an unchanged property must go on
    // showing the current attempt.
    CVariant const now = property(mPlugin, "UpdateTRVServices");
    EXPECT_EQ(CVariant(static_cast<int>(c.attempt.attemptResult)), member(now, "updateResult"));
    EXPECT_EQ(CVariant(static_cast<int>(c.attempt.provDataState)), member(now, "dataState"));
    EXPECT_EQ(CVariant(static_cast<int>(c.attempt.otaTrigger)), member(now, "trigger"));
  }
  // The time came with the fourth row and has to outlast the later rows, which changed only the
  // other property.
  EXPECT_EQ(CVariant("2026-12-27T22:00:00Z"), property(mPlugin, "LastProvisioningDate"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_PROV onProvisioningAttemptStateUpdate: AttemptResult=1, ProvDataState=2, "
      "OTA_Trigger=3, LastSuccessfulAttemptTime=\"2026-12-27T22:00:00Z\""));
}

// Setting a property runs page script, and that script may end the plugin. The attempt handler
// sets UpdateTRVServices first and must not go on to the date once this has happened.
TEST_F(ProvisioningPluginTest, PageScriptEndingThePluginStopsTheAttempt) {
  // The ending handler is installed only after watch() has used up the call at registration;
  // otherwise the plugin would end before any attempt arrived.
  CJSFunction* ender = watch("UpdateTRVServices");
  ender->setHandler([this](NPObject*, std::vector<CVariant> const&, CVariant&) {
    EXPECT_EQ(NPERR_NO_ERROR, endPlugin());
    return true;
  });
  SProvScenario scenario;
  scenario.provisioningAttemptState = attempt(1, "2026-12-27T22:00:00Z", 1, 0);
  publish(scenario);
  // Shows that the attempt did arrive and the script ran, without which the missing trace below
  // would prove nothing.
  EXPECT_EQ(1u, ender->callCount());
  EXPECT_FALSE(mTrace.containsText(
      "Vor_FK_PROV onProvisioningAttemptStateUpdate: Updating lastProvisioningDate property"));
}

// The whole text must be a number, so "12a" gives null, while a leading blank or sign is accepted.
// Empty text gives 0, but blanks alone or a lone sign give null. Values outside the int range are
// clamped: 2147483648 is one above INT_MAX and becomes INT_MAX, and the twenty-digit value, too
// large even for 64 bits, does the same.
TEST_F(ProvisioningPluginTest, BrowserProvisioningReadsTheConfigParams) {
  struct {
    char const* value;
    CVariant retry;
  } const cases[] = {
      {"12", CVariant(12)},
      {"12a", CVariant::null()},
      {"", CVariant(0)},
      {" -3", CVariant(-3)},
      {"+7", CVariant(7)},
      {"2147483648", CVariant(INT_MAX)},
      {"-2147483649", CVariant(INT_MIN)},
      {"99999999999999999999", CVariant(INT_MAX)},
      {"-", CVariant::null()},
      {"  ", CVariant::null()},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    SProvScenario scenario;
    scenario.configParams = simulatedConfigParams();
    for (size_t i = 0; i < scenario.configParams.size(); ++i) {
      // The entry is found by name, so the test does not depend on the order of the simulated
      // parameters.
      if (scenario.configParams[i].name == "browser_mainapp_defretry") {
        scenario.configParams[i].value = c.value;
      }
    }
    publish(scenario);
    // Cleared after publishing, so a conversion message left by an earlier row can't satisfy the
    // check below.
    mTrace.clear();
    CVariant const result = call(mPlugin, "getBrowserProvisioning");
    ASSERT_TRUE(result.isObject());
    EXPECT_EQ(c.retry, member(result, "mainAppDefaultRetry"));
    // The message must appear exactly when the result is null. Empty text, which counts as 0, must
    // not log it.
    EXPECT_EQ(c.retry.isNull(), mTrace.containsText(std::string("Vor_FK_PROV \"") + c.value +
                                                    "\" could not be converted to integer"));
  }
}

TEST_F(ProvisioningPluginTest, BrowserProvisioningMembersAndMissingParams) {
  useVirtualTime();
  // Without any ConfigParams the result itself is null, unlike the later case, where parameters
  // exist and only single members are null.
  EXPECT_TRUE(call(mPlugin, "getBrowserProvisioning").isNull());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_PROV ConfigParams value is invalid"));

  SProvScenario scenario;
  // The list leaves out browser_mainapp_defretry and browser_speedlock_vmax and has
  // browser_speedlock_type twice, to cover missing and duplicate names.
  scenario.configParams = listOf({Types::ConfigData("browser_applist_url", "https://a/list"),
                                  Types::ConfigData("browser_mainapp_url", "https://a/main"),
                                  Types::ConfigData("browser_mainapp_config", "{}"),
                                  Types::ConfigData("browser_mainapp_defretry_timeout", "30"),
                                  Types::ConfigData("browser_speedlock_type", "1"),
                                  Types::ConfigData("browser_speedlock_type", "2")});
  publish(scenario);
  CVariant const result = call(mPlugin, "getBrowserProvisioning");
  EXPECT_EQ(CVariant("https://a/list"), member(result, "appListUrl"));
  EXPECT_EQ(CVariant("https://a/main"), member(result, "mainAppUrl"));
  EXPECT_EQ(CVariant("{}"), member(result, "mainAppConfig"));
  // The missing name is the beginning of browser_mainapp_defretry_timeout, which is present. Names
  // must match in full, or the 30 would turn up here as well.
  EXPECT_TRUE(member(result, "mainAppDefaultRetry").isNull());
  EXPECT_EQ(CVariant(30), member(result, "mainAppDefaultRetryTimeout"));
  // The first of the two entries wins, and the member stays text even though it looks like a
  // number.
  EXPECT_EQ(CVariant("1"), member(result, "speedLockType"));
  EXPECT_TRUE(member(result, "speedLockVmax").isNull());
  // Missing parameters still get their member, holding null, so the page finds the same seven
  // names each time.
  EXPECT_EQ(7u, TestHost::CJSObject::fromNPObject(result.toObject())->keys().size());
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_PROV Parameter \"browser_speedlock_vmax\" not found in ConfigParams"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_PROV getConfigParamValue: \"browser_speedlock_type\"=\"1\" found in ConfigParams"));
}

TEST_F(ProvisioningPluginTest, MappedStatesFollowTheModule) {
  CJSFunction* updates = newCallback();
  // Both functions draw handles from one sequence: the first registration gets 1 and the second,
  // for another property, gets 2. The removals below use these numbers.
  EXPECT_EQ(CVariant(1), call(mPlugin, "addNotificationOnUpdateStateUpdate", {CVariant(updates)}));
  CJSFunction* data = newCallback();
  EXPECT_EQ(CVariant(2), call(mPlugin, "addNotificationOnDataStateUpdate", {CVariant(data)}));
  updates->clearCalls();
  data->clearCalls();
  SProvScenario scenario;
  scenario.provisioningUpdateState = Types::eProvisioningUpdateState(3);
  scenario.provisioningDataState = Types::eProvisioningDataState(2);
  publish(scenario);
  EXPECT_EQ(CVariant(3), property(mPlugin, "updateState"));
  EXPECT_EQ(CVariant(2), property(mPlugin, "dataState"));
  // Guards the index in the next check, as callCount() - 1 would wrap around at zero. Only the
  // last call is compared, so further calls before it are allowed.
  ASSERT_FALSE(updates->calls().empty());
  EXPECT_EQ(CVariant(3), argument(updates, updates->callCount() - 1));
  ASSERT_FALSE(data->calls().empty());
  EXPECT_EQ(CVariant(2), argument(data, data->callCount() - 1));

  call(mPlugin, "removeNotificationOnUpdateStateUpdate", {CVariant(1)});
  call(mPlugin, "removeNotificationOnDataStateUpdate", {CVariant(2)});
  // After removal the properties must go on following the module while the two functions get no
  // more calls, so the sum of their counts stays as it is here.
  size_t const before = updates->callCount() + data->callCount();
  scenario.provisioningUpdateState = Types::eProvisioningUpdateState(4);
  scenario.provisioningDataState = Types::eProvisioningDataState(5);
  publish(scenario);
  EXPECT_EQ(CVariant(4), property(mPlugin, "updateState"));
  EXPECT_EQ(before, updates->callCount() + data->callCount());
}

TEST_F(ProvisioningPluginTest, InvalidStatesMakeTheMappedPropertiesNull) {
  SProvScenario scenario;
  // A valid value comes first, so the null seen later must come from the invalid update and not
  // from the initial state.
  scenario.provisioningUpdateState = Types::eProvisioningUpdateState(3);
  publish(scenario);
  EXPECT_EQ(CVariant(3), property(mPlugin, "updateState"));
  // Only the state changes; the scenario still carries the value 3. The property must turn null
  // because of the state, whatever value comes with it.
  scenario.attributes[Prov::UPD_ID_ProvisioningUpdateState].state = XPB::DATA_STATE_INVALID;
  scenario.attributes[Prov::UPD_ID_ProvisioningAttemptState].state = XPB::DATA_STATE_INVALID;
  scenario.attributes[Prov::UPD_ID_ConfigParams].state = XPB::DATA_STATE_INVALID;
  // Gives the invalid attempt new contents, so that the check of the date would notice if they
  // were taken over.
  scenario.provisioningAttemptState = attempt(2, "later", 2, 2);
  CJSFunction* portal = newCallback();
  call(mPlugin, "addNotificationOnEvent", {CVariant("UpdatePortalConfig"), CVariant(portal)});
  publish(scenario);
  EXPECT_TRUE(property(mPlugin, "updateState").isNull());
  EXPECT_NE(CVariant("later"), property(mPlugin, "LastProvisioningDate"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_PROV ProvisioningAttemptState attribute is invalid"));
  // An invalid ConfigParams update still tells the page.
  EXPECT_EQ(2u, portal->callCount());
}

TEST_F(ProvisioningPluginTest, EitherPortalAttributeFiresTheEvent) {
  // Brings the service up before the callback is registered, so events from the first data are not
  // counted.
  publish(SProvScenario());
  CJSFunction* portal = newCallback();
  call(mPlugin, "addNotificationOnEvent", {CVariant("UpdatePortalConfig"), CVariant(portal)});
  // A new scenario publishes every attribute: PortalAccessDataSets and ConfigParams each fire.
  publish(SProvScenario());
  ASSERT_EQ(2u, portal->callCount());
  EXPECT_TRUE(argument(portal, 0).isObject());
  EXPECT_TRUE(argument(portal, 1).isObject());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_PROV PortalAccessDataSets updated"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_PROV ConfigParams updated"));
}

TEST_F(ProvisioningPluginTest, ServiceListsBecomeArrays) {
  SFennickScenario scenario;
  scenario.availableTelematicServices = listOf<unsigned char>({1, 2, 200});
  // An empty list is a received value: the page must get an array of length 0, not the null that
  // stands for no value.
  scenario.availableTeleXServices = TKXVector<unsigned char>();
  publish(scenario);
  std::vector<CVariant> const telematic = elements(property(mPlugin, "AvailableTelematicServices"));
  ASSERT_EQ(3u, telematic.size());
  EXPECT_EQ(CVariant(1), member(telematic[0], "serviceEnumId"));
  EXPECT_EQ(CVariant(2), member(telematic[1], "serviceEnumId"));
  // 200 does not fit a signed byte, so this also shows that ids are handled as unsigned.
  EXPECT_EQ(CVariant(200), member(telematic[2], "serviceEnumId"));
  CVariant const tele = property(mPlugin, "AvailableTeleServices");
  ASSERT_TRUE(tele.isObject()) << tele;
  EXPECT_EQ(CVariant(0), member(tele, "length"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_PROV onAvailableTelematicServicesUpdate: <[0]=1><[1]=2><[2]=200>"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_PROV onAvailableTeleServicesUpdate: "));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_PROV onAvailableTeleServicesUpdate: AvailableTeleServices.size=0"));

  scenario.availableTeleXServices = listOf<unsigned char>({9});
  publish(scenario);
  std::vector<CVariant> const teleNow = elements(property(mPlugin, "AvailableTeleServices"));
  ASSERT_EQ(1u, teleNow.size());
  // The two lists name their member differently: serviceBitId here, serviceEnumId for the
  // telematic services.
  EXPECT_EQ(CVariant(9), member(teleNow[0], "serviceBitId"));
}

TEST_F(ProvisioningPluginTest, ProvisioningControlReachesTheModule) {
  useVirtualTime();
  // The service is not up yet, so this call has no effect beyond the trace message, and the page's
  // call still returns normally.
  call(mPlugin, "requestProvisioningControl", {CVariant(5)});
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_PROV Provisioning interface cannot be called (XPB is not connected). Function has "
      "no effect."));

  publish(SProvScenario());
  call(mPlugin, "requestProvisioningControl", {CVariant(5)});
  ASSERT_TRUE(mProv.waitForRequests(1, 5000));
  CReceivedRequest request;
  ASSERT_TRUE(mProv.getLastRequest(Prov::UPD_ID_requestProvisioningControl, request));
  EXPECT_EQ(7u, request.methodId);
  CXPBIStream in;
  request.open(in);
  // Starts at zero, so a read that delivers nothing can't pass for task 5.
  Types::eProvisioningTask task{};
  // The request is decoded with the service's own codec, which checks the bytes that were sent and
  // not just that a request arrived. The stream is asked for its state only after the read.
  DConnTRVProvDataModuleServiceCodec::readRequestProvisioningControl(in, task);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(5u, static_cast<unsigned int>(task));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_PROV requestProvisioningControl called with task: 5"));

  SProvScenario failing;
  failing.requests[Prov::UPD_ID_requestProvisioningControl] = {ERequestMode::FAIL, 3};
  publish(failing);
  call(mPlugin, "requestProvisioningControl", {CVariant(6)});
  // The failure comes back asynchronously, after the page's call has returned, so the test has to
  // keep pumping until the message appears.
  ASSERT_TRUE(pumpUntil(
      [&] { return mTrace.containsText("Vor_FK_PROV requestProvisioningControl failed"); }));
}

TEST_F(ProvisioningPluginTest, IsListedAndShowsItsVersion) {
  std::string const description = mModule->mimeDescription();
  EXPECT_NE(std::string::npos, description.find("application/x-trv-provisioningplugin::"))
      << description;
  EXPECT_EQ(CVariant("1.3"), property(mPlugin, "version"));
  // The address differs from run to run, so only the start of the text is compared.
  EXPECT_TRUE(mTrace.waitForTextStart("Vor_FK_PROV Constructor adress: 0x", 0));
}

}  // namespace
