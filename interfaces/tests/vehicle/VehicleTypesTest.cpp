// The vehicle-side records and lists against bytes written by hand. Received values are read
// with the reader their C++ type selects, as the response chains read them.
#include <gtest/gtest.h>

#include "interfaces/vehicle/DConnTRVFennick.h"
#include "interfaces/vehicle/DMMQLMAuxiliaryInputTypes.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using namespace DMMQLMAuxiliaryInputTypes;
using DConnTRVFennick::tGpsRawData;

template <typename T>
void readValue(CXPBIStream const& stream, T& value) {
  TXPBValueReader<T>::read(stream, value);
}

// A received payload, read into `value` in place; the stream's error state is returned.
template <typename T>
int readFrom(Bytes const& bytes, T& value) {
  CXPBIStream in;
  loadBytes(in, bytes);
  readValue(in, value);
  EXPECT_TRUE(!in.isGood() || in.getRemaining() == 0) << in.getRemaining();
  return in.getError();
}

// Every empty string costs exactly one word.
TEST(MusicTypes, DefaultItemIsEighteenZeroWords) {
  CXPBOStream out;
  XPBWriteTItem(out, tItem());
  EXPECT_EQ(bytesOf(out), zeros(72));
}

// At message offset 0 the u64 version sits at 16, after a pad behind the name.
TEST(MusicTypes, ChannelWithEmptyStringsPadsBeforeItsVersion) {
  tChannel channel;
  channel.type = static_cast<eChannelType>(3);
  channel.version = 0x0102030405060708ull;
  channel.amountForPlayback = 7;
  CXPBOStream out;
  XPBWriteTChannel(out, channel);
  Bytes const expected = concat({le32(0), le32(3), le32(0), zeros(4), le64(0x0102030405060708ull),
                                 le32(0), le32(0), le32(0), le32(0), le32(7)});
  ASSERT_EQ(expected.size(), 44u);
  EXPECT_EQ(bytesOf(out), expected);

  tChannel back;
  back.itemList.push_back(tItem());
  EXPECT_EQ(readFrom(expected, back), 0);
  EXPECT_EQ(back.type, 3u);
  EXPECT_EQ(back.version, 0x0102030405060708ull);
  EXPECT_TRUE(back.itemList.empty());
  EXPECT_EQ(back.amountForPlayback, 7);
}

// The item's 18 fields in place, with no count or marker, then the position.
TEST(MusicTypes, AudioFileInfoIsTheItemThenThePosition) {
  Bytes const bytes = concat({text("ab", 1), le32(2), le32(0), le32(0), le32(0), text("n4", 1),
                              le32(0), le32(5), le32(200), le32(1), le32(6), text("f", 2), le32(0),
                              le32(0), le32(4), le32(0), le32(0), text("bm", 1), le32(9)});
  tAudioFileInfo info;
  EXPECT_EQ(readFrom(bytes, info), 0);
  EXPECT_EQ(info.itemInfo.itemID, "ab");
  EXPECT_EQ(info.itemInfo.contentType, 2u);
  EXPECT_EQ(info.itemInfo.name4, "n4");
  EXPECT_EQ(info.itemInfo.trackNumber, 5);
  EXPECT_EQ(info.itemInfo.trackLength, 200);
  EXPECT_EQ(info.itemInfo.status, 1u);
  EXPECT_EQ(info.itemInfo.coverStatus, 6u);
  EXPECT_EQ(info.itemInfo.fileURL, "f");
  EXPECT_EQ(info.itemInfo.audioFormat, 4u);
  EXPECT_EQ(info.itemInfo.bookmarks, "bm");
  EXPECT_EQ(info.playlistPos, 9);
}

// The progress byte follows the status directly; amountLoaded is aligned again.
TEST(MusicTypes, DownloadStatusProgressByteFollowsTheStatus) {
  Bytes const bytes = concat({text("x", 2), le32(7), le32(3), byte(50), zeros(3), le32(100),
                              le32(200), le32(1), le32(0), le32(404)});
  ASSERT_EQ(bytes.size(), 40u);
  tDownloadStatus status;
  EXPECT_EQ(readFrom(bytes, status), 0);
  EXPECT_EQ(status.itemID, "x");
  EXPECT_EQ(status.providerID, 7u);
  EXPECT_EQ(status.status, 3u);
  EXPECT_EQ(status.progress, 50);
  EXPECT_EQ(status.amountLoaded, 100);
  EXPECT_EQ(status.amountTotal, 200);
  EXPECT_TRUE(status.amountPlaybackReached);
  EXPECT_EQ(status.httpErrorCode, 404u);
}

// Per channel: its id, then its own item-id count and items.
TEST(MusicTypes, OfflineAvailabilityOfTwoChannels) {
  Bytes const bytes = concat({le32(0x202), le32(2), text("c1", 1), le32(2), text("a", 2),
                              text("b", 2), text("c2", 1), le32(0)});
  CXPBIStream in;
  loadBytes(in, bytes);
  unsigned int resultCode = 0;
  TChannelItemListList channels;
  readValue(in, resultCode);
  readValue(in, channels);
  ASSERT_TRUE(in.isGood());
  EXPECT_EQ(in.getRemaining(), 0u);
  EXPECT_EQ(resultCode, 0x202u);
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].channelID, "c1");
  ASSERT_EQ(channels[0].itemIDList.size(), 2u);
  EXPECT_EQ(channels[0].itemIDList[1], "b");
  EXPECT_EQ(channels[1].channelID, "c2");
  EXPECT_TRUE(channels[1].itemIDList.empty());
}

// From a start at a multiple of 4: 11 bytes, a gap byte that is skipped whatever it holds,
// then 9 bytes.
TEST(VehicleDataTypes, GpsRawDataSkipsItsGapByte) {
  Bytes const bytes =
      concat({le32(0xFFFFFFFFu), le32(2), le16(0xFFFD), byte(0x7F), byte(0xAA), le16(100),
              le16(2026), byte(12), byte(27), byte(21), byte(5), byte(9)});
  ASSERT_EQ(bytes.size(), 21u);
  tGpsRawData gps;
  EXPECT_EQ(readFrom(bytes, gps), 0);
  EXPECT_EQ(gps.longitude, -1);
  EXPECT_EQ(gps.latitude, 2);
  EXPECT_EQ(gps.speed, -3);
  EXPECT_EQ(gps.heading, 0x7F);
  EXPECT_EQ(gps.height, 100);
  EXPECT_EQ(gps.year, 2026);
  EXPECT_EQ(gps.month, 12);
  EXPECT_EQ(gps.day, 27);
  EXPECT_EQ(gps.hour, 21);
  EXPECT_EQ(gps.minute, 5);
  EXPECT_EQ(gps.second, 9);
}

// A record cut halfway: the fields before the cut are read, the rest keep their values.
TEST(VehicleDataTypes, RecordCutHalfwayKeepsItsRemainingFields) {
  tGpsRawData gps(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(readFrom(concat({le32(8), le32(9), le16(10)}), gps), 34);
  EXPECT_EQ(gps.longitude, 8);
  EXPECT_EQ(gps.latitude, 9);
  EXPECT_EQ(gps.speed, 10);
  EXPECT_EQ(gps.heading, 1);
  EXPECT_EQ(gps.height, 1);
  EXPECT_EQ(gps.second, 1);
}

TEST(VehicleDataTypes, SplitScreenStateBoolByteBool) {
  DConnTRVFennick::tSplitScreenState state;
  EXPECT_EQ(readFrom(concat({le32(1), byte(2), zeros(3), le32(7)}), state), 0);
  EXPECT_TRUE(state.SSEnabled);
  EXPECT_EQ(state.SSMode, 2);
  EXPECT_TRUE(state.SSBlocked);
}

// One unaligned byte per service; a count of 0 empties a full list.
TEST(VehicleDataTypes, ServicesAreSingleBytes) {
  TKXVector<unsigned char> services;
  EXPECT_EQ(readFrom(concat({le32(3), byte(5), byte(6), byte(250)}), services), 0);
  ASSERT_EQ(services.size(), 3u);
  EXPECT_EQ(services[0], 5);
  EXPECT_EQ(services[2], 250);
  EXPECT_EQ(readFrom(le32(0), services), 0);
  EXPECT_TRUE(services.empty());
}

}  // namespace
