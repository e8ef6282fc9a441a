// The vehicle-side requests as a test service receives them, against bytes written by hand.
// Alignment counts from the start of the payload.
#include <gtest/gtest.h>

#include "interfaces/vehicle/CDCARQLMPiaOnlineProfileControlXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputStreamingXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputXPBProxy.h"
#include "interfaces/vehicle/CSPTavikXPBProxy.h"
#include "interfaces/vehicle/CSPUssoXPBProxy.h"
#include "interfaces/vehicle/DMMQLMAuxiliaryInputServiceCodec.h"
#include "testing/services/TProxyOnBus.h"

namespace {

namespace MT = DMMQLMAuxiliaryInputTypes;

// Checks how request arguments are laid out in a payload. Each fixture puts a test proxy for one
// interface on the bus; a test calls a request method, expects a sequence number above 0, then
// fetches what arrived with takeRequest and compares it byte for byte. Arguments are written in
// order, and padding stands only in front of a field that needs it, so a payload ends right after
// its last argument.
class FennickRequests : public TProxyOnBus<TTestProxy<CDConnTRVFennickXPBProxy>> {
 protected:
  FennickRequests() : TProxyOnBus("DConnTRVFennick", "TestRole") {}
};

class MusicRequests : public TProxyOnBus<TTestProxy<CDMMQLMAuxiliaryInputXPBProxy>> {
 protected:
  MusicRequests() : TProxyOnBus("DMMQLMAuxiliaryInput", "TestRole") {}
};

class StreamingRequests : public TProxyOnBus<TTestProxy<CDMMQLMAuxiliaryInputStreamingXPBProxy>> {
 protected:
  StreamingRequests() : TProxyOnBus("DMMQLMAuxiliaryInputStreaming", "TestRole") {}
};

class UssoRequests : public TProxyOnBus<TTestProxy<CSPUssoXPBProxy>> {
 protected:
  UssoRequests() : TProxyOnBus("SPUsso", "TestRole") {}
};

class PiaRequests : public TProxyOnBus<TTestProxy<CDCARQLMPiaOnlineProfileControlXPBProxy>> {
 protected:
  PiaRequests() : TProxyOnBus("DCARQLMPiaOnlineProfileControl", "TestRole") {}
};

class TavikRequests : public TProxyOnBus<TTestProxy<CSPTavikXPBProxy>> {
 protected:
  TavikRequests() : TProxyOnBus("SPTavik", "TestRole") {}
};

// A temporary list, as in bufferOf({9, 8}), lives until the end of the full expression, so its
// bytes are still there while the request call around it runs. Use the result inside that call
// rather than storing it.
CKXBuffer bufferOf(Bytes const& bytes) {
  return CKXBuffer(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// The u16 id, then the u32 control at the next multiple of 4.
TEST_F(FennickRequests, ConnectionRequestsAlignTheirControl) {
  int const sequenceNr = proxy.requestControlHighSyncConnection(
      DConnTRVFennick::tConnectionControl(5, static_cast<DConnTRVFennick::eConnectionControl>(2)));
  EXPECT_GT(sequenceNr, 0);
  CReceivedRequest const request = takeRequest(2);
  EXPECT_EQ(request.sequenceNr, sequenceNr);
  // 5 fills bytes 0 and 1, two zero bytes follow, and the control starts at 4: 8 bytes in all.
  EXPECT_EQ(request.payload, concat({le16(5), zeros(2), le32(2)}));

  EXPECT_GT(proxy.requestBuildHighSyncConnection(7), 0);
  EXPECT_EQ(takeRequest(0).payload, le16(7));
}

TEST_F(StreamingRequests, StationOfEmptyStrings) {
  DMMQLMAuxiliaryInputStreaming::tRadioStation station;
  station.estimatedBitrate = 128;
  station.minBuffer = 5;
  EXPECT_GT(proxy.requestPlayRadioStation(station), 0);
  // The fields left at their defaults take 24 zero bytes, an empty string being a single zero
  // word. The bitrate then sits at 24 and the u16 buffer at 28, which makes 30 bytes with no
  // padding at the end.
  EXPECT_EQ(takeRequest(0).payload, concat({zeros(24), le32(128), le16(5)}));
}

// The u64 at the next multiple of 8: here the start.
TEST_F(UssoRequests, LogOutCarriesTheHandle) {
  EXPECT_GT(proxy.requestLogOut(0), 0);
  EXPECT_EQ(takeRequest(3).payload, zeros(8));
  EXPECT_GT(proxy.requestLogIn(0x1122334455667788ull, static_cast<SPUsso::DisplayDevice>(2), true),
            0);
  // The handle takes bytes 0 to 7, the device a word at 8 and the bool a whole word at 12, not a
  // byte.
  EXPECT_EQ(takeRequest(9).payload, concat({le64(0x1122334455667788ull), le32(2), le32(1)}));
  EXPECT_GT(proxy.requestUserAuthenticated(), 0);
  EXPECT_EQ(takeRequest(5).payload, Bytes());
}

TEST_F(PiaRequests, ByteArgumentsAreUnaligned) {
  EXPECT_GT(proxy.requestPIAGetProfile(static_cast<DCARQLMPiaOnlineProfileControl::EIDListType>(1),
                                       CKXBuffer(), 9),
            0);
  // An empty buffer is still a size word of 0, so the byte lands at 8 and the payload is 9 bytes
  // long.
  EXPECT_EQ(takeRequest(1).payload, concat({le32(1), le32(0), byte(9)}));
  // The byte, then the u16 at the next even position.
  EXPECT_GT(proxy.requestPIAImportProfile(1, 2), 0);
  EXPECT_EQ(takeRequest(6).payload, concat({byte(1), zeros(1), le16(2)}));
}

TEST_F(TavikRequests, BinaryMessageIsItsSizeAndBytes) {
  EXPECT_GT(proxy.requestExecuteBinaryMessage(bufferOf({9, 8})), 0);
  // The size word is followed by the bytes as they are, 6 in all, with nothing added to reach a
  // multiple of 4.
  EXPECT_EQ(takeRequest(0).payload, concat({le32(2), byte(9), byte(8)}));
}

// The only request without a requestID: its last argument is the action.
TEST_F(MusicRequests, UpdatePlaylistEndsWithTheAction) {
  TKXVector<CKXString> ids;
  ids.push_back("a");
  EXPECT_GT(proxy.requestUpdatePlaylist(ids, 3, -1, static_cast<MT::eAction>(2)), 0);
  // "a" takes 8 bytes: a word, the character, one closing byte and two of padding, the second
  // argument of text. So 3 sits at 12, -1 at 16 as all ones, and the action at 20.
  EXPECT_EQ(takeRequest(20).payload,
            concat({le32(1), text("a", 2), le32(3), le32(0xFFFFFFFFu), le32(2)}));
}

// Nine arguments: the buffers unaligned, everything after them aligned again; the peer reads
// back what was sent.
TEST_F(MusicRequests, QueryMetadataInDeclaredOrder) {
  TKXVector<CKXString> filter;
  filter.push_back("x");
  EXPECT_GT(
      proxy.requestQueryMetadata(10, bufferOf({1, 2}), CKXBuffer(), filter, 0, 5, "", 7, "r1"), 0);
  // The two mask bytes end at 10, so two zeros bring the next size word to 12. The filter count is
  // at 16, "x" at 20, and the numbers run from 28. "r1" starts at 44 and takes 7 bytes, unpadded
  // because nothing follows it.
  Bytes const expected = concat({le32(10), le32(2), byte(1), byte(2), zeros(2), le32(0), le32(1),
                                 text("x", 2), le32(0), le32(5), le32(0), le32(7), text("r1", 0)});
  ASSERT_EQ(expected.size(), 51u);
  CReceivedRequest const request = takeRequest(15);
  EXPECT_EQ(request.payload, expected);

  CXPBIStream in;
  request.open(in);
  // The start values differ from what was sent, so a field the reader leaves alone shows up: start
  // begins at -1 because 0 is the value expected back.
  int maxResults = 0, start = -1, count = 0;
  CKXBuffer resultMask, filterMask;
  TKXVector<CKXString> filterData;
  CKXString userID, requestID;
  unsigned int providerID = 0;
  DMMQLMAuxiliaryInputServiceCodec::readRequestQueryMetadata(in, maxResults, resultMask, filterMask,
                                                             filterData, start, count, userID,
                                                             providerID, requestID);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(maxResults, 10);
  EXPECT_EQ(resultMask.getSize(), 2u);
  EXPECT_EQ(filterMask.getSize(), 0u);
  ASSERT_EQ(filterData.size(), 1u);
  EXPECT_EQ(filterData[0], "x");
  EXPECT_EQ(start, 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(providerID, 7u);
  EXPECT_EQ(requestID, "r1");
}

}  // namespace
