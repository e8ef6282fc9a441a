/*
 * Covers the small building blocks by which bus messages are told apart and matched: the
 * classification of update ids, the container that carries a request's numbers, and the generator
 * of sequence numbers. The last is tested under contention, since its counter is shared by all
 * threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/XPB/core/CSequenceNrGenerator.h"
#include "common/XPB/core/CXPBRequestContainer.h"
#include "common/XPB/core/NXPBCommonHelpers.h"

namespace {

using namespace NXPBCommonHelpers;

TEST(UpdateIdTest, ClassificationAtEveryRangeBoundary) {
  struct SCase {
    unsigned int id;
    eXPBCallbackType type;
    char const* name;
  };
  // The ranges adjoin, and the last id of each is invalid: 0x7FFFFFFE is a failure, 0x7FFFFFFF
  // nothing, 0x80000000 a response. INFORMATION_CALLBACK is missing because an id alone does not
  // reveal it.
  SCase const cases[] = {
      {0x00000000u, REQUEST_FAILED_CALLBACK, "REQUEST_FAILED_CALLBACK"},
      {0x7FFFFFFEu, REQUEST_FAILED_CALLBACK, "REQUEST_FAILED_CALLBACK"},
      {0x7FFFFFFFu, INVALID_CALLBACK_TYPE, "INVALID_CALLBACK_TYPE"},
      {0x80000000u, RESPONSE_CALLBACK, "RESPONSE_CALLBACK"},
      {0xBFFFFFFEu, RESPONSE_CALLBACK, "RESPONSE_CALLBACK"},
      {0xBFFFFFFFu, INVALID_CALLBACK_TYPE, "INVALID_CALLBACK_TYPE"},
      {0xC0000000u, ATTRIBUTE_UPDATE_CALLBACK, "ATTRIBUTE_UPDATE_CALLBACK"},
      {0xC0000005u, ATTRIBUTE_UPDATE_CALLBACK, "ATTRIBUTE_UPDATE_CALLBACK"},
      {0xFFFFFFFEu, ATTRIBUTE_UPDATE_CALLBACK, "ATTRIBUTE_UPDATE_CALLBACK"},
      {0xFFFFFFFFu, INVALID_CALLBACK_TYPE, "INVALID_CALLBACK_TYPE"},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.type, getCallbackType(c.id));
    EXPECT_STREQ(c.name, getStringRepresentationCallbackType(c.id).c_str());
  }
}

TEST(UpdateIdTest, NamesOfTheCallbackTypes) {
  EXPECT_STREQ("INFORMATION_CALLBACK",
               getStringRepresentationCallbackType(INFORMATION_CALLBACK).c_str());
  // A value without a name of its own falls back to the name of the invalid type.
  EXPECT_STREQ("INVALID_CALLBACK_TYPE",
               getStringRepresentationCallbackType(static_cast<eXPBCallbackType>(9)).c_str());
}

TEST(RequestContainerTest, MagicAndFieldsOfTheSetters) {
  CXPBRequestContainer container;
  EXPECT_EQ(-5678, container.getMagic());
  EXPECT_EQ(0, container.getClientSequenceNr());
  EXPECT_EQ(0, container.getXPBSequenceNr());
  container.setData(nullptr, 12, -1, nullptr);
  // The magic changes from -5678 to -98765 with the first setData(), so it tells a filled
  // container from a fresh one.
  EXPECT_EQ(-98765, container.getMagic());
  EXPECT_EQ(12, container.getClientSequenceNr());
  EXPECT_EQ(-1, container.getXPBSequenceNr());
  container.setData(3, 4);
  EXPECT_EQ(-98765, container.getMagic());
  EXPECT_EQ(3, container.getClientSequenceNr());
  EXPECT_EQ(4, container.getXPBSequenceNr());
}

TEST(SequenceNrGeneratorTest, NumbersAreUniqueAndIncreasingAcrossThreads) {
  // Other tests in the process may have drawn numbers already, so everything below counts from
  // this one instead of from 1.
  int const first = CSequenceNrGenerator::getSequenceNumber();
  EXPECT_GE(first, 1);
  std::vector<int> seen[2];
  std::thread a([&] {
    // Each thread fills its own vector, so the generator is the only thing they contend for.
    for (int i = 0; i < 1000; ++i) seen[0].push_back(CSequenceNrGenerator::getSequenceNumber());
  });
  std::thread b([&] {
    for (int i = 0; i < 1000; ++i) seen[1].push_back(CSequenceNrGenerator::getSequenceNumber());
  });
  a.join();
  b.join();
  // Slot 0 stands for first itself. With first = 5 the threads draw 6 to 2005, which land in slots
  // 1 to 2000.
  std::vector<bool> used(2001, false);
  for (auto const& list : seen) {
    for (size_t i = 0; i < list.size(); ++i) {
      ASSERT_GT(list[i], first);
      ASSERT_LE(list[i], first + 2000);
      ASSERT_FALSE(used[list[i] - first]);
      used[list[i] - first] = true;
      if (i > 0) {
        // Order holds only within one thread; between the two lists the numbers interleave freely.
        ASSERT_LT(list[i - 1], list[i]);
      }
    }
  }
  // The 2000 draws left no gap, so the next number follows directly.
  EXPECT_EQ(first + 2001, CSequenceNrGenerator::getSequenceNumber());
}

}  // namespace
