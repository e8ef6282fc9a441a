// The page's requests to the browser: what each call answers and what the peer decodes.
#include <functional>
#include <string>
#include <vector>

#include "common/FixedPaths/FixedPaths.h"
#include "interfaces/browser/BpcPluginContollerServiceCodec.h"
#include "interfaces/browser/BpcSocialmediaServiceCodec.h"
#include "interfaces/browser/DSCPBrowserServiceCodec.h"
#include "interfaces/browser/SPMainBrowserPresCtrlServiceCodec.h"
#include "plugins/BPC/tests/BPCFixture.h"
#include "testing/host/CJSArray.h"
#include "testing/host/CJSObject.h"

namespace {

using testhost::CVariant;

// Two tests run the same table of page calls, once with the peers up and once without them, so a
// new request needs one row to be covered both ways. The other tests need a setup of their own:
// broken menu elements, paths outside the sandbox, selections sent back by the peer and a failing
// request.
class BPCRequestsTest : public BPCFixture {
 protected:
  // One page call with its expected outcome. The arguments come from a function because some of
  // them are browser objects and callbacks, which are made right before the call and anew for each
  // run. The name only labels failures.
  struct SRow {
    char const* name;
    char const* method;
    std::function<std::vector<CVariant>()> args;
    CVariant connected;     // the result with the peers up (undefined: no result)
    CVariant disconnected;  // the result without them
    // Points at a service member of the fixture, so a row must not outlive its test.
    CTestService* peer;
    unsigned int requestId;
    std::function<void(CXPBIStream&)> check;  // decodes the request the peer received
  };

  // The lambdas capture `this` or nothing, so building the table creates no browser object. The
  // disconnected test can therefore build it a second time just to read the peers and request ids.
  std::vector<SRow> rows() {
    using namespace SPMainBrowserPresCtrlServiceCodec;
    namespace Controller = BpcPluginContollerServiceCodec;
    return {
        {"setStartPageDisplayed", "setStartPageDisplayed",
         [] { return std::vector<CVariant>{true}; }, true, false, &mPresCtrl,
         SPMainBrowserPresCtrl::UPD_ID_requestSetStartPageDisplayed,
         [](CXPBIStream& in) {
           // The decode targets in these checks start at values other than the expected ones, here
           // false against true and 0 against 1, so a field that the codec leaves unread fails the
           // check.
           bool shown = false;
           unsigned int pluginId = 0;
           readRequestSetStartPageDisplayed(in, shown, pluginId);
           EXPECT_TRUE(shown);
           EXPECT_EQ(1u, pluginId);
         }},
        {"setPagingPosition: plugin id first", "setPagingPosition",
         [] {
           // The page passes the position and the total; the plugin adds its own id, so the peer
           // reads 1, 3, 7. Two different numbers make a swap visible.
           return std::vector<CVariant>{3, 7};
         },
         true, false, &mPresCtrl, SPMainBrowserPresCtrl::UPD_ID_requestSetPagingPosition,
         [](CXPBIStream& in) {
           unsigned int pluginId = 0;
           int current = 0, total = 0;
           readRequestSetPagingPosition(in, pluginId, current, total);
           EXPECT_EQ(1u, pluginId);
           EXPECT_EQ(3, current);
           EXPECT_EQ(7, total);
         }},
        {"setBrowserActivity: plugin id last", "setBrowserActivity",
         [] { return std::vector<CVariant>{false}; }, true, false, &mPresCtrl,
         SPMainBrowserPresCtrl::UPD_ID_requestSetBrowserActivityStatus,
         [](CXPBIStream& in) {
           bool active = true;
           unsigned int pluginId = 0;
           // The flag comes before the plugin id here, the reverse of the paging request.
           readRequestSetBrowserActivityStatus(in, active, pluginId);
           EXPECT_FALSE(active);
           EXPECT_EQ(1u, pluginId);
         }},
        {"deleteBrowserCache", "deleteBrowserCache", [] { return std::vector<CVariant>{2}; },
         CVariant(), CVariant(), &mPresCtrl, SPMainBrowserPresCtrl::UPD_ID_requestDeleteCache,
         [](CXPBIStream& in) {
           SPMainBrowserPresCtrl::EBrowserInst_t instance{};
           readRequestDeleteCache(in, instance);
           EXPECT_EQ(2u, static_cast<unsigned int>(instance));
         }},
        {"setBrowserAppsIcon inside the sandbox", "setBrowserAppsIcon",
         [] {
           // ".." is accepted while the path stays under the root: "/icons/.." cancels out,
           // "/apps.png" remains, and the peer gets it with the sandbox root in front.
           return std::vector<CVariant>{"/icons/../apps.png", true};
         },
         CVariant(), CVariant(), &mSocialmedia, BpcSocialmedia::UPD_ID_requestSetBrowserAppsIcon,
         [](CXPBIStream& in) {
           CKXString path;
           bool flag = false;
           int pluginId = 0;
           BpcSocialmediaServiceCodec::readRequestSetBrowserAppsIcon(in, path, flag, pluginId);
           EXPECT_EQ(std::string(FixedPaths::SANDBOX_ROOT) + "/apps.png", path.c_str());
           EXPECT_TRUE(flag);
           EXPECT_EQ(1, pluginId);
         }},
        {"setBrowserOptionsMenu: the item without \"enabled\" is left out", "setBrowserOptionsMenu",
         [this] {
           testhost::CJSObject* first = mBrowser.newObject();
           first->set("name", "Reload");
           first->set("enabled", true);
           testhost::CJSObject* second = mBrowser.newObject();
           // Nothing sets "enabled" on this object, so of the two elements the peer must see just
           // "Reload".
           second->set("name", "Close");
           testhost::CJSArray* items = mBrowser.newArray();
           items->push(CVariant(first));
           items->push(CVariant(second));
           // The callback is no part of the request: the decode below yields the plugin id, the
           // title and the items.
           return std::vector<CVariant>{"Menu", CVariant(items), CVariant(newCallback())};
         },
         CVariant(), CVariant(), &mController, BpcPluginContoller::UPD_ID_requestSetOtpionsMenu,
         [](CXPBIStream& in) {
           int pluginId = 0;
           CKXString title;
           TKXVector<FennickTypes::BrowserOptionsMenuParams_t> items;
           Controller::readRequestSetOtpionsMenu(in, pluginId, title, items);
           EXPECT_EQ(1, pluginId);
           EXPECT_STREQ("Menu", title.c_str());
           // Guards the get(0) calls below. Inside a lambda the assertion leaves only this check,
           // and the table goes on with the next row.
           ASSERT_EQ(1u, items.size());
           EXPECT_STREQ("Reload", items.get(0)->itemName.c_str());
           EXPECT_TRUE(items.get(0)->itemEnabled);
         }},
        {"vardelloReady", "vardelloReady",
         [] {
           // The code 3 must arrive although ready is true: the two values are passed on
           // independently of each other, behind the plugin id.
           return std::vector<CVariant>{true, 3};
         },
         true, false, &mController, BpcPluginContoller::UPD_ID_requestVardelloReady,
         [](CXPBIStream& in) {
           int pluginId = 0;
           bool ready = false;
           FennickTypes::VardelloReadyError_t error{};
           Controller::readRequestVardelloReady(in, pluginId, ready, error);
           EXPECT_EQ(1, pluginId);
           EXPECT_TRUE(ready);
           EXPECT_EQ(3u, static_cast<unsigned int>(error));
         }},
        {"browserAudioRequired", "browserAudioRequired",
         [] {
           return std::vector<CVariant>{true, 2};
         },
         true, false, &mController, BpcPluginContoller::UPD_ID_requestBrowserAudioRequired,
         [](CXPBIStream& in) {
           int pluginId = 0;
           bool required = false;
           FennickTypes::BrowserAudioType_t type{};
           Controller::readRequestBrowserAudioRequired(in, pluginId, required, type);
           EXPECT_EQ(1, pluginId);
           EXPECT_TRUE(required);
           EXPECT_EQ(2u, static_cast<unsigned int>(type));
         }},
        {"startGarbageCollector", "startGarbageCollector", [] { return std::vector<CVariant>{}; },
         CVariant(), CVariant(), &mBrowserEngine, DSCPBrowser::UPD_ID_requestRunGarbageCollector,
         [](CXPBIStream& in) { EXPECT_EQ(0u, in.getSize()); }},
    };
  }
};

// The peers are up before the plugin is embedded, so the calls find a connection. Success and
// result are checked separately because several methods return undefined, which alone would not
// show that the call worked.
TEST_F(BPCRequestsTest, EachRequestReachesItsPeerAsTheBrowserDecodesIt) {
  upAll();
  mPlugin = embedBPC();
  for (SRow const& row : rows()) {
    bool succeeded = false;
    CVariant const result = call(mPlugin, row.method, row.args(), &succeeded);
    EXPECT_TRUE(succeeded) << row.name;
    EXPECT_EQ(row.connected, result) << row.name;
    idle();
    // Exactly one: a request sent twice fails as well as a missing one.
    EXPECT_EQ(1, countOf(*row.peer, row.requestId)) << row.name;
    CXPBIStream in;
    // Without a received request there is nothing for the check to decode, so a miss here ends the
    // whole table.
    ASSERT_TRUE(lastRequest(*row.peer, row.requestId, in)) << row.name;
    row.check(in);
  }
}

// Being disconnected is no script error: the calls still succeed, and a method without a result
// stays undefined instead of answering false.
TEST_F(BPCRequestsTest, WithoutPeersNothingIsSentAndBoolMethodsAnswerFalse) {
  pace();  // the connection waits cost no time
  mPlugin = embedBPC();
  for (SRow const& row : rows()) {
    bool succeeded = false;
    CVariant const result = call(mPlugin, row.method, row.args(), &succeeded);
    EXPECT_TRUE(succeeded) << row.name;
    EXPECT_EQ(row.disconnected, result) << row.name;
  }
  // The peers come up only now. A request kept back while disconnected would be delivered here, so
  // the zero counts below show that it was dropped and not merely delayed.
  upAll();
  idle();
  for (SRow const& row : rows()) EXPECT_EQ(0, countOf(*row.peer, row.requestId)) << row.name;
}

// Every element reaches the item check: one that is no object is left out with its warning,
// and the rest is sent.
TEST_F(BPCRequestsTest, MenuElementsThatAreNoObjectsAreLeftOut) {
  upAll();
  mPlugin = embedBPC();
  testhost::CJSObject* item = mBrowser.newObject();
  item->set("name", "Close");
  // False is a value and not a missing one: the item is sent, as disabled.
  item->set("enabled", false);
  testhost::CJSArray* items = mBrowser.newArray();
  // The good item sits at index 1 between two bad ones, so neither a bad first element nor a bad
  // last one may stop the walk.
  items->push(CVariant(7));
  items->push(CVariant(item));
  items->push(CVariant("Reload"));
  bool succeeded = false;
  call(mPlugin, "setBrowserOptionsMenu", {"Menu", CVariant(items), CVariant(newCallback())},
       &succeeded);
  EXPECT_TRUE(succeeded);
  // The warnings count elements from 0 but give the size of the page's whole array, 3, bad
  // elements included.
  for (int bad : {0, 2}) {
    EXPECT_TRUE(mTrace.containsText("Vor_FK_BPC Unable to get enabled state for menu item #" +
                                    std::to_string(bad) + " of #3. Item ignored."))
        << bad;
  }
  idle();
  CXPBIStream in;
  ASSERT_TRUE(lastRequest(mController, BpcPluginContoller::UPD_ID_requestSetOtpionsMenu, in));
  int pluginId = 0;
  CKXString title;
  TKXVector<FennickTypes::BrowserOptionsMenuParams_t> sent;
  BpcPluginContollerServiceCodec::readRequestSetOtpionsMenu(in, pluginId, title, sent);
  ASSERT_EQ(1u, sent.size());
  EXPECT_STREQ("Close", sent.get(0)->itemName.c_str());
  EXPECT_FALSE(sent.get(0)->itemEnabled);
}

TEST_F(BPCRequestsTest, AnAppsIconOutsideTheSandboxIsNotSent) {
  upAll();
  mPlugin = embedBPC();
  // The first path climbs above the root at once, the second lacks the leading slash, and the
  // third goes down one level and up two. Compare "/icons/../apps.png" in the table, which goes up
  // no further than it went down.
  for (char const* path : {"/../secret.png", "icons/a.png", "/a/../../b.png"}) {
    call(mPlugin, "setBrowserAppsIcon", {path, true});
    EXPECT_TRUE(mTrace.containsText(std::string("Vor_FK_BPC \"") + path +
                                    "\" is not a valid path inside the sandbox"))
        << path;
  }
  // Gives a wrongly sent request the time to arrive, so that the zero below means something.
  idle();
  EXPECT_EQ(0, countOf(mSocialmedia, BpcSocialmedia::UPD_ID_requestSetBrowserAppsIcon));
}

TEST_F(BPCRequestsTest, OptionsMenuSelectionReachesTheStoredFunctionForThisPluginIdOnly) {
  SBpcPluginControllerScenario scenario;
  // Has the peer report item 0 once the menu is set. Using 0 also shows that the first item is not
  // mistaken for "no selection".
  scenario.optionsMenuSelection = 0;
  mController.setScenario(scenario);
  upAll();
  mPlugin = embedBPC();
  CJSFunction* selected = newCallback();
  // An empty menu is enough, since the test needs only the stored function.
  call(mPlugin, "setBrowserOptionsMenu",
       {"Menu", CVariant(mBrowser.newArray()), CVariant(selected)});
  ASSERT_TRUE(waitForCalls(selected));
  EXPECT_EQ(CVariant(0), argument(selected));

  // A selection for another plugin id is not this page's.
  CXPBOStream other;
  // Plugin id 2, item 4. It is sent before the page's own selection on purpose: if it got through,
  // the second call below would carry 4 and not 5.
  BpcPluginContollerServiceCodec::writeInformationOptionsMenuSelection(other, 2, 4);
  mController.inform(BpcPluginContoller::UPD_ID_informationOptionsMenuSelection, other);
  CXPBOStream own;
  BpcPluginContollerServiceCodec::writeInformationOptionsMenuSelection(own, 1, 5);
  mController.inform(BpcPluginContoller::UPD_ID_informationOptionsMenuSelection, own);
  ASSERT_TRUE(waitForCalls(selected, 2));
  EXPECT_EQ(CVariant(5), argument(selected, 1));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_BPC Browser option menu item #4 is selected for plugin ID 2. This plugin id is 1. "
      "Information ignored."));
}

TEST_F(BPCRequestsTest, AFailedCacheDeletionIsReportedAsAnError) {
  SPresCtrlScenario scenario;
  // Only the cache request is made to fail; it is keyed by its request id.
  scenario.requests[SPMainBrowserPresCtrl::UPD_ID_requestDeleteCache] = {ERequestMode::FAIL,
                                                                         XPB::RESULT_FAILED};
  mPresCtrl.setScenario(scenario);
  upAll();
  mPlugin = embedBPC();
  call(mPlugin, "deleteBrowserCache", {1});
  // The failure comes back after the call has returned, so the test pumps until the error text
  // appears.
  ASSERT_TRUE(
      pumpUntil([&] { return mTrace.containsText("Vor_FK_BPC requestDeleteCache failed"); }));
}

}  // namespace
