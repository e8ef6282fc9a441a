#include <gtest/gtest.h>

#include "common/XPB/wire/XPBWireList.h"
#include "testing/services/TProxyOnBus.h"

namespace {

// An element type that counts how often it is read.
struct SCounted {
  int value = -1;
};
int gReads = 0;
void readCounted(CXPBIStream const& stream, SCounted& element) {
  ++gReads;
  stream.read(element.value);
}

TKXVector<int> listOf(int count) {
  TKXVector<int> list;
  for (int i = 0; i < count; ++i) list.push_back(100 + i);
  return list;
}

std::vector<unsigned char> intListBytes(std::vector<int> const& values) {
  std::vector<unsigned char> bytes = le32(static_cast<unsigned int>(values.size()));
  for (int value : values) {
    auto word = le32(static_cast<unsigned int>(value));
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  return bytes;
}

TEST(XPBWireList, WritesCountThenElements) {
  CXPBOStream empty;
  XPBWire::writeList(empty, TKXVector<int>(), &XPBWire::writeBasic<int>);
  EXPECT_EQ(bytesOf(empty), le32(0));

  CXPBOStream two;
  TKXVector<unsigned char> bytes;
  bytes.push_back(7);
  bytes.push_back(8);
  XPBWire::writeList(two, bytes, &XPBWire::writeBasic<unsigned char>);
  EXPECT_EQ(bytesOf(two), (std::vector<unsigned char>{2, 0, 0, 0, 7, 8}));
}

// Reading over a list of 10: below half the old size releases the spare capacity, 6 (not
// below 5) keeps it; the elements are overwritten in place and the surplus destroyed.
TEST(XPBWireList, ShrinksOnlyBelowHalfTheOldSize) {
  struct SCase {
    std::vector<int> values;
    bool shrinks;
  };
  for (SCase const& c :
       {SCase{{1, 2, 3}, true}, SCase{{1, 2, 3, 4, 5, 6}, false}, SCase{{}, true}}) {
    TKXVector<int> list = listOf(10);
    size_t const oldCapacity = list.capacity();
    CXPBIStream stream;
    loadBytes(stream, intListBytes(c.values));
    XPBWire::readList(stream, list, &XPBWire::readBasic<int>);
    EXPECT_TRUE(stream.isGood());
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), c.values);
    if (c.shrinks) {
      EXPECT_EQ(list.capacity(), c.values.size());
    } else {
      EXPECT_EQ(list.capacity(), oldCapacity);
    }
  }
}

TEST(XPBWireList, MissingCountEmptiesTheList) {
  TKXVector<int> list = listOf(3);
  CXPBIStream stream;
  loadBytes(stream, {1, 0});
  XPBWire::readList(stream, list, &XPBWire::readBasic<int>);
  EXPECT_EQ(stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  EXPECT_TRUE(list.empty());
}

// Counts that cannot be real set the error at once, allocate nothing and leave the list
// as it was; the fields after them are never read as a valid message.
TEST(XPBWireList, ImpossibleCountsFailAtOnceWithoutAllocating) {
  for (unsigned int count : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFBu, 5u}) {
    TKXVector<SCounted> list(2);
    list.push_back(SCounted{42});
    gReads = 0;
    CXPBIStream stream;
    loadBytes(stream, concat({le32(count), le32(1)}));  // four bytes after the count
    XPBWire::readList(stream, list, &readCounted);
    EXPECT_EQ(stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END) << count;
    EXPECT_EQ(gReads, 0) << count;
    ASSERT_EQ(list.size(), 1u) << count;
    EXPECT_EQ(list[0].value, 42);
    EXPECT_EQ(list.capacity(), 2u) << count;
  }
}

// A count is checked against the element's smallest size: two 32-bit values cannot be in
// four bytes, nor three texts in eight.
TEST(XPBWireList, CountAboveTheRemainingBytesPerElementFailsAtOnce) {
  TKXVector<int> numbers;
  CXPBIStream first;
  loadBytes(first, concat({le32(2), le32(1)}));
  XPBWire::readList(first, numbers, &XPBWire::readBasic<int>);
  EXPECT_EQ(first.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  EXPECT_EQ(numbers.capacity(), 0u);

  TKXVector<CKXString> texts;
  CXPBIStream second;
  loadBytes(second, concat({le32(3), le32(0), le32(0)}));
  XPBWire::readList(second, texts, &XPBWire::readBasic<CKXString>);
  EXPECT_EQ(second.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  EXPECT_EQ(texts.capacity(), 0u);
}

// Large elements of a small encoding: the list grows with what is read, not with the count.
TEST(XPBWireList, GrowsAsElementsAreRead) {
  struct SLarge {
    int value = 0;
    char room[4096];
  };
  std::vector<unsigned char> bytes = le32(10000);
  for (int i = 0; i < 3; ++i) {
    std::vector<unsigned char> const word = le32(7);
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  bytes.resize(bytes.size() + 10000 - 12, 0);  // the count fits one byte per element
  bytes[bytes.size() - 1] = 1;
  TKXVector<SLarge> list;
  CXPBIStream stream;
  loadBytes(stream, bytes);
  XPBWire::readList(stream, list, [](CXPBIStream const& s, SLarge& element) {
    s.read(element.value);
    if (element.value == 0) s.setError(CXPBStreamBase::ERROR_READ_PAST_END);
  });
  EXPECT_FALSE(stream.isGood());
  EXPECT_EQ(list.size(), 4u);
  EXPECT_LE(list.capacity(), 8u);
}

TEST(XPBWireList, StopsReadingElementsOnceTheStreamFails) {
  TKXVector<SCounted> list;
  gReads = 0;
  CXPBIStream stream;
  // Count 4 fits the 5 bytes that follow, but only one element is there.
  loadBytes(stream, concat({le32(4), le32(9), {1}}));
  XPBWire::readList(stream, list, &readCounted);
  EXPECT_EQ(stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  EXPECT_EQ(gReads, 2);
  EXPECT_EQ(list[0].value, 9);
}

TEST(XPBWireList, ListOfListsReadsEachInnerListWhole) {
  TKXVector<TKXVector<int> > lists;
  CXPBIStream stream;
  loadBytes(stream, concat({le32(2), le32(2), le32(5), le32(6), le32(0)}));
  XPBWire::readList(stream, lists, [](CXPBIStream const& s, TKXVector<int>& inner) {
    XPBWire::readList(s, inner, &XPBWire::readBasic<int>);
  });
  EXPECT_TRUE(stream.isGood());
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(std::vector<int>(lists[0].begin(), lists[0].end()), (std::vector<int>{5, 6}));
  EXPECT_TRUE(lists[1].empty());
}

}  // namespace
