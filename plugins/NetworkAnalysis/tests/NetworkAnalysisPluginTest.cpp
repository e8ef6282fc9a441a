// The network-analysis plugin end to end: the simulated access control manager's device list
// and the simulated vehicle data's signal strength reach the page's property and callbacks.
#include <string>
#include <vector>

#include "interfaces/vehicle/DConnTRVACMPlusPlus.h"
#include "interfaces/vehicle/DConnTRVFennick.h"
#include "testing/host/CJSObject.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedAcm.h"
#include "testing/services/simulated/CSimulatedFennick.h"

namespace {

using TestHost::CVariant;
using namespace DConnTRVACMTypes;
namespace Common = DConnTRVDataComCommonTypes;

char const kMimeType[] = "application/x-trv-networkanalysisplugin";
char const kProperty[] = "devicesNetworkInformation";

// Builds one list entry from plain values. The numbers are cast to the enumerations unchecked, so
// a test can also send values such as device state 9 and see how the plugin treats them.
CConnectedDeviceList device(unsigned int id, unsigned int state, bool field11, unsigned int network,
                            char const* name, char const* nmcc, char const* nmnc) {
  CConnectedDeviceList entry;
  entry.device = static_cast<Common::eDevice>(id);
  entry.deviceState = static_cast<eConnectedDeviceState>(state);
  entry.field11 = field11;
  entry.deviceNetwork = static_cast<eConnectedDeviceNetwork>(network);
  entry.operatorName = name;
  // The SIM's codes differ from the network's: the plugin shows the network's.
  entry.smcc = "999";
  entry.smnc = "99";
  entry.nmcc = nmcc;
  entry.nmnc = nmnc;
  return entry;
}

// One device as the page should see it.
struct SDevice {
  // isInEU6 is a variant because the page sees three values: true, false, and null when the
  // country code is empty.
  int id;
  char const* mcc;
  char const* mnc;
  char const* name;
  CVariant isInEU6;
  int signalStrength;
  int registerState;
  int transmissionMode;
};

// Embeds the plugin while both simulated services are still down. A test then publishes a device
// list, a signal strength or both, and compares the page's property, the callback counts and the
// trace. The order of publishing is part of a test, since the plugin merges the two sources into
// one entry per device.
class NetworkAnalysisPluginTest : public CPluginTestFixture {
 protected:
  NetworkAnalysisPluginTest()
      : mAcm(CSimulatedAcm::libraryRole()), mFennick(CSimulatedFennick::libraryRole()) {}

  void SetUp() override {
    start();
    embedPlugin(kMimeType);
  }
  // The fixture's own teardown comes first, so the services go down only after it has run, and
  // idle follows once both are down.
  void TearDown() override {
    CPluginTestFixture::TearDown();
    mAcm.down();
    mFennick.down();
    idle();
  }

  // The scenario is set before the service comes up, so the plugin's first update already carries
  // it. ASSERT_TRUE leaves only this helper: a failed start is recorded as a failure, but the
  // calling test goes on.
  void bringUpAcm(SAcmScenario const& scenario) {
    mAcm.setScenario(scenario);
    ASSERT_TRUE(mAcm.up());
    settle();
  }
  // Starts the service on the first call and only swaps the scenario later. Each call begins with
  // a new scenario, so the given list replaces the previous one and nothing accumulates.
  void publishDevices(TKXVector<CConnectedDeviceList> const& list) {
    SAcmScenario scenario;
    scenario.connectedDeviceList = list;
    if (mAcm.isUp()) {
      mAcm.setScenario(scenario);
      settle();
    } else {
      bringUpAcm(scenario);
    }
  }
  // Sets value and state before a first start, as publishDevices does. The state can be made
  // invalid while the raw value stays meaningful, which shows whether the plugin looks at the
  // state.
  void publishSignal(unsigned char raw, XPB::DataStateType state = XPB::DATA_STATE_VALID) {
    SFennickScenario scenario;
    scenario.signalStrength = raw;
    scenario.attributes[DConnTRVFennick::UPD_ID_SignalStrength].state = state;
    mFennick.setScenario(scenario);
    if (!mFennick.isUp()) {
      ASSERT_TRUE(mFennick.up());
    }
    settle();
  }

  // Lists the member ids in the object's own key order, so comparisons with a vector check the
  // order too. A non-object gives an empty list. A string key or an unknown identifier becomes
  // -1000, which matches no expected id and makes the comparison fail.
  static std::vector<int> deviceIds(CVariant const& information) {
    std::vector<int> ids;
    if (!information.isObject()) return ids;
    // Integer identifiers only: a member named "1" would not count.
    TestHost::CIdentifierTable const& table = TestHost::CTestBrowser::current()->identifiers();
    for (NPIdentifier id : TestHost::CJSObject::fromNPObject(information.toObject())->keys()) {
      TestHost::SHostIdentifier const* found = table.find(id);
      ids.push_back(found != nullptr && !found->isString ? found->value : -1000);
    }
    return ids;
  }
  // Checks one device's entry and ignores the others. The two ASSERTs end only this helper, so a
  // missing entry is reported once instead of through each member below, and the test continues.
  static void expectDevice(CVariant const& information, SDevice const& expected) {
    SCOPED_TRACE(expected.id);
    ASSERT_TRUE(information.isObject()) << information;
    CVariant const entry =
        TestHost::CJSObject::fromNPObject(information.toObject())->get(expected.id);
    ASSERT_TRUE(entry.isObject()) << entry;
    CVariant const networkOperator = member(entry, "networkOperator");
    EXPECT_EQ(CVariant(expected.mcc), member(networkOperator, "mcc"));
    EXPECT_EQ(CVariant(expected.mnc), member(networkOperator, "mnc"));
    EXPECT_EQ(CVariant(expected.name), member(networkOperator, "name"));
    EXPECT_EQ(expected.isInEU6, member(entry, "isInEU6"));
    EXPECT_EQ(CVariant(expected.signalStrength), member(entry, "signalStrength"));
    EXPECT_EQ(CVariant(expected.registerState), member(entry, "registerState"));
    EXPECT_EQ(CVariant(expected.transmissionMode), member(entry, "transmissionMode"));
  }
  CVariant information() { return property(mPlugin, kProperty); }
  // Returns what the page would get: the handle, or -1 if the callback was refused.
  CVariant addCallback(CJSFunction* callback) {
    return call(mPlugin, "addNotificationOnDevicesNetworkInformationUpdate",
                {CVariant(static_cast<NPObject*>(callback))});
  }

  CSimulatedAcm mAcm;
  CSimulatedFennick mFennick;
};

// Neither service is up here, so this is what the constructor alone provides: devices 1 to 3, with
// isInEU6 null because the country code is empty.
TEST_F(NetworkAnalysisPluginTest, PropertyHoldsThreeUnknownDevicesFromTheStart) {
  CVariant const start = information();
  EXPECT_EQ(std::vector<int>({1, 2, 3}), deviceIds(start));
  for (int id : {1, 2, 3}) expectDevice(start, {id, "", "", "", CVariant::null(), -1, -1, -1});
}

// The raw values 15 and 99 are not in the table and must give -1 rather than a neighbour's bars.
// The value 31 appears twice, the second time as the repeat after 99 has reset the bars.
TEST_F(NetworkAnalysisPluginTest, SignalStrengthGivesBarsOfTheTelematicsUnit) {
  struct {
    unsigned char raw;
    int bars;
  } const cases[] = {{0, 0},  {1, 1},  {10, 2},  {15, -1}, {20, 3},
                     {30, 4}, {31, 5}, {99, -1}, {31, 5}};
  publishSignal(0);
  CJSFunction* callback = newCallback();
  EXPECT_EQ(CVariant(1), addCallback(callback));
  // Registering has already called the callback, so counting starts from the present count and not
  // from zero.
  size_t calls = callback->callCount();
  for (auto const& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.raw));
    publishSignal(c.raw);
    expectDevice(information(), {1, "", "", "", CVariant::null(), c.bars, -1, -1});
    // Every update refreshes, a repeated value too.
    EXPECT_EQ(++calls, callback->callCount());
    // After the increment above, calls is the total and calls - 1 the zero-based index of the
    // newest call. The callback's argument must agree with the property.
    expectDevice(argument(callback, calls - 1), {1, "", "", "", CVariant::null(), c.bars, -1, -1});
    EXPECT_TRUE(mTrace.containsText("Vor_FK_NA SignalStrength attribute value is " +
                                    std::to_string(c.raw) + ", value in bars is " +
                                    std::to_string(c.bars)));
  }
  // The signal belongs to device 1 alone; device 2 stays unknown after all the updates.
  expectDevice(information(), {2, "", "", "", CVariant::null(), -1, -1, -1});
}

TEST_F(NetworkAnalysisPluginTest, InvalidSignalStrengthIsUnknownAndStillRefreshes) {
  publishSignal(31);
  CJSFunction* callback = newCallback();
  addCallback(callback);
  // Raw 31 would give 5 bars if the state were ignored, so the -1 below proves that the state
  // decides. The expected 2 calls are one from registering and one from this update.
  publishSignal(31, XPB::DATA_STATE_INVALID);
  EXPECT_EQ(2u, callback->callCount());
  expectDevice(information(), {1, "", "", "", CVariant::null(), -1, -1, -1});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_NA Signal strength attribute is invalid"));
}

TEST_F(NetworkAnalysisPluginTest, DeviceListGivesOperatorAndRegisterState) {
  // Covers the register state by case: device state 2 gives 1, or 4 when field11 is set; 3 gives
  // 2, 4 gives 3, and 5, 1, 0 and the unknown 9 give 0. The network number appears unchanged as
  // the transmission mode. The last entry repeats device 2 with other values.
  publishDevices(
      listOf({device(1, 2, true, 3, "Telekom", "262", "01"),
              device(2, 2, false, 1, "Orange", "208", "02"), device(3, 3, false, 0, "", "", ""),
              device(4, 4, false, 2, "", "", ""), device(5, 5, false, 0, "", "", ""),
              device(6, 1, false, 0, "", "", ""), device(7, 0, false, 0, "", "", ""),
              device(8, 9, false, 0, "", "", ""), device(2, 4, true, 7, "Again", "234", "10")}));
  CVariant const now = information();
  EXPECT_EQ(std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}), deviceIds(now));
  expectDevice(now, {1, "262", "01", "Telekom", CVariant(true), -1, 4, 3});
  // The first entry for device 2 wins: Orange stays, and nothing of the later "Again" entry shows.
  expectDevice(now, {2, "208", "02", "Orange", CVariant(true), -1, 1, 1});
  expectDevice(now, {3, "", "", "", CVariant::null(), -1, 2, 0});
  expectDevice(now, {4, "", "", "", CVariant::null(), -1, 3, 2});
  for (int id : {5, 6, 7, 8}) expectDevice(now, {id, "", "", "", CVariant::null(), -1, 0, 0});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_NA Device 8 unexpected ConnectedDeviceState=9"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_NA Device 2 is specified more than once in CDL"));
  // Devices 1 to 3 exist from the start, so device 4 is the first one without an old entry to take
  // a signal strength from, while device 3 has one.
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_NA Old value of devices network information not found for device id 4"));
  EXPECT_FALSE(mTrace.containsText(
      "Vor_FK_NA Old value of devices network information not found for device id 3"));
}

// The signal is published first on purpose: raw 30 gives 4 bars, and the device list that follows
// must carry them over into the new entry for device 1.
TEST_F(NetworkAnalysisPluginTest, ListUpdatesKeepTheSignalAndFireOnlyOnChange) {
  publishSignal(30);
  publishDevices(listOf({device(1, 2, false, 1, "Simulated Net", "262", "01")}));
  CJSFunction* callback = newCallback();
  CJSFunction* watcher = newCallback();
  addCallback(callback);
  call(mPlugin, "addNotificationOnPropertyUpdate", {CVariant(kProperty), CVariant(watcher)});
  // Both counts are taken as a baseline, since registering may itself have called the functions.
  size_t const calls = callback->callCount();
  size_t const watched = watcher->callCount();
  expectDevice(information(), {1, "262", "01", "Simulated Net", CVariant(true), 4, 1, 1});

  // The same list again: nothing.
  publishDevices(listOf({device(1, 2, false, 1, "Simulated Net", "262", "01")}));
  EXPECT_EQ(calls, callback->callCount());
  EXPECT_EQ(watched, watcher->callCount());

  // A new operator keeps the bars.
  publishDevices(listOf({device(1, 2, false, 1, "Roaming Net", "234", "15")}));
  EXPECT_EQ(calls + 1, callback->callCount());
  EXPECT_EQ(watched + 1, watcher->callCount());
  // Country code 234 is known but not one of the six, so isInEU6 is false and not null.
  expectDevice(information(), {1, "234", "15", "Roaming Net", CVariant(false), 4, 1, 1});

  // Without device 1 the signal has nowhere to go, but the page still hears of it.
  publishDevices(listOf({device(2, 3, false, 1, "", "", "")}));
  // A list replaces the whole map: device 1 is gone, and devices missing from the list are not
  // kept as unknown ones.
  EXPECT_EQ(std::vector<int>({2}), deviceIds(information()));
  EXPECT_EQ(calls + 2, callback->callCount());
  publishSignal(31);
  EXPECT_TRUE(
      mTrace.containsText("Vor_FK_NA TCB was not found in devices network information map"));
  EXPECT_EQ(calls + 3, callback->callCount());
  EXPECT_EQ(std::vector<int>({2}), deviceIds(information()));
}

// The code "2620" begins with the listed 262, so the false expected for it shows that whole codes
// are compared and not prefixes. The empty code gives null, not false.
TEST_F(NetworkAnalysisPluginTest, EU6IsTheSixCountryCodes) {
  struct {
    char const* mcc;
    CVariant isInEU6;
  } const cases[] = {{"206", CVariant(true)},  {"208", CVariant(true)},   {"262", CVariant(true)},
                     {"222", CVariant(true)},  {"270", CVariant(true)},   {"204", CVariant(true)},
                     {"234", CVariant(false)}, {"2620", CVariant(false)}, {"", CVariant::null()}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.mcc);
    publishDevices(listOf({device(1, 2, false, 1, "Net", c.mcc, "01")}));
    expectDevice(information(), {1, c.mcc, "01", "Net", c.isInEU6, -1, 1, 1});
  }
}

// Handles run 1, 2, 3. A callback that fails is still registered and keeps its handle, and a
// refused null uses none up.
TEST_F(NetworkAnalysisPluginTest, HandlesCountFromOne) {
  publishSignal(0);
  CJSFunction* first = newCallback();
  EXPECT_EQ(CVariant(1), addCallback(first));
  // The signal is already known, so registering calls the callback at once with the current
  // devices.
  ASSERT_EQ(1u, first->callCount());
  EXPECT_EQ(std::vector<int>({1, 2, 3}), deviceIds(argument(first)));
  CJSFunction* failing = newCallback();
  failing->setFails(true);
  EXPECT_EQ(CVariant(2), addCallback(failing));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_NA Callback call failed"));
  EXPECT_EQ(CVariant(-1),
            call(mPlugin, "addNotificationOnDevicesNetworkInformationUpdate", {CVariant::null()}));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_NA Callback can't be null"));

  // An unknown handle is only traced; the registered callbacks stay.
  call(mPlugin, "removeNotificationOnDevicesNetworkInformationUpdate", {CVariant(7)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_NA Callback handle 7 is invalid"));
  call(mPlugin, "removeNotificationOnDevicesNetworkInformationUpdate", {CVariant(2)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_NA Callback with handle 2 was successfully removed"));
  publishSignal(1);
  EXPECT_EQ(2u, first->callCount());
  EXPECT_EQ(1u, failing->callCount());
  // The removed handle 2 is not given out again, so an old handle held by a page cannot name a
  // newer callback.
  EXPECT_EQ(CVariant(3), addCallback(newCallback()));
}

// The callbacks get handles 1 to 4 and run in that order. The first removes handle 2 and the third
// ends the plugin, so in the second round only the first and third are called, giving counts 2, 1,
// 2, 1.
TEST_F(NetworkAnalysisPluginTest, CallbackMayRemoveAnotherOrEndThePlugin) {
  publishSignal(0);
  CJSFunction* remover = newCallback();
  CJSFunction* removed = newCallback();
  CJSFunction* ender = newCallback();
  CJSFunction* last = newCallback();
  addCallback(remover);
  addCallback(removed);
  addCallback(ender);
  addCallback(last);
  // The handlers are set only after registering, because registering already calls the callbacks
  // and would otherwise set off the removal and the end too early.
  remover->setHandler([this](NPObject*, std::vector<CVariant> const&, CVariant&) {
    call(mPlugin, "removeNotificationOnDevicesNetworkInformationUpdate", {CVariant(2)});
    return true;
  });
  ender->setHandler([this](NPObject*, std::vector<CVariant> const&, CVariant&) {
    EXPECT_EQ(NPERR_NO_ERROR, endPlugin());
    return true;
  });
  publishSignal(10);
  EXPECT_EQ(2u, remover->callCount());
  EXPECT_EQ(1u, removed->callCount());
  EXPECT_EQ(2u, ender->callCount());
  EXPECT_EQ(1u, last->callCount());
}

// The property is set before the callbacks are called. If its notification ends the plugin, the
// callback round must not start, so the callback keeps the single call it had from registering.
TEST_F(NetworkAnalysisPluginTest, PropertyNotificationMayEndThePlugin) {
  publishSignal(0);
  CJSFunction* callback = newCallback();
  addCallback(callback);
  CJSFunction* ender = newCallback();
  call(mPlugin, "addNotificationOnPropertyUpdate", {CVariant(kProperty), CVariant(ender)});
  ender->setHandler([this](NPObject*, std::vector<CVariant> const&, CVariant&) {
    EXPECT_EQ(NPERR_NO_ERROR, endPlugin());
    return true;
  });
  publishSignal(10);
  EXPECT_EQ(2u, ender->callCount());
  EXPECT_EQ(1u, callback->callCount());
}

TEST_F(NetworkAnalysisPluginTest, IsListedAndShowsItsVersion) {
  std::string const description = mModule->mimeDescription();
  EXPECT_NE(std::string::npos, description.find("application/x-trv-networkanalysisplugin::"))
      << description;
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  // Only the start of the text is compared, since the address differs from run to run.
  EXPECT_TRUE(mTrace.waitForTextStart("Vor_FK_NA Constructor address: 0x", 0));
}

}  // namespace
