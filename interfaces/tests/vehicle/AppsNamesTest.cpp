// Names, versions and update ids of the connected-apps, tele-app, download, provisioning,
// access control and app installation interfaces.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "interfaces/vehicle/CDConnQLMCABXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVACMPlusPlusXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVDUMMXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVProvDataModuleXPBProxy.h"
#include "interfaces/vehicle/CDTeleAppCABXPBProxy.h"
#include "interfaces/vehicle/CSPRdcXPBProxy.h"
#include "testing/services/InterfaceNameTable.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using Cab = CDConnQLMCABXPBProxy;
using Dumm = CDConnTRVDUMMXPBProxy;
using Prov = CDConnTRVProvDataModuleXPBProxy;
using Acm = CDConnTRVACMPlusPlusXPBProxy;
using Rdc = CSPRdcXPBProxy;
using TeleApp = CDTeleAppCABXPBProxy;

// The carriers the plugins' handlers and requests are written against.
static_assert(std::is_same<decltype(&Cab::requestStartCabAgent),
                           int (Cab::*)(DConnQLMCAB::eAppID, bool)>::value,
              "requestStartCabAgent");
// Taking the address in decltype needs a single method of that name, declared in the proxy class
// itself: an overload would make the expression ambiguous, and an inherited method would have the
// base class in its type. Attribute updates carry the value by const reference, followed by its
// data state.
static_assert(
    std::is_same<decltype(&Cab::onAttrCabAgentStatusUpdate),
                 void (Cab::*)(DConnQLMCAB::TypeCABAgentStatus const&, XPB::DataStateType)>::value,
    "onAttrCabAgentStatusUpdate");
// The comparator XPBBefore is part of the map's type, so a map of the same strings with another
// ordering would not match.
static_assert(
    std::is_same<decltype(&Cab::requestStartFEL),
                 int (Cab::*)(DConnQLMCAB::eStartFELFunction,
                              TKXMap<CKXString, CKXString, XPBBefore<CKXString>> const&)>::value,
    "requestStartFEL");
// An attribute holding a list arrives as one whole vector, not as one call per entry.
static_assert(std::is_same<decltype(&Dumm::onTransferSetUpdate),
                           void (Dumm::*)(TKXVector<DConnTRVDUMM::STransfer> const&,
                                          XPB::DataStateType)>::value,
              "onTransferSetUpdate");
// The task is passed as its enumeration, not as an integer; a handler or request written with int
// would not have this signature.
static_assert(std::is_same<decltype(&Prov::requestProvisioningControl),
                           int (Prov::*)(DConnTRVProvisioningTypes::eProvisioningTask)>::value,
              "requestProvisioningControl");
// A vector of vectors: each inner vector is one set of access data, and the data state covers the
// whole update.
static_assert(
    std::is_same<
        decltype(&Prov::onPortalAccessDataSetsUpdate),
        void (Prov::*)(TKXVector<TKXVector<DConnTRVProvisioningTypes::PortalAccessData>> const&,
                       XPB::DataStateType)>::value,
    "onPortalAccessDataSetsUpdate");
// The first argument is an unsigned char, which is why callers cast a literal such as 1 before
// handing it to a request of this interface.
static_assert(std::is_same<decltype(&Acm::requestReportLinkwayError),
                           int (Acm::*)(unsigned char, DConnTRVACMTypes::eLinkwayErrorType,
                                        CKXString const&, CKXString const&)>::value,
              "requestReportLinkwayError");
// An information method returns void like a response, although its name pairs it with no request.
static_assert(std::is_same<decltype(&Rdc::informationApplicationDownload),
                           void (Rdc::*)(CKXString const&, unsigned short)>::value,
              "informationApplicationDownload");
// The list is delivered as raw bytes in a CKXBuffer with a separate success flag, so an empty
// buffer alone doesn't mean failure.
static_assert(
    std::is_same<decltype(&Rdc::responseReadAppList), void (Rdc::*)(CKXBuffer const&, bool)>::value,
    "responseReadAppList");
// The text comes first, then a 16-bit value, then the result;
// CRegistryRoadTarget::onFunctionAnswered takes the same three in this order.
static_assert(std::is_same<decltype(&TeleApp::responseEfiFunctionSyncCall),
                           void (TeleApp::*)(CKXString const&, unsigned short,
                                             DTeleAppCAB::eEFIResult)>::value,
              "responseEfiFunctionSyncCall");
// The underscores in the method's name come from the attribute, whose update id in the table below
// is spelled the same way.
static_assert(std::is_same<decltype(&TeleApp::onAttr_MC_KML_OverlaySummaryUpdate),
                           void (TeleApp::*)(TKXVector<DTeleAppCAB::TKMLOverlay> const&,
                                             XPB::DataStateType)>::value,
              "onAttr_MC_KML_OverlaySummaryUpdate");

// Per range: the first and last id, the ids the interfaces single out, the next id.
std::vector<SInterfaceNames> const kInterfaces = {
    {"DConnQLMCAB",
     8,
     4,
     &nameOf<DConnQLMCAB::UpdateIdEnum, &DConnQLMCAB::toString>,
     {{0, "UPD_ID_requestSetBrowserMode"},
      {10, "UPD_ID_requestCABRegistry"},
      {23, "UPD_ID_requestTrafficInformationFunction2"},
      {24, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseStartCabAgent"},
      {0x80000013u, "UPD_ID_responseStartFEL"},
      {0x80000019u, "UPD_ID_responseTrafficInformationFunction2"},
      {0x8000001Au, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_NaviAgentFileReceived"},
      {0xC0000001u, "UPD_ID_Atr_To_HMI_ExitBrowser"},
      {0xC0000002u, "UPD_ID_Atr_To_HMI_CallUrl"},
      {0xC0000005u, "UPD_ID_Attr_To_HMI_ReqDummSreen"},
      {0xC0000008u, "UPD_ID_AttrCabFileTransferStatus"},
      {0xC0000009u, "UPD_ID_NOP"}}},
    {"DConnTRVDUMM",
     4,
     0,
     &nameOf<DConnTRVDUMM::UpdateIdEnum, &DConnTRVDUMM::toString>,
     {{0, "UPD_ID_requestStartDownload"},
      {14, "UPD_ID_requestComponentVersion"},
      {15, "UPD_ID_requestUpdateQueue"},
      {16, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseStartDownload"},
      {0x8000000Fu, "UPD_ID_responseUpdateQueue"},
      {0x80000010u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_TransferSet"},
      {0xC0000003u, "UPD_ID_QueueSet"},
      {0xC0000004u, "UPD_ID_NOP"}}},
    {"DConnTRVProvDataModule",
     0,
     4,
     &nameOf<DConnTRVProvDataModule::UpdateIdEnum, &DConnTRVProvDataModule::toString>,
     {{0, "UPD_ID_requestPortalAccessEntry"},
      {8, "UPD_ID_requestNetAccessEntry"},
      {9, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responsePortalAccessEntry"},
      {0x80000004u, "UPD_ID_responseVpEntry"},
      {0x80000005u, "UPD_ID_responseNetAccessEntry"},
      {0x80000006u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_ProvisioningUpdateState"},
      {0xC000000Bu, "UPD_ID_ProvisioningAttemptState"},
      {0xC000000Cu, "UPD_ID_NOP"}}},
    {"DConnTRVACMPlusPlus",
     0,
     9,
     &nameOf<DConnTRVACMPlusPlus::UpdateIdEnum, &DConnTRVACMPlusPlus::toString>,
     {{0, "UPD_ID_requestGrantAccess"},
      {6, "UPD_ID_requestReportLinkwayError"},
      {7, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseGrantAccess"},
      {0x80000002u, "UPD_ID_informationTeleAppActive"},
      {0x80000003u, "UPD_ID_responseOpenIncomingPort"},
      {0x80000004u, "UPD_ID_responseCloseIncomingPort"},
      {0x80000005u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_GrantAccessStatus"},
      {0xC0000005u, "UPD_ID_GrantedAppCodes"},
      {0xC0000006u, "UPD_ID_NOP"}}},
    {"SPRdc",
     1,
     3,
     &nameOf<SPRdc::UpdateIdEnum, &SPRdc::toString>,
     {{0, "UPD_ID_requestInstallApplication"},
      {6, "UPD_ID_requestPurgeMainAppFolder"},
      {7, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseInstallApplication"},
      {0x80000003u, "UPD_ID_responseReadAppList"},
      {0x80000004u, "UPD_ID_responseStoreAppList"},
      {0x80000007u, "UPD_ID_informationApplicationDownload"},
      {0x80000008u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_NewMainApplicationPathAvailable"},
      {0xC0000001u, "UPD_ID_NOP"}}},
    {"DTeleAppCAB",
     0,
     4,
     &nameOf<DTeleAppCAB::UpdateIdEnum, &DTeleAppCAB::toString>,
     {{0, "UPD_ID_requestEfiFunctionSyncCall"},
      {4, "UPD_ID_requestTraceFatalError"},
      {5, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseEfiFunctionSyncCall"},
      {0x80000001u, "UPD_ID_informationFileDownloadProgress"},
      {0x80000002u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_Attr_MC_KML_OverlaySummary"},
      {0xC0000001u, "UPD_ID_NOP"}}},
};

// Requests count from 0, responses and information messages from 0x80000000, attributes from
// 0xC0000000. The id just past each range must give UPD_ID_NOP: for DConnQLMCAB 23 is the last
// request, so 24 is unnamed. The ranges are numbered separately, so a response can't be derived by
// adding 0x80000000 to its request: requestTrafficInformationFunction2 is 23, while its response
// is 0x80000019, offset 25. Inserting a method shifts the later ids and shows up here.
TEST(AppsNames, EdgesOfEachRangeAndTheIdsOutsideThem) {
  expectUpdateNames(kInterfaces);
}

// Compares each proxy with its row in kInterfaces, then checks the two type sets, which have
// constants but no proxy and so no row in the table.
TEST(AppsNames, ServiceNamesVersionsAndTheTypeSetConstants) {
  // Each proxy is created with the role its client uses on the head unit, and none is added to a
  // connection; the last two checks rely on that.
  TTestProxy<Cab> cab("Cab");
  TTestProxy<Dumm> dumm("DUMM");
  TTestProxy<Prov> prov("ProvDataModuleQLM");
  TTestProxy<Acm> acm("ACMPlusPlus");
  TTestProxy<Rdc> rdc("RDC");
  TTestProxy<TeleApp> teleApp("CabInt");
  // The order must be that of the kInterfaces rows, from DConnQLMCAB to DTeleAppCAB, because
  // nothing else in the call pairs a proxy with its row. A new interface needs an entry at the
  // same position in both.
  std::vector<CXPBClient*> const proxies = {&cab, &dumm, &prov, &acm, &rdc, &teleApp};
  expectProxiesOfRows(proxies, kInterfaces);
  EXPECT_STREQ(DConnTRVProvisioningTypes::TYPE_NAME, "DConnTRVProvisioningTypes");
  // Major and minor version are folded into one number, so 4 stands for major 0 and minor 4. A
  // change of either constant breaks the equality.
  EXPECT_EQ(
      DConnTRVProvisioningTypes::MAJOR_VERSION * 10 + DConnTRVProvisioningTypes::MINOR_VERSION, 4);
  EXPECT_STREQ(DConnTRVACMTypes::TYPE_NAME, "DConnTRVACMTypes");
  // Folded the same way: 8 is major 0 and minor 8.
  EXPECT_EQ(DConnTRVACMTypes::MAJOR_VERSION * 10 + DConnTRVACMTypes::MINOR_VERSION, 8);
  // Not on a bus: nothing is sent.
  EXPECT_EQ(cab.requestStartCabAgent(static_cast<DConnQLMCAB::eAppID>(178), true), -1);
  // A request without arguments reports -1 as well. Callers can tell this from a sent request,
  // whose sequence number is above 0.
  EXPECT_EQ(rdc.requestReadAppList(), -1);
}

}  // namespace
