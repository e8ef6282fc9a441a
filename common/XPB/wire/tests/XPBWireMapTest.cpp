#include <gtest/gtest.h>

#include "common/XPB/wire/XPBWireMap.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using TIntMap = TKXMap<int, CKXString, XPBBefore<int> >;

void readEntries(CXPBIStream const& stream, TIntMap& map) {
  XPBWire::readMap(stream, map, &XPBWire::readBasic<int>, &XPBWire::readBasic<CKXString>);
}

std::vector<unsigned char> entry(int key, char letter) {
  return concat({le32(static_cast<unsigned int>(key)),
                 le32(2),
                 {static_cast<unsigned char>(letter), 0, 0, 0}});
}

TEST(XPBWireMap, WritesEntriesInAscendingKeyOrder) {
  TIntMap map;
  map.insert(9, "b");
  map.insert(-1, "a");
  CXPBOStream stream;
  XPBWire::writeMap(stream, map, &XPBWire::writeBasic<int>, &XPBWire::writeBasic<CKXString>);
  // Each one-letter string is its count 2, the letter and the NUL; the next key is aligned.
  EXPECT_EQ(
      bytesOf(stream),
      concat({le32(2), le32(0xFFFFFFFFu), le32(2), {'a', 0, 0, 0}, le32(9), le32(2), {'b', 0}}));

  CXPBOStream empty;
  XPBWire::writeMap(empty, TIntMap(), &XPBWire::writeBasic<int>, &XPBWire::writeBasic<CKXString>);
  EXPECT_EQ(bytesOf(empty), le32(0));
}

TEST(XPBWireMap, FirstOfTwoEqualKeysWins) {
  TIntMap map;
  CXPBIStream stream;
  loadBytes(stream, concat({le32(3), entry(4, 'x'), entry(1, 'y'), entry(4, 'z')}));
  readEntries(stream, map);
  EXPECT_TRUE(stream.isGood());
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].first, 1);
  EXPECT_EQ(map[1].first, 4);
  EXPECT_EQ(map[1].second, "x");
}

TEST(XPBWireMap, ReadEmptiesTheMapFirst) {
  for (unsigned int count : {0u, 0xFFFFFFFFu}) {
    TIntMap map;
    map.insert(1, "old");
    CXPBIStream stream;
    loadBytes(stream, le32(count));
    readEntries(stream, map);
    EXPECT_TRUE(map.empty()) << count;
    EXPECT_EQ(map.capacity(), 0u) << count;
  }
}

TEST(XPBWireMap, HostileCountsEndQuickly) {
  // A count far above the data fails at once, as does one above the data for entries of at
  // least eight bytes (an int key and a text's count); one that fits but runs short stops at
  // the first entry that does not read, without inserting it.
  struct SCase {
    std::vector<unsigned char> bytes;
    size_t entries;
  };
  for (SCase const& c : {SCase{concat({le32(0x7FFFFFFF), entry(1, 'a')}), 0},
                         SCase{concat({le32(3), entry(1, 'a'), le32(2), le32(9)}), 0},
                         SCase{concat({le32(2), entry(1, 'a'), le32(2), le32(9)}), 1}}) {
    TIntMap map;
    CXPBIStream stream;
    loadBytes(stream, c.bytes);
    readEntries(stream, map);
    EXPECT_EQ(stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
    EXPECT_EQ(map.size(), c.entries);
  }
}

}  // namespace
