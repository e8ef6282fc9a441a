// Each browser-side simulated service: its defaults at up(), a scenario override, a failing
// request and a silent one, seen by a proxy that reads the payloads with the chains' readers.
#include <gtest/gtest.h>

#include <vector>

#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserPluginXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserXPBProxy.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"
#include "testing/services/simulated/CSimulatedBpcPluginController.h"
#include "testing/services/simulated/CSimulatedBrowser.h"
#include "testing/services/simulated/CSimulatedBrowserPlugin.h"
#include "testing/services/simulated/CSimulatedPluginControls.h"
#include "testing/services/simulated/CSimulatedPresCtrl.h"
#include "testing/services/simulated/CSimulatedSearchSpeller.h"
#include "testing/services/simulated/CSimulatedSocialmedia.h"
#include "testing/services/simulated/tests/TSimulated.h"

namespace {

// --- plugin registration ---

using BrowserPluginService = TSimulated<CDSCPBrowserPluginXPBProxy, CSimulatedBrowserPlugin>;
namespace BP = DSCPBrowserPlugin;

// Reads the default path, registers twice and removes the first plugin. The ids start at 1 and go
// up by one per registration, so the removal of 1 must leave exactly 2 in the scenario's list.
TEST_F(BrowserPluginService, RegistrationsGetIncreasingIdsAndDeregistrationForgetsOne) {
  CXPBIStream in;
  EXPECT_EQ(subscribe(BP::UPD_ID_ConfigPath, in).resultCode, kValid);
  EXPECT_EQ(read<CKXString>(in), "/etc/browserplugins");
  for (unsigned int expected : {1u, 2u}) {
    // A request returns its sequence number; the response must carry the same one, which lets a
    // client tell which registration an id belongs to.
    int const sequenceNr =
        proxy.requestRegister("application/x-a", "application/x-a", BP::TParameterList(), 7);
    EXPECT_EQ(take(BP::UPD_ID_responseRegister, in).sequenceNr, sequenceNr);
    // Reads consume the payload in the order it was written, id first and result second, so these
    // two lines cannot be swapped.
    EXPECT_EQ(read<unsigned int>(in), expected);
    EXPECT_EQ(read<BP::eResult>(in), 0u);
  }
  EXPECT_GT(proxy.requestDeregister(1), 0);
  // Taking the response first makes sure the service has handled the deregistration before its
  // scenario is read below.
  take(BP::UPD_ID_responseDeregister, in);
  EXPECT_EQ(read<BP::eResult>(in), 0u);
  EXPECT_EQ(service.getScenario().registered, std::vector<unsigned int>{2});
}

// One scenario covers three outcomes: a registration answered with an error result, a request
// failing with a result code, and a request that gets no reply.
TEST_F(BrowserPluginService, ScenarioFailingAndSilentRequests) {
  SBrowserPluginScenario scenario;
  scenario.result = BP::eResult(3);
  // In FAIL mode the second value is the result code, and it comes back under the id of the
  // request itself, not under a response id.
  scenario.requests[BP::UPD_ID_requestSetWindow] = {ERequestMode::FAIL, XPB::RESULT_BUSY};
  scenario.requests[BP::UPD_ID_requestKeyEvent].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  CXPBIStream in;
  // A refused registration gets no id and registers nothing.
  EXPECT_GT(proxy.requestRegister("a", "a", BP::TParameterList(), 7), 0);
  take(BP::UPD_ID_responseRegister, in);
  // The refused answer still has both fields: id 0, then the scenario's result 3.
  EXPECT_EQ(read<unsigned int>(in), 0u);
  EXPECT_EQ(read<BP::eResult>(in), 3u);
  EXPECT_TRUE(service.getScenario().registered.empty());
  // The counter has not moved either, so a refusal uses up no id and the next accepted
  // registration would still be the first.
  EXPECT_EQ(service.getScenario().nextPluginId, 1u);
  EXPECT_GT(proxy.requestSetWindow(1, 0, 0, 800, 480), 0);
  EXPECT_EQ(take(BP::UPD_ID_requestSetWindow, in).resultCode,
            static_cast<unsigned int>(XPB::RESULT_BUSY));
  EXPECT_GT(proxy.requestKeyEvent(1, 13), 0);
  // Both ids are watched, since an ordinary answer would arrive under the response id and a
  // failure under the request id.
  expectNothing({BP::UPD_ID_requestKeyEvent, BP::UPD_ID_responseKeyEvent});
}

// --- plugin controller ---

using BpcControllerService = TSimulated<CBpcPluginContollerXPBProxy, CSimulatedBpcPluginController>;
namespace BPC = BpcPluginContoller;
namespace FT = FennickTypes;

// Reads three attributes of the default scenario, then checks that two answers begin with the
// plugin id 7 that was passed in the request.
TEST_F(BpcControllerService, DefaultsDescribeTheGavBrowserAndAnswersCarryThePluginId) {
  CXPBIStream in;
  subscribe(BPC::UPD_ID_currentlyDisplayed, in);
  TKXVector<FT::BrowserCurrentlyDisplayed_t> const displayed =
      read<TKXVector<FT::BrowserCurrentlyDisplayed_t>>(in);
  // Has to be an ASSERT: with an empty vector the element accesses below would be out of range.
  ASSERT_EQ(displayed.size(), 1u);
  EXPECT_EQ(displayed[0].browserInstance, 1);
  EXPECT_TRUE(displayed[0].currentlyDisplayed);
  subscribe(BPC::UPD_ID_criticalMemoryState, in);
  TKXVector<FT::CriticalMemoryState_t> const memory =
      read<TKXVector<FT::CriticalMemoryState_t>>(in);
  ASSERT_EQ(memory.size(), 1u);
  EXPECT_EQ(memory[0].limitState, 0u);
  subscribe(BPC::UPD_ID_onlineState, in);
  EXPECT_TRUE(read<TKXVector<FT::BrowserOnlineState_t>>(in)[0].online);

  EXPECT_GT(proxy.requestMemoryConsumption(7), 0);
  take(BPC::UPD_ID_responseMemoryConsumption, in);
  EXPECT_EQ(read<int>(in), 7);
  // Compared with the attribute read above and not with fixed numbers: the answer and the
  // published memory state must agree, whatever the defaults are.
  EXPECT_EQ(read<unsigned int>(in), memory[0].memoryUsed);
  EXPECT_EQ(read<unsigned int>(in), memory[0].memoryTotal);
  EXPECT_GT(proxy.requestAvailableBrowserServices(7), 0);
  take(BPC::UPD_ID_responseAvailableBrowserServices, in);
  EXPECT_EQ(read<int>(in), 7);
  EXPECT_TRUE(read<bool>(in));   // GAV
  EXPECT_FALSE(read<bool>(in));  // FEL
  EXPECT_FALSE(read<bool>(in));  // widget
}

// Shows a changed scenario reaching a client that is already subscribed, then the menu selection,
// a failing request and a silent one.
TEST_F(BpcControllerService, ScenarioFailingAndSilentRequests) {
  CXPBIStream in;
  // Subscribing before setScenario() takes the default value out of the way, so the onlineState
  // message taken afterwards is the one the new scenario published.
  subscribe(BPC::UPD_ID_onlineState, in);
  SBpcPluginControllerScenario scenario;
  scenario.onlineState = listOf({FT::BrowserOnlineState_t(FT::BrowserInstances_t(1), false)});
  scenario.optionsMenuSelection = 2;
  scenario.requests[BPC::UPD_ID_requestTabOverviewInfo] = {ERequestMode::FAIL, 4};
  scenario.requests[BPC::UPD_ID_requestMemoryConsumption].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  take(BPC::UPD_ID_onlineState, in);
  EXPECT_FALSE(read<TKXVector<FT::BrowserOnlineState_t>>(in)[0].online);
  // The user picks item 2 of the menu just set, for the plugin that set it.
  EXPECT_TRUE(proxy.setNotification(BPC::UPD_ID_informationOptionsMenuSelection));
  // The selection arrives as an information and not as a response, so its notification has to be
  // on before this request. The payload is then the plugin id 9 followed by the item 2 from
  // optionsMenuSelection.
  EXPECT_GT(proxy.requestSetOtpionsMenu(9, "Menu", FT::BrowserOptionsMenuList_t()), 0);
  take(BPC::UPD_ID_informationOptionsMenuSelection, in);
  EXPECT_EQ(read<int>(in), 9);
  EXPECT_EQ(read<unsigned char>(in), 2);
  EXPECT_GT(proxy.requestTabOverviewInfo(9), 0);
  EXPECT_EQ(take(BPC::UPD_ID_requestTabOverviewInfo, in).resultCode, 4u);
  EXPECT_GT(proxy.requestMemoryConsumption(9), 0);
  // Plugin 9 got its menu selection a moment ago, so the silence belongs to this one request and
  // not to the plugin or the connection.
  expectNothing({BPC::UPD_ID_responseMemoryConsumption, BPC::UPD_ID_requestMemoryConsumption});
}

// --- key forwarding and focus ---

using PluginControlsService = TSimulated<CBrowserPluginControlsXPBProxy, CSimulatedPluginControls>;
namespace PC = BrowserPluginControls;

// The focus information answers the focus request, for the window that asked; forwarding
// requests have no answer.
TEST_F(PluginControlsService, FocusRequestIsAnsweredByTheFocusInformation) {
  CXPBIStream in;
  // Without this notification the focus information would have no receiver, as it is published and
  // not sent as a response.
  EXPECT_TRUE(proxy.setNotification(PC::UPD_ID_informationFocusChanged));
  EXPECT_GT(proxy.requestFocusState(77), 0);
  // An information carries sequence number 0, so a client cannot match it to its request by
  // number; the window 77 in the payload is what links the two.
  EXPECT_EQ(take(PC::UPD_ID_informationFocusChanged, in).sequenceNr, 0);
  EXPECT_TRUE(read<bool>(in));
  EXPECT_EQ(read<int>(in), 77);
  EXPECT_GT(proxy.requestForwardHardKeys(FT::HardKeysForwardsEventsArray(), 77), 0);
  // Forwarding has no response id to watch, so the test looks for a failure under the request id
  // and for a stray second focus information.
  expectNothing({PC::UPD_ID_informationFocusChanged, PC::UPD_ID_requestForwardHardKeys});
}

// First the focus answer with hasFocus false and a failing key request, then the focus request
// itself made silent.
TEST_F(PluginControlsService, ScenarioFailingAndSilentRequests) {
  SPluginControlsScenario scenario;
  scenario.hasFocus = false;
  scenario.requests[PC::UPD_ID_requestForwardMFLKeys] = {ERequestMode::FAIL, 2};
  service.setScenario(scenario);
  CXPBIStream in;
  EXPECT_TRUE(proxy.setNotification(PC::UPD_ID_informationFocusChanged));
  EXPECT_GT(proxy.requestFocusState(5), 0);
  take(PC::UPD_ID_informationFocusChanged, in);
  EXPECT_FALSE(read<bool>(in));
  EXPECT_GT(proxy.requestForwardMFLKeys(FT::MFLKeysForwardEventsArray(), 5), 0);
  EXPECT_EQ(take(PC::UPD_ID_requestForwardMFLKeys, in).resultCode, 2u);
  // setScenario() takes a whole scenario, so changing the local copy keeps hasFocus and the
  // failing key request as they were and adds just the silent mode.
  scenario.requests[PC::UPD_ID_requestFocusState].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  EXPECT_GT(proxy.requestFocusState(5), 0);
  // The notification is still on from above, so a missing message can only come from the silent
  // mode.
  expectNothing({PC::UPD_ID_informationFocusChanged});
}

// --- search speller ---

using SearchSpellerService = TSimulated<CBpcSearchSpellerXPBProxy, CSimulatedSearchSpeller>;
namespace SS = BpcSearchSpeller;

// An opened speller answers, then its user's text follows for the plugin that opened it.
TEST_F(SearchSpellerService, DefaultsAndTheEnteredText) {
  CXPBIStream in;
  subscribe(SS::UPD_ID_displaySize, in);
  FT::BrowserDisplaySize_t const size = read<FT::BrowserDisplaySize_t>(in);
  EXPECT_EQ(size.pluginId, 1u);
  EXPECT_EQ(size.xSize, 800);
  EXPECT_EQ(size.ySize, 480);
  // Switched on before the speller opens, because the result follows the answer without another
  // request from the client.
  EXPECT_TRUE(proxy.setNotification(SS::UPD_ID_informationSearchSpellerResult));
  EXPECT_GT(proxy.requestOpenSearchSpeller(5, BPCCommonTypes::EBrowserCharacterSet(), 20, "Title",
                                           BPCCommonTypes::ETypewriterMode(), ""),
            0);
  take(SS::UPD_ID_responseOpenSearchSpeller, in);
  // Status 0 means the speller opened, which is the condition for the text that follows; the next
  // test uses status 1 and gets none.
  EXPECT_EQ(read<int>(in), 0);
  take(SS::UPD_ID_informationSearchSpellerResult, in);
  // The result names plugin 5, the first argument of the open request, then gives the text and the
  // speller status.
  EXPECT_EQ(read<unsigned int>(in), 5u);
  EXPECT_EQ(read<CKXString>(in), "simulated search");
  EXPECT_EQ(read<BPCCommonTypes::EBrowserSpellerStatus>(in), 0u);
}

// Opens the speller three times under a changing scenario: answered with a status other than 0,
// failing with code 3, and unheard.
TEST_F(SearchSpellerService, ScenarioFailingAndSilentRequests) {
  CXPBIStream in;
  subscribe(SS::UPD_ID_displaySize, in);
  EXPECT_TRUE(proxy.setNotification(SS::UPD_ID_informationSearchSpellerResult));
  SSearchSpellerScenario scenario;
  // Plugin id 2 differs from the default 1, so the check below can tell the newly published size
  // from the one the subscription delivered.
  scenario.displaySize = FT::BrowserDisplaySize_t(2, 1024, 600);
  scenario.openStatus = 1;
  service.setScenario(scenario);
  take(SS::UPD_ID_displaySize, in);
  EXPECT_EQ(read<FT::BrowserDisplaySize_t>(in).pluginId, 2u);
  // The same request serves the three passes, so a different outcome can come only from the
  // scenario.
  auto const open = [this] {
    return proxy.requestOpenSearchSpeller(2, BPCCommonTypes::EBrowserCharacterSet(), 20, "",
                                          BPCCommonTypes::ETypewriterMode(), "");
  };
  // A speller that did not open sends no result.
  EXPECT_GT(open(), 0);
  take(SS::UPD_ID_responseOpenSearchSpeller, in);
  EXPECT_EQ(read<int>(in), 1);
  // The result's notification was switched on at the start, so this shows that the service sent
  // nothing, not that nobody listened.
  expectNothing({SS::UPD_ID_informationSearchSpellerResult});
  scenario.requests[SS::UPD_ID_requestOpenSearchSpeller] = {ERequestMode::FAIL, 3};
  service.setScenario(scenario);
  EXPECT_GT(open(), 0);
  EXPECT_EQ(take(SS::UPD_ID_requestOpenSearchSpeller, in).resultCode, 3u);
  // Changes the mode alone; the code 3 stays in the entry but is not sent, as a silent request
  // gets no reply that could carry it.
  scenario.requests[SS::UPD_ID_requestOpenSearchSpeller].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  EXPECT_GT(open(), 0);
  expectNothing({SS::UPD_ID_responseOpenSearchSpeller, SS::UPD_ID_requestOpenSearchSpeller});
}

// --- apps icon ---

using SocialmediaService = TSimulated<CBpcSocialmediaXPBProxy, CSimulatedSocialmedia>;
namespace SM = BpcSocialmedia;

// No answer; the icon is kept, unless the request fails or goes unheard.
TEST_F(SocialmediaService, IconIsKeptFailingAndSilentRequests) {
  EXPECT_TRUE(service.getScenario().appsIconPath.isEmpty());
  EXPECT_GT(proxy.requestSetBrowserAppsIcon("/icons/a.png", true, 3), 0);
  // The request has no answer to wait for, so the bus must become idle before the scenario is
  // read; otherwise the icon might not be stored yet.
  ASSERT_TRUE(settle());
  // Starts from the service's current scenario because it holds the stored icon. A newly built one
  // has an empty path, and setting it would wipe "/icons/a.png" and break the last check.
  SSocialmediaScenario scenario = service.getScenario();
  EXPECT_EQ(scenario.appsIconPath, "/icons/a.png");
  EXPECT_TRUE(scenario.appsIconFlag);
  EXPECT_EQ(scenario.appsIconPluginId, 3);
  scenario.requests[SM::UPD_ID_requestSetBrowserAppsIcon] = {ERequestMode::FAIL, 2};
  service.setScenario(scenario);
  CXPBIStream in;
  EXPECT_GT(proxy.requestSetBrowserAppsIcon("/icons/b.png", false, 3), 0);
  EXPECT_EQ(take(SM::UPD_ID_requestSetBrowserAppsIcon, in).resultCode, 2u);
  scenario.requests[SM::UPD_ID_requestSetBrowserAppsIcon].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  EXPECT_GT(proxy.requestSetBrowserAppsIcon("/icons/c.png", false, 3), 0);
  expectNothing({SM::UPD_ID_requestSetBrowserAppsIcon});
  // Requests for b.png and c.png were both sent, yet the first icon is still there: neither the
  // failing nor the silent mode stores anything.
  EXPECT_EQ(service.getScenario().appsIconPath, "/icons/a.png");
}

// --- main presentation ---

using PresCtrlService = TSimulated<CSPMainBrowserPresCtrlXPBProxy, CSimulatedPresCtrl>;
namespace PR = SPMainBrowserPresCtrl;

// A new tab is answered and published; an app keeps its surface id.
TEST_F(PresCtrlService, DefaultsNewTabsAndSurfaces) {
  CXPBIStream in;
  EXPECT_EQ(subscribe(PR::UPD_ID_appCode, in).resultCode, kValid);
  EXPECT_EQ(read<unsigned char>(in), 1);
  // Takes the starting value 0, so that the NewTabCreated message taken after the request is the
  // one for the new tab, with value 1.
  subscribe(PR::UPD_ID_NewTabCreated, in);
  EXPECT_EQ(read<int>(in), 0);
  EXPECT_GT(proxy.requestCreateTab(PR::EBrowserInst_t(1), PR::EBrowserTabMode_t()), 0);
  take(PR::UPD_ID_responseCreateTab, in);
  EXPECT_EQ(read<unsigned char>(in), 1);
  take(PR::UPD_ID_NewTabCreated, in);
  EXPECT_EQ(read<int>(in), 1);

  // The third pass repeats the first name. A plain counter would give 100, 101, 102; the expected
  // 100, 101, 100 shows that a known app is looked up and a new one gets the next number.
  for (auto const& expected : {std::make_pair("app.a", 100u), std::make_pair("app.b", 101u),
                               std::make_pair("app.a", 100u)}) {
    EXPECT_GT(proxy.requestGetSurfaceId(expected.first), 0);
    take(PR::UPD_ID_responseGetSurfaceId, in);
    // The app name is added to the failure message, as the three passes share this line.
    EXPECT_EQ(read<unsigned int>(in), expected.second) << expected.first;
    EXPECT_EQ(read<PR::EGetSurfaceIdError>(in), 0u);
  }
}

// Besides the failing and the silent request, this covers an attribute that is delivered with an
// invalid state.
TEST_F(PresCtrlService, ScenarioFailingAndSilentRequests) {
  SPresCtrlScenario scenario;
  scenario.appCode = 7;
  // The state changes the result code of the delivery and not its payload: below, the message
  // reports kInvalid and still carries the value 7.
  scenario.attributes[PR::UPD_ID_appCode].state = XPB::DATA_STATE_INVALID;
  scenario.requests[PR::UPD_ID_requestDeleteCache] = {ERequestMode::FAIL, 4};
  scenario.requests[PR::UPD_ID_requestShowTab].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  CXPBIStream in;
  EXPECT_EQ(subscribe(PR::UPD_ID_appCode, in).resultCode, kInvalid);
  EXPECT_EQ(read<unsigned char>(in), 7);
  EXPECT_GT(proxy.requestDeleteCache(PR::EBrowserInst_t(1)), 0);
  EXPECT_EQ(take(PR::UPD_ID_requestDeleteCache, in).resultCode, 4u);
  EXPECT_GT(proxy.requestShowTab(PR::EBrowserInst_t(1), 0), 0);
  expectNothing({PR::UPD_ID_responseShowTab, PR::UPD_ID_requestShowTab});
}

// An audio wish is granted at once: play when audio is required, stop when it is not; a
// scenario that does not answer it tells nothing.
TEST_F(PresCtrlService, AudioWishIsAnsweredByThePlaybackAction) {
  CXPBIStream in;
  EXPECT_TRUE(proxy.setNotification(PR::UPD_ID_informationPlaybackControl));
  for (bool const required : {true, false}) {
    SCOPED_TRACE(required);
    EXPECT_GT(proxy.requestAudioRequired(required, 9), 0);
    EXPECT_EQ(take(PR::UPD_ID_informationPlaybackControl, in).sequenceNr, 0);
    // With required true the expected action is 0 (play), with false it is 1 (stop).
    EXPECT_EQ(read<PR::EPlaybackAction>(in), required ? 0u : 1u);
  }
  // Replaces the scenario while the notification stays on, so the silence checked below comes from
  // answersAudioRequired alone.
  SPresCtrlScenario scenario;
  scenario.answersAudioRequired = false;
  service.setScenario(scenario);
  EXPECT_GT(proxy.requestAudioRequired(true, 9), 0);
  expectNothing({PR::UPD_ID_informationPlaybackControl});
}

// --- browser engine ---

using BrowserService = TSimulated<CDSCPBrowserXPBProxy, CSimulatedBrowser>;
namespace BR = DSCPBrowser;

// Loads publish their status and fill the history, in which back and forward move.
TEST_F(BrowserService, DefaultsLoadsHistoryAndCookies) {
  CXPBIStream in;
  // The subscription takes the starting status, so the next httpStatusCode message belongs to the
  // first load.
  subscribe(BR::UPD_ID_httpStatusCode, in);
  EXPECT_EQ(read<BR::HttpStatusMessage_t>(in).field2, 200u);
  EXPECT_GT(proxy.requestGetVersion(), 0);
  take(BR::UPD_ID_responseGetVersion, in);
  EXPECT_EQ(read<CKXString>(in), "102.0");
  // The version comes twice in one answer, as the text "102.0" and then as the number 102.
  EXPECT_EQ(read<int>(in), 102);

  EXPECT_GT(proxy.requestLoadUrl(3, "http://a/"), 0);
  take(BR::UPD_ID_httpStatusCode, in);
  // field1 repeats the 3 given to requestLoadUrl, which tells a client whose load the status
  // describes.
  EXPECT_EQ(read<BR::HttpStatusMessage_t>(in).field1, 3);
  EXPECT_GT(proxy.requestLoadUrl(3, "http://b/"), 0);
  // After two loads the position is index 1. Five steps back would lead to -4, so the move is cut
  // off at 0, the position read from the history answer below.
  EXPECT_GT(proxy.requestGoBack(3, 5), 0);  // stops at the first entry
  EXPECT_GT(proxy.requestGetHistory(3), 0);
  take(BR::UPD_ID_responseGetHistory, in);
  TKXVector<CKXString> const history = read<TKXVector<CKXString>>(in);
  ASSERT_EQ(history.size(), 2u);
  // Going back moves the position and drops nothing: the second address is still in the list.
  EXPECT_EQ(history[1], "http://b/");
  EXPECT_EQ(read<int>(in), 0);
  EXPECT_EQ(read<int>(in), 3);

  // Two default-built cookies with equal contents: the answer has one status for each, and the
  // count afterwards is 2, so equal cookies are not merged.
  TKXVector<BR::SCookie_t> cookies;
  cookies.push_back(BR::SCookie_t());
  cookies.push_back(BR::SCookie_t());
  EXPECT_GT(proxy.requestAddCookies(cookies), 0);
  take(BR::UPD_ID_responseAddCookies, in);
  EXPECT_EQ(read<TKXVector<BR::SCookieStatus_t>>(in).size(), 2u);
  EXPECT_GT(proxy.requestGetCookiesNumber(), 0);
  take(BR::UPD_ID_responseGetCookiesNumber, in);
  EXPECT_EQ(read<unsigned int>(in), 2u);
}

// Covers a load that ends in 404, a failing request, a silent one, and an attribute that has no
// value to deliver.
TEST_F(BrowserService, ScenarioFailingAndSilentRequests) {
  SBrowserScenario scenario;
  scenario.httpStatusOnLoad = 404;
  // Without a value, switching the notification on succeeds but brings no message, which the last
  // check relies on.
  scenario.attributes[BR::UPD_ID_errorMessage].hasValue = false;
  scenario.requests[BR::UPD_ID_requestGetConnectionSpeed] = {ERequestMode::FAIL, 3};
  scenario.requests[BR::UPD_ID_requestCurrentMemoryConsumption].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  CXPBIStream in;
  // Takes the value kept before the load, so the 404 read below is the status of this load and not
  // the starting one.
  subscribe(BR::UPD_ID_httpStatusCode, in);
  EXPECT_GT(proxy.requestLoadUrl(1, "http://missing/"), 0);
  take(BR::UPD_ID_httpStatusCode, in);
  EXPECT_EQ(read<BR::HttpStatusMessage_t>(in).field2, 404u);
  EXPECT_GT(proxy.requestGetConnectionSpeed(), 0);
  EXPECT_EQ(take(BR::UPD_ID_requestGetConnectionSpeed, in).resultCode, 3u);
  EXPECT_GT(proxy.requestCurrentMemoryConsumption(), 0);
  EXPECT_TRUE(proxy.setNotification(BR::UPD_ID_errorMessage));
  expectNothing({BR::UPD_ID_responseCurrentMemoryConsumption, BR::UPD_ID_errorMessage});
}

// The role helper gives the names the library's clients use in the head unit's first browser.
TEST(SimulatedBrowserRoles, LibraryRolesOfTheHeadUnitsFirstBrowser) {
  // The roles are C strings, so EXPECT_STREQ compares their characters; EXPECT_EQ would compare
  // the pointers.
  EXPECT_STREQ(CSimulatedBrowserPlugin::libraryRole(), "BrowserPluginCtrl");
  EXPECT_STREQ(CSimulatedBpcPluginController::libraryRole(), "BpcPluginController");
  EXPECT_STREQ(CSimulatedPluginControls::libraryRole(), "Fennick");
  EXPECT_STREQ(CSimulatedSearchSpeller::libraryRole(), "BpcSearchSpeller");
  EXPECT_STREQ(CSimulatedSocialmedia::libraryRole(), "BpcSocialmedia");
  EXPECT_STREQ(CSimulatedPresCtrl::libraryRole(), "Browser");
  EXPECT_STREQ(CSimulatedBrowser::libraryRole(), "DSCPBrowser_GAV");
}

}  // namespace
