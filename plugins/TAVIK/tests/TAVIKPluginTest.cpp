// The trigger plugin end to end: the shipped object, the library's bus thread and the
// simulated trigger service in this process.
#include "interfaces/vehicle/SPTavik.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedTavik.h"

namespace {

char const kMimeType[] = "application/x-trv-tavikplugin";

// Both callbacks are subscribed before the simulated service comes up, so an event fired by its
// first values would already be counted. The test of the resting state depends on this order.
class TAVIKPluginTest : public CPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    ASSERT_NO_FATAL_FAILURE(embedPlugin(kMimeType));
    mJoyn = newCallback();
    mAppList = newCallback();
    call(mPlugin, "addNotificationOnEvent", {CVariant("JoynTrigger"), CVariant(mJoyn)});
    call(mPlugin, "addNotificationOnEvent", {CVariant("AppListTrigger"), CVariant(mAppList)});
    ASSERT_TRUE(mTavik.up());
    settle();
  }

  CSimulatedTavik mTavik{CSimulatedTavik::libraryRole()};
  CJSFunction* mJoyn = nullptr;
  CJSFunction* mAppList = nullptr;
};

TEST_F(TAVIKPluginTest, ShowsItsVersionAndNothingFiresAtRest) {
  EXPECT_EQ(CVariant("1.0"), property(mPlugin, "version"));
  EXPECT_EQ(0u, mJoyn->callCount());
  EXPECT_EQ(0u, mAppList->callCount());
}

// One attribute update and the number of calls expected at each of the two callbacks.
struct STriggerCase {
  unsigned int attributeId;
  unsigned int value;
  XPB::DataStateType state;
  size_t joyn;
  size_t appList;
};

// Starts from a fresh scenario so that only the attribute under test differs from the defaults. An
// id that is neither trigger sets the app state.
void runTriggerCase(STavikScenario& scenario, STriggerCase const& c) {
  scenario = STavikScenario();
  if (c.attributeId == SPTavik::UPD_ID_TavikJOYnTrigger) {
    scenario.tavikJOYnTrigger = static_cast<SPTavik::eTavikJOYnTriggerType>(c.value);
  } else if (c.attributeId == SPTavik::UPD_ID_TavikAppListTrigger) {
    scenario.tavikAppListTrigger = static_cast<SPTavik::eTavikAppListTriggerType>(c.value);
  } else {
    scenario.tavikAppState = static_cast<SPTavik::eTavikAppState>(c.value);
  }
  // The state is set under the same id as the value, so the two reach the handler as one update.
  scenario.attributes[c.attributeId].state = c.state;
}

TEST_F(TAVIKPluginTest, OnlyATriggerOfOneWithAValidStateFiresItsEvent) {
  // For each trigger, 1 fires only its own event, and another value (0 and 2, or 7) fires none.
  // The last case sends 1 on an attribute the plugin has no handler for.
  STriggerCase const cases[] = {
      {SPTavik::UPD_ID_TavikJOYnTrigger, 1, XPB::DATA_STATE_VALID, 1, 0},
      {SPTavik::UPD_ID_TavikJOYnTrigger, 0, XPB::DATA_STATE_VALID, 0, 0},
      {SPTavik::UPD_ID_TavikJOYnTrigger, 2, XPB::DATA_STATE_VALID, 0, 0},
      {SPTavik::UPD_ID_TavikAppListTrigger, 1, XPB::DATA_STATE_VALID, 0, 1},
      {SPTavik::UPD_ID_TavikAppListTrigger, 7, XPB::DATA_STATE_VALID, 0, 0},
      // The app state is not a trigger.
      {SPTavik::UPD_ID_TavikAppState, 1, XPB::DATA_STATE_VALID, 0, 0},
  };
  for (STriggerCase const& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.attributeId << " value " << c.value);
    // Cleared for each case, so the expected counts are per update and not running totals.
    mJoyn->clearCalls();
    mAppList->clearCalls();
    STavikScenario scenario;
    runTriggerCase(scenario, c);
    mTavik.setScenario(scenario);
    // Needed above all by the cases that expect 0: without the wait, a late event would go
    // unnoticed.
    settle();
    EXPECT_EQ(c.joyn, mJoyn->callCount());
    EXPECT_EQ(c.appList, mAppList->callCount());
    if (c.joyn > 0) {
      EXPECT_TRUE(mJoyn->calls()[0].args.empty());
    }
  }
}

TEST_F(TAVIKPluginTest, ATriggerWithAnInvalidStateFiresNothing) {
  // Each case sends the value 1, which would fire with a valid state, so only the state can hold
  // the event back.
  struct SInvalid {
    unsigned int attributeId;
    XPB::DataStateType state;
    char const* warning;
  } const cases[] = {
      {SPTavik::UPD_ID_TavikJOYnTrigger, XPB::DATA_STATE_UNKNOWN,
       "Vor_FK_TAVIK Unable to process onTavikJOYnTriggerUpdate due to invalid XPB data state"},
      {SPTavik::UPD_ID_TavikJOYnTrigger, XPB::DATA_STATE_INVALID,
       "Vor_FK_TAVIK Unable to process onTavikJOYnTriggerUpdate due to invalid XPB data state"},
      {SPTavik::UPD_ID_TavikAppListTrigger, XPB::DATA_STATE_INVALID,
       "Vor_FK_TAVIK Unable to process onTavikAppListTriggerUpdate due to invalid XPB data "
       "state"},
  };
  for (SInvalid const& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.attributeId << " state " << c.state);
    // Emptied before the new scenario is set, because the check below wants exactly one warning
    // from this update.
    mTrace.clear();
    STavikScenario scenario;
    // The last two fields are not read by runTriggerCase; the expected counts are checked directly
    // below.
    runTriggerCase(scenario, {c.attributeId, 1, c.state, 0, 0});
    mTavik.setScenario(scenario);
    settle();
    // The callbacks are not cleared in this loop, so a call from any earlier case would show here
    // too.
    EXPECT_EQ(0u, mJoyn->callCount());
    EXPECT_EQ(0u, mAppList->callCount());
    EXPECT_EQ(1u, mTrace.count(c.warning));
  }
}

}  // namespace
