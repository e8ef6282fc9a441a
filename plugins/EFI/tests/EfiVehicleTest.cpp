// The EFI plugin's vehicle properties and getters, the KML overlay summary and the system
// information, against the simulated vehicle-data and tele-app services.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/FixedPaths/FixedPaths.h"
#include "interfaces/vehicle/DConnTRVFennick.h"
#include "interfaces/vehicle/DTeleAppCAB.h"
#include "platform/kx/KXFileOperations.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/EFI/tests/EfiPluginFixture.h"

namespace {

using efitest::EfiPluginTest;
using efitest::kMimeType;
using testhost::CVariant;

char const* const kProperties[] = {"kmlMapControlAppearanceStatus",
                                   "kmlMapControlMapModeStatus",
                                   "kmlMapControlViewEnableStatus",
                                   "LoggedAs",
                                   "HandBrake",
                                   "ParkingBrake",
                                   "kmlOverlaySummary"};

class EfiVehicleTest : public EfiPluginTest {
 protected:
  CVariant summaryAt(CVariant const& list, int index) {
    CVariant entry;
    mBrowser.getProperty(list.toObject(), index, &entry);
    return entry;
  }
  // Starts from the current scenario so that only the overlay list changes and other settings made
  // by a test survive.
  void publishOverlays(TKXVector<DTeleAppCAB::TKMLOverlay> const& overlays) {
    STeleAppScenario scenario = mTeleApp.getScenario();
    scenario.attr_MC_KML_OverlaySummary = overlays;
    mTeleApp.setScenario(scenario);
    settle();
  }
};

// Neither service is brought up here, so the properties must read as null rather than as zero or
// false.
TEST_F(EfiVehicleTest, ShipsListedWithItsVersionAndNullProperties) {
  EXPECT_NE(std::string::npos, std::string(mModule->mimeDescription()).find(kMimeType));
  EXPECT_EQ(CVariant("1.4"), property(mPlugin, "version"));
  for (char const* name : kProperties) {
    EXPECT_TRUE(property(mPlugin, name).isNull()) << name;
  }
}

TEST_F(EfiVehicleTest, PropertiesFollowValidValues) {
  SFennickScenario scenario;
  // Above 2147483647, the largest signed 32-bit value: a conversion through int would give
  // -1294967296. The check below therefore compares doubles.
  scenario.kmlAppearance = 3000000000u;
  scenario.kmlMapMode = 2;
  scenario.kmlViewEnabled = true;
  scenario.handBrake = 1;
  scenario.parkingBrake = 4;
  scenario.loggedAs = DConnTRVFennick::tLoggedAs(true, "driver");
  mFennick.setScenario(scenario);
  ASSERT_TRUE(mFennick.up());
  // LoggedAs turning into an object shows that updates have begun to arrive; settle() then lets
  // the remaining ones through before the properties are compared.
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "LoggedAs").isObject(); }));
  settle();
  EXPECT_EQ(3000000000.0, property(mPlugin, "kmlMapControlAppearanceStatus").toDouble());
  EXPECT_EQ(CVariant(2), property(mPlugin, "kmlMapControlMapModeStatus"));
  EXPECT_EQ(CVariant(true), property(mPlugin, "kmlMapControlViewEnableStatus"));
  EXPECT_EQ(CVariant(1), property(mPlugin, "HandBrake"));
  EXPECT_EQ(CVariant(4), property(mPlugin, "ParkingBrake"));
  EXPECT_EQ(CVariant(true), member(property(mPlugin, "LoggedAs"), "loggedIn"));
  EXPECT_EQ(CVariant("driver"), member(property(mPlugin, "LoggedAs"), "userName"));
}

TEST_F(EfiVehicleTest, InvalidValuesLeaveThePropertiesAsTheyWere) {
  SFennickScenario scenario;
  scenario.handBrake = 1;
  mFennick.setScenario(scenario);
  ASSERT_TRUE(mFennick.up());
  // A valid 1 has to be in place first, otherwise the later check could not tell a kept value from
  // one that was never set.
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "HandBrake") == CVariant(1); }));
  scenario.handBrake = 9;
  scenario.kmlViewEnabled = true;
  // The new values 9 and true are delivered but marked invalid. HandBrake must stay 1 and the view
  // flag false, so a leak of either would be visible.
  scenario.attributes[DConnTRVFennick::UPD_ID_HandBrake] = {true, XPB::DATA_STATE_INVALID};
  scenario.attributes[DConnTRVFennick::UPD_ID_KmlViewEnabled] = {true, XPB::DATA_STATE_INVALID};
  mFennick.setScenario(scenario);
  settle();
  EXPECT_TRUE(mTrace.containsText("Vor_FK_EFI HandBrake value is invalid"));
  EXPECT_EQ(CVariant(1), property(mPlugin, "HandBrake"));
  EXPECT_EQ(CVariant(false), property(mPlugin, "kmlMapControlViewEnableStatus"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_EFI MapControlViewEnable value is invalid"));
  EXPECT_TRUE(property(mPlugin, "LoggedAs").isObject());

  STeleAppScenario teleApp;
  teleApp.attributes[DTeleAppCAB::UPD_ID_Attr_MC_KML_OverlaySummary] = {true,
                                                                        XPB::DATA_STATE_INVALID};
  mTeleApp.setScenario(teleApp);
  // The callback is registered before the service comes up, so it would catch even the first
  // summary. An invalid one must neither set the property nor call it.
  CJSFunction* callback = newCallback();
  call(mPlugin, "addNotificationOnKmlOverlaySummaryUpdate", {CVariant(callback)});
  bringUpTeleApp();
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_EFI KMLOverlaySummary is not processed because state is not DATA_OK (1)"));
  EXPECT_TRUE(property(mPlugin, "kmlOverlaySummary").isNull());
  EXPECT_EQ(0u, callback->callCount());
}

TEST_F(EfiVehicleTest, GettersGiveDefaultsWithoutAValue) {
  // This test brings up no vehicle service, so the getters wait in polls for a value; virtual time
  // spares the test the real delay.
  useVirtualTime();
  EXPECT_EQ(CVariant(255), callOk("getRSELockState"));
  EXPECT_EQ(CVariant(127), callOk("getHandBrakeLightStatus"));
  EXPECT_TRUE(callOk("getShowTimeDate").isNull());
  EXPECT_TRUE(callOk("getSplitScreenState").isNull());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_EFI getRSELockState: RseLockState value is invalid."));
}

TEST_F(EfiVehicleTest, GettersReadTheCachedValues) {
  SFennickScenario scenario;
  scenario.rseLockState = 0x12;
  scenario.handBrakeLight = 3;
  // The eight numbers are all different, so two swapped fields would fail. The day of the month,
  // 16, comes before the weekday, 3, and the month, 7.
  scenario.showTimeDate = DConnTRVFennick::tShowTimeDate(9, 13, 14, 15, 16, 3, 7, 2026);
  // The order here is enabled, mode, blocked, and the two flags differ so that an exchange would
  // be noticed.
  scenario.splitScreenState = DConnTRVFennick::tSplitScreenState(true, 5, false);
  mFennick.setScenario(scenario);
  ASSERT_TRUE(mFennick.up());
  idle();
  EXPECT_EQ(CVariant(0x12), callOk("getRSELockState"));
  EXPECT_EQ(CVariant(3), callOk("getHandBrakeLightStatus"));
  CVariant const time = callOk("getShowTimeDate");
  struct Field {
    char const* name;
    int value;
  };
  for (Field const& field :
       {Field{"statusDisplayTimeDate", 9}, Field{"showHour", 13}, Field{"showMinute", 14},
        Field{"showSecond", 15}, Field{"showDay", 16}, Field{"showWeekDay", 3},
        Field{"showMonth", 7}, Field{"showYear", 2026}}) {
    EXPECT_EQ(CVariant(field.value), member(time, field.name)) << field.name;
  }
  CVariant const split = callOk("getSplitScreenState");
  EXPECT_EQ(CVariant(true), member(split, "SSEnabled"));
  EXPECT_EQ(CVariant(false), member(split, "SSBlocked"));
  EXPECT_EQ(CVariant(5), member(split, "SSMode"));
}

// A cached value whose data state is not valid gives the getter's default after its warning,
// whether no valid value came before it or one did.
TEST_F(EfiVehicleTest, GettersGiveDefaultsForInvalidValues) {
  // The fallback is a variant because the number getters fall back to a number and the object
  // getters to null.
  struct Case {
    char const* getter;
    unsigned int attribute;
    CVariant fallback;
    char const* warning;
  };
  std::vector<Case> const cases = {
      {"getRSELockState", DConnTRVFennick::UPD_ID_RseLockState, CVariant(255),
       "Vor_FK_EFI getRSELockState: RseLockState value is invalid."},
      {"getHandBrakeLightStatus", DConnTRVFennick::UPD_ID_HandBrakeLight, CVariant(127),
       "Vor_FK_EFI getHandBrakeLightStatus: handBrakeLight value is invalid."},
      {"getShowTimeDate", DConnTRVFennick::UPD_ID_ShowTimeDate, CVariant::null(),
       "Vor_FK_EFI getShowTimeDate: showTimeDate value is invalid."},
      {"getSplitScreenState", DConnTRVFennick::UPD_ID_SplitScreenState, CVariant::null(),
       "Vor_FK_EFI getSplitScreenState: splitScreenState value is invalid."},
  };
  // 7 and 3 differ from the fallbacks 255 and 127. The time and split screen values keep the
  // scenario's defaults, which suffices because any object differs from null.
  SFennickScenario valid;
  valid.rseLockState = 7;
  valid.handBrakeLight = 3;
  // Both scenarios carry the same values and differ only in the data state, so a fallback can come
  // only from the state.
  SFennickScenario invalid = valid;
  for (Case const& c : cases) invalid.attributes[c.attribute] = {true, XPB::DATA_STATE_INVALID};
  mFennick.setScenario(invalid);
  ASSERT_TRUE(mFennick.up());
  idle();
  // The first read subscribes: it finds the invalid value, then a valid one, then an invalid one.
  for (SFennickScenario const* published : {&invalid, &valid, &invalid}) {
    mFennick.setScenario(*published);
    settle();
    for (Case const& c : cases) {
      // Cleared before each read, so that a warning found afterwards belongs to this getter and
      // this round.
      mTrace.clear();
      CVariant const value = callOk(c.getter);
      // The address tells which round this is. In the valid round the getter must return something
      // other than its fallback and stay silent.
      if (published == &valid) {
        EXPECT_NE(c.fallback, value) << c.getter;
        EXPECT_FALSE(mTrace.containsText(c.warning)) << c.getter;
      } else {
        EXPECT_EQ(c.fallback, value) << c.getter;
        EXPECT_TRUE(mTrace.containsText(c.warning)) << c.getter;
      }
    }
  }
}

TEST_F(EfiVehicleTest, AFirstValueDuringTheThirdPollIsTakenAndNoneGivesTheDefault) {
  SFennickScenario scenario;
  scenario.rseLockState = 7;
  // The false flag withholds the value altogether, unlike the invalid state above, where a value
  // arrives but is marked unusable. The getter has to keep polling.
  scenario.attributes[DConnTRVFennick::UPD_ID_RseLockState] = {false, XPB::DATA_STATE_VALID};
  scenario.attributes[DConnTRVFennick::UPD_ID_HandBrakeLight] = {false, XPB::DATA_STATE_VALID};
  mFennick.setScenario(scenario);
  ASSERT_TRUE(mFennick.up());
  idle();
  CKXVirtualTime& time = useVirtualTime();
  time.onSleep([&](size_t index, unsigned int) {
    // The index counts from zero, so this is the third sleep. Publishing inside it makes the value
    // appear while the getter is waiting.
    if (index == 2) {
      SFennickScenario published = scenario;
      // Dropping the override releases the lock state 7; the hand brake light stays withheld for
      // the second getter.
      published.attributes.erase(DConnTRVFennick::UPD_ID_RseLockState);
      mFennick.setScenario(published);
      // Lets the update arrive before the sleep returns, so the getter finds it right after its
      // third poll and not a poll later.
      idle();
    }
  });
  int const pluginThread = KXOperatingSystem::getCurrentTID();
  // Other threads may sleep on the same virtual clock, so only sleeps of the thread that calls the
  // plugin are counted.
  auto pluginSleeps = [&] {
    size_t n = 0;
    for (SKXSleep const& sleep : time.sleeps()) n += sleep.threadId == pluginThread;
    return n;
  };
  EXPECT_EQ(CVariant(7), callOk("getRSELockState"));
  EXPECT_EQ(3u, pluginSleeps());
  EXPECT_EQ(CVariant(127), callOk("getHandBrakeLightStatus"));
  // The count runs on from the first getter: 3 sleeps there plus 5 here. After five polls without
  // a value the getter gives up and returns 127.
  EXPECT_EQ(8u, pluginSleeps());
}

TEST_F(EfiVehicleTest, TheOverlaySummaryReachesThePropertyAndTheDeprecatedCallbacks) {
  bringUpTeleApp();
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "kmlOverlaySummary").isObject(); }));
  CVariant const overlay = summaryAt(property(mPlugin, "kmlOverlaySummary"), 0);
  EXPECT_EQ(CVariant(1), member(overlay, "overlayID"));
  EXPECT_EQ(CVariant(1), member(overlay, "displayLayer"));
  EXPECT_EQ(CVariant(0), member(overlay, "type"));
  EXPECT_EQ(CVariant(true), member(overlay, "available"));
  EXPECT_EQ(CVariant(false), member(overlay, "active"));
  EXPECT_EQ(CVariant(0), member(overlay, "sessionID"));

  // A null callback is refused with -1 and uses up no handle: the next registration still gets 1.
  EXPECT_EQ(CVariant(-1), callOk("addNotificationOnKmlOverlaySummaryUpdate", {CVariant::null()}));
  CJSFunction* first = newCallback();
  CJSFunction* second = newCallback();
  CJSFunction* third = newCallback();
  EXPECT_EQ(CVariant(1), callOk("addNotificationOnKmlOverlaySummaryUpdate", {CVariant(first)}));
  EXPECT_EQ(CVariant(2), callOk("addNotificationOnKmlOverlaySummaryUpdate", {CVariant(second)}));
  EXPECT_EQ(CVariant(3), callOk("addNotificationOnKmlOverlaySummaryUpdate", {CVariant(third)}));
  // Registering does not replay the summary already held by the property; a callback hears only of
  // later updates.
  EXPECT_EQ(0u, first->callCount());
  // The first callback removes the second, which is then not called.
  first->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    call(mPlugin, "removeNotificationOnKmlOverlaySummaryUpdate", {CVariant(2)});
    return true;
  });
  // An empty list is a valid update: callbacks receive an object of length 0 and the property
  // becomes one too, not null.
  publishOverlays(TKXVector<DTeleAppCAB::TKMLOverlay>());
  ASSERT_TRUE(waitForCalls(third));
  EXPECT_EQ(1u, first->callCount());
  EXPECT_EQ(0u, second->callCount());
  EXPECT_EQ(CVariant(0), member(argument(third), "length"));
  EXPECT_EQ(CVariant(0), member(property(mPlugin, "kmlOverlaySummary"), "length"));

  // 65535 is the largest unsigned 16-bit number and would turn into -1 if the session ID were read
  // as signed.
  publishOverlays(
      listOf({DTeleAppCAB::TKMLOverlay(1, 2, DTeleAppCAB::eKMLType(3), false, true, 9),
              DTeleAppCAB::TKMLOverlay(4, 5, DTeleAppCAB::eKMLType(), true, true, 65535)}));
  // Waits for the second call in total; argument(third, 1) then takes that call's list, as calls
  // are counted from zero.
  ASSERT_TRUE(waitForCalls(third, 2));
  EXPECT_EQ(CVariant(2), member(argument(third, 1), "length"));
  EXPECT_EQ(CVariant(65535), member(summaryAt(argument(third, 1), 1), "sessionID"));
  EXPECT_EQ(CVariant(3), member(summaryAt(property(mPlugin, "kmlOverlaySummary"), 0), "type"));
  call(mPlugin, "removeNotificationOnKmlOverlaySummaryUpdate", {CVariant(1)});
  // The first removal of a live handle must be silent. Only the repeated one warns, which shows
  // that the handle was really released.
  EXPECT_FALSE(mTrace.containsText("Vor_FK_EFI Callback handle 1 is invalid"));
  call(mPlugin, "removeNotificationOnKmlOverlaySummaryUpdate", {CVariant(1)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_EFI Callback handle 1 is invalid"));
}

TEST_F(EfiVehicleTest, ACallbackThatEndsTheInstanceEndsTheWalk) {
  bringUpTeleApp();
  CJSFunction* first = newCallback();
  CJSFunction* second = newCallback();
  call(mPlugin, "addNotificationOnKmlOverlaySummaryUpdate", {CVariant(first)});
  call(mPlugin, "addNotificationOnKmlOverlaySummaryUpdate", {CVariant(second)});
  first->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    // The test lets go of its own reference before destroying the instance, so it holds no plugin
    // object beyond the instance's end. This happens inside the callback, while the plugin is
    // still walking its list.
    mPlugin = CVariant();
    lastInstance()->destroy();
    return true;
  });
  publishOverlays(TKXVector<DTeleAppCAB::TKMLOverlay>());
  ASSERT_TRUE(waitForCalls(first));
  // Gives a wrongly continued walk the chance to call the second callback before its count is
  // checked.
  settle();
  EXPECT_EQ(0u, second->callCount());
}

// These tests write, delete and replace the version file at its fixed path, so they run only where
// a prefix moves that path away from the release location.
class EfiSystemInformationTest : public EfiPluginTest {
 protected:
  void SetUp() override {
    if (FixedPaths::PREFIX[0] == '\0') {
      GTEST_SKIP() << "the release paths are not touched";
    }
    EfiPluginTest::SetUp();
    std::string const path = FixedPaths::ECU_VERSION_FILE;
    // Only the parent directory is created. Whatever an earlier run left at the path itself, file
    // or directory, is then removed, with failures ignored because usually nothing is there.
    ASSERT_TRUE(KXFileOperations::makeDirRecursive(path.substr(0, path.rfind('/')).c_str(), 0755));
    ::remove(path.c_str());
    ::rmdir(path.c_str());
  }
  void TearDown() override {
    // The test framework calls TearDown even after a skip in SetUp. The base SetUp has not run
    // then, so neither its TearDown nor the deletions may.
    if (FixedPaths::PREFIX[0] == '\0') return;
    ::remove(FixedPaths::ECU_VERSION_FILE);
    ::rmdir(FixedPaths::ECU_VERSION_FILE);
    EfiPluginTest::TearDown();
  }
  static void write(std::string const& content) {
    // The temporary stream closes at the end of the statement, so the content is in the file
    // before the plugin reads it. Binary mode and truncation leave exactly the given bytes.
    std::ofstream(FixedPaths::ECU_VERSION_FILE, std::ios::binary | std::ios::trunc) << content;
  }
  // ecuType, pu, swVersion of a fresh object.
  std::vector<std::string> read(CVariant const& plugin) {
    CVariant const info = call(plugin, "getSystemInformation");
    return {member(info, "ecuType").toString(), member(info, "pu").toString(),
            member(info, "swVersion").toString()};
  }
};

TEST_F(EfiSystemInformationTest, TheVersionFileIsParsed) {
  struct Case {
    std::string content;
    std::vector<std::string> info;
  };
  // Text before "_" is the type, the next letter selects the period, and the letters and digits
  // after it form the version up to the first other byte. "ABC_C1723A4.x" thus gives ABC, 03-15
  // and 1723A4. An unlisted letter such as Z leaves the period empty but keeps the version;
  // without "_" all three are empty. The literal with \xe4 is split so that the 3 is not taken
  // into the escape. In the last row 5 + 506 bytes count: reading stops at 511 of 600.
  std::vector<Case> const cases = {
      {"ABC_C1723A4.x", {"ABC", "03-15", "1723A4"}},
      {"ABC", {"", "", ""}},
      {"ABC_", {"ABC", "", ""}},
      {"ABC_Z9", {"ABC", "", "9"}},
      {"ABC_C-1", {"ABC", "03-15", ""}},
      {"X_P12\xe4"
       "3",
       {"X", "11-18", "12"}},
      {"X_I12", {"X", "", "12"}},
      {"_B7\n", {"", "07-15", "7"}},
      {"", {"", "", ""}},
      {"ABC_C" + std::string(595, '1'), {"ABC", "03-15", std::string(506, '1')}},
  };
  for (Case const& c : cases) {
    write(c.content);
    // Each row embeds a new object, because an object that has read the file once would repeat its
    // first answer.
    EXPECT_EQ(c.info, read(embed(kMimeType))) << c.content.substr(0, 20);
  }
}

TEST_F(EfiSystemInformationTest, TheFileIsReadOncePerObject) {
  // The file does not exist yet, and that empty result is remembered too: the same object still
  // answers with it after the file is written, while a new object sees the content.
  EXPECT_EQ((std::vector<std::string>{"", "", ""}), read(mPlugin));
  write("ABC_C1");
  EXPECT_EQ((std::vector<std::string>{"", "", ""}), read(mPlugin));
  EXPECT_EQ((std::vector<std::string>{"ABC", "03-15", "1"}), read(embed(kMimeType)));
  ASSERT_EQ(0, ::remove(FixedPaths::ECU_VERSION_FILE));
  // A directory now stands where the file was. A new object must report empty strings and trace
  // the reason instead of failing the call.
  ASSERT_EQ(0, ::mkdir(FixedPaths::ECU_VERSION_FILE, 0755));
  EXPECT_EQ((std::vector<std::string>{"", "", ""}), read(embed(kMimeType)));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_EFI getSystemInformation. \"" +
                                  std::string(FixedPaths::ECU_VERSION_FILE) +
                                  "\" is a directory. File with this name can't be opened for "
                                  "reading."));
}

}  // namespace
