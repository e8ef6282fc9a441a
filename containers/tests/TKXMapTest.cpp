/*
 * Checks the lower-bound search and the sorted containers built for keyed lookup, by filling them
 * out of order and reading them back by index. The tests rely on one contract: find gives an index
 * or -1, and get and erase take such an index, so the order of entries decides every expected
 * position. Small helpers copy the keys into a vector so that a whole walk can be compared at
 * once. The last test counts element lifetimes through the shared counters of CInstrumented, which
 * have to be reset before the first element is built.
 */
#include "containers/TKXMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/KXAlgorithm.h"
#include "containers/TKXSortedVector.h"
#include "containers/tests/CInstrumented.h"
#include "platform/kx/CKXString.h"

namespace {

template <typename K, typename V>
std::vector<K> keysOf(const TKXMap<K, V>& map) {
  std::vector<K> keys;
  for (const auto& entry : map) {
    keys.push_back(entry.first);
  }
  return keys;
}

std::vector<std::string> textKeys(const TKXMap<CKXString, int>& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) {
    keys.emplace_back(entry.first.c_str());
  }
  return keys;
}

TEST(KXAlgorithmTest, LowerBoundGivesFirstNotBefore) {
  const TKXBefore<int> before;
  // With a count of 0 the search must answer 0 without reading the data, so a null array is valid
  // here.
  EXPECT_EQ(KXAlgorithm::lowerBound<int>(nullptr, 0, 5, before), 0);
  const int data[] = {1, 3, 3, 3, 7};
  // Each pair is a key and its expected index. The run of 3s starts at index 1, so 3 gives 1; 2 is
  // absent and gives the same place, where it would be inserted; 8 is past everything and gives
  // the count, 5.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 0}, {2, 1}, {3, 1},
                                                  {4, 4}, {7, 4}, {8, 5}};
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(KXAlgorithm::lowerBound(data, 5, key, before), expected) << "key " << key;
  }
}

TEST(TKXMapTest, TextKeysWalkInDescendingByteOrderWithEmptyLast) {
  TKXMap<CKXString, int> letters;
  for (const char* key : {"b", "a", "c"}) {
    EXPECT_TRUE(letters.insert(key, 0));
  }
  EXPECT_EQ(textKeys(letters), (std::vector<std::string>{"c", "b", "a"}));

  TKXMap<CKXString, int> prefixes;
  // Bytes compare as unsigned, so 0xC3 ranks above the ASCII letters and comes first. A longer
  // string precedes its own prefix, which puts abc before ab before a and leaves the empty key at
  // index 5.
  for (const char* key : {"a", "", "ab", "abc", "\xC3\xA9", "B"}) {
    EXPECT_TRUE(prefixes.insert(key, 0));
  }
  EXPECT_EQ(textKeys(prefixes), (std::vector<std::string>{"\xC3\xA9", "abc", "ab", "a", "B", ""}));
  EXPECT_EQ(prefixes.find("ab"), 2);
  EXPECT_EQ(prefixes.find(""), 5);
  EXPECT_EQ(prefixes.find("abcd"), -1);
}

TEST(TKXMapTest, NumericKeysAscend) {
  TKXMap<int, int> signedMap;
  for (int key : {-1, 5, 0}) {
    signedMap.insert(key, key);
  }
  EXPECT_EQ(keysOf(signedMap), (std::vector<int>{-1, 0, 5}));

  TKXMap<unsigned int, int> unsignedMap;
  // The two large keys would be negative as signed int and would sort ahead of 1; the expected
  // order holds only with an unsigned comparison.
  for (unsigned key : {4294967295u, 1u, 2147483648u}) {
    unsignedMap.insert(key, 0);
  }
  EXPECT_EQ(keysOf(unsignedMap), (std::vector<unsigned>{1u, 2147483648u, 4294967295u}));

  enum EColour { RED = 2, GREEN = 0, BLUE = 1 };
  TKXMap<EColour, int> enumMap;
  for (EColour key : {RED, GREEN, BLUE}) {
    enumMap.insert(key, 0);
  }
  EXPECT_EQ(keysOf(enumMap), (std::vector<EColour>{GREEN, BLUE, RED}));
}

TEST(TKXMapTest, InsertKeepsAndSetReplaces) {
  TKXMap<int, std::string> map;
  EXPECT_EQ(map.find(1), -1);
  EXPECT_TRUE(map.insert(1, "first"));
  // A refused insert leaves the stored value alone, while set below overwrites it without adding
  // an entry.
  EXPECT_FALSE(map.insert(1, "second"));
  EXPECT_EQ(map.get(map.find(1))->second, "first");
  map.set(1, "second");
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.get(0)->second, "second");
  map.set(-4, "new");
  map.set(9, "last");
  EXPECT_EQ(keysOf(map), (std::vector<int>{-4, 1, 9}));
  map.erase(map.find(1));
  EXPECT_EQ(keysOf(map), (std::vector<int>{-4, 9}));
  EXPECT_EQ(map.find(1), -1);
}

// Keys equal as C strings but different after an embedded NUL: set replaces the whole
// entry, key included.
TEST(TKXMapTest, SetAssignsTheWholeEntry) {
  TKXMap<CKXString, int> map;
  CKXString first, second;
  // The explicit length of 3 takes in the NUL and the letter after it, the one byte in which the
  // two keys differ.
  first.charConstruct("k\0a", 3, 0);
  second.charConstruct("k\0b", 3, 0);
  map.insert(first, 1);
  map.set(second, 2);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.get(0)->first, second);
  EXPECT_EQ(map.get(0)->second, 2);
}

TEST(TKXMapTest, MultiMapHoldsNewestFirst) {
  TKXMultiMap<void*, char> multi;
  int anchors[2];
  // Both addresses come from one array, so their order is defined: other is below k and takes
  // index 0.
  void* k = &anchors[1];
  void* other = &anchors[0];
  EXPECT_TRUE(multi.insert(k, 'A'));
  EXPECT_TRUE(multi.insert(other, 'X'));
  EXPECT_TRUE(multi.insert(k, 'B'));
  EXPECT_TRUE(multi.insert(k, 'C'));
  ASSERT_EQ(multi.size(), 4u);
  EXPECT_EQ(multi.get(0)->first, other);  // keys ascend by address
  const int newest = multi.find(k);
  ASSERT_EQ(newest, 1);
  std::string order;
  // Walking to the end collects just the entries of k because k is the greatest key. A new entry
  // goes ahead of its equals, so A, B, C read back as C, B, A from index 1.
  for (int i = newest; i < static_cast<int>(multi.size()); ++i) {
    order += multi.get(i)->second;
  }
  EXPECT_EQ(order, "CBA");
}

TEST(TKXMapTest, EqualityComparesKeysThenValues) {
  TKXMap<int, int> a, b;
  for (int key : {1, 2, 3}) {
    a.insert(key, key * 10);
    b.insert(key, key * 10);
  }
  EXPECT_TRUE(a == b);
  b.set(1, 0);
  EXPECT_TRUE(a != b);
  b.set(1, 10);
  b.set(4, 40);
  EXPECT_FALSE(a == b);
  TKXMap<int, int> sameSizeOtherKey;
  // Same size and same first two entries as a; the third differs in its key, 5 against 3.
  for (int key : {1, 2, 5}) {
    sameSizeOtherKey.insert(key, key * 10);
  }
  EXPECT_FALSE(a == sameSizeOtherKey);
}

TEST(TKXSortedVectorTest, RejectsDuplicatesUnlessAllowed) {
  TKXSortedVector<int> set;
  EXPECT_TRUE(set.insert(3));
  EXPECT_FALSE(set.insert(3));
  EXPECT_TRUE(set.insert(-2));
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(*set.get(0), -2);
  EXPECT_EQ(set.find(3), 1);
  EXPECT_EQ(set.find(0), -1);
  EXPECT_EQ(set.lower_bound(0), 1);

  TKXSortedVector<int> duplicates(0, true);
  EXPECT_TRUE(duplicates.insert(3));
  EXPECT_TRUE(duplicates.insert(3));
  EXPECT_EQ(duplicates.size(), 2u);

  TKXSortedVector<int> copy(duplicates);
  EXPECT_TRUE(copy == duplicates);
  TKXSortedVector<int> assigned;
  assigned = duplicates;
  EXPECT_TRUE(assigned.allowsDuplicates());
  // Two empty vectors still differ when one allows duplicates and the other does not.
  EXPECT_FALSE(TKXSortedVector<int>() == TKXSortedVector<int>(0, true));
}

TEST(TKXMapTest, EntriesAreBuiltAndDestroyedOnceEach) {
  CInstrumented::reset();
  {
    TKXMap<int, CInstrumented> map;
    for (int key : {5, 1, 9, 3, 7}) {
      map.insert(key, CInstrumented(key));
    }
    map.insert(5, CInstrumented(-5));
    map.set(3, CInstrumented(33));
    map.set(4, CInstrumented(44));
    map.erase(map.find(9));
    EXPECT_EQ(map.find(2), -1);
    TKXMap<int, CInstrumented> copy(map);
    copy.set(1, CInstrumented(11));
    map = copy;
    EXPECT_EQ(map.get(map.find(3))->second.value(), 33);
    EXPECT_EQ(map.get(map.find(1))->second.value(), 11);
    // Five inserts, one new key from set and one erase leave 5 entries: 1, 3, 4, 5 and 7. The copy
    // holds another 5, and assigning it back replaces the old ones, so 10 are live.
    EXPECT_EQ(CInstrumented::counts().live(), 10);
  }
  EXPECT_EQ(CInstrumented::counts().live(), 0);
  EXPECT_FALSE(CInstrumented::misuse());
}

}  // namespace
