// What the page gets back: the result objects of the 19 responses, the attribute properties
// and their registrations.
#include <functional>

#include "plugins/AuxinPlugin/tests/AuxinFixture.h"

namespace {

using namespace DMMQLMAuxiliaryInput;
using namespace DMMQLMAuxiliaryInputTypes;
namespace Codec = DMMQLMAuxiliaryInputServiceCodec;
using testhost::CVariant;

// Each number and each string differs from the others, so two fields swapped on the way to the
// page change the text. The cover status has only its top bit set and must come out as 2147483648,
// not as a negative number.
tItem sampleItem() {
  return tItem("i", static_cast<eContentType>(1), "a", "b", "c", "d", "g", 2, 3,
               static_cast<eItemStatus>(4), 0x80000000u, "f", "u", "p",
               static_cast<eAudioFormat>(5), "k", "x", "m");
}
// Results are compared as text, so the order of the members counts as well as their values. A
// change to a value in sampleItem() needs the same change here.
std::string const kItemJson =
    "{\"itemID\":\"i\",\"contentType\":1,\"name1\":\"a\",\"name2\":\"b\",\"name3\":\"c\","
    "\"name4\":\"d\",\"genre\":\"g\",\"trackNumber\":2,\"trackLength\":3,\"status\":4,"
    "\"coverStatus\":2147483648,\"fileURL\":\"f\",\"coverURL\":\"u\",\"coverPath\":\"p\","
    "\"audioFormat\":5,\"collectionID\":\"k\",\"data\":\"x\",\"bookmarks\":\"m\"}";

// Builds the 256-bit column mask that the metadata responses carry. Bits must lie in 0 to 255: the
// index is not checked, and bit 256 would go to byte 32, one past the end. An empty list gives a
// mask that names no column.
CKXBuffer maskOf(std::vector<unsigned int> const& bits) {
  CKXBuffer mask(32);
  // Bit n sits in byte n / 8, counted from the least significant end. Bits 1 and 4 both go to byte
  // 0 and make 0x02 | 0x10 = 0x12; bit 255 goes to byte 31 as 0x80. The |= keeps bits set earlier
  // in the same byte, and a repeated bit changes nothing.
  for (unsigned int bit : bits)
    mask.getData()[bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
  return mask;
}

// The test of the responses scripts single answers through peer(), while the attribute tests use
// the fixture's music(). Both stand under the library's role, and no test here uses the two
// together.
class AuxinAnswersTest : public AuxinFixture {
 protected:
  CTestService& peer() { return service(SERVICE_NAME, CSimulatedMusic::libraryRole()); }
  // Registers `callback` with `userData` through the page's method.
  int registerOn(char const* method, CJSFunction* callback, CVariant const& userData) {
    // Returns the handle that the unregister methods take back, or -1 when the callback is null.
    // The tests count on the handles starting at 1 in each of them.
    return call(mPlugin, method, {CVariant(callback), userData}).toInt();
  }
  // A registration's callback gets its userData inside the one object read here, unlike a
  // request's callback, whose answer is a separate argument. The test for zero calls keeps
  // callCount() - 1 from wrapping around and gives a failed comparison a readable text.
  std::string lastArgument(CJSFunction const* callback) {
    return callback->callCount() == 0 ? "<not called>"
                                      : json(argument(callback, callback->callCount() - 1));
  }
  // Publishes the scenario and waits until the page has it.
  void publish(SMusicScenario const& scenario) {
    // For a service that is already up. Before musicUp() a plain setScenario() is enough, since
    // the values go out when the service comes up.
    music().setScenario(scenario);
    settle();
  }
};

// The rows run in turn against one page and one service. Each scripts the answer to its request
// id, calls the method and compares the complete text the callback gets, so a missing, extra or
// reordered member fails. The response id is a column of its own because it does not always share
// the method's name: SetSkipMode is answered with the plain request result.
TEST_F(AuxinAnswersTest, EachResponseBecomesItsResultObject) {
  struct {
    char const* method;
    unsigned int requestId;
    unsigned int responseId;
    // Fills the response body through the service codec. Each lambda has a type of its own, and
    // std::function gives the rows one common field for them.
    std::function<void(CXPBOStream&)> write;
    // Just the inner object; the loop puts the envelope with errorCode 0 around it.
    std::string result;
  } const rows[] = {
      // Mask answers: bits 1 and 4 with four cells give two rows; three cells no layout.
      {"GetMetadata", UPD_ID_requestGetMetadata, UPD_ID_responseGetMetadata,
       [](CXPBOStream& out) {
         // Cells run row by row and take the set bits in ascending order as names: a goes under 1,
         // b under 4, then c opens the second row under 1. The bit numbers reach the page as
         // strings, both in the mask list and as member names.
         Codec::writeResponseGetMetadata(out, 0, 2, maskOf({1, 4}),
                                         listOf<CKXString>({"a", "b", "c", "d"}));
       },
       "{\"resultCode\":0,\"numberResult\":2,\"resultDataMask\":[\"1\",\"4\"],"
       "\"mediaData\":[{\"1\":\"a\",\"4\":\"b\"},{\"1\":\"c\",\"4\":\"d\"}]}"},
      {"GetMetadata", UPD_ID_requestGetMetadata, UPD_ID_responseGetMetadata,
       [](CXPBOStream& out) {
         // Three cells do not divide into rows of two, so mediaData as a whole is null instead of
         // one full and one partial row. The other members still arrive.
         Codec::writeResponseGetMetadata(out, 0, 1, maskOf({1, 4}),
                                         listOf<CKXString>({"a", "b", "c"}));
       },
       "{\"resultCode\":0,\"numberResult\":1,\"resultDataMask\":[\"1\",\"4\"],\"mediaData\":null}"},
      // No column names: one cell has no place (null), no cells make no rows.
      {"GetMetadata", UPD_ID_requestGetMetadata, UPD_ID_responseGetMetadata,
       [](CXPBOStream& out) {
         Codec::writeResponseGetMetadata(out, 0, 1, maskOf({}), listOf<CKXString>({"a"}));
       },
       "{\"resultCode\":0,\"numberResult\":1,\"resultDataMask\":[],\"mediaData\":null}"},
      {"GetMetadata", UPD_ID_requestGetMetadata, UPD_ID_responseGetMetadata,
       [](CXPBOStream& out) {
         Codec::writeResponseGetMetadata(out, 0, 0, maskOf({}), TKXVector<CKXString>());
       },
       "{\"resultCode\":0,\"numberResult\":0,\"resultDataMask\":[],\"mediaData\":[]}"},
      // u32 values of 2^31 and more stay positive.
      {"QueryMetadata", UPD_ID_requestQueryMetadata, UPD_ID_responseQueryMetadata,
       [](CXPBOStream& out) {
         // Bits 0 and 255 are the two ends of the mask, 0x01 in byte 0 and 0x80 in byte 31, so a
         // scan that stops short loses a column. The total is signed, unlike the two numbers
         // before it, and stays -1.
         Codec::writeResponseQueryMetadata(out, 0x80000000u, 0xFFFFFFFFu, -1, maskOf({0, 255}),
                                           listOf<CKXString>({"x", "y"}));
       },
       "{\"resultCode\":2147483648,\"queryID\":4294967295,\"totalNumberResult\":-1,"
       "\"resultDataMask\":[\"0\",\"255\"],\"mediaData\":[{\"0\":\"x\",\"255\":\"y\"}]}"},
      {"GetContentForDeletion", UPD_ID_requestGetContentForDeletion,
       UPD_ID_responseGetContentForDeletion,
       [](CXPBOStream& out) {
         // The provider is unsigned too: with all 32 bits set it must give 4294967295 and not -1.
         Codec::writeResponseGetContentForDeletion(out, 0, listOf({tUniqueID("c", 0xFFFFFFFFu)}));
       },
       "{\"resultCode\":0,\"channelIDList\":[{\"objectID\":\"c\",\"providerID\":4294967295}]}"},
      {"GetCacheStatus", UPD_ID_requestGetCacheStatus, UPD_ID_responseGetCacheStatus,
       [](CXPBOStream& out) { Codec::writeResponseGetCacheStatus(out, 0, 10, -3); },
       "{\"resultCode\":0,\"overallCapacity\":10,\"remainingCapacity\":-3}"},
      {"GetObject", UPD_ID_requestGetObject, UPD_ID_responseGetObject,
       [](CXPBOStream& out) { Codec::writeResponseGetObject(out, 0, true, "o"); },
       "{\"resultCode\":0,\"exists\":true,\"object\":\"o\"}"},
      {"SetSkipMode", UPD_ID_requestSetSkipMode, UPD_ID_responseRequestResult,
       [](CXPBOStream& out) { Codec::writeResponseRequestResult(out, 5); }, "{\"resultCode\":5}"},
      {"GetContentAvailability", UPD_ID_requestGetContentAvailability,
       UPD_ID_responseGetContentAvailability,
       [](CXPBOStream& out) {
         Codec::writeResponseGetContentAvailability(out, 0, listOf({sampleItem()}));
       },
       "{\"resultCode\":0,\"itemList\":[" + kItemJson + "]}"},
      {"GetContentAvailability2", UPD_ID_requestGetContentAvailability2,
       UPD_ID_responseGetContentAvailability2,
       [](CXPBOStream& out) { Codec::writeResponseGetContentAvailability2(out, 0, TItemList()); },
       "{\"resultCode\":0,\"itemList\":[]}"},
      {"GetContentObjectMetadata", UPD_ID_requestGetContentObjectMetadata,
       UPD_ID_responseGetContentObjectMetadata,
       [](CXPBOStream& out) { Codec::writeResponseGetContentObjectMetadata(out, 0, sampleItem()); },
       "{\"resultCode\":0,\"item\":" + kItemJson + "}"},
      {"GetChannelTracklist", UPD_ID_requestGetChannelTracklist, UPD_ID_responseGetChannelTracklist,
       [](CXPBOStream& out) {
         // A result code of 1 does not empty the list, and two equal items stay two entries.
         Codec::writeResponseGetChannelTracklist(out, 1, listOf({sampleItem(), sampleItem()}));
       },
       "{\"resultCode\":1,\"itemList\":[" + kItemJson + "," + kItemJson + "]}"},
      {"GetListIndex", UPD_ID_requestGetListIndex, UPD_ID_responseGetListIndex,
       [](CXPBOStream& out) {
         Codec::writeResponseGetListIndex(out, 0, listOf({tCharacterIndex("M", 4)}));
       },
       "{\"resultCode\":0,\"indexList\":[{\"character\":\"M\",\"index\":4}]}"},
      {"SetPlaylist", UPD_ID_requestSetPlaylist, UPD_ID_responseSetPlaylist,
       [](CXPBOStream& out) {
         // The service sends bare numbers, and each becomes an object with a single objectID
         // member.
         Codec::writeResponseSetPlaylist(out, 0, listOf({2, 7}));
       },
       "{\"resultCode\":0,\"failedPosList\":[{\"objectID\":2},{\"objectID\":7}]}"},
      // A version above 2^53 arrives as the nearest double.
      {"GetChannelMetadata", UPD_ID_requestGetChannelMetadata, UPD_ID_responseGetChannelMetadata,
       [](CXPBOStream& out) {
         // The version is 2^53 + 1, halfway between the doubles 9007199254740992 and
         // 9007199254740994; the tie goes to the even mantissa, which is the lower one. The item
         // list is passed before the cover URIs but comes last in the result object.
         Codec::writeResponseGetChannelMetadata(
             out, 0,
             tChannel("ch", static_cast<eChannelType>(2), "n", 9007199254740993ull,
                      listOf({sampleItem()}), "L", "M", "S", 6));
       },
       "{\"resultCode\":0,\"channel\":{\"channelID\":\"ch\",\"type\":2,\"name\":\"n\","
       "\"version\":9007199254740992,\"coverartLargeURI\":\"L\",\"coverartMediumURI\":\"M\","
       "\"coverartSmallURI\":\"S\",\"amountForPlayback\":6,\"itemList\":[" +
           kItemJson + "]}}"},
      {"GetSongsPlayedinLum", UPD_ID_requestGetSongsPlayedinLum, UPD_ID_responseGetSongsPlayedinLum,
       [](CXPBOStream& out) {
         Codec::writeResponseGetSongsPlayedinLum(out, 0,
                                                 listOf({tHistoryItem("t", "s", "e", 1, 2)}));
       },
       "{\"resultCode\":0,\"trackPlayList\":[{\"trackGuid\":\"t\",\"startDate\":\"s\","
       "\"endDate\":\"e\",\"playDuration\":1,\"lastPosition\":2}]}"},
      {"CheckOfflineAvailabilityOfChannels", UPD_ID_requestCheckOfflineAvailabilityOfChannels,
       UPD_ID_responseCheckOfflineAvailabilityOfChannels,
       [](CXPBOStream& out) {
         // A channel without items keeps its entry and gets an empty array, not null.
         Codec::writeResponseCheckOfflineAvailabilityOfChannels(
             out, 0,
             listOf({tChannelItemList("c1", listOf<CKXString>({"a", "b"})),
                     tChannelItemList("c2", TKXVector<CKXString>())}));
       },
       "{\"resultCode\":0,\"channelItemIdList\":[{\"channelID\":\"c1\",\"itemIDList\":[\"a\","
       "\"b\"]},{\"channelID\":\"c2\",\"itemIDList\":[]}]}"},
      {"GetPlaylist", UPD_ID_requestGetPlaylist, UPD_ID_responseGetPlaylist,
       [](CXPBOStream& out) { Codec::writeResponseGetPlaylist(out, 0, listOf({sampleItem()})); },
       "{\"resultCode\":0,\"itemList\":[" + kItemJson + "]}"},
      {"GetNextRandomSong", UPD_ID_requestGetNextRandomSong, UPD_ID_responseGetNextRandomSong,
       [](CXPBOStream& out) { Codec::writeResponseGetNextRandomSong(out, 0, tItem()); },
       "{\"resultCode\":0,\"item\":{\"itemID\":\"\",\"contentType\":0,\"name1\":\"\",\"name2\":"
       "\"\",\"name3\":\"\",\"name4\":\"\",\"genre\":\"\",\"trackNumber\":0,\"trackLength\":0,"
       "\"status\":0,\"coverStatus\":0,\"fileURL\":\"\",\"coverURL\":\"\",\"coverPath\":\"\","
       "\"audioFormat\":0,\"collectionID\":\"\",\"data\":\"\",\"bookmarks\":\"\"}}"},
      {"GetFingerprint", UPD_ID_requestGetFingerprint, UPD_ID_responseGetFingerprint,
       [](CXPBOStream& out) { Codec::writeResponseGetFingerprint(out, 0, "ff"); },
       "{\"resultCode\":0,\"fingerprint\":\"ff\"}"},
      {"GetEntertainmentAPIVersion", UPD_ID_requestGetEntertainmentAPIVersion,
       UPD_ID_responseGetEntertainmentAPIVersion,
       [](CXPBOStream& out) { Codec::writeResponseGetEntertainmentAPIVersion(out, 0, "6.1"); },
       "{\"resultCode\":0,\"version\":\"6.1\"}"},
  };
  // The service has to be up before the first request so that there is a receiver for it, and it
  // stays up for all rows.
  bringUp(peer());
  // Every property the methods read: each request is sent.
  CVariant const properties = object({{"requestID", "r"},
                                      {"key", "k"},
                                      {"itemIDList", array({"a"})},
                                      {"providerID", 1},
                                      {"userID", "u"},
                                      {"itemID", "i"},
                                      {"channelID", "c"},
                                      {"channelIDList", array({"c"})},
                                      {"startPos", 0},
                                      {"numberResults", 1},
                                      {"queryID", 1},
                                      {"requiredCapacity", 1},
                                      {"skipMode", 1},
                                      {"fingerprintLength", 2},
                                      {"start", 0},
                                      {"numberResult", 1},
                                      {"maxNumberResults", 1},
                                      {"resultDataMask", array({})},
                                      {"filterDataMask", array({})},
                                      {"filterData", array({})}});
  for (auto const& row : rows) {
    SCOPED_TRACE(row.method);
    // A new stream for each row, as one kept across rows would still hold the bytes of the row
    // before.
    CXPBOStream payload;
    row.write(payload);
    // The answer is scripted before the request goes out, so it is in place when the service sees
    // the request. Several rows share the GetMetadata id, so each sets its own payload just before
    // its call.
    peer().respondTo(row.requestId, row.responseId, payload);
    CJSFunction* callback = request(row.method, properties);
    // The answer comes later than the call. ASSERT ends the test on a timeout, because answer()
    // would otherwise read a call that never came.
    ASSERT_TRUE(waitForCalls(callback));
    // The outer errorCode is 0 in every row, also where the service's resultCode is 5 or
    // 2147483648: a refusal by the service is not an error of the transfer.
    EXPECT_EQ("{\"result\":" + row.result + ",\"errorCode\":0}", json(answer(callback)));
  }
}

// Follows one property from no value, through its first update, to a registration that comes after
// it.
TEST_F(AuxinAnswersTest, TrackTimeRegistrationsGetTheStoredProperty) {
  CVariant const u = object({{"id", "u"}});
  CVariant const v = object({{"id", "v"}});
  CJSFunction* f = newCallback();
  CJSFunction* g = newCallback();
  // No value yet: the registration is not called.
  EXPECT_EQ(1, registerOn("registerTrackTime", f, u));
  EXPECT_EQ(0u, f->callCount());
  SMusicScenario scenario;
  scenario.trackTime = tTrackTime(5, 200);
  // Set before the service comes up, so that 5 of 200 is the first track time the page sees.
  music().setScenario(scenario);
  musicUp();
  ASSERT_TRUE(waitForCalls(f));
  std::string const stored =
      "{\"userData\":{\"id\":\"u\"},\"result\":{\"current\":5,\"total\":200},\"errorCode\":0}";
  EXPECT_EQ(stored, lastArgument(f));
  // The callback's argument and the property have the same text, userData included: the property
  // holds the object made for the registration, not just the bare value.
  EXPECT_EQ(stored, json(property(mPlugin, "TrackTime")));
  // A later registration is called at once with the property as last stored: u, not v.
  EXPECT_EQ(2, registerOn("registerTrackTime", g, v));
  // There is no wait here, so the call has to happen within registerTrackTime itself.
  EXPECT_EQ(stored, lastArgument(g));
}

TEST_F(AuxinAnswersTest, HandlesAreSharedAndAFailedRegistrationUsesOneUp) {
  // The null callback is turned down with -1, yet the call takes handle 1 from the counter.
  EXPECT_EQ(-1, registerOn("registerPlayerStatus", nullptr, CVariant::null()));
  CJSFunction* f = newCallback();
  // The first good handle is therefore 2. One counter serves these attributes together, so 3 and 4
  // follow for the other two, and the same function may be registered under several attributes.
  EXPECT_EQ(2, registerOn("registerPlayerStatus", f, CVariant::null()));
  EXPECT_EQ(3, registerOn("registerDownloadStatus", f, CVariant::null()));
  EXPECT_EQ(4, registerOn("registerCurrentAudioFileInfo", f, CVariant::null()));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_AuxinPlugin registerPlayerStatus: Error - null CallbackFunction. Not successful "
      "registering"));
}

// The mode tells whether the service is up, so it has a value from the start, even before any
// service exists. That is why a registration is called at once here, while one for TrackTime has
// to wait for the first update.
TEST_F(AuxinAnswersTest, AppEnabledModeFollowsTheServiceForEveryRegistration) {
  CJSFunction* a = newCallback();
  CJSFunction* b = newCallback();
  EXPECT_EQ(1, registerOn("registerAppEnabledMode", a, object({{"id", "a"}})));
  EXPECT_EQ("{\"userData\":{\"id\":\"a\"},\"result\":{\"AppEnabledMode\":false},\"errorCode\":0}",
            lastArgument(a));
  // Registering calls every registration with the current mode.
  EXPECT_EQ(2, registerOn("registerAppEnabledMode", b, object({{"id", "b"}})));
  // a was called for its own registration and again for that of b, which has had one call so far.
  EXPECT_EQ(2u, a->callCount());
  EXPECT_EQ(1u, b->callCount());
  struct {
    bool up;
    char const* mode;
  } const steps[] = {{true, "true"}, {false, "false"}, {true, "true"}};
  // Counts the calls of a, which stays one ahead of b because it was registered first. Over the
  // three steps it goes to 3, 4 and 5, and b's count goes to 2, 3 and 4.
  size_t calls = 2;
  for (auto const& step : steps) {
    SCOPED_TRACE(step.mode);
    if (step.up) {
      musicUp();
    } else {
      musicDown();
    }
    ++calls;
    // The counts are totals since registration, so a call left over from an earlier step cannot
    // satisfy the wait.
    ASSERT_TRUE(waitForCalls(a, calls));
    ASSERT_TRUE(waitForCalls(b, calls - 1));
    std::string const result = std::string("\"result\":{\"AppEnabledMode\":") + step.mode + "}";
    EXPECT_EQ("{\"userData\":{\"id\":\"a\"}," + result + ",\"errorCode\":0}", lastArgument(a));
    EXPECT_EQ("{\"userData\":{\"id\":\"b\"}," + result + ",\"errorCode\":0}", lastArgument(b));
  }
  // Unregistered, a is not called again; the property goes on.
  call(mPlugin, "unregisterAppEnabledMode", {CVariant(1)});
  musicDown();
  // b goes from 4 calls to 5, the present value of calls. Waiting for b shows that the mode change
  // has arrived, so a still standing at 5 was left out and is not merely late.
  ASSERT_TRUE(waitForCalls(b, calls));
  EXPECT_EQ(calls, a->callCount());
  EXPECT_EQ("{\"userData\":{\"id\":\"b\"},\"result\":{\"AppEnabledMode\":false},\"errorCode\":0}",
            json(property(mPlugin, "AppEnabledMode")));
}

// Handles come from a shared counter, but each attribute looks only among its own registrations.
// The trace tells three outcomes apart: a handle unknown to the attribute, a success, and an
// attribute with no registration left.
TEST_F(AuxinAnswersTest, UnregisterFindsHandlesOnlyInItsOwnAttribute) {
  CJSFunction* f = newCallback();
  // track becomes 1 and player 2, the handles that the messages below name.
  int const track = registerOn("registerTrackTime", f, CVariant::null());
  int const player = registerOn("registerPlayerStatus", f, CVariant::null());
  // Drops what the registrations traced. One clearing is enough, since the four messages checked
  // below all differ and an earlier one cannot pass for a later one.
  mTrace.clear();
  call(mPlugin, "unregisterTrackTime", {CVariant(player)});
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_AuxinPlugin unRegisterAttributeCBData: error - there is no registered callback "
      "with RegisterHandle=2 for attributeId=0xc0000002"));
  call(mPlugin, "unregisterTrackTime", {CVariant(track)});
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_AuxinPlugin unRegisterAttributeCBData: attributeId=0xc0000002 with "
      "RegisterHandle=1 successfully unregistered"));
  // The same handle again gives the other error: with its only registration gone, TrackTime has
  // nothing to search, and the message names no handle.
  call(mPlugin, "unregisterTrackTime", {CVariant(track)});
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_AuxinPlugin unRegisterAttributeCBData: error - there were no registration for "
      "attributeId=0xc0000002"));
  // The PlayerStatus registration is still there.
  call(mPlugin, "unregisterPlayerStatus", {CVariant(player)});
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_AuxinPlugin unRegisterAttributeCBData: attributeId=0xc0000003 with "
      "RegisterHandle=2 successfully unregistered"));
}

// No callback is registered, so the registrable attributes store null as userData. Everything is
// checked through the properties alone.
TEST_F(AuxinAnswersTest, AttributeValuesBecomeTheirProperties) {
  SMusicScenario scenario;
  // 0x80000000 and 255 must arrive as positive numbers, while -1 as the amount loaded stays
  // negative. The 7 shows up as errorCode inside the result and leaves the outer errorCode at 0.
  scenario.downloadStatus =
      tDownloadStatus("d1", 0x80000000u, static_cast<eItemStatus>(3), 255, -1, 9, true, 7, 404);
  scenario.playerStatus = static_cast<ePlayerStatus>(2);
  scenario.fingerprintStatus = 0xFFFFFFFFu;
  scenario.skipMode = 3;
  scenario.repeatMode = 1;
  scenario.combiListMode = tCombiListMode(4, 5);
  // The speed has to be read as signed, and the mode on the next line as unsigned.
  scenario.playbackSpeed = -20;
  scenario.playbackMode = 0x80000000u;
  // Position 1 makes track2 the current item. The scenario sets no track time, and the total
  // expected below is 200, equal to the trackLength of that track.
  scenario.playlistPos = 1;
  music().setScenario(scenario);
  // The loop below reads the properties without a wait of its own, so the values must have arrived
  // when this returns.
  musicUp();
  std::string const track2 =
      "{\"itemID\":\"track2\",\"contentType\":1,\"name1\":\"Open Road\",\"name2\":\"The "
      "Simulators\",\"name3\":\"Simulated Album\",\"name4\":\"\",\"genre\":\"Pop\",\"trackNumber\":"
      "2,\"trackLength\":200,\"status\":1,\"coverStatus\":0,\"fileURL\":\"\",\"coverURL\":\"\","
      "\"coverPath\":\"\",\"audioFormat\":1,\"collectionID\":\"album1\",\"data\":\"\","
      "\"bookmarks\":\"\"}";
  // The comparison also fixes the member order, which differs between the two groups: userData
  // comes first in the registrable attributes and last in the others. AppEnabledMode stands at the
  // end of the table but has the registrable layout.
  struct {
    char const* name;
    std::string value;
  } const cases[] = {
      // Registrable: {userData, result, errorCode}.
      {"DownloadStatus",
       "{\"userData\":null,\"result\":{\"itemID\":\"d1\",\"providerID\":2147483648,\"status\":3,"
       "\"progress\":255,\"amountLoaded\":-1,\"amountTotal\":9,\"amountPlaybackReached\":true,"
       "\"errorCode\":7,\"httpErrorCode\":404},\"errorCode\":0}"},
      {"CurrentAudioFileInfo", "{\"userData\":null,\"result\":{\"itemInfo\":" + track2 +
                                   ",\"playlistPos\":1},\"errorCode\":0}"},
      {"TrackTime", "{\"userData\":null,\"result\":{\"current\":0,\"total\":200},\"errorCode\":0}"},
      {"PlayerStatus", "{\"userData\":null,\"result\":{\"PlayerStatus\":2},\"errorCode\":0}"},
      // Property only: {result, errorCode, userData} once updated.
      {"FingerprintStatus",
       "{\"result\":{\"FingerprintStatus\":4294967295},\"errorCode\":0,\"userData\":null}"},
      {"SkipMode", "{\"result\":{\"SkipMode\":3},\"errorCode\":0,\"userData\":null}"},
      {"RepeatMode", "{\"result\":{\"RepeatMode\":1},\"errorCode\":0,\"userData\":null}"},
      {"CombiListMode",
       "{\"result\":{\"combilistMode\":4,\"combilistModeLUM\":5},\"errorCode\":0,\"userData\":"
       "null}"},
      {"PlaybackSpeed", "{\"result\":{\"PlaybackSpeed\":-20},\"errorCode\":0,\"userData\":null}"},
      {"PlaybackMode",
       "{\"result\":{\"PlaybackMode\":2147483648},\"errorCode\":0,\"userData\":null}"},
      {"AppEnabledMode",
       "{\"userData\":null,\"result\":{\"AppEnabledMode\":true},\"errorCode\":0}"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(c.value, json(property(mPlugin, c.name))) << c.name;
  }
}

// Each stored registration stores the property once: the page's notification fires per
// registration, and a property-only attribute calls no registration.
TEST_F(AuxinAnswersTest, PropertyNotificationsFireOncePerStoredRegistration) {
  CJSFunction* f = newCallback();
  CJSFunction* g = newCallback();
  registerOn("registerTrackTime", f, object({{"id", "f"}}));
  registerOn("registerTrackTime", g, object({{"id", "g"}}));
  CJSFunction* watcher = newCallback();
  CJSFunction* skip = newCallback();
  // The watchers count how often the property is stored, whereas f and g count the calls of their
  // registrations.
  call(mPlugin, "addNotificationOnPropertyUpdate", {CVariant("TrackTime"), CVariant(watcher)});
  call(mPlugin, "addNotificationOnPropertyUpdate", {CVariant("SkipMode"), CVariant(skip)});
  // Brings in the first values. The calls they cause are wiped afterwards, so the counts below
  // belong to the single publish() alone.
  musicUp();
  // One update of every attribute from here.
  for (CJSFunction* callback : {f, g, watcher, skip}) callback->clearCalls();
  SMusicScenario scenario;
  scenario.trackTime = tTrackTime(0, 200);
  publish(scenario);
  ASSERT_TRUE(waitForCalls(g));
  // One update makes two stores, first the object for f and then the one for g.
  EXPECT_EQ(2u, watcher->callCount());
  // The last registration's object stays as the property.
  EXPECT_EQ(
      "{\"userData\":{\"id\":\"g\"},\"result\":{\"current\":0,\"total\":200},\"errorCode\":0}",
      json(property(mPlugin, "TrackTime")));
  // SkipMode has no registrations and is still stored once per update. The scenario does not set
  // it, yet it is published along with the rest.
  EXPECT_EQ(1u, skip->callCount());
  EXPECT_EQ(1u, f->callCount());
}

// The service publishes values in a state other than valid.
TEST_F(AuxinAnswersTest, InvalidStatesGiveBitSixteenAndStillCallTheRegistrations) {
  CJSFunction* f = newCallback();
  registerOn("registerDownloadStatus", f, object({{"id", "f"}}));
  SMusicScenario scenario;
  // One attribute with a registration and one without, so that both ways of storing meet the
  // invalid state. f is registered before the service comes up and gets this state as its first
  // call.
  scenario.attributes[UPD_ID_DownloadStatus] = {true, XPB::DATA_STATE_INVALID};
  scenario.attributes[UPD_ID_SkipMode] = {true, XPB::DATA_STATE_INVALID};
  music().setScenario(scenario);
  musicUp();
  ASSERT_TRUE(waitForCalls(f));
  // The value gives way to null, but userData still comes through, so the callback can tell which
  // registration the error belongs to.
  EXPECT_EQ("{\"userData\":{\"id\":\"f\"},\"result\":null,\"errorCode\":16}", lastArgument(f));
  EXPECT_EQ("{\"result\":null,\"errorCode\":16,\"userData\":null}",
            json(property(mPlugin, "SkipMode")));
  // The state number 1 appears in the trace only; the page sees 16 in its place.
  EXPECT_TRUE(
      mTrace.containsText("Vor_FK_AuxinPlugin onDownloadStatus_Update: error - DataStateType = 1"));
  // A valid value again.
  scenario.attributes.clear();
  // This depends on the clearing above: with the entry for SkipMode still there, the 2 would go
  // out in the invalid state again.
  scenario.skipMode = 2;
  publish(scenario);
  EXPECT_EQ("{\"result\":{\"SkipMode\":2},\"errorCode\":0,\"userData\":null}",
            json(property(mPlugin, "SkipMode")));
}

}  // namespace
