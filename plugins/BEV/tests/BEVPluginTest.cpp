// The vehicle-data plugin end to end: the page calls the getters of the shipped object, the
// library's bus thread reads the simulated vehicle-data service; virtual time makes the
// bounded first waits cost nothing.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/vehicle/DConnTRVFennick.h"
#include "platform/kx/KXOperatingSystem.h"
#include "testing/host/CJSObject.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedFennick.h"

namespace {

using TestHost::CVariant;
namespace F = DConnTRVFennick;

// Checks conversions, first-value waits, subscriptions and fallbacks by working both ends of the
// plugin. Where a peer is up, a scenario of raw values goes into the simulated service, travels
// over the bus, and comes back as the variant that a getter returns to the test. The fixture holds
// what the tests share: the service, and the id of the plugin thread, which separates the getters'
// own sleeps from those of other threads. A scenario has to settle before the read that should see
// it, except where the wait itself is tested. Virtual time has to be installed before a getter
// that may wait is called.
char const kMimeType[] = "application/x-trv-bevplugin";

// Every getter, with what the page gets without a peer.
char const* const kObjectGetters[] = {"GetTyrePressure",
                                      "GetAcceleration",
                                      "GetConsumptionHistory",
                                      "GetCarType",
                                      "GetBatteryCharge",
                                      "GetVehicleMass",
                                      "GetEngineSpeed",
                                      "GetEngineTemperature",
                                      "GetGear",
                                      "GetInjectionVolume",
                                      "GetSpeed",
                                      "GetClutch",
                                      "GetDirectionMecca",
                                      "GetTyreTemperature",
                                      "GetInsideTemperature",
                                      "GetOutsideTemperature",
                                      "GetGpsData",
                                      "GetServiceInquiry",
                                      "GetTankRange",
                                      "GetRoadGradient"};

// A member the page should see: an Int32 variant for an integer member, a Double for a
// number member, null for a null member.
struct SMember {
  char const* name;
  // The type of this variant selects the comparison in expectMembers: a Double is compared with a
  // tolerance, anything else exactly and by type. CVariant(0.0) and CVariant(0) therefore expect
  // different things.
  CVariant value;
};
typedef std::vector<SMember> Members;

// Serves both as a null member and, in SGetterCase, as a null whole result.
CVariant const kNull = CVariant::null();

class BEVPluginTest : public CPluginTestFixture {
 protected:
  // The fixture is built on the thread that later runs the test body and calls the getters, so the
  // thread id taken here is the one on which the getters sleep.
  BEVPluginTest()
      : mFennick(CSimulatedFennick::libraryRole()),
        mPluginThread(KXOperatingSystem::getCurrentTID()) {}

  // The plugin is embedded while the service is still down. Tests that need a peer call
  // bringUpFennick themselves; WithoutPeerEveryGetterFailsAtOnce depends on nothing being up at
  // this point.
  void SetUp() override {
    start();
    embedPlugin(kMimeType);
  }
  // The base teardown runs while the service is still up; the service goes down after it, and the
  // last idle lets the bus finish what that sets off.
  void TearDown() override {
    CPluginTestFixture::TearDown();
    mFennick.down();
    idle();
  }

  // Virtual time in which each sleep of the plugin thread first runs `step` with the sleep's
  // index, then lasts until the bus has delivered what is under way.
  CKXVirtualTime& settledTime(std::function<void(size_t)> step = {}) {
    CKXVirtualTime& time = useVirtualTime();
    // Copied to a local so that the hook captures the plain value and does not hold a pointer to
    // the fixture.
    int const pluginThread = mPluginThread;
    time.onSleep([pluginThread, step](size_t index, unsigned int) {
      // Sleeps of other threads pass without a step and without idling, so only the polls of a
      // getter move a scenario on.
      if (KXOperatingSystem::getCurrentTID() != pluginThread) return;
      // The step has to come before idle: what it publishes is then delivered within the same
      // sleep, and the poll that follows can already find it.
      if (step) step(index);
      idle();
    });
    return time;
  }
  // The lengths in ms of the sleeps taken on the plugin thread, in the order recorded. A getter
  // that polls three times yields {200, 200, 200}.
  std::vector<unsigned int> pluginSleeps() const {
    std::vector<unsigned int> result;
    // No virtual time is installed before the first settledTime or after a reset, and then there
    // is no record to read.
    if (!mVirtualTime) return result;
    for (SKXSleep const& sleep : mVirtualTime->sleeps()) {
      if (sleep.threadId == mPluginThread) result.push_back(sleep.ms);
    }
    return result;
  }

  // The scenario is set before the service comes up, so the first values the plugin can receive
  // are already those of the test and not the defaults.
  void bringUpFennick(SFennickScenario const& scenario = SFennickScenario()) {
    mFennick.setScenario(scenario);
    bringUp(mFennick);
  }
  // The service publishes `scenario`; its updates have reached the plugin.
  void publish(SFennickScenario const& scenario) {
    mFennick.setScenario(scenario);
    settle();
  }

  // Checks that `result` is an object with exactly the expected members, in whatever order. A
  // failed ASSERT leaves only this function; the calling test carries on with its next line.
  static void expectMembers(CVariant const& result, Members const& expected) {
    ASSERT_TRUE(result.isObject()) << result;
    // The count catches surplus members, which the loop over the expected names would never look
    // at.
    EXPECT_EQ(expected.size(), TestHost::CJSObject::fromNPObject(result.toObject())->keys().size());
    for (SMember const& m : expected) {
      SCOPED_TRACE(m.name);
      CVariant const actual = member(result, m.name);
      if (m.value.isDouble()) {
        // The type is asserted first, so an integer cannot pass for a number member. The tolerance
        // then allows for the rounding of scaled values such as 1234 shown as 123.4.
        ASSERT_TRUE(actual.isDouble()) << actual;
        EXPECT_NEAR(m.value.toDouble(), actual.toDouble(), 1e-9);
      } else {
        // The type is compared as well as the value, so that a null member and a 0 cannot be taken
        // for one another.
        EXPECT_EQ(m.value.type(), actual.type()) << actual;
        EXPECT_EQ(m.value, actual);
      }
    }
  }

  // The log entries from index `from` on, as pairs of attribute id and true for subscribing or
  // false for withdrawing. `from` must be an earlier size of the same log, since a larger number
  // would put the start iterator past the end.
  std::vector<std::pair<unsigned int, bool>> subscriptionsSince(size_t from) const {
    // Held in a local so that both iterators below belong to the same vector.
    std::vector<std::pair<unsigned int, bool>> const log = mFennick.getSubscriptionLog();
    return std::vector<std::pair<unsigned int, bool>>(log.begin() + static_cast<long>(from),
                                                      log.end());
  }

  CSimulatedFennick mFennick;
  int const mPluginThread;
};

// One row of the conversion table: `raw` changes a default scenario, `method` is called, and the
// result is checked against either `whole` or `members`. `name` only labels a failure.
struct SGetterCase {
  char const* name;
  char const* method;
  std::function<void(SFennickScenario&)> raw;
  CVariant whole;  // undefined: an object with `members`; otherwise the whole result
  Members members;
};

// Runs the whole table against one embedded plugin and one service. Each scaled getter is checked
// with a reading, and where a raw value stands for no reading, with that one too.
TEST_F(BEVPluginTest, EachGetterConvertsItsRawValues) {
  // The expected values show the scaling. Engine speed is a quarter of the raw value with the
  // fraction dropped, so 8003 gives 2000. Mass counts in steps of 20, so 90 gives 1800. Tyre
  // temperatures are the raw value less 40, so 0 is a valid -40. The side tank levels are halved
  // as integers, so 101 gives 50. How a missing reading shows differs by getter: speed returns an
  // object with a null member, while acceleration and car type return null as a whole.
  SGetterCase const cases[] = {
      {"speed",
       "GetSpeed",
       [](SFennickScenario& s) { s.speedIndicator = 1234; },
       CVariant(),
       {{"speed", CVariant(123.4)}}},
      {"speed invalid",
       "GetSpeed",
       [](SFennickScenario& s) { s.speedIndicator = 4095; },
       CVariant(),
       {{"speed", kNull}}},
      {"gear",
       "GetGear",
       [](SFennickScenario& s) { s.gear = 3; },
       CVariant(),
       {{"gear", CVariant(3)}}},
      {"gear invalid",
       "GetGear",
       [](SFennickScenario& s) { s.gear = 15; },
       CVariant(),
       {{"gear", kNull}}},
      {"acceleration zero",
       "GetAcceleration",
       [](SFennickScenario&) {},
       CVariant(),
       {{"longitudinal", CVariant(0.0)}, {"lateral", CVariant(0.0)}}},
      {"acceleration",
       "GetAcceleration",
       [](SFennickScenario& s) {
         // Both values fit (raw - 32500) * 0.002: 33000 gives 500 * 0.002 = 1.0, and 31750 gives
         // -750 * 0.002 = -1.5. Raw values below 32500 must come out negative although the raw
         // type is unsigned.
         s.longitudinalAccelerationMassCenter = 33000;
         s.lateralAccelerationMassCenter = 31750;
       },
       CVariant(),
       {{"longitudinal", CVariant(1.0)}, {"lateral", CVariant(-1.5)}}},
      {"longitudinal invalid",
       "GetAcceleration",
       [](SFennickScenario& s) { s.longitudinalAccelerationMassCenter = 65535; },
       kNull,
       {}},
      {"lateral invalid",
       "GetAcceleration",
       [](SFennickScenario& s) { s.lateralAccelerationMassCenter = 65535; },
       kNull,
       {}},
      {"gradient",
       "GetRoadGradient",
       [](SFennickScenario& s) { s.gradientRoadway = 1300; },
       CVariant(),
       {{"gradient", CVariant(1.0)}}},
      {"gradient invalid",
       "GetRoadGradient",
       [](SFennickScenario& s) { s.gradientRoadway = 4095; },
       CVariant(),
       {{"gradient", kNull}}},
      {"car type",
       "GetCarType",
       [](SFennickScenario& s) { s.carTypeBody = 4; },
       CVariant(),
       {{"carType", CVariant(4)}}},
      {"car type invalid",
       "GetCarType",
       [](SFennickScenario& s) { s.carTypeBody = 255; },
       kNull,
       {}},
      {"pressure in bar",
       "GetTyrePressure",
       [](SFennickScenario& s) { s.tyrePressure = F::tTyreValues(23, 0xFFFF, 25, 0xFFFE); },
       CVariant(),
       {{"pressureFL", CVariant(2.3)},
        {"pressureFR", kNull},
        {"pressureRL", CVariant(2.5)},
        {"pressureRR", kNull}}},
      {"pressure in kPa",
       "GetTyrePressure",
       [](SFennickScenario& s) {
         // With this unit the raw value is divided by 1000, so 2500 gives 2.5, whereas the bar
         // case above divides by 10, so 23 gives 2.3. The 0 for the last tyre is a reading and
         // must appear as 0.0, not as null.
         s.pressureUnit = 2;
         s.tyrePressure = F::tTyreValues(2500, 2500, 2300, 0);
       },
       CVariant(),
       {{"pressureFL", CVariant(2.5)},
        {"pressureFR", CVariant(2.5)},
        {"pressureRL", CVariant(2.3)},
        {"pressureRR", CVariant(0.0)}}},
      {"pressure in psi",
       "GetTyrePressure",
       [](SFennickScenario& s) {
         // Here the raw value counts tenths of a psi: 300 is 30.0 psi, and times 0.06894757 that
         // is about 2.07 bar.
         s.pressureUnit = 3;
         s.tyrePressure = F::tTyreValues(300, 300, 300, 300);
       },
       CVariant(),
       {{"pressureFL", CVariant(30.0 * 0.06894757)},
        {"pressureFR", CVariant(30.0 * 0.06894757)},
        {"pressureRL", CVariant(30.0 * 0.06894757)},
        {"pressureRR", CVariant(30.0 * 0.06894757)}}},
      {"pressure unit unknown",
       "GetTyrePressure",
       [](SFennickScenario& s) { s.pressureUnit = 0; },
       kNull,
       {}},
      {"tyre temperature",
       "GetTyreTemperature",
       [](SFennickScenario& s) { s.tyreTemperature = F::tTyreValues(0, 60, 0xFFFF, 0xFFFE); },
       CVariant(),
       {{"tempFL", CVariant(-40)}, {"tempFR", CVariant(20)}, {"tempRL", kNull}, {"tempRR", kNull}}},
      {"VIN",
       "GetVIN",
       [](SFennickScenario& s) { s.chassisNumber = "WTRV0000000000042"; },
       CVariant("WTRV0000000000042"),
       {}},
      {"engine speed",
       "GetEngineSpeed",
       [](SFennickScenario& s) { s.engineSpeed = 8003; },
       CVariant(),
       {{"speed", CVariant(2000)}}},
      {"engine speed invalid",
       "GetEngineSpeed",
       [](SFennickScenario& s) { s.engineSpeed = 65535; },
       CVariant(),
       {{"speed", kNull}}},
      {"vehicle mass",
       "GetVehicleMass",
       [](SFennickScenario& s) { s.vehicleMass = 90; },
       CVariant(),
       {{"weight", CVariant(1800)}}},
      {"vehicle mass invalid",
       "GetVehicleMass",
       [](SFennickScenario& s) { s.vehicleMass = 4095; },
       CVariant(),
       {{"weight", kNull}}},
      {"GPS, signed speed and height",
       "GetGpsData",
       [](SFennickScenario& s) {
         // The angles are fractions of a turn: 2^30 of 2^32 is 90 degrees, -2^29 is -45, and 64 of
         // 256 is a heading of 90. Speed is scaled by 0.036, so -1000 gives -36.0, and height by
         // 10, so -1 gives -10. Reading either as unsigned would turn these small negatives into
         // large positive numbers.
         s.gpsRawData = F::tGpsRawData(1 << 30, -(1 << 29), -1000, 64, -1, 2026, 12, 27, 22, 5, 9);
       },
       CVariant(),
       {{"long", CVariant(90.0)},
        {"lat", CVariant(-45.0)},
        {"speed", CVariant(-36.0)},
        {"heading", CVariant(90.0)},
        {"height", CVariant(-10)},
        {"year", CVariant(2026)},
        {"month", CVariant(12)},
        {"day", CVariant(27)},
        {"hour", CVariant(22)},
        {"minute", CVariant(5)},
        {"second", CVariant(9)}}},
      {"direction of Mecca",
       "GetDirectionMecca",
       [](SFennickScenario& s) { s.directionMecca = 96; },
       CVariant(),
       {{"angle", CVariant(135.0)}}},
      {"inside temperature",
       "GetInsideTemperature",
       [](SFennickScenario& s) { s.insideTemperature = 120; },
       CVariant(),
       {{"temperature", CVariant(120 * 0.1667)}}},
      {"inside temperature invalid",
       "GetInsideTemperature",
       [](SFennickScenario& s) { s.insideTemperature = 255; },
       CVariant(),
       {{"temperature", kNull}}},
      {"outside temperature",
       "GetOutsideTemperature",
       [](SFennickScenario& s) { s.outsideTemperature = 120; },
       CVariant(),
       {{"temperature", CVariant(20.0)}}},
      {"outside temperature invalid",
       "GetOutsideTemperature",
       [](SFennickScenario& s) { s.outsideTemperature = 255; },
       CVariant(),
       {{"temperature", kNull}}},
      {"service inquiry",
       "GetServiceInquiry",
       [](SFennickScenario& s) { s.serviceInquiry = F::tServiceInquiry(5, 7); },
       CVariant(),
       {{"sourceAddress", CVariant(5)}, {"idFunctionInquiry", CVariant(7)}}},
      {"no service inquiry",
       "GetServiceInquiry",
       [](SFennickScenario& s) { s.serviceInquiry = F::tServiceInquiry(255, 0xFFFF); },
       CVariant(),
       {{"sourceAddress", CVariant(255)}, {"idFunctionInquiry", kNull}}},
      {"tank range, side levels halved",
       "GetTankRange",
       [](SFennickScenario& s) { s.tankRange = F::tTankRange(1, 40, 101, 80, 0, 450); },
       CVariant(),
       {{"criticalCoolant", CVariant(1)},
        {"totalTankLevel", CVariant(40)},
        {"leftTankLevel", CVariant(50)},
        {"rightTankLevel", CVariant(40)},
        {"spareActive", CVariant(0)},
        {"tankRange", CVariant(450)}}},
      {"tank range invalid",
       "GetTankRange",
       [](SFennickScenario& s) { s.tankRange = F::tTankRange(3, 255, 255, 255, 3, 4095); },
       CVariant(),
       {{"criticalCoolant", kNull},
        {"totalTankLevel", kNull},
        {"leftTankLevel", kNull},
        {"rightTankLevel", kNull},
        {"spareActive", kNull},
        {"tankRange", kNull}}},
      {"engine temperatures",
       "GetEngineTemperature",
       [](SFennickScenario& s) { s.engineTemperatures = F::tEngineTemperatures(138, 255); },
       CVariant(),
       {{"engineTemp", CVariant(90)}, {"engineOilTemp", kNull}}},
      {"injection volume",
       "GetInjectionVolume",
       [](SFennickScenario& s) { s.injectionVolume = 120; },
       CVariant(),
       {{"injectionVolume", CVariant(120)}}},
      {"injection volume invalid",
       "GetInjectionVolume",
       [](SFennickScenario& s) { s.injectionVolume = 65535; },
       CVariant(),
       {{"injectionVolume", kNull}}},
      {"clutch",
       "GetClutch",
       [](SFennickScenario& s) { s.clutch = 1; },
       CVariant(),
       {{"clutch", CVariant(1)}}},
      {"clutch invalid",
       "GetClutch",
       [](SFennickScenario& s) { s.clutch = 3; },
       CVariant(),
       {{"clutch", kNull}}},
      {"battery charge",
       "GetBatteryCharge",
       [](SFennickScenario& s) { s.batteryCharge = 80; },
       CVariant(),
       {{"batteryCharge", CVariant(80)}}},
      {"battery charge invalid",
       "GetBatteryCharge",
       [](SFennickScenario& s) { s.batteryCharge = 255; },
       CVariant(),
       {{"batteryCharge", kNull}}},
      {"consumption history",
       "GetConsumptionHistory",
       [](SFennickScenario& s) {
         // The arguments are in the order of the expected members below. Only the three
         // consumption values are in tenths, so 80 gives 8.0; the others are passed on as they
         // are.
         s.vehicleDynamicHistory = F::tVehicleDynamicHistory(80, 2, 70, 72, 10, 1, 3);
       },
       CVariant(),
       {{"consumption", CVariant(8.0)},
        {"dynamicMode", CVariant(2)},
        {"consumptionAvg8", CVariant(7.0)},
        {"consumptionAvg16", CVariant(7.2)},
        {"displayCounter", CVariant(10)},
        {"stopOver", CVariant(1)},
        {"energyEfficiency", CVariant(3)}}},
      {"consumption history invalid",
       "GetConsumptionHistory",
       [](SFennickScenario& s) {
         // Both 1022 and 1023 show as null for a consumption. The raw value 1021 is treated
         // differently, as the fallback tests further down show.
         s.vehicleDynamicHistory = F::tVehicleDynamicHistory(1023, 15, 1022, 1023, 63, 3, 255);
       },
       CVariant(),
       {{"consumption", kNull},
        {"dynamicMode", kNull},
        {"consumptionAvg8", kNull},
        {"consumptionAvg16", kNull},
        {"displayCounter", kNull},
        {"stopOver", kNull},
        {"energyEfficiency", kNull}}},
  };
  // Installed ahead of the first read, because a getter that finds no value yet goes to sleep
  // between its polls.
  settledTime();
  bringUpFennick();
  for (SGetterCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // A new default scenario for each row, so that a raw value set by one case cannot leak into
    // the next.
    SFennickScenario scenario;
    c.raw(scenario);
    publish(scenario);
    CVariant const result = call(mPlugin, c.method);
    // A void variant is the default CVariant() of the table and marks the rows that expect an
    // object; the others expect null or, for the VIN, a string.
    if (c.whole.isVoid()) {
      expectMembers(result, c.members);
    } else {
      EXPECT_EQ(c.whole, result);
    }
  }
}

// Covers the three outcomes for a sign: a reading, a record whose fields carry no reading, and a
// read that fails. The outer object exists in each case and has all four members.
TEST_F(BEVPluginTest, TrafficSignsAlwaysGiveAnObjectOfFourSigns) {
  settledTime();
  SFennickScenario scenario;
  scenario.trafficSignInformation1 = F::tTrafficSignInformation(50, 1, 2, 3);
  // Each field holds its own raw value for no reading, so sign2 is still an object but its members
  // are null.
  scenario.trafficSignInformation2 = F::tTrafficSignInformation(63, 7, 3, 15);
  // This sign gets no value at all, so its read fails after the full wait and the member itself is
  // null, unlike sign2.
  scenario.attributes[F::UPD_ID_TrafficSignInformation3].hasValue = false;
  // Each field is one below the raw value for no reading used in sign2. These are still readings
  // and must not be turned into null.
  scenario.trafficSignInformation4 = F::tTrafficSignInformation(62, 6, 2, 14);
  bringUpFennick(scenario);
  CVariant const signs = call(mPlugin, "GetTrafficSigns");
  ASSERT_TRUE(signs.isObject());
  expectMembers(member(signs, "sign1"), {{"type", CVariant(50)},
                                         {"position", CVariant(1)},
                                         {"installation", CVariant(2)},
                                         {"conditional", CVariant(3)}});
  expectMembers(
      member(signs, "sign2"),
      {{"type", kNull}, {"position", kNull}, {"installation", kNull}, {"conditional", kNull}});
  EXPECT_TRUE(member(signs, "sign3").isNull());
  expectMembers(member(signs, "sign4"), {{"type", CVariant(62)},
                                         {"position", CVariant(6)},
                                         {"installation", CVariant(2)},
                                         {"conditional", CVariant(14)}});
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_BEV createTrafficSignObject: TrafficSignInformation=50, TrafficSignPosition=1, "
      "TrafficSignPositionVariable=2, TrafficSignEnvironment=3"));
  // Exactly one: sign2 writes this text, while the failed read of sign3 must not be reported as an
  // invalid value.
  EXPECT_EQ(1u,
            mTrace.count("Vor_FK_BEV createTrafficSignObject: TrafficSignInformation is invalid."));
}

// The service is never brought up here, so each read has to give up before it starts to poll.
TEST_F(BEVPluginTest, WithoutPeerEveryGetterFailsAtOnce) {
  settledTime();
  for (char const* method : kObjectGetters) {
    SCOPED_TRACE(method);
    EXPECT_TRUE(call(mPlugin, method).isNull());
  }
  // GetVIN and GetTrafficSigns are left out of kObjectGetters because they do not return null on
  // failure: one gives an empty string, the other an object with four null members.
  EXPECT_EQ(CVariant(""), call(mPlugin, "GetVIN"));
  CVariant const signs = call(mPlugin, "GetTrafficSigns");
  expectMembers(signs, {{"sign1", kNull}, {"sign2", kNull}, {"sign3", kNull}, {"sign4", kNull}});
  // Without a connection no first value can arrive, so waiting would only block the page for up to
  // a second per attribute.
  EXPECT_TRUE(pluginSleeps().empty());
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_WARNING, "online_Fennick_BEV_CPBEVScriptablePlugin",
                              "GetSpeed",
                              "Vor_FK_BEV GetSpeed: SpeedIndicator attribute is invalid"));
  // The trace names this method getVIN, although the page calls it as GetVIN.
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_WARNING, "online_Fennick_BEV_CPBEVScriptablePlugin",
                              "getVIN", "Vor_FK_BEV getVIN: VIN value is invalid."));
  EXPECT_TRUE(mTrace.waitForTextStart("Vor_FK_XPB no XPB connection for '", 0));
}

// A getter stops polling as soon as a value is there and gives up after five sleeps, so a missing
// attribute holds up the page for 5 * 200 = 1000 ms.
TEST_F(BEVPluginTest, FirstValueIsAwaitedAtMostFivePollsOf200Ms) {
  struct {
    char const* name;
    // Counted from 0: a value that arrives during sleep 2 is found after the third sleep, which
    // gives 3 sleeps in all.
    int arrivesDuringSleep;  // -1: never
    size_t sleeps;
  } const cases[] = {{"during the third sleep", 2, 3}, {"never", -1, 5}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    SFennickScenario withheld;
    withheld.attributes[F::UPD_ID_SpeedIndicator].hasValue = false;
    // Only the first case brings the service up; the second finds it running and just takes the
    // value away again.
    if (mFennick.isUp()) {
      publish(withheld);
    } else {
      bringUpFennick(withheld);
    }
    // Dropping the old virtual time gives the case a fresh record, so neither the sleeps nor the
    // indexes of the previous case count.
    mVirtualTime.reset();
    CSimulatedFennick* fennick = &mFennick;
    settledTime([&c, fennick](size_t index) {
      // The cast keeps the comparison signed; the -1 of the second case then matches no index and
      // the value is never published.
      if (static_cast<int>(index) == c.arrivesDuringSleep) {
        SFennickScenario arrived;
        arrived.speedIndicator = 777;
        // Setting the scenario is enough here, as the hook idles right after this step and so
        // delivers the value before the sleep ends.
        fennick->setScenario(arrived);
      }
    });
    CVariant const result = call(mPlugin, "GetSpeed");
    EXPECT_EQ(std::vector<unsigned int>(c.sleeps, 200u), pluginSleeps());
    if (c.arrivesDuringSleep < 0) {
      // The first case has already read 777, yet the result is null: a value from an earlier,
      // withdrawn subscription is not handed out again.
      EXPECT_TRUE(result.isNull());
    } else {
      expectMembers(result, {{"speed", CVariant(77.7)}});
    }
  }

  // Four signs that never come: four full waits.
  SFennickScenario noSigns;
  // The loop relies on the four ids being consecutive.
  for (unsigned int id = F::UPD_ID_TrafficSignInformation1; id <= F::UPD_ID_TrafficSignInformation4;
       ++id) {
    noSigns.attributes[id].hasValue = false;
  }
  publish(noSigns);
  // Also discards the hook of the last case, so the sleeps counted below are those of
  // GetTrafficSigns alone.
  mVirtualTime.reset();
  settledTime();
  CVariant const signs = call(mPlugin, "GetTrafficSigns");
  expectMembers(signs, {{"sign1", kNull}, {"sign2", kNull}, {"sign3", kNull}, {"sign4", kNull}});
  // The signs are read one after the other, each with its own wait: 4 * 5 = 20 sleeps, or 4
  // seconds for the page.
  EXPECT_EQ(20u, pluginSleeps().size());
}

// A value has arrived in these cases but is cut short. That must count as a failed read with its
// warning, and no object may be built from the part that is there.
TEST_F(BEVPluginTest, PayloadTooShortForItsTypeIsAFailedRead) {
  struct {
    char const* method;
    unsigned int attributeId;
    // The length to which the payload is cut. The cases take in an empty payload as well as
    // records of which only the end is missing.
    int payloadBytes;
    char const* warning;
  } const cases[] = {
      {"GetSpeed", F::UPD_ID_SpeedIndicator, 1,
       "Vor_FK_BEV GetSpeed: SpeedIndicator attribute is invalid"},
      {"GetCarType", F::UPD_ID_CarTypeBody, 0,
       "Vor_FK_BEV GetCarType: CarTypeBody value is invalid"},
      {"GetAcceleration", F::UPD_ID_LongitudinalAccelerationMassCenter, 1,
       "Vor_FK_BEV GetAcceleration: LongitudinalAccelerationMassCenter value is invalid."},
      {"GetTyreTemperature", F::UPD_ID_TyreTemperature, 6,
       "Vor_FK_BEV GetTyreTemperature: TyreTemperature attribute is invalid"},
      {"GetEngineTemperature", F::UPD_ID_EngineTemperatures, 1,
       "Vor_FK_BEV GetEngineTemperature: EngineTemperatures attribute is invalid"},
      {"GetGpsData", F::UPD_ID_GpsRawData, 12,
       "Vor_FK_BEV GetGpsData: GpsRawData attribute is invalid"},
  };
  settledTime();
  bringUpFennick();
  for (auto const& c : cases) {
    SCOPED_TRACE(c.method);
    SFennickScenario scenario;
    scenario.attributes[c.attributeId].payloadBytes = c.payloadBytes;
    publish(scenario);
    // Cleared so that the warning found below can only come from this call.
    mTrace.clear();
    EXPECT_TRUE(call(mPlugin, c.method).isNull());
    EXPECT_TRUE(mTrace.containsText(c.warning));
  }
  SFennickScenario shortVin;
  shortVin.attributes[F::UPD_ID_ChassisNumber].payloadBytes = 6;
  publish(shortVin);
  // A VIN cut to 6 bytes gives an empty string, not its first characters.
  EXPECT_EQ(CVariant(""), call(mPlugin, "GetVIN"));
}

TEST_F(BEVPluginTest, EachReadSubscribesAndWithdrawsAnew) {
  settledTime();
  bringUpFennick();
  // Taken once the service is up, so that the standing subscription made on connecting is not part
  // of the comparison.
  size_t const before = mFennick.getSubscriptionLog().size();
  expectMembers(call(mPlugin, "GetSpeed"), {{"speed", CVariant(50.0)}});
  expectMembers(call(mPlugin, "GetSpeed"), {{"speed", CVariant(50.0)}});
  ASSERT_NE(nullptr, call(mPlugin, "GetAcceleration").toObject());
  // Lets the last withdrawal reach the service; without it the end of the log could still be
  // missing.
  idle();
  // The second GetSpeed subscribes again and does not reuse the first value, and the two
  // accelerations do not overlap: the first is withdrawn before the second is requested.
  std::vector<std::pair<unsigned int, bool>> const expected = {
      {F::UPD_ID_SpeedIndicator, true},
      {F::UPD_ID_SpeedIndicator, false},
      {F::UPD_ID_SpeedIndicator, true},
      {F::UPD_ID_SpeedIndicator, false},
      {F::UPD_ID_LongitudinalAccelerationMassCenter, true},
      {F::UPD_ID_LongitudinalAccelerationMassCenter, false},
      {F::UPD_ID_LateralAccelerationMassCenter, true},
      {F::UPD_ID_LateralAccelerationMassCenter, false}};
  EXPECT_EQ(expected, subscriptionsSince(before));

  // The unit comes before the pressures; a bad longitudinal value ends the read.
  SFennickScenario scenario;
  // The raw value for no reading. GetAcceleration then returns null without asking for the lateral
  // value, which is why the list below ends with the longitudinal one.
  scenario.longitudinalAccelerationMassCenter = 65535;
  publish(scenario);
  size_t const later = mFennick.getSubscriptionLog().size();
  ASSERT_NE(nullptr, call(mPlugin, "GetTyrePressure").toObject());
  EXPECT_TRUE(call(mPlugin, "GetAcceleration").isNull());
  idle();
  std::vector<std::pair<unsigned int, bool>> const ordered = {
      {F::UPD_ID_PressureUnit, true},
      {F::UPD_ID_PressureUnit, false},
      {F::UPD_ID_TyrePressure, true},
      {F::UPD_ID_TyrePressure, false},
      {F::UPD_ID_LongitudinalAccelerationMassCenter, true},
      {F::UPD_ID_LongitudinalAccelerationMassCenter, false}};
  EXPECT_EQ(ordered, subscriptionsSince(later));
}

// The standing subscription of VehicleDynamicHistory outlives an on-demand read of it.
TEST_F(BEVPluginTest, ConsumptionFallsBackOnTheLastValidValue) {
  settledTime();
  SFennickScenario scenario;
  scenario.vehicleDynamicHistory = F::tVehicleDynamicHistory(65, 1, 70, 72, 10, 0, 3);
  bringUpFennick(scenario);
  size_t const before = mFennick.getSubscriptionLog().size();

  // 1021 stands for no new value and is replaced by the last valid one, so 65 and 70 still show as
  // 6.5 and 7.0. 1022 shows as null even though 72 is known, but it does not erase it: the 1021
  // published later brings back 7.2.
  scenario.vehicleDynamicHistory = F::tVehicleDynamicHistory(1021, 1, 1021, 1022, 10, 0, 3);
  publish(scenario);
  expectMembers(call(mPlugin, "GetConsumptionHistory"), {{"consumption", CVariant(6.5)},
                                                         {"dynamicMode", CVariant(1)},
                                                         {"consumptionAvg8", CVariant(7.0)},
                                                         {"consumptionAvg16", kNull},
                                                         {"displayCounter", CVariant(10)},
                                                         {"stopOver", CVariant(0)},
                                                         {"energyEfficiency", CVariant(3)}});

  // After the read the handler still hears the updates.
  scenario.vehicleDynamicHistory = F::tVehicleDynamicHistory(80, 1, 1021, 1021, 10, 0, 3);
  publish(scenario);
  // Only the first value was new. 80 replaces 65, while the two averages keep their 70 and 72.
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_BEV VehicleDynamicHistory value is valid. mLastKnownConsumption=80 (valid), "
      "mLastKnownConsumptionAvg8=70 (valid), mLastKnownConsumptionAvg16=72 (valid)"));
  scenario.vehicleDynamicHistory = F::tVehicleDynamicHistory(1021, 1, 1021, 1021, 10, 0, 3);
  publish(scenario);
  CVariant const result = call(mPlugin, "GetConsumptionHistory");
  // 80 was published between the two reads, so only the handler can have noted it. 8.0 instead of
  // 6.5 proves that the first read did not end the standing subscription.
  EXPECT_NEAR(8.0, member(result, "consumption").toDouble(), 1e-9);
  EXPECT_NEAR(7.2, member(result, "consumptionAvg16").toDouble(), 1e-9);
  // The on-demand reads of this attribute leave no trace in the service's log, neither a new
  // subscription nor, above all, a withdrawal.
  EXPECT_TRUE(subscriptionsSince(before).empty());
}

TEST_F(BEVPluginTest, NoNewValueBeforeAnyValueIsNull) {
  settledTime();
  SFennickScenario scenario;
  // 1021 is the very first value here, so there is nothing to fall back on and the members have to
  // be null.
  scenario.vehicleDynamicHistory = F::tVehicleDynamicHistory(1021, 1, 1021, 1021, 10, 0, 3);
  bringUpFennick(scenario);
  CVariant const result = call(mPlugin, "GetConsumptionHistory");
  EXPECT_TRUE(member(result, "consumption").isNull());
  EXPECT_TRUE(member(result, "consumptionAvg8").isNull());
  EXPECT_TRUE(member(result, "consumptionAvg16").isNull());
  // 1023 together with the invalid flag is the state before any valid value; a 1021 leaves both
  // untouched.
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_BEV VehicleDynamicHistory value is valid. mLastKnownConsumption=1023 (invalid), "
      "mLastKnownConsumptionAvg8=1023 (invalid), mLastKnownConsumptionAvg16=1023 (invalid)"));
}

// An update whose data state is not valid leaves the last valid consumption values as they are.
TEST_F(BEVPluginTest, InvalidHistoryUpdateChangesNothing) {
  settledTime();
  SFennickScenario scenario;
  // The second average starts out without a reading, so the fallback below has null for it while
  // the other two values have something to return to.
  scenario.vehicleDynamicHistory = F::tVehicleDynamicHistory(65, 1, 1022, 72, 10, 0, 3);
  bringUpFennick(scenario);
  scenario.vehicleDynamicHistory = F::tVehicleDynamicHistory(1021, 1, 1021, 1021, 10, 0, 3);
  publish(scenario);
  Members const fallback = {{"consumption", CVariant(6.5)},   {"dynamicMode", CVariant(1)},
                            {"consumptionAvg8", kNull},       {"consumptionAvg16", CVariant(7.2)},
                            {"displayCounter", CVariant(10)}, {"stopOver", CVariant(0)},
                            {"energyEfficiency", CVariant(3)}};
  expectMembers(call(mPlugin, "GetConsumptionHistory"), fallback);

  // Taken as valid, this update would clear every last-known value.
  scenario.vehicleDynamicHistory = F::tVehicleDynamicHistory(1022, 1, 1022, 1022, 10, 0, 3);
  scenario.attributes[F::UPD_ID_VehicleDynamicHistory].state = XPB::DATA_STATE_INVALID;
  publish(scenario);
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BEV VehicleDynamicHistory value is invalid"));
  // The 1022 of the rejected update would show as null if the getter read it. The unchanged 6.5
  // and 7.2 thus show that neither the remembered values nor the record behind the getter were
  // replaced.
  expectMembers(call(mPlugin, "GetConsumptionHistory"), fallback);
}

// Pins the trace texts with their level, scope and method name. The results of the calls are
// ignored, and attributes not set here keep the defaults of the scenario.
TEST_F(BEVPluginTest, SuccessAndInvalidValueTexts) {
  settledTime();
  SFennickScenario scenario;
  scenario.engineSpeed = 65535;
  // One temperature without a reading and one with: 143 less 48 gives the 95 expected in the oil
  // text.
  scenario.engineTemperatures = F::tEngineTemperatures(255, 143);
  bringUpFennick(scenario);
  call(mPlugin, "GetSpeed");
  call(mPlugin, "GetEngineSpeed");
  call(mPlugin, "GetEngineTemperature");
  call(mPlugin, "GetVIN");
  call(mPlugin, "GetTyrePressure");
  call(mPlugin, "GetDirectionMecca");
  char const scope[] = "online_Fennick_BEV_CPBEVScriptablePlugin";
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_MESSAGE, scope, "GetSpeed",
                              "Vor_FK_BEV GetSpeed: SpeedIndicator=500"));
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_WARNING, scope, "GetEngineSpeed",
                              "Vor_FK_BEV GetEngineSpeed: EngineSpeed value is invalid"));
  // A missing engine temperature is reported at message level, unlike the missing engine speed
  // above, which is a warning.
  EXPECT_TRUE(
      mTrace.contains(KXTrace::LEVEL_MESSAGE, scope, "GetEngineTemperature",
                      "Vor_FK_BEV GetEngineTemperature: EngineTemperature value is invalid"));
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_MESSAGE, scope, "GetEngineTemperature",
                              "Vor_FK_BEV GetEngineTemperature: EngineOilTemperature value is 95"));
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_MESSAGE, scope, "getVIN",
                              "Vor_FK_BEV getVIN: VIN is 'SIMULATED0000001'."));
  EXPECT_TRUE(mTrace.contains(
      KXTrace::LEVEL_MESSAGE, scope, "GetTyrePressure",
      "Vor_FK_BEV GetTyrePressure: Air pressure unit is bar. No conversion needed."));
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_MESSAGE, scope, "GetDirectionMecca",
                              "Vor_FK_BEV GetDirectionMecca: Angle is 135.000000"));
}

TEST_F(BEVPluginTest, IsListedAndShowsItsVersion) {
  std::string const description = mModule->mimeDescription();
  // The two colons directly after the type mean that the list of file extensions between them is
  // empty.
  EXPECT_NE(std::string::npos, description.find("application/x-trv-bevplugin::")) << description;
  EXPECT_EQ(CVariant("1.3"), property(mPlugin, "version"));
  // Only the start of the text is compared, because the address that follows differs from run to
  // run.
  EXPECT_TRUE(mTrace.waitForTextStart("Vor_FK_BEV Constructor adress: 0x", 0));
}

}  // namespace
