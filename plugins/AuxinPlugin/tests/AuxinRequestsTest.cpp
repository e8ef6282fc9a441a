// The request methods end to end: page call, test browser, invokers, the simulated music
// service (or a plain peer), and back.
#include <math.h>

#include <functional>
#include <sstream>
#include <tuple>

#include "common/Framework/CPlugin.h"
#include "common/Framework/CScriptableObjectBase.h"
#include "common/XPB/core/CXPBClientConnection.h"
#include "platform/xpb/CXPBConnection.h"
#include "plugins/AuxinPlugin/tests/AuxinFixture.h"

namespace {

using namespace DMMQLMAuxiliaryInput;
using namespace DMMQLMAuxiliaryInputTypes;
namespace Codec = DMMQLMAuxiliaryInputServiceCodec;
using TestHost::CVariant;

// Decoded arguments as one text, joined by "|".
std::string text(CKXString const& value) {
  return value.c_str();
}
std::string text(int value) {
  return std::to_string(value);
}
std::string text(unsigned int value) {
  return std::to_string(value);
}
// Wide enough for the 64-bit channel version, whose largest value, 18446744073709551615, is among
// the expected texts.
std::string text(unsigned long long value) {
  return std::to_string(value);
}
std::string text(bool value) {
  return value ? "true" : "false";
}
// Limited to enums, so strings, numbers and structs keep their own overloads. The value goes
// through unsigned int, so an enum holding -1 reads 4294967295.
template <typename E, typename = typename std::enable_if<std::is_enum<E>::value>::type>
std::string text(E value) {
  return std::to_string(static_cast<unsigned int>(value));
}
// Joins the fields in one fixed order, so two exchanged fields change the text. An empty string
// still leaves its colon, which keeps the later fields in place.
std::string text(tItem const& i) {
  std::ostringstream out;
  out << i.itemID.c_str() << ":" << i.contentType << ":" << i.name1.c_str() << ":"
      << i.name2.c_str() << ":" << i.name3.c_str() << ":" << i.name4.c_str() << ":"
      << i.genre.c_str() << ":" << i.trackNumber << ":" << i.trackLength << ":" << i.status << ":"
      << i.coverStatus << ":" << i.fileURL.c_str() << ":" << i.coverURL.c_str() << ":"
      << i.coverPath.c_str() << ":" << i.audioFormat << ":" << i.collectionID.c_str() << ":"
      << i.data.c_str() << ":" << i.bookmarks.c_str();
  return out.str();
}
// Written as object, slash, provider: "c1" with provider 1 reads c1/1, and a provider of -1 reads
// 4294967295 because the field is unsigned.
std::string text(tUniqueID const& id) {
  return std::string(id.objectID.c_str()) + "/" + std::to_string(id.providerID);
}
// A mask as its set bit numbers.
std::string text(CKXBuffer const& mask) {
  // The byte count comes first, so an empty mask of 32 bytes, mask32{}, differs from a buffer of
  // no bytes, mask0{}.
  std::string out = "mask" + std::to_string(mask.getSize()) + "{";
  for (unsigned int bit = 0; bit < mask.getSize() * 8; ++bit) {
    // Bit n is bit n % 8 of byte n / 8, lowest bit first. Each number brings its own comma, so
    // bits 1 and 4 read mask32{1,4,} with a comma at the end.
    if ((mask.getData()[bit / 8] & (1u << (bit % 8))) != 0) out += std::to_string(bit) + ",";
  }
  return out + "}";
}
// The call for an element picks the overload of its type. A template finds just the overloads
// declared above it and those in the namespaces of its argument types, so a new element type needs
// its overload before this point.
template <typename T>
std::string text(TKXVector<T> const& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) out += (i > 0 ? "," : "") + text(list[i]);
  return out + "]";
}
// The item list appears in brackets through the list template. amountForPlayback comes last here,
// although the page object in the table below names it before the cover art.
std::string text(tChannel const& c) {
  return text(c.channelID) + ":" + text(c.type) + ":" + text(c.name) + ":" + text(c.version) + ":" +
         text(c.itemList) + ":" + text(c.coverartLargeURI) + ":" + text(c.coverartMediumURI) + ":" +
         text(c.coverartSmallURI) + ":" + text(c.amountForPlayback);
}
// Ends the recursion of the template below, and has to be declared before it to be found there.
std::string join() {
  return "";
}
// Takes one argument off the front and joins the rest by recursion. An empty tail alone does not
// mean that nothing follows: for "a" and "" the tail is empty but one argument is left, so the
// result is "a|" and the empty last argument stays visible.
template <typename T, typename... R>
std::string join(T const& first, R const&... rest) {
  std::string const tail = join(rest...);
  return text(first) + (tail.empty() && sizeof...(R) == 0 ? "" : "|" + tail);
}

// Turns the argument stream of one received request into the text that a table row expects.
typedef std::function<std::string(CXPBIStream&)> Decode;

// Reads a request's arguments with the codec's reader and joins them in order.
template <typename... A>
Decode decoded(void (*read)(CXPBIStream const&, A&...)) {
  // The argument types are deduced from the reader's own signature, so the tuple has one slot for
  // each value it reads. The first apply passes the slots by reference to be filled, the second
  // joins them in the same order.
  return [read](CXPBIStream& in) {
    // The braces zero the numbers, so a value the reader leaves alone shows as 0 and not as random
    // memory.
    std::tuple<A...> values{};
    std::apply([&](A&... a) { read(in, a...); }, values);
    return std::apply([](A const&... a) { return join(a...); }, values);
  };
}

class AuxinRequestsTest : public AuxinFixture {
 protected:
  // What the service received for the request, decoded.
  std::string received(unsigned int requestId, Decode const& decode) {
    // Looks up the last request with this id, so a test that sends the same id several times has
    // to wait for one answer before it sends the next.
    CReceivedRequest request;
    // Returns a text that no decoder produces, so a request that never arrived fails the
    // comparison with a readable message.
    if (!music().getLastRequest(requestId, request)) return "<not received>";
    CXPBIStream in;
    request.open(in);
    return decode(in);
  }
  // A plain peer under the library's role, for answers in an order of the test's choosing.
  CTestService& peer() { return service(SERVICE_NAME, CSimulatedMusic::libraryRole()); }
};

// What item("i1") looks like after the trip to the service: 18 fields in the order of text(tItem).
// The 2 and 3 after the length 180 are status and coverStatus, and the final b is the bookmarks.
std::string const kItem = "i1:1:n1:n2:n3:n4:g:7:180:2:3:f:c:p:4:col:d:b";

// Sends each row through the page method, lets the simulated service answer, then decodes what the
// service recorded and compares it as one text. The values within a row mostly differ, so
// arguments sent in the wrong order show up.
TEST_F(AuxinRequestsTest, EveryRequestReachesTheServiceWithItsArgumentsInOrder) {
  musicUp();
  CVariant const ids = array({"a", "b"});
  // One request: the page's method name, the id it has at the service, the property object, the
  // reader for its arguments and the text they must give.
  struct SRow {
    char const* method;
    unsigned int requestId;
    CVariant properties;
    Decode decode;
    std::string sent;
  };
  // The rows stand in the order of kRequestMethods, which the loop checks by index. Where the
  // argument is unsigned, a page value of -1 is expected as 4294967295. Signed arguments keep
  // their sign, such as the capacity of -5. The channel version 12345.9 loses its fraction and
  // arrives as 12345.
  std::vector<SRow> const rows = {
      {"SetCurrentUser", UPD_ID_requestSetCurrentUser,
       object({{"userID", "u"},
               {"providerID", -1},
               {"autoLoginIsActive", true},
               {"logonAction", 3},
               {"requestID", "r"}}),
       decoded(&Codec::readRequestSetCurrentUser), "u|4294967295|true|3|r"},
      {"DeleteContent", UPD_ID_requestDeleteContent,
       object({{"itemIDList", ids}, {"providerID", 2}, {"requestID", "r"}}),
       decoded(&Codec::readRequestDeleteContent), "[a,b]|2|r"},
      {"DeleteChannels", UPD_ID_requestDeleteChannels,
       object({{"channelIDList", array({object({{"objectID", "c1"}, {"providerID", 1}}),
                                        object({{"objectID", "c2"}, {"providerID", -1}})})},
               {"deleteMode", 2},
               {"requestID", "r"}}),
       decoded(&Codec::readRequestDeleteChannels), "[c1/1,c2/4294967295]|2|r"},
      {"DeletePersonalProviderContent", UPD_ID_requestDeletePersonalProviderContent,
       object({{"userID", "u"}, {"providerID", 1}, {"deletionMode", -1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestDeletePersonalProviderContent), "u|1|4294967295|r"},
      {"GetCacheStatus", UPD_ID_requestGetCacheStatus, object({{"requestID", "r"}}),
       decoded(&Codec::readRequestGetCacheStatus), "r"},
      {"ClearCache", UPD_ID_requestClearCache, object({{"capacity", -5}, {"requestID", "r"}}),
       decoded(&Codec::readRequestClearCache), "-5|r"},
      {"GetContentForDeletion", UPD_ID_requestGetContentForDeletion,
       object({{"requiredCapacity", 100}, {"requestID", "r"}}),
       decoded(&Codec::readRequestGetContentForDeletion), "100|r"},
      {"GetContentAvailability", UPD_ID_requestGetContentAvailability,
       object({{"itemIDList", ids}, {"providerID", 1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestGetContentAvailability), "[a,b]|1|r"},
      {"GetContentAvailability2", UPD_ID_requestGetContentAvailability2,
       object({{"itemIDList", ids}, {"providerID", 1}, {"userID", "u"}, {"requestID", "r"}}),
       decoded(&Codec::readRequestGetContentAvailability2), "[a,b]|1|u|r"},
      {"UpdateContentItem", UPD_ID_requestUpdateContentItem,
       object({{"itemList", array({item("i1")})}, {"providerID", 1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestUpdateContentItem), "[" + kItem + "]|1|r"},
      {"GetContentObjectMetadata", UPD_ID_requestGetContentObjectMetadata,
       object({{"itemID", "track1"}, {"providerID", 1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestGetContentObjectMetadata), "track1|1|r"},
      {"GetChannelTracklist", UPD_ID_requestGetChannelTracklist,
       object({{"channelID", "channel1"},
               {"providerID", 1},
               {"startPos", 5},
               {"numberResults", 2},
               {"requestID", "r"}}),
       decoded(&Codec::readRequestGetChannelTracklist), "channel1|1|5|2|r"},
      {"GetListIndex", UPD_ID_requestGetListIndex, object({{"queryID", 9}, {"requestID", "r"}}),
       decoded(&Codec::readRequestGetListIndex), "9|r"},
      {"ControlDownload", UPD_ID_requestControlDownload,
       object({{"itemID", "track1"}, {"control", 2}, {"providerID", 1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestControlDownload), "track1|2|1|r"},
      {"SetPlayPos", UPD_ID_requestSetPlayPos,
       object({{"pos", 1}, {"time", -1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestSetPlayPos), "1|4294967295|r"},
      {"SetPlaylist", UPD_ID_requestSetPlaylist,
       object({{"itemIDList", array({"track1", "x", "track2"})},
               {"providerID", 1},
               {"requestID", "r"}}),
       decoded(&Codec::readRequestSetPlaylist), "[track1,x,track2]|1|r"},
      {"SetChannelMetadata", UPD_ID_requestSetChannelMetadata,
       object({{"channel", object({{"channelID", "ch"},
                                   {"type", 2},
                                   {"name", "nm"},
                                   {"version", 12345.9},
                                   {"itemList", array({item("i1")})},
                                   {"amountForPlayback", 5},
                                   {"coverartLargeURI", "L"},
                                   {"coverartMediumURI", "M"},
                                   {"coverartSmallURI", "S"}})},
               {"providerID", 1},
               {"requestID", "r"}}),
       decoded(&Codec::readRequestSetChannelMetadata), "ch:2:nm:12345:[" + kItem + "]:L:M:S:5|1|r"},
      {"GetChannelMetadata", UPD_ID_requestGetChannelMetadata,
       object({{"channelID", "channel1"}, {"providerID", 1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestGetChannelMetadata), "channel1|1|r"},
      {"RenewChannel", UPD_ID_requestRenewChannel,
       object(
           {{"itemList", array({item("i1"), item("i2")})}, {"providerID", 1}, {"requestID", "r"}}),
       [](CXPBIStream& in) {
         // Read by hand because this row checks the number of items and their order, not their
         // fields: two items, provider 1 and requestID r, then the two itemIDs run together as
         // i1i2.
         TKXVector<tItem> l;
         unsigned int p = 0;
         CKXString r;
         Codec::readRequestRenewChannel(in, l, p, r);
         return join(static_cast<int>(l.size()), p, r) + "|" + text(l[0].itemID) +
                text(l[1].itemID);
       },
       "2|1|r|i1i2"},
      {"SetChannelWindow", UPD_ID_requestSetChannelWindow,
       object({{"channelID", "ch"},
               {"itemList", array({item("i1")})},
               {"providerID", 1},
               {"appCode", 2},
               {"requestID", "r"},
               {"terminalID", 3},
               {"userID", "u"}}),
       decoded(&Codec::readRequestSetChannelWindow), "ch|[" + kItem + "]|1|2|r|3|u"},
      // No requestID.
      {"UpdatePlaylist", UPD_ID_requestUpdatePlaylist,
       object({{"itemIDList", ids}, {"providerID", 1}, {"pos", 0}, {"action", 2}}),
       [](CXPBIStream& in) {
         // This request ends with the action and carries no requestID, so its reader has four
         // values to fill.
         TKXVector<CKXString> l;
         unsigned int p = 0;
         int pos = 0;
         eAction a{};
         Codec::readRequestUpdatePlaylist(in, l, p, pos, a);
         // Asks the stream whether the reads succeeded. A request that was too short would add
         // "|bad" and fail the comparison, even if the defaulted values happened to match.
         return join(l, p, pos, a) + (in.isGood() ? "" : "|bad");
       },
       "[a,b]|1|0|2"},
      {"AddToPlaylist", UPD_ID_requestAddToPlaylist,
       object({{"itemIDList", ids}, {"providerID", 1}, {"pos", 3}, {"requestID", "r"}}),
       decoded(&Codec::readRequestAddToPlaylist), "[a,b]|1|3|r"},
      {"RemoveFromPlaylist", UPD_ID_requestRemoveFromPlaylist,
       object({{"posList", array({2, 0})}, {"requestID", "r"}}),
       decoded(&Codec::readRequestRemoveFromPlaylist), "[2,0]|r"},
      {"SetTrackTime", UPD_ID_requestSetTrackTime, object({{"time", 30}, {"requestID", "r"}}),
       decoded(&Codec::readRequestSetTrackTime), "30|r"},
      {"SkipTrack", UPD_ID_requestSkipTrack, object({{"offset", -1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestSkipTrack), "-1|r"},
      {"SetObject", UPD_ID_requestSetObject,
       object({{"key", "k"}, {"object", "o"}, {"requestID", "r"}}),
       decoded(&Codec::readRequestSetObject), "k|o|r"},
      {"GetObject", UPD_ID_requestGetObject, object({{"key", "k"}, {"requestID", "r"}}),
       decoded(&Codec::readRequestGetObject), "k|r"},
      {"DeleteObject", UPD_ID_requestDeleteObject, object({{"key", "k"}, {"requestID", "r"}}),
       decoded(&Codec::readRequestDeleteObject), "k|r"},
      {"QueryMetadata", UPD_ID_requestQueryMetadata,
       object({{"maxNumberResults", 10},
               {"resultDataMask", array({"1", "4"})},
               {"filterDataMask", array({"5", "2", "5"})},
               {"filterData", array({"a", "b", "c"})},
               {"start", 0},
               {"numberResult", 2},
               {"userID", "u"},
               {"providerID", 1},
               {"requestID", "r"}}),
       decoded(&Codec::readRequestQueryMetadata), "10|mask32{1,4,}|mask32{2,5,}|[b,a]|0|2|u|1|r"},
      {"GetMetadata", UPD_ID_requestGetMetadata,
       object({{"start", 0}, {"numberResult", 3}, {"queryID", -1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestGetMetadata), "0|3|4294967295|r"},
      {"GetSongsPlayedinLum", UPD_ID_requestGetSongsPlayedinLum, object({{"requestID", "r"}}),
       decoded(&Codec::readRequestGetSongsPlayedinLum), "r"},
      // Here channelIDList holds strings.
      {"CheckOfflineAvailabilityOfChannels", UPD_ID_requestCheckOfflineAvailabilityOfChannels,
       object({{"userID", "u"},
               {"providerID", 1},
               {"requestID", "r"},
               {"channelIDList", array({"channel1", "z"})}}),
       decoded(&Codec::readRequestCheckOfflineAvailabilityOfChannels), "u|1|r|[channel1,z]"},
      {"GetEntertainmentAPIVersion", UPD_ID_requestGetEntertainmentAPIVersion,
       object({{"requestID", "r"}}), decoded(&Codec::readRequestGetEntertainmentAPIVersion), "r"},
      {"UpdateCoverart", UPD_ID_requestUpdateCoverart,
       object({{"channelID", "ch"},
               {"itemList", array({item("i1")})},
               {"appCode", 2},
               {"providerID", 1},
               {"userID", "u"},
               {"requestID", "r"}}),
       decoded(&Codec::readRequestUpdateCoverart), "ch|[" + kItem + "]|2|1|u|r"},
      {"UpdateContentItemBookmarks", UPD_ID_requestUpdateContentItemBookmarks,
       object({{"itemList", array({item("i1")})}, {"providerID", 1}, {"requestID", "r"}}),
       decoded(&Codec::readRequestUpdateContentItemBookmarks), "[" + kItem + "]|1|r"},
      {"SetPlaylistByQueryId", UPD_ID_requestSetPlaylistByQueryId,
       object({{"queryID", 4},
               {"providerID", 1},
               {"userID", "u"},
               {"requestID", "r"},
               {"start", 2},
               {"numberResult", 3}}),
       decoded(&Codec::readRequestSetPlaylistByQueryId), "4|1|u|r|2|3"},
      {"GetPlaylist", UPD_ID_requestGetPlaylist,
       object({{"requestID", "r"}, {"startPos", 0}, {"numberResults", 2}}),
       decoded(&Codec::readRequestGetPlaylist), "r|0|2"},
      {"SetSkipMode", UPD_ID_requestSetSkipMode, object({{"requestID", "r"}, {"skipMode", 1}}),
       decoded(&Codec::readRequestSetSkipMode), "r|1"},
      {"SetRepeatMode", UPD_ID_requestSetRepeatMode,
       object({{"requestID", "r"}, {"repeatMode", 2}}), decoded(&Codec::readRequestSetRepeatMode),
       "r|2"},
      {"SetPlaybackSpeed", UPD_ID_requestSetPlaybackSpeed,
       object({{"requestID", "r"}, {"playbackSpeed", -50}}),
       decoded(&Codec::readRequestSetPlaybackSpeed), "r|-50"},
      {"SetPlaybackMode", UPD_ID_requestSetPlaybackMode,
       object({{"requestID", "r"}, {"playbackMode", 3}}),
       decoded(&Codec::readRequestSetPlaybackMode), "r|3"},
      {"GetNextRandomSong", UPD_ID_requestGetNextRandomSong, object({{"requestID", "r"}}),
       decoded(&Codec::readRequestGetNextRandomSong), "r"},
      // The request's names "combiListMode(LUM)".
      {"SetCombilistMode", UPD_ID_requestSetCombilistMode,
       object({{"requestID", "r"}, {"combiListMode", 1}, {"combiListModeLUM", 2}}),
       decoded(&Codec::readRequestSetCombilistMode), "r|1|2"},
      {"GetFingerprint", UPD_ID_requestGetFingerprint,
       object({{"requestID", "r"}, {"fingerprintLength", 4}}),
       decoded(&Codec::readRequestGetFingerprint), "r|4"},
  };
  // Stops the test before the loop if a row was added or dropped, as the loop uses the row number
  // as an index into kRequestMethods. AuxinPluginTest arrives at the same 44: its 56 methods less
  // setName, getName and ten register and unregister methods.
  ASSERT_EQ(44u, rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SRow const& row = rows[i];
    SCOPED_TRACE(row.method);
    EXPECT_STREQ(kRequestMethods[i], row.method);
    CJSFunction* callback = request(row.method, row.properties);
    // A request that was sent is answered after the page call has returned, unlike the failures
    // tested further down, which answer within the call.
    EXPECT_EQ(0u, callback->callCount());
    // Has to come before the checks below: they read the arguments of the callback's first call,
    // and the answer also shows that the service has already received the request.
    ASSERT_TRUE(waitForCalls(callback));
    EXPECT_EQ(row.sent, received(row.requestId, row.decode));
    // The first callback argument is the property object that the page passed in, which lets a
    // page tell its requests apart.
    EXPECT_EQ(row.properties, argument(callback, 0, 0));
    CVariant const result = member(answer(callback), "result");
    EXPECT_EQ(CVariant(0), member(answer(callback), "errorCode"));
    EXPECT_EQ(CVariant(0), member(result, "resultCode"));
    // Runs what may still be queued in the browser, so that a second answer to the same request
    // would be counted.
    mBrowser.pump();
    EXPECT_EQ(1u, callback->callCount());
  }
}

// Properties that are missing or do not convert: bit 2, one text per property, nothing sent.
TEST_F(AuxinRequestsTest, FailedReadsAnswerAtOnceWithBitTwo) {
  musicUp();
  struct {
    // The texts are the complete list expected for a row, in the order in which the properties are
    // read.
    char const* method;
    CVariant properties;
    std::vector<std::string> texts;
  } const cases[] = {
      {"GetObject",
       object({}),
       {"getObject() no 'key' property", "getObject() no 'requestID' property"}},
      {"SetPlaybackMode",
       object({{"requestID", "r"}}),
       {"setPlaybackMode() no 'playbackMode' property"}},
      {"SetChannelMetadata",
       object({{"providerID", 1}, {"requestID", "r"}}),
       {"setChannelMetadata() no 'channel' property"}},
      // A string is not a number, a number not a list.
      {"SkipTrack",
       object({{"offset", "1"}, {"requestID", "r"}}),
       {"skipTrack() no 'offset' property"}},
      {"SetPlaylist",
       object({{"itemIDList", 3}, {"providerID", 1}, {"requestID", "r"}}),
       {"setPlaylist() no 'itemIDList' property"}},
      // An item without "genre" is still read, and fails the call.
      {"UpdateContentItem",
       object({{"itemList", array({object({{"itemID", "i"}})})},
               {"providerID", 1},
               {"requestID", "r"}}),
       {"updateContentItem() no 'itemList' property"}},
      {"DeleteChannels",
       object({{"channelIDList", array({object({{"objectID", "c"}})})},
               {"deleteMode", 0},
               {"requestID", "r"}}),
       {"deleteChannels() no 'channelIDList' property"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.method);
    // Drops the lines of the previous row, since the loop below collects each addError line it
    // finds.
    mTrace.clear();
    CJSFunction* callback = request(c.method, c.properties);
    // There is no wait here: the answer must have come within the page call itself.
    ASSERT_EQ(1u, callback->callCount());
    // GetObject lacks two properties and still answers 2, because both failures set the same bit.
    EXPECT_EQ("{\"result\":null,\"errorCode\":2}", json(answer(callback)));
    std::vector<std::string> added;
    for (std::string const& line : mTrace.texts()) {
      // The prefix ends with the quote that opens the message.
      std::string const prefix =
          "Vor_FK_AuxinPlugin CErrorCodeHandler::addError: ErrorCode=0x0002, '";
      if (line.compare(0, prefix.size(), prefix) == 0) {
        // Cuts the prefix and the closing quote, which is the 1 subtracted. What is left of the
        // line for a missing key is: getObject() no 'key' property.
        added.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
      }
    }
    // Compares the whole list, so reading must go on after the first failure, and no property may
    // be reported twice.
    EXPECT_EQ(c.texts, added);
  }
  // Checked once for all rows, after idle(), so that a request sent by mistake has had time to
  // reach the service and be counted.
  idle();
  EXPECT_EQ(0, music().getRequestCount());
}

// An item without "bookmarks" and "coverStatus" is complete: they are sent as "" and 0.
TEST_F(AuxinRequestsTest, OptionalItemFieldsDefault) {
  musicUp();
  CVariant const entry = item("i1");
  // Takes the two members out of an otherwise complete item, so a failure could come from nothing
  // but their absence.
  TestHost::CJSObject::fromNPObject(entry.toObject())->removeMember("bookmarks");
  TestHost::CJSObject::fromNPObject(entry.toObject())->removeMember("coverStatus");
  CJSFunction* callback =
      request("RenewChannel",
              object({{"itemList", array({entry})}, {"providerID", 1}, {"requestID", "r"}}));
  ASSERT_TRUE(waitForCalls(callback));
  EXPECT_EQ(CVariant(0), member(answer(callback), "errorCode"));
  // Differs from kItem in two places: the 3 for coverStatus is now 0, and nothing follows the last
  // colon, where the bookmarks were.
  EXPECT_EQ("[i1:1:n1:n2:n3:n4:g:7:180:2:0:f:c:p:4:col:d:]|1|r",
            received(UPD_ID_requestRenewChannel, decoded(&Codec::readRequestRenewChannel)));
}

// "channel.version": a page number to u64, saturated; a version that is not a number fails.
TEST_F(AuxinRequestsTest, ChannelVersionSaturatesIntoU64) {
  musicUp();
  // NaN and negative numbers become 0. 18446744073709551616.0 is 2^64, one more than the type
  // holds, and stops at the maximum. 4294967296.75 is above 32 bits and loses just its fraction.
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal itself already is
  // 9007199254740992. The limits have to be tested before the conversion, as casting a double
  // outside the range is undefined in C++.
  struct {
    CVariant version;
    std::string sent;
  } const cases[] = {
      {CVariant(NAN), "0"},
      {CVariant(-1), "0"},
      {CVariant(1e30), "18446744073709551615"},
      {CVariant(18446744073709551616.0), "18446744073709551615"},
      {CVariant(4294967296.75), "4294967296"},
      {CVariant(9007199254740993.0), "9007199254740992"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.sent);
    // Complete apart from the version under test. The empty list and empty strings count as
    // present, so they do not set an error bit.
    CVariant const channel = object({{"channelID", "ch"},
                                     {"type", 1},
                                     {"name", "n"},
                                     {"version", c.version},
                                     {"itemList", array({})},
                                     {"amountForPlayback", 0},
                                     {"coverartLargeURI", ""},
                                     {"coverartMediumURI", ""},
                                     {"coverartSmallURI", ""}});
    CJSFunction* callback =
        request("SetChannelMetadata",
                object({{"channel", channel}, {"providerID", 1}, {"requestID", "r"}}));
    ASSERT_TRUE(waitForCalls(callback));
    EXPECT_EQ(CVariant(0), member(answer(callback), "errorCode"));
    // The reader takes the whole request, so the other arguments are decoded too and then left out
    // of the text.
    EXPECT_EQ(c.sent, received(UPD_ID_requestSetChannelMetadata, [](CXPBIStream& in) {
                tChannel channel;
                unsigned int p = 0;
                CKXString r;
                Codec::readRequestSetChannelMetadata(in, channel, p, r);
                return text(channel.version);
              }));
  }
  mTrace.clear();
  // This channel lacks its other fields as well, so the error code 2 would come in any case. It is
  // the trace text below that shows the string "1" was refused as a version.
  CJSFunction* callback = request(
      "SetChannelMetadata",
      object({{"channel", object({{"version", "1"}})}, {"providerID", 1}, {"requestID", "r"}}));
  ASSERT_EQ(1u, callback->callCount());
  EXPECT_EQ(CVariant(2), member(answer(callback), "errorCode"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_AuxinPlugin CErrorCodeHandler::addError: ErrorCode=0x0002, 'setChannelMetadata() no "
      "'channel.version' property'"));
}

// The masks and the filter values of QueryMetadata.
TEST_F(AuxinRequestsTest, QueryMetadataSendsMasksAndFilterValuesInBitOrder) {
  musicUp();
  // Each filter value belongs to the mask entry at the same position, and the values are sent in
  // ascending order of their bit numbers. In the first row 5 goes with a, 2 with b and the second
  // 5 with c: b comes before a, and c is dropped because 5 already has a value. With 3 and 1 but
  // one value, both bits are set and x is sent alone. A value without a mask entry, as in the last
  // row, is not sent.
  struct {
    std::vector<CVariant> filterMask;
    std::vector<CVariant> filterData;
    // 32 is the bit for a mask entry that is not a whole number. Entries that are numbers outside
    // 0..255 leave the code at 0.
    int errorCode;
    std::string sent;  // filter mask | filter data
  } const cases[] = {
      {{"5", "2", "5"}, {"a", "b", "c"}, 0, "mask32{2,5,}|[b,a]"},
      {{"3", "1"}, {"x"}, 0, "mask32{1,3,}|[x]"},
      // Out of 0..255: no bit, yet the value is sent.
      {{"300"}, {"v"}, 0, "mask32{}|[v]"},
      {{"-1", "2"}, {"neg", "two"}, 0, "mask32{2,}|[neg,two]"},
      // Beyond the int range: clamped, never bit 1.
      {{"4294967297"}, {"big"}, 0, "mask32{}|[big]"},
      {{"x"}, {"v"}, 32, ""},
      {{"7abc"}, {"v"}, 32, ""},
      {{}, {"v"}, 0, "mask32{}|[]"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.sent);
    // Forgets the requests of earlier rows, without which the count of 0 for a refused row could
    // not hold.
    music().clearRequests();
    CJSFunction* callback =
        request("QueryMetadata", object({{"maxNumberResults", 1},
                                         {"resultDataMask", array({})},
                                         {"filterDataMask", array(c.filterMask)},
                                         {"filterData", array(c.filterData)},
                                         {"start", 0},
                                         {"numberResult", 1},
                                         {"userID", "u"},
                                         {"providerID", 1},
                                         {"requestID", "r"}}));
    ASSERT_TRUE(waitForCalls(callback));
    EXPECT_EQ(CVariant(c.errorCode), member(answer(callback), "errorCode"));
    // A refused query has nothing to decode, so the row ends after checking that no request
    // reached the service.
    if (c.errorCode != 0) {
      idle();
      EXPECT_EQ(0, music().getRequestCount());
      continue;
    }
    EXPECT_EQ(c.sent, received(UPD_ID_requestQueryMetadata, [](CXPBIStream& in) {
                // Holds all nine arguments because the reader fills them in the order sent. Just
                // the filter mask and the filter values go into the text.
                int m = 0, s = 0, n = 0;
                CKXBuffer rm, fm;
                TKXVector<CKXString> f;
                CKXString u, r;
                unsigned int p = 0;
                Codec::readRequestQueryMetadata(in, m, rm, fm, f, s, n, u, p, r);
                return join(fm, f);
              }));
  }
  // A bad entry in the result mask has its own text.
  mTrace.clear();
  // The other properties are missing too, so the code combines two bits: 2 for the failed reads
  // and 32 for the bad mask entry, 34 in all. The trace names the mask error by its own bit,
  // 0x0020.
  CJSFunction* callback = request("QueryMetadata", object({{"resultDataMask", array({"-"})}}));
  ASSERT_EQ(1u, callback->callCount());
  EXPECT_EQ(CVariant(34), member(answer(callback), "errorCode"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_AuxinPlugin CErrorCodeHandler::addError: ErrorCode=0x0020, 'resultDataMask is "
      "incorrect bitmask'"));
}

// Answers are matched by client sequence number alone.
TEST_F(AuxinRequestsTest, AnswersInReverseOrderReachTheirOwnCallbacks) {
  // The peer keeps both requests unanswered; the test answers them from the peer's own list,
  // which holds a request before any handler of the peer runs.
  peer().onMethod(UPD_ID_requestGetObject, [](CTestService&, CReceivedRequest const&) {});
  // The handler is set before the service comes up, so no request can meet a peer that does not
  // know it yet.
  bringUp(peer());
  CJSFunction* first = request("GetObject", object({{"key", "one"}, {"requestID", "1"}}));
  CJSFunction* second = request("GetObject", object({{"key", "two"}, {"requestID", "2"}}));
  ASSERT_TRUE(peer().waitForRequests(2, 5000));
  std::vector<CReceivedRequest> const received = peer().getRequests();
  // The answers below index this list. Position 0 holds the request for "one" and position 1 the
  // one for "two", in the order they were sent.
  ASSERT_EQ(2u, received.size());
  // Counts down, so the second request is answered first.
  for (int k = 1; k >= 0; --k) {
    CXPBOStream out;
    // The answer holds a result code, a flag and the text, but neither key nor requestID. The link
    // to the request comes from the received request handed to respond().
    Codec::writeResponseGetObject(out, 0, true, k == 0 ? "first" : "second");
    ASSERT_TRUE(peer().respond(received[k], UPD_ID_responseGetObject, out));
  }
  ASSERT_TRUE(waitForCalls(first));
  ASSERT_TRUE(waitForCalls(second));
  // Had the answers been given out in order of arrival, the two texts would be exchanged here.
  EXPECT_EQ(CVariant("first"), member(member(answer(first), "result"), "object"));
  EXPECT_EQ(CVariant("second"), member(member(answer(second), "result"), "object"));
}

// Two plugin objects each have a request open at the same peer. One request fails and the other
// stays unanswered, so a failure passed on to the wrong callback would be counted on the waiting
// one.
TEST_F(AuxinRequestsTest, AFailedRequestAnswersWithBitFourOnceAndOnlyItsOwnCallback) {
  // The peer fails every GetCacheStatus, then answers it all the same; it leaves GetObject
  // unanswered.
  peer().onMethod(UPD_ID_requestGetCacheStatus, [](CTestService& s, CReceivedRequest const& r) {
    // The failure goes out before the response, so the callback must report the failure and ignore
    // the valid answer behind it.
    s.fail(r, XPB::RESULT_FAILED);
    CXPBOStream out;
    Codec::writeResponseGetCacheStatus(out, 0, 1, 2);
    s.respond(r, UPD_ID_responseGetCacheStatus, out);
  });
  peer().onMethod(UPD_ID_requestGetObject, [](CTestService&, CReceivedRequest const&) {});
  bringUp(peer());
  CVariant const other = embed(kAuxinPluginMimeType);
  // An object made while the service is up learns of the connection through a posted call. It has
  // to run before this object sends its request.
  mBrowser.pump();
  CJSFunction* waiting = newCallback();
  call(other, "GetObject", {CVariant(waiting), object({{"key", "k"}, {"requestID", "b"}})});
  CJSFunction* failed = request("GetCacheStatus", object({{"requestID", "a"}}));
  ASSERT_TRUE(waitForCalls(failed));
  // Leaves time for the late response and for a stray call to the other object before the counts
  // are checked.
  settle();
  EXPECT_EQ(1u, failed->callCount());
  // The result is null although the peer also sent cache values: nothing of the late response may
  // reach the page.
  EXPECT_EQ("{\"result\":null,\"errorCode\":4}", json(answer(failed)));
  EXPECT_EQ(0u, waiting->callCount());
  // The failure names the interface's id of the request (7), not its row. The late response
  // calls nothing more (the bus drops an answer whose request was already answered).
  bool failureTraced = false;
  for (std::string const& line : mTrace.texts()) {
    // The sequence number between the two parts varies, so the start and the rest of the line are
    // matched separately.
    if (line.find("Vor_FK_AuxinPlugin requestMethodFailed(SeqNr=") == 0 &&
        line.find(") in Auxin. UpdateId: 0x00000007, ErrType: 0x0001") != std::string::npos) {
      failureTraced = true;
    }
  }
  EXPECT_TRUE(failureTraced);
}

// Request traces name the sent values; lists are cut after their count.
TEST_F(AuxinRequestsTest, RequestTracesShowTheSentValues) {
  musicUp();
  // Removes what starting the service traced, so the list built below has the lines of these three
  // requests alone.
  mTrace.clear();
  CJSFunction* mode = request("SetPlaybackMode", object({{"requestID", "r"}, {"playbackMode", 3}}));
  CJSFunction* content = request(
      "DeleteContent",
      object({{"itemIDList", array({"a", "b", "c", "d"})}, {"providerID", 1}, {"requestID", "r"}}));
  CJSFunction* positions = request(
      "RemoveFromPlaylist", object({{"posList", array({5, 4, 3, 2, 1})}, {"requestID", "r"}}));
  // Waiting for the last request is enough, as the answers come back in the order sent. The two
  // counts at the end of the test rely on this.
  ASSERT_TRUE(waitForCalls(positions));
  std::vector<std::string> requests;
  for (std::string const& line : mTrace.texts()) {
    if (line.find("(reqN=") != std::string::npos) {
      // Cuts from "(reqN=" up to the closing bracket, because the number varies. The bracket
      // itself stays, which is why the expected texts read "requestSetPlaybackMode), requestID".
      requests.push_back(line.substr(0, line.find("(reqN=")) + line.substr(line.find(')')));
    }
  }
  // The length shown depends on the list: of four item ids three appear, quoted and followed by
  // "...", while all five positions are written out.
  EXPECT_EQ((std::vector<std::string>{
                "Vor_FK_AuxinPlugin setPlaybackMode: requestSetPlaybackMode), requestID: r, "
                "playbackMode: 3",
                "Vor_FK_AuxinPlugin deleteContent: requestDeleteContent), itemIDList: [\"a\", "
                "\"b\", \"c\", ...], providerID: 1, requestID: r",
                "Vor_FK_AuxinPlugin removeFromPlaylist: requestRemoveFromPlaylist), posList: [5, "
                "4, 3, 2, 1], requestID: r"}),
            requests);
  EXPECT_EQ(1u, mode->callCount());
  EXPECT_EQ(1u, content->callCount());
}

// The bus connection refuses the post: the request could not be queued, bit 4 at once.
TEST_F(AuxinRequestsTest, ARequestTheStoppedBusRefusesAnswersAtOnceWithBitFour) {
  musicUp();
  // The cast relies on mPlugin being this plugin's own scriptable object. A plain page object has
  // no owner behind it.
  SScriptableNPObject* native = static_cast<SScriptableNPObject*>(mPlugin.toObject());
  // Stops the bus connection beneath the plugin after the service was found. The request therefore
  // passes the check for a connected service, which would answer with bit 1, and fails when it is
  // posted.
  native->owner->getInstance().getPlugin()->getXPBConnection()->getConnection().stop(0);
  mTrace.clear();
  CJSFunction* callback = request("GetCacheStatus", object({{"requestID", "r"}}));
  // No answer can come from the bus any more, so the callback must be called before request()
  // returns.
  ASSERT_EQ(1u, callback->callCount());
  EXPECT_EQ("{\"result\":null,\"errorCode\":4}", json(answer(callback)));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_AuxinPlugin CErrorCodeHandler::addError: ErrorCode=0x0004, 'getCacheStatus() "
      "request could not be queued'"));
}

}  // namespace
