// The HMI plugin end to end: the shipped object, the library's bus thread and the simulated
// plugin controller, speller (display sizes) and vehicle-data service (languages).
#include <string>
#include <vector>

#include "interfaces/browser/BpcSearchSpeller.h"
#include "interfaces/vehicle/DConnTRVFennick.h"
#include "testing/plugin/CRegisteringPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedSearchSpeller.h"

namespace {

char const kMimeType[] = "application/x-trv-hmiplugin";

// Two objects of the same MIME type share one test host. The tests count on the first having
// plugin id 7 and the second id 8, so that an update meant for one can be seen to miss the other.
class HMIPluginTest : public CRegisteringPluginTestFixture {
 protected:
  // Registration comes up before the first embed, so that the ids are there when the objects ask
  // for them. The final settle() lets the start-up traffic drain before a test body runs.
  void SetUp() override {
    start();
    bringUpRegistration(7);
    mSeven = embed(kMimeType);
    // Must be read between the two embeds: after the second one, the last instance would be that
    // of mEight.
    mSevenInstance = lastInstance();
    mEight = embed(kMimeType);
    ASSERT_TRUE(mSeven.isObject());
    ASSERT_TRUE(mEight.isObject());
    ASSERT_TRUE(mSpeller.up());
    settle();
  }
  // The variants give up their objects before the base teardown runs.
  void TearDown() override {
    mSeven = CVariant();
    mEight = CVariant();
    CPluginTestFixture::TearDown();
  }

  // Builds a fresh scenario on each call, so nothing carries over from an earlier one. The state
  // defaults to valid; passing another sends the same numbers marked unusable. settle() lets the
  // handlers run before the caller checks anything.
  void publishDisplaySize(unsigned int pluginId, int x, int y,
                          XPB::DataStateType state = XPB::DATA_STATE_VALID) {
    SSearchSpellerScenario scenario;
    scenario.displaySize = FennickTypes::BrowserDisplaySize_t(pluginId, x, y);
    scenario.attributes[BpcSearchSpeller::UPD_ID_displaySize].state = state;
    mSpeller.setScenario(scenario);
    settle();
  }
  // A page function that notes its name in mOrder when called.
  CJSFunction* noting(std::string const& name) {
    CJSFunction* function = newCallback();
    // Names are appended in the order of the calls, so one vector shows the sequence across
    // several functions. clearCalls() does not touch mOrder; a test has to clear it separately.
    function->setHandler([this, name](NPObject*, std::vector<CVariant> const&, CVariant&) {
      mOrder.push_back(name);
      return true;
    });
    return function;
  }

  CSimulatedSearchSpeller mSpeller{CSimulatedSearchSpeller::libraryRole()};
  CVariant mSeven;
  CVariant mEight;
  TestHost::CTestInstance* mSevenInstance = nullptr;
  std::vector<std::string> mOrder;
};

// SetUp has brought up the speller but no vehicle-data service, and neither property has received
// a value for this instance yet.
TEST_F(HMIPluginTest, ShowsItsVersionAndStartsWithNullProperties) {
  EXPECT_EQ(CVariant("2.3"), property(mSeven, "version"));
  EXPECT_TRUE(property(mSeven, "displaySize").isNull());
  EXPECT_TRUE(property(mSeven, "currentLanguages").isNull());
}

TEST_F(HMIPluginTest, DisplaySizeReachesOnlyTheInstanceOfItsPluginId) {
  CJSFunction* framework = noting("framework");
  CJSFunction* deprecated = noting("deprecated");
  CJSFunction* otherDeprecated = noting("other");
  call(mSeven, "addNotificationOnPropertyUpdate", {CVariant("displaySize"), CVariant(framework)});
  // Both objects answer 1 to their first add, because each instance numbers its own callbacks.
  EXPECT_EQ(CVariant(1), call(mSeven, "addNotificationOnDisplaySize", {CVariant(deprecated)}));
  EXPECT_EQ(CVariant(1), call(mEight, "addNotificationOnDisplaySize", {CVariant(otherDeprecated)}));
  // Adding calls at once with the current value, null.
  ASSERT_EQ(1u, deprecated->callCount());
  EXPECT_TRUE(argument(deprecated).isNull());
  // The adds above have already called these functions. Counts and order are reset so that what
  // follows comes from the published size alone.
  framework->clearCalls();
  deprecated->clearCalls();
  otherDeprecated->clearCalls();
  mOrder.clear();

  publishDisplaySize(7, 800, 480);
  CVariant const size = property(mSeven, "displaySize");
  EXPECT_EQ(CVariant(800), member(size, "xSize"));
  EXPECT_EQ(CVariant(480), member(size, "ySize"));
  EXPECT_TRUE(property(mEight, "displaySize").isNull());
  // The exact list proves two things: the property's notification runs before the deprecated
  // callbacks, and mEight's function, which would have added "other", was not called.
  EXPECT_EQ((std::vector<std::string>{"framework", "deprecated"}), mOrder);
  EXPECT_EQ(CVariant(800), member(argument(deprecated), "xSize"));
  // This trace comes from mEight: it receives the size for id 7 too, and drops it after comparing
  // the id with its own 8.
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_HMI DisplaySize. Attribute received: xSize=800, ySize=480. Attribute ignored "
      "because notification was for pluginID=7 (this pluginID=8)"));

  // A later add is called at once with the value.
  CJSFunction* late = newCallback();
  // Handle 1 of mSeven is taken by the earlier add, so this one is 2.
  EXPECT_EQ(CVariant(2), call(mSeven, "addNotificationOnDisplaySize", {CVariant(late)}));
  EXPECT_EQ(CVariant(480), member(argument(late), "ySize"));
}

// Languages carry no plugin id, so there is nothing to filter by and both objects must show the
// same pair. The callback is added before the service exists, which is why its first call brings
// null.
TEST_F(HMIPluginTest, LanguagesReachEveryInstance) {
  CJSFunction* deprecated = newCallback();
  call(mEight, "addNotificationOnCurrentLanguages", {CVariant(deprecated)});
  SFennickScenario scenario;
  scenario.currentLanguagesHmi = DConnTRVFennick::tCurrentLanguagesHmi(3, 4);
  CSimulatedFennick fennick(CSimulatedFennick::libraryRole());
  // Set before up(), so that the first value published is already 3 and 4.
  fennick.setScenario(scenario);
  ASSERT_TRUE(fennick.up());
  settle();
  for (CVariant const* plugin : {&mSeven, &mEight}) {
    CVariant const languages = property(*plugin, "currentLanguages");
    EXPECT_EQ(CVariant(3), member(languages, "displayLanguage"));
    EXPECT_EQ(CVariant(4), member(languages, "voiceLanguage"));
  }
  // Null at the add, then the value (the service may publish it more than once).
  ASSERT_LE(2u, deprecated->callCount());
  EXPECT_EQ(CVariant(4),
            member(argument(deprecated, deprecated->callCount() - 1), "voiceLanguage"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_HMI CurrentLanguages value is: {DisplayLanguage=3, VoiceLanguage=4}."));
}

// The same function may be added twice and then has two handles, 1 and 2. The refused null in
// between returns -1 and uses up no number.
TEST_F(HMIPluginTest, DeprecatedHandlesCountFromOneAndSkipNull) {
  CJSFunction* first = newCallback();
  EXPECT_EQ(CVariant(1), call(mSeven, "addNotificationOnCurrentLanguages", {CVariant(first)}));
  ASSERT_EQ(1u, first->callCount());
  EXPECT_TRUE(argument(first).isNull());
  EXPECT_EQ(CVariant(-1), call(mSeven, "addNotificationOnCurrentLanguages", {CVariant::null()}));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_HMI CurrentLanguages. Callback can't be null"));
  EXPECT_EQ(CVariant(2), call(mSeven, "addNotificationOnCurrentLanguages", {CVariant(first)}));

  call(mSeven, "removeNotificationOnCurrentLanguages", {CVariant(7)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_HMI CurrentLanguages. Callback handle 7 is invalid"));
  // Handle 1 exists at this point, but in the languages list. The display size list is separate
  // and does not know it.
  call(mSeven, "removeNotificationOnDisplaySize", {CVariant(1)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_HMI DisplaySize. Callback handle 1 is invalid"));
  call(mSeven, "removeNotificationOnCurrentLanguages", {CVariant(1)});
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_HMI CurrentLanguages. Callback with handle 1 was successfully removed"));
  // Six deprecated calls were made, three adds and three removes, and the message is expected
  // three times, not six.
  EXPECT_EQ(3u, mTrace.count("Vor_FK_HMI This method is deprecated."));
}

TEST_F(HMIPluginTest, InvalidStatesChangeNothing) {
  CJSFunction* deprecated = newCallback();
  call(mSeven, "addNotificationOnDisplaySize", {CVariant(deprecated)});
  deprecated->clearCalls();
  // Id and size are the ones that succeed elsewhere; only the state differs, so the state alone
  // must keep the property null.
  publishDisplaySize(7, 800, 480, XPB::DATA_STATE_INVALID);
  EXPECT_TRUE(property(mSeven, "displaySize").isNull());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_HMI DisplaySize. Error - DataStateType = 1"));

  SFennickScenario scenario;
  scenario.attributes[DConnTRVFennick::UPD_ID_CurrentLanguagesHmi].state = XPB::DATA_STATE_INVALID;
  CSimulatedFennick fennick(CSimulatedFennick::libraryRole());
  fennick.setScenario(scenario);
  ASSERT_TRUE(fennick.up());
  settle();
  EXPECT_TRUE(property(mSeven, "currentLanguages").isNull());
  // Both instances, once for each time the service publishes the value.
  EXPECT_LE(2u, mTrace.count("Vor_FK_HMI CurrentLanguages. Error - DataStateType = 1"));
  // The call made by the add was cleared above, so zero means the invalid size did not reach the
  // callback.
  EXPECT_EQ(0u, deprecated->callCount());
}

// The property's notification runs first and destroys the instance. The update must then stop
// before it walks the deprecated callbacks, whose list belongs to the object that has gone.
TEST_F(HMIPluginTest, AFrameworkNotificationThatEndsTheInstanceStopsTheUpdate) {
  TestHost::CTestInstance* seven = mSevenInstance;
  CJSFunction* framework = newCallback();
  CJSFunction* deprecated = newCallback();
  call(mSeven, "addNotificationOnDisplaySize", {CVariant(deprecated)});
  call(mSeven, "addNotificationOnPropertyUpdate", {CVariant("displaySize"), CVariant(framework)});
  deprecated->clearCalls();
  // Installed after the add, so the call with null made there did not run it. Only an object
  // argument, the real size, destroys the instance.
  framework->setHandler([seven](NPObject*, std::vector<CVariant> const& args, CVariant&) {
    if (!args.empty() && args[0].isObject()) seven->destroy();
    return true;
  });
  // Nothing of the page holds the object: it goes with its instance.
  mSeven = CVariant();
  // Clearing drops the page's references to both objects; mEight's is put back, so only mSeven is
  // left to its instance.
  mPageObjects.clear();
  mPageObjects.push_back(mEight);
  publishDisplaySize(7, 800, 480);
  EXPECT_EQ(2u, framework->callCount());  // null at the add, then the size
  // Cleared before the size was published, so a single call here would mean the walk went on after
  // the instance ended.
  EXPECT_EQ(0u, deprecated->callCount());
}

}  // namespace
