/*
 * Checks the vector's growth, bounds reports, element lifetimes and value semantics. The growth
 * tests pin exact capacities, which other tests then use to know when an insertion reallocates.
 * Bad indices run through one parameterised test: a report capture is set up, a single call is
 * made, and the report and the unchanged vector are compared with the table entry. Index ranges
 * for erase include their last element, unlike the iterator ranges given to insert.
 */
#include "containers/TKXVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "containers/tests/CInstrumented.h"
#include "platform/kx/testing/CKXTraceCapture.h"

namespace {

using Check = KXVectorAssertions::Check;

// Appends one value at a time, so the capacity follows the growth rule and not the list length:
// three values give 3, four give 4, five give 6.
TKXVector<int> makeVector(std::initializer_list<int> values) {
  TKXVector<int> vector;
  for (int value : values) {
    vector.push_back(value);
  }
  return vector;
}

std::vector<int> contents(const TKXVector<int>& vector) {
  return std::vector<int>(vector.begin(), vector.end());
}

TEST(TKXVectorTest, AppendingGrowsByHalfTheCapacity) {
  TKXVector<int> vector;
  EXPECT_EQ(vector.data(), nullptr);
  EXPECT_EQ(vector.capacity(), 0u);
  std::vector<size_t> capacities;
  for (int i = 0; i < 9; ++i) {
    vector.push_back(i);
    capacities.push_back(vector.capacity());
  }
  // The new capacity is the old one plus half of it, rounded down, but at least the size needed.
  // From 1, half is 0, so the need of 2 decides; then 2 gives 3, 3 gives 4, 4 gives 6 and 6 gives
  // 9.
  EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 3, 4, 6, 6, 9, 9, 9}));
  std::vector<size_t> seen;
  // Inserting in the middle grows by the same rule: 9 + 4 is 13, 13 + 6 is 19 and 19 + 9 is 28,
  // which the last of the 28 elements just fills.
  for (int i = 9; i < 28; ++i) {
    vector.insert(vector.size() / 2, i);
    if (seen.empty() || seen.back() != vector.capacity()) {
      seen.push_back(vector.capacity());
    }
  }
  EXPECT_EQ(seen, (std::vector<size_t>{13, 19, 28}));
}

TEST(TKXVectorTest, GrowthIsRaisedToWhatARangeNeedsAndReserveIsExact) {
  // The constructor argument reserves room and creates no elements, so the ten values inserted
  // below make up the whole content.
  TKXVector<int> vector(4);
  EXPECT_EQ(vector.capacity(), 4u);
  const int range[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  vector.insert(vector.end(), range, range + 10);
  EXPECT_EQ(vector.capacity(), 10u);  // 4 + 2 is too small for 10
  vector.push_back(11);
  EXPECT_EQ(vector.capacity(), 15u);
  vector.reserve(40);
  EXPECT_EQ(vector.capacity(), 40u);
  vector.clear();
  EXPECT_EQ(vector.capacity(), 40u);
  EXPECT_EQ(TKXVector<int>(0).data(), nullptr);
}

TEST(TKXVectorTest, ResizeFollowsTheGrowthRule) {
  TKXVector<int> vector = makeVector({1, 2, 3, 4});
  vector.resize(5, 9);
  EXPECT_EQ(vector.capacity(), 6u);
  // Half again of 6 is 9, too small for 20, so the capacity becomes exactly 20. Shrinking to 2
  // afterwards keeps it.
  vector.resize(20, 7);
  EXPECT_EQ(vector.capacity(), 20u);
  vector.resize(2, 0);
  EXPECT_EQ(contents(vector), (std::vector<int>{1, 2}));
  EXPECT_EQ(vector.capacity(), 20u);
}

// A value taken from the vector itself must survive the reallocation its insertion causes.
TEST(TKXVectorTest, InsertingOwnElementCopiesItBeforeGrowing) {
  TKXVector<std::string> vector;
  vector.push_back(std::string(40, 'a'));
  vector.push_back(std::string(40, 'b'));
  // The vector has to be full here, or the next insertion would not reallocate and the test would
  // miss the case it is for.
  ASSERT_EQ(vector.size(), vector.capacity());
  vector.insert(0, vector[1]);
  vector.push_back(vector[0]);
  // One more than the capacity of 4 forces another reallocation and leaves b, a, b, b, b.
  // Inserting that range before itself needs 10 places where 6 exist, so the source range moves as
  // well.
  vector.resize(static_cast<int>(vector.capacity()) + 1, vector[2]);
  vector.insert(vector.begin(), vector.begin(), vector.end());
  ASSERT_EQ(vector.size(), 10u);
  const std::string a(40, 'a'), b(40, 'b');
  EXPECT_EQ(std::vector<std::string>(vector.begin(), vector.end()),
            (std::vector<std::string>{b, a, b, b, b, b, a, b, b, b}));
}

// One bad call and the report it must cause. A size of 0 also tells the test to empty the vector
// before the call; otherwise it holds three elements.
struct SBadCall {
  const char* name;
  std::function<void(TKXVector<int>&)> call;
  Check check;
  int index;
  int last;
  int size;
  unsigned line;
};

class TKXVectorBoundsTest : public ::testing::TestWithParam<SBadCall> {};

TEST_P(TKXVectorBoundsTest, ReportsOnceAndLeavesTheVectorUnchanged) {
  const SBadCall& bad = GetParam();
  TKXVector<int> vector = makeVector({10, 20, 30});
  if (bad.size == 0) {
    vector.clear();
  }
  // Taken after the optional clear, so the comparison is with the state the bad call really met.
  const std::vector<int> before = contents(vector);
  const size_t capacity = vector.capacity();
  KXVectorAssertions::CReportCapture capture;
  bad.call(vector);
  const auto reports = capture.reports();
  // Fatal on purpose of the accesses below: without exactly one report, reports[0] might not
  // exist.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].check, bad.check);
  EXPECT_EQ(reports[0].index, bad.index);
  EXPECT_EQ(reports[0].last, bad.last);
  EXPECT_EQ(reports[0].size, bad.size);
  EXPECT_EQ(reports[0].line, bad.line);
  EXPECT_EQ(contents(vector), before);
  EXPECT_EQ(vector.capacity(), capacity);
}

// A named object with static storage, so its address can be compared with the one in the report.
const int kValue = 5;

// Insert accepts an index equal to the size, so its first bad index above is 4 for three elements.
// Erase does not: its last index is included, so 0 to 3 is already out of range, and the
// one-argument form reports its index as both ends. Get and insert report 0 as last.
INSTANTIATE_TEST_SUITE_P(
    BadIndices, TKXVectorBoundsTest,
    ::testing::Values(
        SBadCall{"ConstGetBelow",
                 [](TKXVector<int>& v) { EXPECT_EQ(std::as_const(v).get(-1), nullptr); },
                 Check::Get, -1, 0, 3, 1276},
        SBadCall{"ConstGetAtSize",
                 [](TKXVector<int>& v) { EXPECT_EQ(std::as_const(v).get(3), nullptr); }, Check::Get,
                 3, 0, 3, 1276},
        SBadCall{"GetBelow", [](TKXVector<int>& v) { EXPECT_EQ(v.get(-1), nullptr); }, Check::Get,
                 -1, 0, 3, 1250},
        SBadCall{"GetAtSize", [](TKXVector<int>& v) { EXPECT_EQ(v.get(3), nullptr); }, Check::Get,
                 3, 0, 3, 1250},
        SBadCall{"GetOnEmpty", [](TKXVector<int>& v) { EXPECT_EQ(v.get(0), nullptr); }, Check::Get,
                 0, 0, 0, 1250},
        SBadCall{"InsertBeyondSize", [](TKXVector<int>& v) { v.insert(4, kValue); }, Check::Insert,
                 4, 0, 3, 1105},
        SBadCall{"InsertBelow", [](TKXVector<int>& v) { v.insert(-1, kValue); }, Check::Insert, -1,
                 0, 3, 1105},
        SBadCall{"EraseReversed", [](TKXVector<int>& v) { v.erase(2, 1); }, Check::Erase, 2, 1, 3,
                 1171},
        SBadCall{"EraseToSize", [](TKXVector<int>& v) { v.erase(0, 3); }, Check::Erase, 0, 3, 3,
                 1171},
        SBadCall{"EraseBelow", [](TKXVector<int>& v) { v.erase(-1, 0); }, Check::Erase, -1, 0, 3,
                 1171},
        SBadCall{"EraseOneAtSize", [](TKXVector<int>& v) { v.erase(3); }, Check::Erase, 3, 3, 3,
                 1171},
        SBadCall{"EraseOnEmpty", [](TKXVector<int>& v) { v.erase(0); }, Check::Erase, 0, 0, 0,
                 1171},
        SBadCall{"ResizeNegative", [](TKXVector<int>& v) { v.resize(-1, kValue); }, Check::Resize,
                 -1, 0, 0, 1228}),
    [](const ::testing::TestParamInfo<SBadCall>& info) { return std::string(info.param.name); });

TEST(TKXVectorTest, BadInsertPassesTheValueAddressAndTracesAnError) {
  TKXVector<int> vector = makeVector({1});
  KXVectorAssertions::CReportCapture capture;
  CKXTraceCapture trace;
  vector.insert(2, kValue);
  ASSERT_EQ(capture.reports().size(), 1u);
  EXPECT_EQ(capture.reports()[0].value, &kValue);
  const auto lines = trace.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, KXTrace::LEVEL_ERROR);
  EXPECT_EQ(lines[0].scopePath, "online_Fennick_platform_kx_KXVectorAssertions");
  EXPECT_EQ(lines[0].method, "checkInsert");
}

TEST(TKXVectorTest, IndexMembersAtTheirLimits) {
  TKXVector<int> vector = makeVector({1, 2, 3});
  KXVectorAssertions::CReportCapture capture;
  ASSERT_NE(vector.get(2), nullptr);
  EXPECT_EQ(*vector.get(2), 3);
  *vector.get(0) = 7;
  // Index 3 equals the size, so this appends.
  vector.insert(3, 4);
  vector.insert(0, 0);
  EXPECT_EQ(contents(vector), (std::vector<int>{0, 7, 2, 3, 4}));
  // Both ends are included: elements 7 and 2 go, and 3 closes up to index 1.
  vector.erase(1, 2);
  EXPECT_EQ(contents(vector), (std::vector<int>{0, 3, 4}));
  vector.erase(0, 2);
  EXPECT_TRUE(vector.empty());
  EXPECT_TRUE(capture.reports().empty());
}

TEST(TKXVectorTest, ShrinkToFit) {
  TKXVector<int> empty(10);
  empty.shrink_to_fit();
  EXPECT_EQ(empty.capacity(), 0u);
  EXPECT_EQ(empty.data(), nullptr);

  TKXVector<int> full(2);
  full.push_back(1);
  full.push_back(2);
  // With size equal to capacity there is nothing to give back, so the storage address must stay
  // the same.
  const int* storage = full.data();
  full.shrink_to_fit();
  EXPECT_EQ(full.data(), storage);

  TKXVector<int> partial = makeVector({1, 2, 3, 4, 5});
  partial.erase(0, 1);
  partial.shrink_to_fit();
  EXPECT_EQ(partial.capacity(), 3u);
  EXPECT_EQ(contents(partial), (std::vector<int>{3, 4, 5}));
}

TEST(TKXVectorTest, FindRemoveAndEquality) {
  EXPECT_EQ(TKXVector<int>().find(1), -1);
  TKXVector<int> vector = makeVector({0, 1, 7, 3, 4, 7});
  EXPECT_EQ(vector.find(7), 2);
  EXPECT_EQ(vector.find(9), -1);
  // Only the first match, at index 2, is removed; the 7 at the end stays.
  vector.remove(7);
  EXPECT_EQ(contents(vector), (std::vector<int>{0, 1, 3, 4, 7}));
  vector.remove(9);
  EXPECT_EQ(vector.size(), 5u);

  EXPECT_TRUE(makeVector({1, 2, 3}) == makeVector({1, 2, 3}));
  EXPECT_FALSE(makeVector({1, 2, 3}) == makeVector({1, 2, 4}));
  EXPECT_FALSE(makeVector({1, 2}) == makeVector({1, 2, 3}));
  EXPECT_TRUE(makeVector({1, 2}) != makeVector({1, 2, 3}));
}

TEST(TKXVectorTest, CopyHasCapacityOfItsLength) {
  TKXVector<int> source = makeVector({1, 2, 3});
  source.reserve(10);
  TKXVector<int> copy(source);
  EXPECT_EQ(copy.capacity(), 3u);
  EXPECT_EQ(contents(copy), contents(source));
  // A copy is sized by the length of its source, so reserved room without elements leaves the copy
  // with no storage.
  const TKXVector<int> reservedOnly(5);
  EXPECT_EQ(TKXVector<int>(reservedOnly).data(), nullptr);
}

TEST(TKXVectorTest, ElementsAreBuiltAndDestroyedOnceEach) {
  CInstrumented::reset();
  {
    TKXVector<CInstrumented> vector;
    for (int i = 0; i < 10; ++i) {
      vector.push_back(CInstrumented(i));
    }
    // Ten appends left a capacity of 13, so the elements shift in place instead of moving to new
    // storage. The argument is the vector's own last element, and its value 9 must be taken before
    // the shift overwrites it.
    vector.insert(0, *vector.get(9));
    vector.insert(5, CInstrumented(50));
    vector.erase(2, 4);
    vector.remove(CInstrumented(7));
    vector.resize(12, CInstrumented(-1));
    // The vector is now 9, 0, 50: the erase took 1, 2 and 3, the remove took 7, and this resize
    // cuts off the rest, including the elements filled with -1.
    vector.resize(3, CInstrumented(-2));
    vector.shrink_to_fit();
    TKXVector<CInstrumented> copy(vector);
    copy = vector;
    vector.insert(vector.begin(), copy.begin(), copy.end());
    ASSERT_EQ(vector.size(), 6u);
    EXPECT_EQ(vector[0].value(), 9);
    EXPECT_EQ(vector[3].value(), 9);
    // The vector holds 9, 0, 50 twice and the copy holds it once, so 9 elements are live and the
    // temporaries are already gone.
    EXPECT_EQ(CInstrumented::counts().live(), 9);
  }
  EXPECT_EQ(CInstrumented::counts().live(), 0);
  EXPECT_FALSE(CInstrumented::misuse());
}

}  // namespace
