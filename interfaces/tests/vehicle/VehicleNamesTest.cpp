/*
 * Pins down six vehicle interfaces in two ways. The static assertions fix the exact signatures of
 * chosen request, response and update methods, so a changed parameter type stops the build before
 * a test runs. The table kInterfaces then gives, per interface, ids at the edges of its ranges
 * with the names toString must return, and both tests work from it: one checks the names, the
 * other sets one proxy per row against it. Requests count from 0, responses from 0x80000000 and
 * updates from 0xC0000000.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "interfaces/vehicle/CDCARQLMPiaOnlineProfileControlXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputStreamingXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputXPBProxy.h"
#include "interfaces/vehicle/CSPTavikXPBProxy.h"
#include "interfaces/vehicle/CSPUssoXPBProxy.h"
#include "testing/services/InterfaceNameTable.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using Fennick = CDConnTRVFennickXPBProxy;
using Music = CDMMQLMAuxiliaryInputXPBProxy;
using Streaming = CDMMQLMAuxiliaryInputStreamingXPBProxy;
using Usso = CSPUssoXPBProxy;
using Pia = CDCARQLMPiaOnlineProfileControlXPBProxy;
using Tavik = CSPTavikXPBProxy;
namespace MT = DMMQLMAuxiliaryInputTypes;

// Requests take class types by const reference and scalars and enumerations by value; the
// receive side has the same carriers, which the invokers take to fix a handler's type.
static_assert(std::is_same<decltype(&Fennick::requestControlHighSyncConnection),
                           int (Fennick::*)(DConnTRVFennick::tConnectionControl const&)>::value,
              "requestControlHighSyncConnection");
// Taking the address without a cast works only while the method has a single overload; a second
// one would make the expression ambiguous and break the build here. The method must also be
// declared in the proxy class itself, since the address of an inherited one has the base class in
// its type.
static_assert(std::is_same<decltype(&Fennick::requestBuildHighSyncConnection),
                           int (Fennick::*)(unsigned short)>::value,
              "requestBuildHighSyncConnection");
// An update handler gets the value and then its data state, and returns nothing. The record comes
// by const reference.
static_assert(std::is_same<decltype(&Fennick::onServiceInquiryUpdate),
                           void (Fennick::*)(DConnTRVFennick::tServiceInquiry const&,
                                             XPB::DataStateType)>::value,
              "onServiceInquiryUpdate");
// The list counts as a class type and comes by const reference, even though its elements are
// single bytes.
static_assert(
    std::is_same<decltype(&Fennick::onAvailableTeleXServicesUpdate),
                 void (Fennick::*)(TKXVector<unsigned char> const&, XPB::DataStateType)>::value,
    "onAvailableTeleXServicesUpdate");
// A single byte is passed by value; unsigned char is a type different from char and signed char,
// so neither would pass.
static_assert(std::is_same<decltype(&Fennick::onGearUpdate),
                           void (Fennick::*)(unsigned char, XPB::DataStateType)>::value,
              "onGearUpdate");
// Responses carry only their results: unlike the update handlers they have no data state
// parameter.
static_assert(std::is_same<decltype(&Fennick::responseControlHighSyncConnection),
                           void (Fennick::*)(bool)>::value,
              "responseControlHighSyncConnection");
// The longest signature here, with nine parameters. Several neighbours have the same type, such as
// the two buffers and the two ints, so the assertion can't notice if two of those change places;
// it guards types and their order only.
static_assert(std::is_same<decltype(&Music::requestQueryMetadata),
                           int (Music::*)(int, CKXBuffer const&, CKXBuffer const&,
                                          TKXVector<CKXString> const&, int, int, CKXString const&,
                                          unsigned int, CKXString const&)>::value,
              "requestQueryMetadata");
// The enumeration is named by its own type. Enumerations and their underlying integers are
// distinct in a signature, so an unsigned int in its place would fail.
static_assert(std::is_same<decltype(&Music::requestUpdatePlaylist),
                           int (Music::*)(TKXVector<CKXString> const&, unsigned int, int,
                                          MT::eAction)>::value,
              "requestUpdatePlaylist");
// The bool stands between an unsigned int and an enumeration. Calls could convert between some of
// these types silently, but the comparison here allows no conversion.
static_assert(std::is_same<decltype(&Music::requestSetCurrentUser),
                           int (Music::*)(CKXString const&, unsigned int, bool, MT::eLogonAction,
                                          CKXString const&)>::value,
              "requestSetCurrentUser");
// A list of int, where the playlist update above takes a list of strings.
static_assert(std::is_same<decltype(&Music::requestRemoveFromPlaylist),
                           int (Music::*)(TKXVector<int> const&, CKXString const&)>::value,
              "requestRemoveFromPlaylist");
// Buffers and lists reach a response handler by const reference as well, so a handler that keeps
// one beyond the call has to copy it.
static_assert(std::is_same<decltype(&Music::responseGetMetadata),
                           void (Music::*)(unsigned int, int, CKXBuffer const&,
                                           TKXVector<CKXString> const&)>::value,
              "responseGetMetadata");
static_assert(std::is_same<decltype(&Music::responseGetChannelMetadata),
                           void (Music::*)(unsigned int, MT::tChannel const&)>::value,
              "responseGetChannelMetadata");
// An enumeration is passed by value also on the receive side, next to the data state.
static_assert(std::is_same<decltype(&Music::onPlayerStatusUpdate),
                           void (Music::*)(MT::ePlayerStatus, XPB::DataStateType)>::value,
              "onPlayerStatusUpdate");
static_assert(std::is_same<decltype(&Music::onCurrentAudioFileInfoUpdate),
                           void (Music::*)(MT::tAudioFileInfo const&, XPB::DataStateType)>::value,
              "onCurrentAudioFileInfoUpdate");
// The streaming interface has its own namespace for its types, while the records of the assertions
// above come from the separate types namespace MT.
static_assert(
    std::is_same<decltype(&Streaming::requestPlayRadioStation),
                 int (Streaming::*)(DMMQLMAuxiliaryInputStreaming::tRadioStation const&)>::value,
    "requestPlayRadioStation");
static_assert(std::is_same<decltype(&Streaming::responseRequestResult),
                           void (Streaming::*)(DMMQLMAuxiliaryInputStreaming::eResult)>::value,
              "responseRequestResult");
// The first parameter is 64 bits wide and unsigned. Narrowing it to unsigned int would still let
// callers compile, but would cut off the upper half of larger values.
static_assert(std::is_same<decltype(&Usso::requestDoUSSOAuthentication),
                           int (Usso::*)(unsigned long long, CKXString const&, CKXString const&,
                                         bool)>::value,
              "requestDoUSSOAuthentication");
static_assert(std::is_same<decltype(&Usso::requestLogIn),
                           int (Usso::*)(unsigned long long, SPUsso::DisplayDevice, bool)>::value,
              "requestLogIn");
// The two numbers differ in width, 64 and 16 bits, so exchanging them is noticed here.
static_assert(std::is_same<decltype(&Usso::responseLogOut),
                           void (Usso::*)(unsigned long long, unsigned short)>::value,
              "responseLogOut");
// MessageText is passed by value like the other enumerations, despite a name that suggests a
// string.
static_assert(
    std::is_same<decltype(&Usso::responseUSSOMessage), void (Usso::*)(SPUsso::MessageText)>::value,
    "responseUSSOMessage");
static_assert(std::is_same<decltype(&Usso::onAutologinActivatedUpdate),
                           void (Usso::*)(bool, XPB::DataStateType)>::value,
              "onAutologinActivatedUpdate");
// An enumeration, a buffer by const reference and a single byte: both ways of passing in one
// signature.
static_assert(std::is_same<decltype(&Pia::requestPIAGetProfile),
                           int (Pia::*)(DCARQLMPiaOnlineProfileControl::EIDListType,
                                        CKXBuffer const&, unsigned char)>::value,
              "requestPIAGetProfile");
// An 8-bit value comes before a 16-bit one. In the reverse order a literal such as 300 would no
// longer fit the second parameter.
static_assert(std::is_same<decltype(&Pia::requestPIAImportProfile),
                           int (Pia::*)(unsigned char, unsigned short)>::value,
              "requestPIAImportProfile");
static_assert(std::is_same<decltype(&Pia::onPIADownloadProfileStateUpdate),
                           void (Pia::*)(DCARQLMPiaOnlineProfileControl::PIADownloadState,
                                         XPB::DataStateType)>::value,
              "onPIADownloadProfileStateUpdate");
// Binary content travels as a CKXBuffer, which has an explicit length and so can hold zero bytes.
static_assert(std::is_same<decltype(&Tavik::requestExecuteBinaryMessage),
                           int (Tavik::*)(CKXBuffer const&)>::value,
              "requestExecuteBinaryMessage");
static_assert(
    std::is_same<decltype(&Tavik::onTavikAppListTriggerUpdate),
                 void (Tavik::*)(SPTavik::eTavikAppListTriggerType, XPB::DataStateType)>::value,
    "onTavikAppListTriggerUpdate");
// Two enumerations from different interfaces stand for the rest. The width matters because each
// enumeration takes one four-byte word in a payload, and unsigned keeps values from 0x80000000
// upwards from turning negative.
static_assert(
    std::is_same<std::underlying_type<SPTavik::eTavikJOYnTriggerType>::type, unsigned int>::value &&
        std::is_same<std::underlying_type<MT::eContentType>::type, unsigned int>::value,
    "enumerations are 32 bits unsigned");

// Per range: the first and last id, the next id; then the ids outside every range.
std::vector<SInterfaceNames> const kInterfaces = {
    {"DConnTRVFennick",
     1,
     7,
     &nameOf<DConnTRVFennick::UpdateIdEnum, &DConnTRVFennick::toString>,
     {{0, "UPD_ID_requestBuildHighSyncConnection"},
      {2, "UPD_ID_requestControlHighSyncConnection"},
      {3, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseBuildHighSyncConnection"},
      {0x80000002u, "UPD_ID_responseControlHighSyncConnection"},
      {0x80000003u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_SpeedIndicator"},
      {0xC0000011u, "UPD_ID_serviceInquiry"},
      {0xC0000028u, "UPD_ID_AvailableTelematicServices"},
      {0xC000002Cu, "UPD_ID_MainAppsCanBeStarted"},
      {0xC000002Du, "UPD_ID_NOP"}}},
    {"DMMQLMAuxiliaryInput",
     6,
     1,
     &nameOf<DMMQLMAuxiliaryInput::UpdateIdEnum, &DMMQLMAuxiliaryInput::toString>,
     {{0, "UPD_ID_requestSetChannelWindow"},
      {20, "UPD_ID_requestUpdatePlaylist"},
      {43, "UPD_ID_requestGetListIndex"},
      {44, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseGetMetadata"},
      {0x80000004u, "UPD_ID_responseRequestResult"},
      {0x80000012u, "UPD_ID_responseGetListIndex"},
      {0x80000013u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_DownloadStatus"},
      {0xC0000009u, "UPD_ID_PlaybackMode"},
      {0xC000000Au, "UPD_ID_NOP"}}},
    {"DMMQLMAuxiliaryInputStreaming",
     2,
     0,
     &nameOf<DMMQLMAuxiliaryInputStreaming::UpdateIdEnum, &DMMQLMAuxiliaryInputStreaming::toString>,
     {{0, "UPD_ID_requestPlayRadioStation"},
      {2, "UPD_ID_requestSetAppCode"},
      {3, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseRequestResult"},
      {0x80000001u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_StationAndStreamMetadata"},
      {0xC0000003u, "UPD_ID_HttpStatus"},
      {0xC0000004u, "UPD_ID_NOP"}}},
    {"SPUsso",
     1,
     2,
     &nameOf<SPUsso::UpdateIdEnum, &SPUsso::toString>,
     {{0, "UPD_ID_requestTEST"},
      {3, "UPD_ID_requestLogOut"},
      {10, "UPD_ID_requestGetLastUserNames"},
      {11, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseTestResponse"},
      {0x80000007u, "UPD_ID_responseLogOut"},
      {0x8000000Cu, "UPD_ID_responseGetLastUserNames"},
      {0x8000000Du, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_autologinActivated"},
      {0xC0000001u, "UPD_ID_NOP"}}},
    {"DCARQLMPiaOnlineProfileControl",
     1,
     1,
     &nameOf<DCARQLMPiaOnlineProfileControl::UpdateIdEnum,
             &DCARQLMPiaOnlineProfileControl::toString>,
     {{0, "UPD_ID_requestPIAGetHeader"},
      {6, "UPD_ID_requestPIAImportProfile"},
      {7, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responsePIAGetHeader"},
      {0x80000003u, "UPD_ID_responsePIAImportProfile"},
      {0x80000004u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_PIAUploadProfileState"},
      {0xC0000001u, "UPD_ID_PIADownloadProfileState"},
      {0xC0000002u, "UPD_ID_NOP"}}},
    {"SPTavik",
     0,
     6,
     &nameOf<SPTavik::UpdateIdEnum, &SPTavik::toString>,
     {{0, "UPD_ID_requestExecuteBinaryMessage"},
      {1, "UPD_ID_NOP"},
      {0x80000000u, "UPD_ID_responseExecuteBinaryMessage"},
      {0x80000001u, "UPD_ID_NOP"},
      {0xC0000000u, "UPD_ID_TavikAppState"},
      {0xC0000002u, "UPD_ID_TavikAppListTrigger"},
      {0xC0000003u, "UPD_ID_NOP"}}},
};

// Each row has the last id of a range and the one after it, which must give UPD_ID_NOP. For
// DConnTRVFennick the requests end at 2 and 3 is the first without a name; its updates end at
// 0xC000002C. Adding a method at the end of a range therefore means changing both entries.
TEST(VehicleNames, EdgesOfEachRangeAndTheIdsOutsideThem) {
  expectUpdateNames(kInterfaces);
}

TEST(VehicleNames, ServiceNamesVersionsAndTheProxyTable) {
  // The proxies are built with instance names, which differ from the interface names in the table:
  // "AuxInVD1" belongs to DMMQLMAuxiliaryInput.
  TTestProxy<Fennick> fennick("FennickXPB");
  TTestProxy<Music> music("AuxInVD1");
  TTestProxy<Streaming> streaming("AuxInVDStream1");
  TTestProxy<Usso> usso("Usso");
  TTestProxy<Pia> pia("PortationMaster");
  TTestProxy<Tavik> tavik("Tavik");
  // In the same order as the rows of kInterfaces, with which they are handed over below; a new
  // interface needs its row and its proxy at the same position. The pointers refer to the local
  // objects above, which live until the test ends.
  std::vector<CXPBClient*> const proxies = {&fennick, &music, &streaming, &usso, &pia, &tavik};
  expectProxiesOfRows(proxies, kInterfaces);
  EXPECT_STREQ(DConnTRVFennick::SERVICE_NAME, "DConnTRVFennick");
  // Folds both parts into one number: 4 and 2 give 4 * 10 + 2 = 42.
  EXPECT_EQ(
      DMMQLMAuxiliaryInputTypes::MAJOR_VERSION * 10 + DMMQLMAuxiliaryInputTypes::MINOR_VERSION, 42);
  // Not on a bus: nothing is sent.
  EXPECT_EQ(usso.requestLogOut(0), -1);
  // The string argument makes no difference: without a bus the call returns -1, which can't be
  // mistaken for the positive sequence number of a request that was sent.
  EXPECT_EQ(music.requestGetCacheStatus("r"), -1);
}

}  // namespace
