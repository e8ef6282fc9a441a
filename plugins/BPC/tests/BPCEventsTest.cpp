// The browser's events: attribute updates and informations become properties and custom
// notifications of this browser instance and plugin id only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interfaces/browser/BpcPluginContollerServiceCodec.h"
#include "plugins/BPC/tests/BPCFixture.h"
#include "testing/host/CJSONWriter.h"

namespace {

using FennickTypes::BrowserCurrentlyDisplayed_t;
using FennickTypes::BrowserOnlineState_t;
using FennickTypes::CriticalMemoryState_t;
using TestHost::CVariant;
namespace Codec = BpcPluginContollerServiceCodec;

FennickTypes::BrowserInstances_t instance(unsigned int number) {
  return FennickTypes::BrowserInstances_t(number);
}
// The limit comes before the two amounts: memory(1, 2, 3000000000u, 4000000000u) is instance 1 at
// limit 2 with 3000000000 used of 4000000000.
CriticalMemoryState_t memory(unsigned int instanceNumber, unsigned int limit, unsigned int used,
                             unsigned int total) {
  return CriticalMemoryState_t(instance(instanceNumber),
                               FennickTypes::BrowserCriticalLimits_t(limit), used, total);
}

// fired() reports in this order and not in order of arrival, so the expected strings of the tests
// depend on it.
char const* const kEvents[] = {"CriticalMemory", "Online",          "Offline",
                               "Shutdown",       "DeleteLocalData", "CertificateStatus"};

class BPCEventsTest : public BPCFixture {
 protected:
  // The listeners are added while the controller is still down, so a notification set off by its
  // very first values would be counted as well.
  void SetUp() override {
    BPCFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    mPlugin = embedBPC();
    for (char const* event : kEvents) {
      mListeners[event] = newCallback();
      call(mPlugin, "addNotificationOnEvent", {event, CVariant(mListeners[event])});
    }
    // Nothing of this instance at first.
    mScenario.currentlyDisplayed.clear();
    mScenario.criticalMemoryState.clear();
    mScenario.onlineState.clear();
    // The emptied lists have to be set before upAll() brings the controller up. The first lists
    // the plugin gets then name no instance, and the first row of a test starts from an unknown
    // state.
    mController.setScenario(mScenario);
    upAll();
  }

  // The events fired since the last call, in the order of kEvents, with the JSON text of
  // each argument ("" for none).
  std::string fired() {
    // Calls from mSeen up to the current count are new; operator[] makes mSeen start at 0 for an
    // event not asked about before. Each item ends in a space, so two new events read "Online
    // Offline ", and the expected strings carry that last space too.
    std::string text;
    for (char const* event : kEvents) {
      CJSFunction* listener = mListeners[event];
      for (size_t i = mSeen[event]; i < listener->callCount(); ++i) {
        CVariant const arg = argument(listener, i);
        text += std::string(event) + (arg.isVoid() ? "" : "(" + json(arg) + ")") + " ";
      }
      mSeen[event] = listener->callCount();
    }
    return text;
  }
  // Comparing JSON text makes the order of the members and the sign of the numbers part of what is
  // checked.
  std::string json(CVariant const& value) {
    std::string text;
    TestHost::CJSONWriter::stringify(value, text);
    return text;
  }
  // The stream has no tag of its own here, so `write` must encode the payload that belongs to
  // `id`.
  void inform(unsigned int id, std::function<void(CXPBOStream&)> const& write) {
    CXPBOStream out;
    write(out);
    mController.inform(id, out);
  }

  SBpcPluginControllerScenario mScenario;
  std::map<std::string, CJSFunction*> mListeners;
  // How many calls of each event's listener fired() has already reported.
  std::map<std::string, size_t> mSeen;
};

// The rows build on each other: mScenario and the plugin's last known state carry over from one
// row to the next, so moving a row changes what the later ones should fire.
TEST_F(BPCEventsTest, UpdatesAndInformationsBecomeNotificationsAndProperties) {
  struct SRow {
    char const* name;
    // Edits mScenario only; the loop below hands the result to the controller.
    std::function<void()> change;
    std::string fired;
    std::string currentlyDisplayed;  // JSON of the property afterwards
  };
  std::vector<SRow> const rows = {
      {"Online", [&] { mScenario.onlineState = listOf({BrowserOnlineState_t(instance(1), true)}); },
       "Online ", "null"},
      {"Online again, another instance offline",
       [&] {
         // The list differs from the last one, but this instance's own entry is still true. The
         // notification follows a change of the own state, not the arrival of an update, so
         // nothing fires.
         mScenario.onlineState = listOf(
             {BrowserOnlineState_t(instance(2), false), BrowserOnlineState_t(instance(1), true)});
       },
       "", "null"},
      {"Offline",
       [&] { mScenario.onlineState = listOf({BrowserOnlineState_t(instance(1), false)}); },
       "Offline ", "null"},
      {"own instance twice in a list",
       [&] {
         // The row before left this instance offline. Taking the entries one after the other gives
         // a change to online and one back to offline, hence both events; looking at the last
         // entry alone would find no change and fire nothing.
         mScenario.onlineState = listOf(
             {BrowserOnlineState_t(instance(1), true), BrowserOnlineState_t(instance(1), false)});
       },
       "Online Offline ", "null"},
      {"instance 6 is nobody's",
       [&] { mScenario.onlineState = listOf({BrowserOnlineState_t(instance(6), true)}); }, "",
       "null"},
      {"CriticalMemory within its limit",
       [&] { mScenario.criticalMemoryState = listOf({memory(1, 0, 10, 20)}); }, "", "null"},
      {"CriticalMemory changed with a limit, unsigned values positive",
       [&] {
         // Both amounts lie above 2147483647. Passed through a signed 32-bit int, 3000000000 would
         // come out as -1294967296 and 4000000000 as -294967296. The entry of instance 2 also has
         // a limit but must be passed over. The row after this one drops that entry and repeats
         // the own one unchanged, which must not notify again.
         mScenario.criticalMemoryState =
             listOf({memory(2, 1, 5, 6), memory(1, 2, 3000000000u, 4000000000u)});
       },
       "CriticalMemory({\"total\":4000000000,\"used\":3000000000}) ", "null"},
      {"CriticalMemory the same",
       [&] { mScenario.criticalMemoryState = listOf({memory(1, 2, 3000000000u, 4000000000u)}); },
       "", "null"},
      {"CurrentlyDisplayed without this instance",
       [&] {
         // Tab 5 belongs to instance 2, so the property is not even set to an empty list but stays
         // null.
         mScenario.currentlyDisplayed = listOf({BrowserCurrentlyDisplayed_t(2, 5, true, true)});
       },
       "", "null"},
      {"CurrentlyDisplayed with two entries of this instance",
       [&] {
         // Both entries of instance 1 are kept in list order, and the one between them, of
         // instance 2, is left out. The change shows in the property alone; none of the events in
         // kEvents fires.
         mScenario.currentlyDisplayed = listOf({BrowserCurrentlyDisplayed_t(1, 3, true, false),
                                                BrowserCurrentlyDisplayed_t(2, 9, true, true),
                                                BrowserCurrentlyDisplayed_t(1, 4, false, true)});
       },
       "",
       "[{\"tabID\":3,\"currentlyDisplayed\":true,\"focusOn\":false},"
       "{\"tabID\":4,\"currentlyDisplayed\":false,\"focusOn\":true}]"},
      {"CurrentlyDisplayed without own entries keeps the property",
       [&] { mScenario.currentlyDisplayed.clear(); }, "",
       "[{\"tabID\":3,\"currentlyDisplayed\":true,\"focusOn\":false},"
       "{\"tabID\":4,\"currentlyDisplayed\":false,\"focusOn\":true}]"},
  };
  for (SRow const& row : rows) {
    row.change();
    mController.setScenario(mScenario);
    // Settling first lets a row that expects "" notice an unwanted event, and keeps a late one
    // from being counted for the next row.
    settle();
    EXPECT_EQ(row.fired, fired()) << row.name;
    EXPECT_EQ(row.currentlyDisplayed, json(property(mPlugin, "browserCurrentlyDisplayed")))
        << row.name;
  }

  struct SInformation {
    char const* name;
    unsigned int id;
    std::function<void(CXPBOStream&)> write;
    std::string fired;
  };
  // Each kind goes to another addressee first and then to this one. Shutdown and DeleteLocalData
  // are addressed by browser instance, the certificate status by plugin id; both numbers happen to
  // be 1 for the object under test.
  std::vector<SInformation> const informations = {
      {"Shutdown of another instance", BpcPluginContoller::UPD_ID_informationShutdown,
       [](CXPBOStream& out) { Codec::writeInformationShutdown(out, instance(2)); }, ""},
      {"Shutdown of this instance", BpcPluginContoller::UPD_ID_informationShutdown,
       [](CXPBOStream& out) { Codec::writeInformationShutdown(out, instance(1)); }, "Shutdown "},
      {"DeleteLocalData of another instance", BpcPluginContoller::UPD_ID_informationDeleteLocalData,
       [](CXPBOStream& out) { Codec::writeInformationDeleteLocalData(out, instance(0)); }, ""},
      {"DeleteLocalData of this instance", BpcPluginContoller::UPD_ID_informationDeleteLocalData,
       [](CXPBOStream& out) { Codec::writeInformationDeleteLocalData(out, instance(1)); },
       "DeleteLocalData "},
      {"certificate for another plugin id", BpcPluginContoller::UPD_ID_informationCertificateStatus,
       [](CXPBOStream& out) {
         // The first number is the plugin id, the second the error code: this is error 1 for
         // plugin 2.
         Codec::writeInformationCertificateStatus(out, 2, 1, "s", "i", "n", "u");
       },
       ""},
      {"certificate for this plugin id, error code positive",
       BpcPluginContoller::UPD_ID_informationCertificateStatus,
       [](CXPBOStream& out) {
         // 0x80000001 has its top bit set and must arrive as 2147483649; as a signed int it would
         // be -2147483647.
         Codec::writeInformationCertificateStatus(out, 1, 0x80000001u, "CN=shop", "CN=ca", "shop",
                                                  "https://shop/");
       },
       "CertificateStatus({\"errorCode\":2147483649,\"certSubject\":\"CN=shop\",\"certIssuer\":"
       "\"CN=ca\",\"certName\":\"shop\",\"url\":\"https://shop/\"}) "},
  };
  for (SInformation const& information : informations) {
    inform(information.id, information.write);
    settle();
    EXPECT_EQ(information.fired, fired()) << information.name;
  }
}

// The first wait makes sure the initial value 1 has arrived before 200 is sent, so the second wait
// can end only on a real change of the property.
TEST_F(BPCEventsTest, AppCodeBecomesAProperty) {
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "browserAppCode") == CVariant(1); }));
  SPresCtrlScenario scenario;
  scenario.appCode = 200;
  mPresCtrl.setScenario(scenario);
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "browserAppCode") == CVariant(200); }));
}

// Each value differs from what the plugin holds, so ignoring the data state would show: true would
// fire Online, limit 1 would fire CriticalMemory, tab 3 would fill the property and 9 would
// replace the app code 1.
TEST_F(BPCEventsTest, InvalidValuesChangeNothing) {
  mScenario.onlineState = listOf({BrowserOnlineState_t(instance(1), true)});
  mScenario.criticalMemoryState = listOf({memory(1, 1, 1, 2)});
  mScenario.currentlyDisplayed = listOf({BrowserCurrentlyDisplayed_t(1, 3, true, false)});
  for (unsigned int id :
       {BpcPluginContoller::UPD_ID_onlineState, BpcPluginContoller::UPD_ID_criticalMemoryState,
        BpcPluginContoller::UPD_ID_currentlyDisplayed}) {
    // The lists set above stay in the scenario; it is the data state that marks these attributes
    // as invalid.
    mScenario.attributes[id] = {true, XPB::DATA_STATE_INVALID};
  }
  mController.setScenario(mScenario);
  SPresCtrlScenario presentation;
  presentation.appCode = 9;
  presentation.attributes[SPMainBrowserPresCtrl::UPD_ID_appCode] = {true, XPB::DATA_STATE_INVALID};
  mPresCtrl.setScenario(presentation);
  settle();
  EXPECT_EQ("", fired());
  EXPECT_TRUE(property(mPlugin, "browserCurrentlyDisplayed").isNull());
  EXPECT_EQ(CVariant(1), property(mPlugin, "browserAppCode"));
  // The traces prove that the invalid updates for the online state and the app code did reach
  // their handlers. Without them the silence checked above could also mean that nothing was sent.
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BPC onOnlineStateUpdate attribute value is invalid (1)"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BPC onAppCodeUpdate: State=1"));
}

}  // namespace
