/*
 * Checks the conversion of page numbers, which arrive as doubles, to six integer types from one
 * table of values. In C++ a cast from a double outside the target's range is undefined, so the
 * conversion has to clamp before it casts. Each row is one input with its expected result per
 * type, and the loop at the end runs every row through all six.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <limits>

#include "common/Framework/NPageNumbers.h"

namespace {

using NPageNumbers::saturatingCast;

// One page number and what each target type makes of it.
struct SCase {
  char const* label;
  double value;
  // The expected values have the exact type of their conversion, so the comparisons involve no
  // further conversion that could hide a wrong result.
  int toInt;
  unsigned int toUnsigned;
  short toShort;
  unsigned short toUnsignedShort;
  long long toLongLong;
  unsigned long long toUnsignedLongLong;
};

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr unsigned int kUnsignedMax = std::numeric_limits<unsigned int>::max();
// Not representable as a double: it rounds up to 2^63, which is already out of range. A clamp that
// compares with "greater than" this limit would let 2^63 through to the cast.
constexpr long long kLongLongMax = std::numeric_limits<long long>::max();
constexpr long long kLongLongMin = std::numeric_limits<long long>::min();
constexpr unsigned long long kUnsignedLongLongMax = std::numeric_limits<unsigned long long>::max();
// Powers of two are exact as doubles, so the limits below and the steps around them are free of
// rounding.
constexpr double k2p31 = 2147483648.0;
constexpr double k2p32 = 4294967296.0;
constexpr double k2p53 = 9007199254740992.0;
constexpr double k2p63 = 9223372036854775808.0;
constexpr double k2p64 = 18446744073709551616.0;

TEST(PageNumbersTest, SaturatingCastTruncatesAndClampsForEveryTarget) {
  // The fraction is dropped toward zero, so 32767.9 still fits a short and gives 32767, and -0.5
  // gives 0 even for unsigned types. Just below 2^63 doubles are 1024 apart, below 2^64 and beyond
  // -2^63 they are 2048 apart; those steps give the nearest neighbours, where subtracting 1 would
  // round back to the limit. NaN has no order and gives 0 whatever its sign.
  SCase const cases[] = {
      {"0", 0.0, 0, 0, 0, 0, 0, 0},
      {"-0.0", -0.0, 0, 0, 0, 0, 0, 0},
      {"0.5", 0.5, 0, 0, 0, 0, 0, 0},
      {"-0.5", -0.5, 0, 0, 0, 0, 0, 0},
      {"-1.5", -1.5, -1, 0, -1, 0, -1, 0},
      {"32767.9", 32767.9, 32767, 32767, 32767, 32767, 32767, 32767},
      {"32768", 32768.0, 32768, 32768, 32767, 32768, 32768, 32768},
      {"-32769", -32769.0, -32769, 0, -32768, 0, -32769, 0},
      {"65535.5", 65535.5, 65535, 65535, 32767, 65535, 65535, 65535},
      {"65536", 65536.0, 65536, 65536, 32767, 65535, 65536, 65536},
      {"2^31-1", k2p31 - 1, kIntMax, 2147483647u, 32767, 65535, 2147483647LL, 2147483647ULL},
      {"2^31-0.5", k2p31 - 0.5, kIntMax, 2147483647u, 32767, 65535, 2147483647LL, 2147483647ULL},
      {"2^31", k2p31, kIntMax, 2147483648u, 32767, 65535, 2147483648LL, 2147483648ULL},
      {"-2^31", -k2p31, kIntMin, 0, -32768, 0, -2147483648LL, 0},
      {"-2^31-1", -k2p31 - 1, kIntMin, 0, -32768, 0, -2147483649LL, 0},
      {"2^32-1", k2p32 - 1, kIntMax, kUnsignedMax, 32767, 65535, 4294967295LL, 4294967295ULL},
      {"2^32", k2p32, kIntMax, kUnsignedMax, 32767, 65535, 4294967296LL, 4294967296ULL},
      {"2^53", k2p53, kIntMax, kUnsignedMax, 32767, 65535, 9007199254740992LL, 9007199254740992ULL},
      {"largest below 2^63", k2p63 - 1024, kIntMax, kUnsignedMax, 32767, 65535,
       9223372036854774784LL, 9223372036854774784ULL},
      {"2^63", k2p63, kIntMax, kUnsignedMax, 32767, 65535, kLongLongMax, 9223372036854775808ULL},
      {"-2^63", -k2p63, kIntMin, 0, -32768, 0, kLongLongMin, 0},
      {"below -2^63", -k2p63 - 2048, kIntMin, 0, -32768, 0, kLongLongMin, 0},
      {"largest below 2^64", k2p64 - 2048, kIntMax, kUnsignedMax, 32767, 65535, kLongLongMax,
       18446744073709549568ULL},
      {"2^64", k2p64, kIntMax, kUnsignedMax, 32767, 65535, kLongLongMax, kUnsignedLongLongMax},
      {"1e300", 1e300, kIntMax, kUnsignedMax, 32767, 65535, kLongLongMax, kUnsignedLongLongMax},
      {"-1e300", -1e300, kIntMin, 0, -32768, 0, kLongLongMin, 0},
      {"infinity", INFINITY, kIntMax, kUnsignedMax, 32767, 65535, kLongLongMax,
       kUnsignedLongLongMax},
      {"-infinity", -INFINITY, kIntMin, 0, -32768, 0, kLongLongMin, 0},
      {"NaN", NAN, 0, 0, 0, 0, 0, 0},
      {"-NaN", -NAN, 0, 0, 0, 0, 0, 0},
  };
  // The label names the row on failure, since many rows share the same clamped results.
  for (SCase const& c : cases) {
    EXPECT_EQ(c.toInt, saturatingCast<int>(c.value)) << c.label;
    EXPECT_EQ(c.toUnsigned, saturatingCast<unsigned int>(c.value)) << c.label;
    EXPECT_EQ(c.toShort, saturatingCast<short>(c.value)) << c.label;
    EXPECT_EQ(c.toUnsignedShort, saturatingCast<unsigned short>(c.value)) << c.label;
    EXPECT_EQ(c.toLongLong, saturatingCast<long long>(c.value)) << c.label;
    EXPECT_EQ(c.toUnsignedLongLong, saturatingCast<unsigned long long>(c.value)) << c.label;
  }
}

}  // namespace
