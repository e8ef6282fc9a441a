/*
 * Pins down the SPMainBrowserPresCtrl interface byte by byte: argument order, message ids, padding
 * and string layout. Compile-time checks fix the signatures, and plain tests check names and types
 * without a bus. The bus tests run in two directions. Requests go through the proxy, and what the
 * test service received is compared with bytes built by hand; raw messages go to the proxy, whose
 * handlers store the arguments in fields that the test reads. The last test joins both directions,
 * with a peer that decodes a request and answers it.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"
#include "interfaces/browser/SPMainBrowserPresCtrl.h"
#include "interfaces/browser/SPMainBrowserPresCtrlServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using namespace SPMainBrowserPresCtrl;
using Proxy = CSPMainBrowserPresCtrlXPBProxy;
using TabMap = TKXMap<int, BrowserTabParams_t, XPBBefore<int>>;

// The plugin id and the two integers convert to one another silently, so a changed order would
// still compile at the callers. Comparing the exact member pointer type turns such a change into a
// build error.
static_assert(std::is_same<decltype(&Proxy::requestSetPagingPosition),
                           int (Proxy::*)(unsigned int, int, int)>::value,
              "requestSetPagingPosition takes the plugin id first");
// Here too bool and unsigned int convert into each other, so swapped arguments would go unnoticed
// without this check.
static_assert(std::is_same<decltype(&Proxy::requestSetStartPageDisplayed),
                           int (Proxy::*)(bool, unsigned int)>::value,
              "requestSetStartPageDisplayed takes the plugin id second");
static_assert(std::is_same<decltype(&Proxy::requestAddCurrentPageAsBookmark),
                           int (Proxy::*)(BPCCommonTypes::EPredefinedBookmark)>::value,
              "requestAddCurrentPageAsBookmark");
static_assert(std::is_same<decltype(&Proxy::responseGetSurfaceId),
                           void (Proxy::*)(unsigned int, EGetSurfaceIdError)>::value,
              "responseGetSurfaceId");
static_assert(std::is_same<decltype(&Proxy::onAppCodeUpdate),
                           void (Proxy::*)(unsigned char, XPB::DataStateType)>::value,
              "onAppCodeUpdate");
// The comparer XPBBefore<int> is part of the map's type, so this check also fixes the key order
// that the handler's map uses.
static_assert(
    std::is_same<decltype(&Proxy::informationBrowserTabs), void (Proxy::*)(TabMap const&)>::value,
    "informationBrowserTabs");

// Keeps the last arguments of each overridden handler in public fields; a second call overwrites
// the first. Enums are stored as unsigned int so that a test can compare them with the number it
// put on the wire.
class CTestProxy : public Proxy {
 public:
  explicit CTestProxy(char const* role) : Proxy(role) {}
  void componentConnected() override {}
  void componentDisconnected() override {}
  void informationPlaybackControl(EPlaybackAction action) override {
    playbackAction = static_cast<unsigned int>(action);
  }
  void informationSvsPluginCallback(CKXString const& name) override { svsFunction = name; }
  void informationBrowserForwardEvents(
      EBrowserInst_t instance, unsigned char tab,
      TKXVector<FennickTypes::HardKeysForwardsEvent_t> const& hardKeys,
      TKXVector<FennickTypes::MFLKeysForwardEvent_t> const& mflKeys,
      TKXVector<FennickTypes::RotexShiftsForwardEvent_t> const& shifts) override {
    forwardInstance = static_cast<unsigned int>(instance);
    forwardTab = tab;
    // The parameters hide the fields of the same name, so this-> is what selects the field.
    this->hardKeys = hardKeys;
    this->mflKeys = mflKeys;
    this->shifts = shifts;
  }
  void informationBrowserTabs(TabMap const& tabs) override { this->tabs = tabs; }
  void responseGetSurfaceId(unsigned int id, EGetSurfaceIdError error) override {
    surfaceId = id;
    surfaceError = static_cast<unsigned int>(error);
  }
  void requestGetSurfaceIdFailed(XPB::ResultType result) override {
    surfaceFailure = static_cast<unsigned int>(result);
  }
  void onAppCodeUpdate(unsigned char value, XPB::DataStateType state) override {
    appCode = value;
    appCodeState = state;
  }
  void onNewTabCreatedUpdate(int value, XPB::DataStateType) override { newTab = value; }
  // Takes the id of a message whose payload could not be decoded, in place of a call to that
  // message's own handler.
  void responseInvalid(UpdateIdEnum updateId) override { invalid = updateId; }

  // Starts at a number the tests do not send, so a handler that was never called cannot pass for a
  // delivered value.
  unsigned int playbackAction = 99;
  CKXString svsFunction;
  unsigned int forwardInstance = 0;
  unsigned char forwardTab = 0;
  TKXVector<FennickTypes::HardKeysForwardsEvent_t> hardKeys;
  TKXVector<FennickTypes::MFLKeysForwardEvent_t> mflKeys;
  TKXVector<FennickTypes::RotexShiftsForwardEvent_t> shifts;
  TabMap tabs;
  unsigned int surfaceId = 0;
  // The expected error is 0, so a start value of 0 would let the test pass without a response. 99
  // rules that out.
  unsigned int surfaceError = 99;
  unsigned int surfaceFailure = 0;
  unsigned char appCode = 0;
  XPB::DataStateType appCodeState = XPB::DataStateType();
  int newTab = 0;
  // Zero means that no message was rejected. The tests check for zero after good messages and for
  // the id after a bad one.
  unsigned int invalid = 0;
};

class SPMainBrowserPresCtrlOnBus : public TProxyOnBus<CTestProxy> {
 protected:
  SPMainBrowserPresCtrlOnBus()
      : TProxyOnBus<CTestProxy>("SPMainBrowserPresCtrl", "SPMainBrowserPresCtrl_test") {}
};

// One tab entry of the map: the key, then the eight fields of BrowserTabParams_t.
std::vector<unsigned char> tabEntry(unsigned int key, unsigned int instance, unsigned char tab,
                                    unsigned int status, unsigned int mode, unsigned char extra,
                                    std::vector<unsigned char> const& strings) {
  // The zeros bring the next value to a 4-byte boundary: key at 0, instance at 4, tab at 8, status
  // at 12, mode at 16, extra at 20, strings from 24. Three empty strings are 12 zero bytes, which
  // makes an entry of 36 bytes. The caller pads the strings itself when another entry follows.
  return concat({le32(key), le32(instance), byte(tab), zeros(3), le32(status), le32(mode),
                 byte(extra), zeros(3), strings});
}

// The ids fall into separate ranges: requests from 0, responses and informations from 0x80000000,
// attributes from 0xC0000000. Testing the last id and the one after it, such as 42 and 43, shows a
// name table that is shifted or one entry too long. Ids without a name give UPD_ID_NOP, and
// 0xFFFFFFFE stands apart as implVersion.
TEST(SPMainBrowserPresCtrlNames, FirstAndLastOfEachRangeAndTheirNeighbours) {
  struct SCase {
    unsigned int id;
    char const* name;
  };
  CTestProxy proxy("SPMainBrowserPresCtrl_names");
  for (SCase const& c :
       {SCase{0, "UPD_ID_requestCreateTab"}, SCase{15, "UPD_ID_requestSetPagingPosition"},
        SCase{42, "UPD_ID_requestRestartBrowser"}, SCase{43, "UPD_ID_NOP"},
        SCase{0x80000000u, "UPD_ID_informationBrowserActivity"},
        SCase{0x80000001u, "UPD_ID_responseBrowserSpeechOptionSelection"},
        SCase{0x8000000Au, "UPD_ID_responseCertificateWindowSelection"},
        SCase{0x8000000Bu, "UPD_ID_informationBrowserForwardEvents"},
        SCase{0x80000035u, "UPD_ID_responseGetSurfaceId"}, SCase{0x80000036u, "UPD_ID_NOP"},
        SCase{0xC0000000u, "UPD_ID_mStdTelNumber"}, SCase{0xC0000002u, "UPD_ID_NewTabCreated"},
        SCase{0xC0000007u, "UPD_ID_appCode"}, SCase{0xC0000008u, "UPD_ID_NOP"},
        SCase{0x7FFFFFFEu, "UPD_ID_NOP"}, SCase{0xFFFFFFFEu, "UPD_ID_implVersion"},
        SCase{0xFFFFFFFFu, "UPD_ID_NOP"}}) {
    EXPECT_STREQ(toString(static_cast<UpdateIdEnum>(c.id)), c.name) << std::hex << c.id;
    // The proxy's lookup has to agree with the free function for the same id.
    EXPECT_STREQ(proxy.getUpdateIDString(c.id), c.name);
  }
}

TEST(SPMainBrowserPresCtrlIdentity, ServiceNameAndVersion) {
  CTestProxy proxy("SPMainBrowserPresCtrl_identity");
  EXPECT_STREQ(SERVICE_NAME, "SPMainBrowserPresCtrl");
  EXPECT_STREQ(proxy.getServiceName(), "SPMainBrowserPresCtrl");
  EXPECT_EQ(proxy.getMajorVersion(), 0);
  EXPECT_EQ(proxy.getMinorVersion(), 3);
  // Later tests deliver these messages by raw number; the two checks tie those numbers to the enum
  // names.
  EXPECT_EQ(UPD_ID_informationPlaybackControl, 0x80000006u);
  EXPECT_EQ(UPD_ID_informationSvsPluginCallback, 0x8000000Du);
  // This proxy was not added to a connection, so the request returns -1. The bus tests take a
  // result above 0 as a request that was sent.
  EXPECT_EQ(proxy.requestDeleteAllCookie(), -1);  // not on a bus
}

// The reader has to replace the map's contents, not add to them. The map starts with two entries,
// and a message that is nothing but the count 0 must leave it empty and the stream still good.
TEST(SPMainBrowserPresCtrlTypes, TabMapReaderEmptiesTheMapOnCountZero) {
  TabMap tabs;
  tabs.insert(1, BrowserTabParams_t());
  tabs.insert(2, BrowserTabParams_t());
  CXPBIStream in;
  loadBytes(in, le32(0));
  XPBReadBrowserTabsList_t(in, tabs);
  EXPECT_TRUE(in.isGood());
  EXPECT_TRUE(tabs.empty());
}

TEST(SPMainBrowserPresCtrlTypes, CopiesAreDeep) {
  BrowserTabParams_t tab(static_cast<EBrowserInst_t>(1), 2, static_cast<EBrowserTabStatus>(3),
                         static_cast<EBrowserTabMode_t>(4), 5, "a", "b", "c");
  BrowserTabParams_t copy(tab);
  // Changing the source after the copy shows whether the two objects share a string buffer.
  tab.field6 = "changed";
  EXPECT_EQ(copy.field6, "a");
  EXPECT_EQ(copy.tab, 2);
  EXPECT_EQ(static_cast<unsigned int>(copy.tabMode), 4u);
  // Self-assignment must keep the strings; an operator that released its own buffer before copying
  // would lose "c".
  copy = copy;
  EXPECT_EQ(copy.field8, "c");
  // A const object without an initializer compiles only if the class initializes itself, and the
  // two checks below confirm that the numbers start at zero.
  BrowserGestureRecognition_t const gesture;
  EXPECT_EQ(gesture.value18, 0);
  EXPECT_EQ(gesture.field28, 0);
}

TEST_F(SPMainBrowserPresCtrlOnBus, RequestsWithoutArgumentsSendEmptyPayloads) {
  proxy.requestDeleteAllCookie();
  proxy.requestDispatcherReady();
  proxy.requestTestMainBrowserPresCtrlInit();
  std::vector<CReceivedRequest> const requests = service.getRequests();
  // The size is asserted, not just expected, because the loop below would otherwise index past the
  // end of a shorter list.
  ASSERT_EQ(requests.size(), 3u);
  unsigned int const ids[] = {13, 18, 21};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].methodId, ids[i]);
    EXPECT_TRUE(requests[i].payload.empty());
  }
}

// The ids 42, 43 and 44 differ from the other arguments, so a swapped pair shows in the payload. A
// bool fills four bytes here: true with id 42 gives le32(1), le32(42).
TEST_F(SPMainBrowserPresCtrlOnBus, PluginIdComesSecondExceptInPagingPosition) {
  proxy.requestSetStartPageDisplayed(true, 42);
  proxy.requestSetBrowserActivityStatus(false, 43);
  proxy.requestSetPagingPosition(44, 3, 10);
  proxy.requestAudioRequired(true, 7);
  std::vector<CReceivedRequest> const requests = service.getRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].methodId, 1u);
  EXPECT_EQ(requests[0].payload, concat({le32(1), le32(42)}));
  EXPECT_EQ(requests[1].methodId, 14u);
  EXPECT_EQ(requests[1].payload, concat({le32(0), le32(43)}));
  EXPECT_EQ(requests[2].methodId, 15u);
  EXPECT_EQ(requests[2].payload, concat({le32(44), le32(3), le32(10)}));
  EXPECT_EQ(requests[3].methodId, 33u);
  EXPECT_EQ(requests[3].payload, concat({le32(1), le32(7)}));  // ends with a 4-byte bool
}

// Nearly all arguments have a value of their own, so two exchanged fields change the bytes. The
// offsets run: 10 at 0, "u" at 4 with two fill bytes, the enums at 12, 16 and 20, byte 5 at 24,
// the integers from 28 to 51, bytes 12 and 13 at 52 and 53, 14 at 56, "s" at 60.
TEST_F(SPMainBrowserPresCtrlOnBus, CallURL3WritesSixteenValues) {
  ASSERT_GT(
      proxy.requestCallURL3(10, "u", static_cast<EBrowserDisplayMode>(2),
                            static_cast<EBrowserMode>(3), static_cast<EBrowserInst_t>(4), 5, 6, 7,
                            8, 9, 10, 11, 12, 13, static_cast<EBrowserAudioSourceType_t>(14), "s"),
      0);
  std::vector<unsigned char> const expected = concat(
      {le32(10), text("u", 2), le32(2), le32(3), le32(4), byte(5), zeros(3), le32(6), le32(7),
       le32(8), le32(9), le32(10), le32(11), byte(12), byte(13), zeros(2), le32(14), text("s", 0)});
  // Checking the size first exposes a slip in the hand-built bytes before they are compared with
  // the proxy's. The last string gets no fill, so the total of 66 is not a multiple of four.
  ASSERT_EQ(expected.size(), 66u);
  EXPECT_EQ(takeRequest(31).payload, expected);
}

TEST_F(SPMainBrowserPresCtrlOnBus, GestureFieldsSitAtTheirAlignedOffsets) {
  BrowserGestureRecognition_t gesture;
  gesture.field1 = static_cast<EGestureSourceDevice>(1);
  gesture.field2 = 2;
  gesture.field3 = 3;
  gesture.field4 = static_cast<EGestureRecognizedValue>(4);
  gesture.field5 = static_cast<EGestureRecognizedState>(5);
  // Pointers to the named members let one loop fill them and build the expected bytes in the same
  // order.
  unsigned short* const values[] = {
      &gesture.value1,  &gesture.value2,  &gesture.value3,  &gesture.value4,  &gesture.value5,
      &gesture.value6,  &gesture.value7,  &gesture.value8,  &gesture.value9,  &gesture.value10,
      &gesture.value11, &gesture.value12, &gesture.value13, &gesture.value14, &gesture.value15,
      &gesture.value16, &gesture.value17, &gesture.value18};
  std::vector<unsigned char> sixteen;
  // The values run from 0x0100 to 0x0111, so the high and low byte differ, apart from the last
  // one. A swapped byte order or a value cut to one byte would show.
  for (int i = 0; i < 18; ++i) {
    *values[i] = static_cast<unsigned short>(0x0100 + i);
    sixteen = concat({sixteen, le16(static_cast<unsigned short>(0x0100 + i))});
  }
  gesture.field24 = 24;
  gesture.field25 = 25;
  gesture.field26 = 26;
  gesture.field27 = static_cast<EGestureRecognizedRotationDirection>(27);
  gesture.field28 = 28;
  ASSERT_GT(proxy.requestGestureRecognition(gesture), 0);
  // Offsets 0, 4, 5, 8, 12, 16 to 50, 52, 53, 54, 56, 60.
  std::vector<unsigned char> const expected =
      concat({le32(1), byte(2), byte(3), zeros(2), le32(4), le32(5), sixteen, byte(24), byte(25),
              byte(26), zeros(1), le32(27), byte(28)});
  ASSERT_EQ(expected.size(), 61u);
  EXPECT_EQ(takeRequest(40).payload, expected);
}

// The bool takes four bytes while the five numbers take one each. That makes 9 bytes, three zeros
// bring the string to offset 12, and its 6 bytes end the payload at 18.
TEST_F(SPMainBrowserPresCtrlOnBus, CodingParameterBoolBytesThenAlignedString) {
  ASSERT_GT(proxy.requestSetCodingParameter(tCodingParameter(true, 1, 2, 3, 4, 5, "x")), 0);
  std::vector<unsigned char> const expected =
      concat({le32(1), byte(1), byte(2), byte(3), byte(4), byte(5), zeros(3), text("x", 0)});
  ASSERT_EQ(expected.size(), 18u);
  EXPECT_EQ(takeRequest(7).payload, expected);
}

TEST_F(SPMainBrowserPresCtrlOnBus, TabsAreWrittenInKeyOrderWhateverTheInsertionOrder) {
  TabMap tabs;
  // An empty map is still a valid request and is written as the bare count 0.
  ASSERT_GT(proxy.requestBrowserTabsSET(tabs), 0);
  tabs.insert(
      9, BrowserTabParams_t(static_cast<EBrowserInst_t>(1), 9, static_cast<EBrowserTabStatus>(2),
                            static_cast<EBrowserTabMode_t>(3), 4, "", "", ""));
  // The key -1 travels as 0xFFFFFFFF but must come first, because keys are compared as signed
  // numbers. An unsigned comparison would put it after 9.
  tabs.insert(-1, BrowserTabParams_t());
  tabs.insert(
      3, BrowserTabParams_t(static_cast<EBrowserInst_t>(5), 3, static_cast<EBrowserTabStatus>(6),
                            static_cast<EBrowserTabMode_t>(7), 8, "t", "", "uv"));
  ASSERT_GT(proxy.requestBrowserTabsSET(tabs), 0);
  std::vector<CReceivedRequest> const requests = service.getRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].methodId, 3u);
  EXPECT_EQ(requests[0].payload, le32(0));
  // Insertion was 9, -1, 3 and the expected order is -1, 3, 9. The fill after "t" and "uv" puts
  // the value that follows each of them on a 4-byte boundary.
  std::vector<unsigned char> const expected =
      concat({le32(3), tabEntry(0xFFFFFFFFu, 0, 0, 0, 0, 0, zeros(12)),
              tabEntry(3, 5, 3, 6, 7, 8, concat({text("t", 2), le32(0), text("uv", 1)})),
              tabEntry(9, 1, 9, 2, 3, 4, zeros(12))});
  EXPECT_EQ(requests[1].payload, expected);
}

// A list is its count followed by the elements. One policy takes 10 bytes, with no fill after the
// closing 16-bit value, and two instances take 20 bytes as flat pairs of instance and status.
TEST_F(SPMainBrowserPresCtrlOnBus, PolicyAndInstanceLists) {
  Policy policy;
  policy.push_back(t_BrowserPolicy(static_cast<EBrowserMode>(3), 0x1234));
  proxy.requestSetBrowserPolicy(policy);
  BrowserInstancesList_t instances;
  instances.push_back(BrowserInstancesParams_t(static_cast<EBrowserInst_t>(1),
                                               static_cast<EBrowserInstanceStatus>(2)));
  instances.push_back(BrowserInstancesParams_t(static_cast<EBrowserInst_t>(3),
                                               static_cast<EBrowserInstanceStatus>(4)));
  proxy.requestBrowserInstancesSET(instances);
  std::vector<CReceivedRequest> const requests = service.getRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].methodId, 10u);
  EXPECT_EQ(requests[0].payload, concat({le32(1), le32(3), le16(0x1234)}));
  EXPECT_EQ(requests[1].methodId, 16u);
  EXPECT_EQ(requests[1].payload, concat({le32(2), le32(1), le32(2), le32(3), le32(4)}));
}

TEST_F(SPMainBrowserPresCtrlOnBus, InformationsAndAttributesAreDecoded) {
  deliver(0x80000006u, le32(2));
  EXPECT_EQ(proxy.playbackAction, 2u);
  deliver(0x8000000Du, text("onStart", 0));
  EXPECT_EQ(proxy.svsFunction, "onStart");
  deliver(0xC0000007u, byte(42));
  EXPECT_EQ(proxy.appCode, 42);
  EXPECT_EQ(proxy.appCodeState, XPB::DATA_STATE_VALID);
  deliver(0xC0000002u, le32(6));
  EXPECT_EQ(proxy.newTab, 6);
  // Confirms that none of the four messages above was rejected, so the next check can only see the
  // id of the empty one.
  EXPECT_EQ(proxy.invalid, 0u);
  deliver(0xC0000007u, {});  // no byte for the value
  EXPECT_EQ(proxy.invalid, 0xC0000007u);
}

// The forwarded keys are lists of the shared type set, after the instance and tab.
TEST_F(SPMainBrowserPresCtrlOnBus, ForwardEventsCarryTheSharedKeyLists) {
  // Reads as instance 1, tab 2 with fill, one hard key (7, forwarded), no mfl keys, then two
  // shifts: (3, not forwarded) and (4, forwarded). Each flag takes four bytes, and an empty list
  // still needs its count.
  deliver(0x8000000Bu, concat({le32(1), byte(2), zeros(3), le32(1), le32(7), le32(1), le32(0),
                               le32(2), le32(3), le32(0), le32(4), le32(1)}));
  EXPECT_EQ(proxy.invalid, 0u);
  EXPECT_EQ(proxy.forwardInstance, 1u);
  EXPECT_EQ(proxy.forwardTab, 2);
  ASSERT_EQ(proxy.hardKeys.size(), 1u);
  EXPECT_EQ(static_cast<unsigned int>(proxy.hardKeys[0].hardKey), 7u);
  EXPECT_TRUE(proxy.hardKeys[0].forward);
  EXPECT_TRUE(proxy.mflKeys.empty());
  ASSERT_EQ(proxy.shifts.size(), 2u);
  EXPECT_EQ(static_cast<unsigned int>(proxy.shifts[1].rotexShift), 4u);
  EXPECT_FALSE(proxy.shifts[0].forward);
  EXPECT_TRUE(proxy.shifts[1].forward);
}

TEST_F(SPMainBrowserPresCtrlOnBus, TabInformationReadsTheMap) {
  deliver(0x80000022u,
          concat({le32(2), tabEntry(4, 1, 4, 0, 0, 0, zeros(12)),
                  tabEntry(8, 2, 8, 0, 0, 0, concat({le32(0), le32(0), text("z", 0)}))}));
  ASSERT_EQ(proxy.tabs.size(), 2u);
  // get() takes a position, not a key: position 0 holds key 4 and position 1 holds key 8.
  EXPECT_EQ(proxy.tabs.get(0)->first, 4);
  EXPECT_EQ(proxy.tabs.get(1)->first, 8);
  EXPECT_EQ(proxy.tabs.get(1)->second.tab, 8);
  // The first two strings of this entry are empty, so "z" in field8 shows that the reader stepped
  // over both of them correctly.
  EXPECT_EQ(proxy.tabs.get(1)->second.field8, "z");
}

// A peer that answers the surface id request with the service codec, then fails it.
TEST_F(SPMainBrowserPresCtrlOnBus, SurfaceIdRoundTripThroughTheService) {
  // The peer answers 77 only if the decoded string is "app.one", so the surface id seen by the
  // proxy also proves that the argument arrived intact.
  service.onMethod(41, [](CTestService& peer, CReceivedRequest const& request) {
    CXPBIStream in;
    request.open(in);
    CKXString appId;
    SPMainBrowserPresCtrlServiceCodec::readRequestGetSurfaceId(in, appId);
    CXPBOStream out;
    SPMainBrowserPresCtrlServiceCodec::writeResponseGetSurfaceId(
        out, appId == "app.one" ? 77u : 0u, static_cast<EGetSurfaceIdError>(0));
    peer.respond(request, 0x80000035u, out);
  });
  ASSERT_GT(proxy.requestGetSurfaceId("app.one"), 0);
  // The request call returns no more than a number. The response fields may be read once settle()
  // has succeeded.
  ASSERT_TRUE(settle());
  CReceivedRequest request;
  ASSERT_TRUE(service.getLastRequest(41, request));
  EXPECT_EQ(request.payload, text("app.one", 0));
  EXPECT_EQ(proxy.surfaceId, 77u);
  EXPECT_EQ(proxy.surfaceError, 0u);

  // The answering function has to go first, so that the next request meets the failure set below.
  // Its result code 0x10 must then reach requestGetSurfaceIdFailed.
  service.clearMethod(41);
  service.failTo(41, 0x10);
  ASSERT_GT(proxy.requestGetSurfaceId("app.two"), 0);
  ASSERT_TRUE(settle());
  EXPECT_EQ(proxy.surfaceFailure, 0x10u);
}

}  // namespace
