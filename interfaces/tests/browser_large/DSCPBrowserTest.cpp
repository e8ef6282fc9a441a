/*
 * Checks the DSCPBrowser interface mostly at the level of bytes: how requests, lists and the large
 * preferences record are laid out, and how replies and attributes are decoded. Tests without a bus
 * call the readers, writers and value types directly. Tests on the bus send a request through the
 * proxy and compare what the service recorded, or deliver a hand-built message and look at what
 * the proxy's overrides kept. Alignment counts from the start of the payload, so one field's size
 * can move the padding of later ones, and the expected offsets have to be revised together.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "interfaces/browser/CDSCPBrowserXPBProxy.h"
#include "interfaces/browser/DSCPBrowser.h"
#include "interfaces/browser/DSCPBrowserServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using namespace DSCPBrowser;
using Proxy = CDSCPBrowserXPBProxy;

// Fixes signatures at compile time. Mixed-up numeric types would convert silently at a call and
// show only as wrong bytes or values.
static_assert(std::is_same<decltype(&Proxy::requestCheapPageScale),
                           int (Proxy::*)(float, int, int, int, int, eGestureState_t, int)>::value,
              "requestCheapPageScale");
static_assert(std::is_same<decltype(&Proxy::responseGetHistory),
                           void (Proxy::*)(TKXVector<CKXString> const&, int, int)>::value,
              "responseGetHistory");
static_assert(std::is_same<decltype(&Proxy::onCurlErrorMessageUpdate),
                           void (Proxy::*)(CurlErrorMessage_t const&, XPB::DataStateType)>::value,
              "onCurlErrorMessageUpdate");
// Being 64 bits wide, this field is aligned to 8 on the wire, which is where the padding ahead of
// it in the expected preferences comes from.
static_assert(std::is_same<decltype(browserPreferences_t().field42), long long>::value,
              "field 42 is 64 bits signed");

// Keeps the decoded values for the tests. The fields are plain members written from the proxy's
// callbacks, so a test may read them only after settle or deliver has waited for the bus to become
// idle.
class CTestProxy : public Proxy {
 public:
  explicit CTestProxy(char const* role) : Proxy(role) {}
  void componentConnected() override {}
  void componentDisconnected() override {}
  void responseGetConnectionSpeed(double down, double up) override {
    speed[0] = down;
    speed[1] = up;
  }
  void responseAddCookies(TKXVector<SCookieStatus_t> const& statuses) override {
    cookieStatuses = statuses;
  }
  void responseGetHistory(TKXVector<CKXString> const& entries, int current, int count) override {
    history = entries;
    historyCurrent = current;
    historyCount = count;
  }
  void onErrorMessageUpdate(ErrorMessage_t const& value, XPB::DataStateType state) override {
    errorMessage = value;
    errorState = state;
  }
  void responseInvalid(UpdateIdEnum updateId) override { invalid = updateId; }

  double speed[2] = {0, 0};
  TKXVector<SCookieStatus_t> cookieStatuses;
  TKXVector<CKXString> history;
  int historyCurrent = 0;
  int historyCount = 0;
  ErrorMessage_t errorMessage;
  XPB::DataStateType errorState = XPB::DataStateType();
  // 0 is the id of requestLoadUrl and not of a reply or attribute, so it can mean that nothing has
  // failed to decode.
  unsigned int invalid = 0;
};

class DSCPBrowserOnBus : public TProxyOnBus<CTestProxy> {
 protected:
  DSCPBrowserOnBus() : TProxyOnBus<CTestProxy>("DSCPBrowser", "DSCPBrowser_test") {}
};

// Looks at the ends of the three id ranges and just beyond them: requests 0 to 76, replies
// 0x80000000 to 0x80000015, attributes 0xC0000000 to 0xC0000002. The ids 68, 0x8000000A and
// 0x8000000B lie inside their ranges and pin the numbering there, so an entry added or dropped in
// the middle is noticed.
TEST(DSCPBrowserNames, FirstAndLastOfEachRangeAndTheirNeighbours) {
  struct SCase {
    unsigned int id;
    char const* name;
  };
  CTestProxy proxy("DSCPBrowser_names");
  for (SCase const& c :
       {SCase{0, "UPD_ID_requestLoadUrl"}, SCase{68, "UPD_ID_requestRunGarbageCollector"},
        SCase{76, "UPD_ID_requestCheapPageScale"}, SCase{77, "UPD_ID_NOP"},
        SCase{0x80000000u, "UPD_ID_responseNewWindow"},
        SCase{0x8000000Au, "UPD_ID_responseWindowResize"},
        SCase{0x8000000Bu, "UPD_ID_responseGetHistory"},
        SCase{0x80000015u, "UPD_ID_responseCheapPageScale"}, SCase{0x80000016u, "UPD_ID_NOP"},
        SCase{0xC0000000u, "UPD_ID_errorMessage"}, SCase{0xC0000001u, "UPD_ID_httpStatusCode"},
        SCase{0xC0000002u, "UPD_ID_curlErrorMessage"}, SCase{0xC0000003u, "UPD_ID_NOP"},
        SCase{0x7FFFFFFEu, "UPD_ID_NOP"}, SCase{0xFFFFFFFEu, "UPD_ID_implVersion"},
        SCase{0xFFFFFFFFu, "UPD_ID_NOP"}}) {
    EXPECT_STREQ(toString(static_cast<UpdateIdEnum>(c.id)), c.name) << std::hex << c.id;
    EXPECT_STREQ(proxy.getUpdateIDString(c.id), c.name);
  }
}

TEST(DSCPBrowserIdentity, ServiceNameVersionAndIds) {
  CTestProxy proxy("DSCPBrowser_identity");
  EXPECT_STREQ(SERVICE_NAME, "DSCPBrowser");
  EXPECT_STREQ(proxy.getServiceName(), "DSCPBrowser");
  EXPECT_EQ(proxy.getMajorVersion(), 102);
  EXPECT_EQ(proxy.getMinorVersion(), 0);
  // The ids are compared with literal numbers because the numbers travel in the messages:
  // renumbering an enumerator would still compile and yet address another method at the peer.
  EXPECT_EQ(UPD_ID_requestRunGarbageCollector, 68u);
  EXPECT_EQ(UPD_ID_responseWindowResize, 0x8000000Au);
  EXPECT_EQ(UPD_ID_responseGetHistory, 0x8000000Bu);
  EXPECT_EQ(UPD_ID_responseGetConnectionSpeed, 0x80000011u);
  EXPECT_EQ(proxy.requestRunGarbageCollector(), -1);  // not on a bus
}

// The defaults that are not zero come back as the words 1 and 20000 in
// DefaultPreferencesGoldenBytes, so a changed default needs both tests changed.
TEST(DSCPBrowserTypes, PreferencesDefaults) {
  browserPreferences_t const prefs;
  EXPECT_EQ(static_cast<unsigned int>(prefs.field5), 1u);
  EXPECT_TRUE(prefs.field6);
  EXPECT_EQ(prefs.field9, 20000);
  EXPECT_EQ(prefs.field10, 20000);
  EXPECT_TRUE(prefs.field11);
  EXPECT_TRUE(prefs.field26);
  EXPECT_TRUE(prefs.field27);
  EXPECT_FALSE(prefs.field33);
  // The first and the last of the 68 flags stand for the whole group.
  EXPECT_FALSE(prefs.field1.flag1);
  EXPECT_FALSE(prefs.field1.flag68);
}

TEST(DSCPBrowserTypes, PreferencesCopyIsDeep) {
  browserPreferences_t prefs;
  prefs.field4 = "agent";
  prefs.field49.push_back("x");
  prefs.field59.insert(CKXString("k"), CKXString("v"));
  prefs.field42 = -5;
  browserPreferences_t copy(prefs);
  prefs.field4 = "changed";
  // Overwrites an element in place, so a copy that shared the list's storage would now show "y".
  prefs.field49[0] = "y";
  EXPECT_EQ(copy.field4, "agent");
  ASSERT_EQ(copy.field49.size(), 1u);
  EXPECT_EQ(copy.field49[0], "x");
  EXPECT_EQ(copy.field59.size(), 1u);
  EXPECT_EQ(copy.field42, -5);
  // Self-assignment must keep the contents; releasing the old string before copying would leave
  // field4 empty.
  copy = copy;
  EXPECT_EQ(copy.field4, "agent");
}

// Cookie status list: count, then (string, enumeration) pairs; the element reader is its own.
TEST(DSCPBrowserTypes, CookieStatusReaders) {
  CXPBIStream in;
  // The first element takes 12 bytes: length 2, "a" with its NUL, two bytes of padding, then 7.
  // The second takes 8, since an empty string is only a zero length, followed directly by 9.
  loadBytes(in, concat({le32(2), text("a", 2), le32(7), le32(0), le32(9)}));
  TKXVector<SCookieStatus_t> statuses;
  XPBReadCookieStatus_t(in, statuses);
  EXPECT_TRUE(in.isGood());
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0].field1, "a");
  EXPECT_EQ(static_cast<unsigned int>(statuses[0].field2), 7u);
  EXPECT_TRUE(statuses[1].field1.isEmpty());
  EXPECT_EQ(static_cast<unsigned int>(statuses[1].field2), 9u);

  CXPBIStream empty;
  loadBytes(empty, le32(0));
  // The list still holds the two elements read above, so the reader has to replace the contents
  // and not append to them.
  XPBReadCookieStatus_t(empty, statuses);
  EXPECT_TRUE(empty.isGood());
  EXPECT_TRUE(statuses.empty());

  CXPBIStream one;
  loadBytes(one, concat({text("b", 2), le32(3)}));
  SCookieStatus_t status;
  // Reads one element with no count in front; the reader with the similar name used above expects
  // the count first.
  XPBReadSCookieStatus_t(one, status);
  EXPECT_TRUE(one.isGood());
  EXPECT_EQ(status.field1, "b");
  EXPECT_EQ(static_cast<unsigned int>(status.field2), 3u);
}

// The HTTP header and protocol "maps" are lists: count, then elements.
TEST(DSCPBrowserTypes, HeaderAndProtocolMapsAreWrittenAsLists) {
  TKXVector<HttpHeaderData> headers;
  headers.push_back(HttpHeaderData("n", "v", 5));
  CXPBOStream out;
  XPBWriteCKXHttpHeaderMap(out, headers);
  // Each one-character string takes 4 + 2 bytes and 2 of padding, so that the next word is
  // aligned. The whole list is 4 + 8 + 8 + 4 = 24 bytes.
  EXPECT_EQ(bytesOf(out), concat({le32(1), text("n", 2), text("v", 2), le32(5)}));

  TKXVector<ProtocolData_t> protocols;
  protocols.push_back(ProtocolData_t("ftp", true));
  protocols.push_back(ProtocolData_t("", false));
  CXPBOStream out2;
  XPBWriteCKXBrowserProtocolMap(out2, protocols);
  // "ftp" and its NUL fill four bytes, so no padding follows, and the bool takes a whole word. The
  // last two zero words are the empty name and false. An empty name would sort ahead of "ftp", so
  // these bytes also show that the order of insertion is kept.
  EXPECT_EQ(bytesOf(out2), concat({le32(2), text("ftp", 0), le32(1), le32(0), le32(0)}));
}

TEST_F(DSCPBrowserOnBus, GarbageCollectorSendsOnlyTheHeader) {
  ASSERT_GT(proxy.requestRunGarbageCollector(), 0);
  std::vector<CReceivedRequest> const requests = service.getRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].methodId, 68u);
  EXPECT_EQ(requests[0].requestType, XPB::REQUEST_TYPE_REQUEST);
  EXPECT_EQ(requests[0].command, XPB::COMMAND_INVOKE);
  // A request without arguments has a payload of no bytes at all, not a zero word.
  EXPECT_TRUE(requests[0].payload.empty());
}

TEST_F(DSCPBrowserOnBus, FirstAndLastRequestCarryTheirIds) {
  proxy.requestLoadUrl(3, "http://a");
  proxy.requestCheapPageScale(0.5f, 1, 2, 3, 4, static_cast<eGestureState_t>(6), 7);
  std::vector<CReceivedRequest> const requests = service.getRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].methodId, 0u);
  // The string ends the payload at 4 + 4 + 9 = 17 bytes. Padding is written ahead of the next
  // aligned value and not after a string, so there is none here.
  EXPECT_EQ(requests[0].payload, concat({le32(3), text("http://a", 0)}));
  EXPECT_EQ(requests[1].methodId, 76u);
  // The float is sent as its 32-bit pattern and the enumeration as a plain word, so the seven
  // arguments take 28 bytes.
  EXPECT_EQ(requests[1].payload,
            concat({f32(0.5f), le32(1), le32(2), le32(3), le32(4), le32(6), le32(7)}));
}

TEST_F(DSCPBrowserOnBus, ThumbnailEndsWithAFourByteBool) {
  ASSERT_GT(proxy.requestGetThumbnail(1, "ab", 2, 3, true), 0);
  // The string's length is at 4 and its three bytes end at 11, so one byte of padding brings the
  // next integer to 12. With three more words the payload ends at 24.
  std::vector<unsigned char> const expected =
      concat({le32(1), text("ab", 1), le32(2), le32(3), le32(1)});
  ASSERT_EQ(expected.size(), 24u);
  EXPECT_EQ(takeRequest(33).payload, expected);
}

TEST_F(DSCPBrowserOnBus, CookieWithFourEmptyStringsTakesTwentyFourBytes) {
  TKXVector<SCookie_t> cookies;
  cookies.push_back(SCookie_t("", "", "", "", 5, true));
  ASSERT_GT(proxy.requestAddCookies(cookies), 0);
  // The first word is the count. The cookie itself is the six words after it, four zero lengths, 5
  // and the bool, which makes 24 of the 28 bytes.
  EXPECT_EQ(takeRequest(26).payload,
            concat({le32(1), le32(0), le32(0), le32(0), le32(0), le32(5), le32(1)}));
}

// Offsets from the start of the payload; the window number comes first, so the preferences
// record begins at 4.
TEST_F(DSCPBrowserOnBus, DefaultPreferencesGoldenBytes) {
  // The window number in front affects the layout. Field 41 ends at 452, so field 42 needs four
  // bytes of padding to reach 456. Without those first four bytes it would end at 448 and need
  // none.
  ASSERT_GT(proxy.requestSetPreferences(7, browserPreferences_t()), 0);
  std::vector<unsigned char> const expected = concat(
      {le32(7),                                         // window
       zeros(272),                                      // 1: 68 flags
       le32(0),     le32(0),     le32(0),               // 2, 3, 4 (empty string)
       le32(1),     le32(1),                            // 5 cookie mode 1, 6 true
       le32(0),     le32(0),                            // 7, 8 (empty list)
       le32(20000), le32(20000), le32(1),               // 9, 10, 11
       le32(0),     le32(0),     zeros(16), le32(0),    // 12, 13, 14 to 17, 18
       zeros(12),                                       // 19: port range
       le32(0),     le32(0),     le32(0),   le32(0),    // 20 (empty map), 21, 22 (empty list), 23
       le32(0),     le32(0),     le32(1),   le32(1),    // 24, 25, 26 true, 27 true
       le32(0),     le32(0),     le32(0),               // 28, 29, 30
       le32(0),     le32(0),     le32(0),               // 31, 32, 33
       zeros(12),                                       // 34: memory management
       le32(0),     le32(0),     le32(0),   le32(0),    // 35 to 38
       le32(0),     le32(0),     le32(0),               // 39, 40, 41 (ends at 452)
       zeros(4),    le64(0),                            // 42 aligned to 456
       le32(0),     le32(0),                            // 43, 44
       zeros(7),    zeros(1),                           // 45 at 472 (7 bytes), padding
       le32(0),     le32(0),     le32(0),   le32(0),    // 46 at 480, 47, 48, 49
       le32(0),     le32(0),     le32(0),   le32(0),    // 50 to 53
       le32(0),     zeros(2),    zeros(2),              // 54, 55 at 516 (two bytes), padding
       le32(0),     le32(0),     le32(0),   le32(0),    // 56 at 520, 57, 58, 59 (empty map)
       le32(0),     le32(0),     le32(0),   le32(0),    // 60 to 63
       le32(0),     le32(0),     le32(0),   le32(0),    // 64 to 67
       le32(0),     le32(0),     le32(0),   le32(0)});  // 68 to 71
  // Checks the hand-built expectation before it is compared, so that a miscounted row shows up as
  // a wrong size here.
  ASSERT_EQ(expected.size(), 584u);
  EXPECT_EQ(takeRequest(7).payload, expected);
}

std::vector<unsigned char> slice(std::vector<unsigned char> const& bytes, size_t from, size_t n) {
  // A range that runs past the end gives an empty vector, so a payload that is too short fails the
  // comparison and is not read out of bounds.
  if (from + n > bytes.size()) return {};
  return std::vector<unsigned char>(bytes.begin() + from, bytes.begin() + from + n);
}

// The fields whose alignment differs: the 64-bit field 42, the seven bytes of the time and
// the two bytes of the priority, each followed by a value aligned to 4 again.
TEST_F(DSCPBrowserOnBus, PreferencesAlignTheOddSizedFields) {
  browserPreferences_t prefs;
  prefs.field1.flag1 = true;
  prefs.field1.flag68 = true;
  // The length word is at 448 and "abc" with its NUL fills 452 to 455, the bytes that are padding
  // in a default record.
  prefs.field41 = "abc";  // 448 to 455
  prefs.field42 = -2;
  prefs.field45 = BrowserTime_t(0x07EA, 1, 2, 3, 4, 5);
  prefs.field46 = static_cast<eMediaPlayerType_t>(9);
  prefs.field55 = BrowserPriority_t(0xA1, 0xA2);
  prefs.field56 = true;
  ASSERT_GT(proxy.requestSetPreferences(7, prefs), 0);
  std::vector<unsigned char> const sent = takeRequest(7).payload;
  // The string's characters fill the gap before field 42: the size stays that of a default.
  ASSERT_EQ(sent.size(), 584u);
  EXPECT_EQ(slice(sent, 4, 4), le32(1));
  // Flags take four bytes each from offset 4, so flag 68 is at 4 + 67 * 4 = 272.
  EXPECT_EQ(slice(sent, 272, 4), le32(1));
  // -2 in two's complement is FE followed by seven FF bytes, in little-endian order.
  EXPECT_EQ(slice(sent, 448, 16), concat({text("abc", 0), le64(0xFFFFFFFFFFFFFFFEull)}));
  EXPECT_EQ(slice(sent, 464, 8), zeros(8));  // 43, 44
  // The year is a 16-bit value, EA 07, and five single bytes follow it. The seven bytes end at
  // 479, and one zero brings field 46 to 480.
  EXPECT_EQ(slice(sent, 472, 12),
            concat({le16(0x07EA), byte(1), byte(2), byte(3), byte(4), byte(5), zeros(1), le32(9)}));
  // Field 54 is the zero word at 512. The two priority bytes at 516 and 517 need two more so that
  // field 56 starts at 520.
  EXPECT_EQ(slice(sent, 512, 12), concat({le32(0), byte(0xA1), byte(0xA2), zeros(2), le32(1)}));
}

TEST_F(DSCPBrowserOnBus, ProxyDataMapIsWrittenInKeyOrder) {
  browserPreferences_t prefs;
  // Key 5 is inserted before key 2, while the expected bytes have key 2 first, so the order of
  // insertion cannot produce them.
  prefs.field20.insert(static_cast<eProtocolType_t>(5), ProxyData_t(true, "h5", 5, "", ""));
  prefs.field20.insert(static_cast<eProtocolType_t>(2), ProxyData_t(false, "", 2, "u", ""));
  ASSERT_GT(proxy.requestSetPreferences(0, prefs), 0);
  std::vector<unsigned char> const sent = takeRequest(7).payload;
  // Field 20 begins at 356 in a default record.
  std::vector<unsigned char> const map =
      concat({le32(2), le32(2), le32(0), le32(0), le32(2), text("u", 2), le32(0), le32(5), le32(1),
              text("h5", 1), le32(5), le32(0), le32(0)});
  EXPECT_EQ(slice(sent, 356, map.size()), map);
  // The default record already holds the four-byte count of an empty map, hence the subtraction:
  // 584 + 60 - 4 = 640. The two entries add 56 bytes, a multiple of 8, so the padding ahead of
  // field 42 stays the same. Entries of another total size could change it.
  EXPECT_EQ(sent.size(), 584u + map.size() - 4);
}

TEST_F(DSCPBrowserOnBus, ConnectionSpeedDoublesAreEightAligned) {
  deliver(0x80000011u, concat({f64(1.5), f64(-2.25)}));
  EXPECT_EQ(proxy.speed[0], 1.5);
  EXPECT_EQ(proxy.speed[1], -2.25);
  EXPECT_EQ(proxy.invalid, 0u);
  // Twelve bytes hold one double and half of the next. The first could be read, yet speed[0] stays
  // at 1.5: the callback is skipped altogether when any part of the reply fails to decode.
  deliver(0x80000011u, concat({f64(3.0), le32(0)}));  // the second double is cut short
  EXPECT_EQ(proxy.invalid, 0x80000011u);
  EXPECT_EQ(proxy.speed[0], 1.5);
}

TEST_F(DSCPBrowserOnBus, ErrorMessageAttributeIsDecoded) {
  // The word of all ones is read into a signed field and becomes -1.
  deliver(0xC0000000u, concat({le32(0xFFFFFFFFu), le32(4)}));
  EXPECT_EQ(proxy.errorMessage.field1, -1);
  EXPECT_EQ(static_cast<unsigned int>(proxy.errorMessage.field2), 4u);
  EXPECT_EQ(proxy.errorState, XPB::DATA_STATE_VALID);
}

// A peer that answers the history request with the service codec; the proxy decodes the
// answer with its own readers.
TEST_F(DSCPBrowserOnBus, HistoryRoundTripThroughTheService) {
  // 34 is the id of the history request, and 0x8000000B that of its reply. The handler must be in
  // place before the request is made, since the peer answers on receiving it.
  service.onMethod(34, [](CTestService& peer, CReceivedRequest const& request) {
    CXPBIStream in;
    request.open(in);
    int window = 0;
    DSCPBrowserServiceCodec::readRequestGetHistory(in, window);
    TKXVector<CKXString> entries;
    entries.push_back("a");
    // The empty entry checks that a string without characters still counts as an element and does
    // not upset the reading of what follows.
    entries.push_back("");
    CXPBOStream out;
    DSCPBrowserServiceCodec::writeResponseGetHistory(out, entries, window, 2);
    peer.respond(request, 0x8000000Bu, out);
  });
  ASSERT_GT(proxy.requestGetHistory(5), 0);
  // The answer is decoded on the bus thread, so the proxy's fields may be read only after this
  // wait.
  ASSERT_TRUE(settle());
  CReceivedRequest request;
  ASSERT_TRUE(service.getLastRequest(34, request));
  EXPECT_EQ(request.payload, le32(5));
  ASSERT_EQ(proxy.history.size(), 2u);
  EXPECT_EQ(proxy.history[0], "a");
  EXPECT_TRUE(proxy.history[1].isEmpty());
  EXPECT_EQ(proxy.historyCurrent, 5);
  EXPECT_EQ(proxy.historyCount, 2);
}

TEST_F(DSCPBrowserOnBus, AddCookiesResponseCarriesTheStatusList) {
  // The reply is a count of 1 and one string and enumeration pair, the layout CookieStatusReaders
  // checks, but here it passes through the proxy's dispatch to its callback.
  deliver(0x80000007u, concat({le32(1), text("c", 2), le32(2)}));
  ASSERT_EQ(proxy.cookieStatuses.size(), 1u);
  EXPECT_EQ(proxy.cookieStatuses[0].field1, "c");
  EXPECT_EQ(static_cast<unsigned int>(proxy.cookieStatuses[0].field2), 2u);
}

TEST_F(DSCPBrowserOnBus, NothingIsSentWithoutThePeer) {
  service.down();
  // Gives the proxy time to notice that the peer has left; until then it may still count as
  // connected and send.
  ASSERT_TRUE(settle());
  EXPECT_EQ(proxy.requestRunGarbageCollector(), -1);
  EXPECT_EQ(service.getRequestCount(), 0);
}

}  // namespace
