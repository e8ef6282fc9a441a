/*
 * Fixes the outward shape of four browser bus interfaces: method signatures, id names, service
 * names and versions. The static assertions act while compiling, so a changed parameter type,
 * order or return type stops the build before a test can run. The name tests push hand-written id
 * tables through each interface's toString function, and the identity test asks a proxy object for
 * names through its own lookup. The last test calls requests on proxies that have no connection
 * and expects -1. Tests share no state, as each proxy is a local object.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "interfaces/browser/BpcPluginContoller.h"
#include "interfaces/browser/BpcSearchSpeller.h"
#include "interfaces/browser/BpcSocialmedia.h"
#include "interfaces/browser/BrowserPluginControls.h"
#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "interfaces/browser/FennickTypes.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using Controller = CBpcPluginContollerXPBProxy;
using Controls = CBrowserPluginControlsXPBProxy;
using Speller = CBpcSearchSpellerXPBProxy;
using Socialmedia = CBpcSocialmediaXPBProxy;

// The plugin id is int towards the controller and unsigned int towards the speller; the
// invokers take these member pointers to fix the handlers' argument types.
static_assert(
    std::is_same<decltype(&Controller::requestSetOtpionsMenu),
                 int (Controller::*)(int, CKXString const&,
                                     FennickTypes::BrowserOptionsMenuList_t const&)>::value,
    "requestSetOtpionsMenu");
// Taking the member pointer without a cast also pins the name to a single function: if an overload
// is added, decltype can no longer pick one and the build stops here. Moving the method to a base
// class fails too, because the pointer type then names that base.
static_assert(std::is_same<decltype(&Controller::requestBrowserAudioRequired),
                           int (Controller::*)(int, bool, FennickTypes::BrowserAudioType_t)>::value,
              "requestBrowserAudioRequired");
// Handlers return void while requests return int. A wider item type would still accept existing
// callers through implicit conversion, so only this exact comparison notices the change.
static_assert(std::is_same<decltype(&Controller::informationOptionsMenuSelection),
                           void (Controller::*)(int, unsigned char)>::value,
              "informationOptionsMenuSelection");
static_assert(std::is_same<decltype(&Controller::responseMemoryConsumption),
                           void (Controller::*)(int, unsigned int, unsigned int)>::value,
              "responseMemoryConsumption");
// An attribute update hands over its value by const reference together with a data state, which
// the information and response handlers above do not receive.
static_assert(std::is_same<decltype(&Controller::onCriticalMemoryStateUpdate),
                           void (Controller::*)(FennickTypes::CriticalMemoryStateArray const&,
                                                XPB::DataStateType)>::value,
              "onCriticalMemoryStateUpdate");
// The event list comes first and the id last, the reverse of the controller's requests, where the
// plugin id leads.
static_assert(
    std::is_same<decltype(&Controls::requestForwardHardKeys),
                 int (Controls::*)(FennickTypes::HardKeysForwardsEventsArray const&, int)>::value,
    "requestForwardHardKeys");
// bool and int convert to each other silently, so swapped parameters would still compile at every
// call; the exact type is what protects the order.
static_assert(std::is_same<decltype(&Controls::informationFocusChanged),
                           void (Controls::*)(bool, int)>::value,
              "informationFocusChanged");
// The two strings have the same type, so this check cannot tell title from predefined text; their
// order has to be checked by the values on the wire.
static_assert(std::is_same<decltype(&Speller::requestOpenSearchSpeller),
                           int (Speller::*)(unsigned int, BPCCommonTypes::EBrowserCharacterSet, int,
                                            CKXString const&, BPCCommonTypes::ETypewriterMode,
                                            CKXString const&)>::value,
              "requestOpenSearchSpeller");
static_assert(std::is_same<decltype(&Speller::informationSearchSpellerResult),
                           void (Speller::*)(unsigned int, CKXString const&,
                                             BPCCommonTypes::EBrowserSpellerStatus)>::value,
              "informationSearchSpellerResult");
static_assert(std::is_same<decltype(&Speller::onDisplaySizeUpdate),
                           void (Speller::*)(FennickTypes::BrowserDisplaySize_t const&,
                                             XPB::DataStateType)>::value,
              "onDisplaySizeUpdate");
static_assert(std::is_same<decltype(&Socialmedia::requestSetBrowserAppsIcon),
                           int (Socialmedia::*)(CKXString const&, bool, int)>::value,
              "requestSetBrowserAppsIcon");
// decltype on a member name yields its declared type without needing an object.
static_assert(
    std::is_same<decltype(FennickTypes::BrowserDisplaySize_t::pluginId), unsigned int>::value,
    "the display size names the plugin by unsigned int");
// The underlying type is the integer an enumeration is stored in. Only these two enumerations are
// checked, so another one that must keep this width needs its own line.
static_assert(std::is_same<std::underlying_type<BPCCommonTypes::EBrowserSpellerStatus>::type,
                           unsigned int>::value &&
                  std::is_same<std::underlying_type<FennickTypes::BrowserInstances_t>::type,
                               unsigned int>::value,
              "enumerations are 32 bits unsigned");

// One expected pair. The id is a plain unsigned int rather than an enumeration value, so a table
// can also hold ids that have no name of their own, such as 8 for the controller.
struct SName {
  unsigned int id;
  char const* name;
};

// Every entry of each catalogue, the neighbour after each range, and the reserved ids.
template <typename UpdateId>
void expectNames(char const* (*toString)(UpdateId), std::vector<SName> const& names) {
  // UpdateId is deduced from the function pointer, which lets one template serve four unrelated
  // enumerations. EXPECT rather than ASSERT keeps the loop going, so one run reports every wrong
  // entry.
  for (SName const& entry : names) {
    // The text is compared, not the pointer, and a null result fails the check instead of
    // crashing. std::hex makes a failure print 80000007 rather than 2147483655, matching the
    // tables.
    EXPECT_STREQ(toString(static_cast<UpdateId>(entry.id)), entry.name) << std::hex << entry.id;
  }
}

// Ids fall into three ranges: requests from 0, information and responses from 0x80000000,
// attributes from 0xC0000000. An id outside the catalogue gives the NOP name. A ninth request
// would take id 8 and break the NOP entry there, so whoever adds one has to extend this table as
// well.
TEST(BrowserSmallNames, BpcPluginContoller) {
  expectNames(&BpcPluginContoller::toString,
              {{0, "UPD_ID_requestSetOtpionsMenu"},
               {1, "UPD_ID_requestCallHomeUrl"},
               {2, "UPD_ID_requestReadOutPressed"},
               {3, "UPD_ID_requestBrowserAudioRequired"},
               {4, "UPD_ID_requestVardelloReady"},
               {5, "UPD_ID_requestMemoryConsumption"},
               {6, "UPD_ID_requestTabOverviewInfo"},
               {7, "UPD_ID_requestAvailableBrowserServices"},
               {8, "UPD_ID_NOP"},
               {0x80000000u, "UPD_ID_informationOptionsMenuSelection"},
               {0x80000001u, "UPD_ID_responseTabOverviewInfo"},
               {0x80000002u, "UPD_ID_responseMemoryConsumption"},
               {0x80000003u, "UPD_ID_informationShutdown"},
               {0x80000004u, "UPD_ID_responseAvailableBrowserServices"},
               {0x80000005u, "UPD_ID_informationDeleteLocalData"},
               {0x80000006u, "UPD_ID_informationCertificateStatus"},
               {0x80000007u, "UPD_ID_NOP"},
               {0xC0000000u, "UPD_ID_currentlyDisplayed"},
               {0xC0000001u, "UPD_ID_criticalMemoryState"},
               {0xC0000002u, "UPD_ID_onlineState"},
               {0xC0000003u, "UPD_ID_NOP"},
               {0x7FFFFFFEu, "UPD_ID_NOP"},
               {0xFFFFFFFEu, "UPD_ID_implVersion"},
               {0xFFFFFFFFu, "UPD_ID_NOP"}});
}

// There is no attribute here, so the first id of that range, 0xC0000000, is already a neighbour
// and gives the NOP name.
TEST(BrowserSmallNames, BrowserPluginControls) {
  expectNames(&BrowserPluginControls::toString, {{0, "UPD_ID_requestForwardHardKeys"},
                                                 {1, "UPD_ID_requestForwardMFLKeys"},
                                                 {2, "UPD_ID_requestForwadRotexShifts"},
                                                 {3, "UPD_ID_requestFocusState"},
                                                 {4, "UPD_ID_NOP"},
                                                 {0x80000000u, "UPD_ID_informationFocusChanged"},
                                                 {0x80000001u, "UPD_ID_NOP"},
                                                 {0xC0000000u, "UPD_ID_NOP"},
                                                 {0x7FFFFFFEu, "UPD_ID_NOP"},
                                                 {0xFFFFFFFEu, "UPD_ID_implVersion"}});
}

// Each range ends at a different point: one request, two answers and one attribute, hence NOP at
// 1, 0x80000002 and 0xC0000001.
TEST(BrowserSmallNames, BpcSearchSpeller) {
  expectNames(&BpcSearchSpeller::toString, {{0, "UPD_ID_requestOpenSearchSpeller"},
                                            {1, "UPD_ID_NOP"},
                                            {0x80000000u, "UPD_ID_responseOpenSearchSpeller"},
                                            {0x80000001u, "UPD_ID_informationSearchSpellerResult"},
                                            {0x80000002u, "UPD_ID_NOP"},
                                            {0xC0000000u, "UPD_ID_displaySize"},
                                            {0xC0000001u, "UPD_ID_NOP"},
                                            {0x7FFFFFFEu, "UPD_ID_NOP"},
                                            {0xFFFFFFFEu, "UPD_ID_implVersion"}});
}

// With a single request and nothing else, both upper ranges give NOP from their first id on.
TEST(BrowserSmallNames, BpcSocialmedia) {
  expectNames(&BpcSocialmedia::toString, {{0, "UPD_ID_requestSetBrowserAppsIcon"},
                                          {1, "UPD_ID_NOP"},
                                          {0x80000000u, "UPD_ID_NOP"},
                                          {0xC0000000u, "UPD_ID_NOP"},
                                          {0x7FFFFFFEu, "UPD_ID_NOP"},
                                          {0xFFFFFFFEu, "UPD_ID_implVersion"}});
}

// A proxy's identity on the bus, and its names through the client's own lookup.
template <class P>
void expectIdentity(char const* serviceName, int major, int minor, unsigned int lastRequest,
                    char const* lastRequestName) {
  // The proxy is built without a service on the other side; name, role, version and id lookup must
  // all work before any connection.
  TTestProxy<P> proxy;
  EXPECT_STREQ(proxy.getServiceName(), serviceName);
  // The fixtures of the request and service tests pass this same role name to TProxyOnBus.
  EXPECT_STREQ(proxy.getRoleName(), "TestRole");
  EXPECT_EQ(proxy.getMajorVersion(), major);
  EXPECT_EQ(proxy.getMinorVersion(), minor);
  // This lookup takes the raw unsigned id, unlike toString, which takes the enumeration. Using the
  // highest request id shows that the proxy reaches the end of its own catalogue.
  EXPECT_STREQ(proxy.getUpdateIDString(lastRequest), lastRequestName);
  EXPECT_STREQ(proxy.getUpdateIDString(0xFFFFFFFEu), "UPD_ID_implVersion");
  EXPECT_STREQ(proxy.getUpdateIDString(0x7FFFFFFEu), "UPD_ID_NOP");
}

TEST(BrowserSmallIdentity, ServiceNamesAndVersions) {
  expectIdentity<Controller>("BpcPluginContoller", 0, 1, 7,
                             "UPD_ID_requestAvailableBrowserServices");
  expectIdentity<Controls>("BrowserPluginControls", 0, 1, 2, "UPD_ID_requestForwadRotexShifts");
  // The speller alone has major version 2. Its highest request id is 0 because it has just one
  // request.
  expectIdentity<Speller>("BpcSearchSpeller", 2, 1, 0, "UPD_ID_requestOpenSearchSpeller");
  expectIdentity<Socialmedia>("BpcSocialmedia", 0, 1, 0, "UPD_ID_requestSetBrowserAppsIcon");
  // The constant and the proxy's getServiceName are held to the same literal, so the two cannot
  // drift apart.
  EXPECT_STREQ(BpcPluginContoller::SERVICE_NAME, "BpcPluginContoller");
  EXPECT_STREQ(BrowserPluginControls::SERVICE_NAME, "BrowserPluginControls");
  EXPECT_STREQ(BpcSearchSpeller::SERVICE_NAME, "BpcSearchSpeller");
  EXPECT_STREQ(BpcSocialmedia::SERVICE_NAME, "BpcSocialmedia");
  // The shared types carry a version of their own, separate from the speller's 2.1.
  EXPECT_EQ(FennickTypes::MAJOR_VERSION, 0);
  EXPECT_EQ(FennickTypes::MINOR_VERSION, 1);
}

TEST(BrowserSmallIdentity, RequestsWithoutAConnectionSendNothing) {
  TTestProxy<Controller> controller;
  TTestProxy<Controls> controls;
  TTestProxy<Speller> speller;
  TTestProxy<Socialmedia> socialmedia;
  // A request that is sent returns a sequence number above 0, so -1 cannot be mistaken for one.
  // The argument values do not matter here; the empty parentheses after an enumeration give its
  // value 0.
  EXPECT_EQ(controller.requestSetOtpionsMenu(1, "", FennickTypes::BrowserOptionsMenuList_t()), -1);
  EXPECT_EQ(controls.requestFocusState(1), -1);
  EXPECT_EQ(speller.requestOpenSearchSpeller(1, BPCCommonTypes::EBrowserCharacterSet(), 0, "",
                                             BPCCommonTypes::ETypewriterMode(), ""),
            -1);
  EXPECT_EQ(socialmedia.requestSetBrowserAppsIcon("/a", true, 1), -1);
}

}  // namespace
