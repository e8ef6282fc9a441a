/*
 * Checks how numbers cross between page and plugin when they do not fit a plain int. One test
 * sends a table of page values through the echo methods and expects them cut to the range of the
 * parameter type or refused. The other sends unsigned values and enumerations outwards through
 * properties, object members and callback arguments, and expects them to stay positive.
 */
#include <limits.h>
#include <math.h>

#include "common/Framework/tests/scriptable/ScriptableFixture.h"

namespace {

// An error code of the kind the bus carries: an unsigned 32-bit enumeration.
enum eTestErrorCode : unsigned int { TEST_ERROR_LOW = 3u, TEST_ERROR_HIGH = 0x80000001u };

using NumberConversionTest = ScriptableFixture;

// What a page number becomes as an argument of each integer width, as the page reads the
// method's result; NAN where the argument is refused.
struct SWidthCase {
  // Printed with the method's name when a check fails, since the loops run many cases through the
  // same lines.
  char const* label;
  CVariant argument;
  double asUnsigned;
  double asShort;
  double asUnsignedShort;
  double asLongLong;
  double asUnsignedLongLong;
};

TEST_F(NumberConversionTest, IntegerArgumentsOfEveryWidthSaturateAndComeBackPositive) {
  // Out-of-range values stop at the nearest limit instead of wrapping, and fractions are dropped:
  // 70000.9 gives 70000 as unsigned, 32767 as short and 65535 as unsigned short, while -1 gives 0
  // for the unsigned types. The 64-bit limits are written as doubles and round up to 2^63 and
  // 2^64, which is also what the page reads. A NaN argument is accepted and becomes 0, whereas
  // bool, string and null are refused.
  SWidthCase const cases[] = {
      {"Int32 7", CVariant(int32_t(7)), 7, 7, 7, 7, 7},
      {"Int32 -1", CVariant(int32_t(-1)), 0, -1, 0, -1, 0},
      {"Int32 min", CVariant(int32_t(INT_MIN)), 0, -32768, 0, -2147483648.0, 0},
      {"70000.9", CVariant(70000.9), 70000, 32767, 65535, 70000, 70000},
      {"2^31", CVariant(2147483648.0), 2147483648.0, 32767, 65535, 2147483648.0, 2147483648.0},
      {"2^32-1", CVariant(4294967295.0), 4294967295.0, 32767, 65535, 4294967295.0, 4294967295.0},
      {"1e20", CVariant(1e20), 4294967295.0, 32767, 65535, 9223372036854775807.0,
       18446744073709551615.0},
      {"-infinity", CVariant(-INFINITY), 0, -32768, 0, -9223372036854775808.0, 0},
      {"NaN", CVariant(NAN), 0, 0, 0, 0, 0},
      {"bool", CVariant(true), NAN, NAN, NAN, NAN, NAN},
      {"string", CVariant("3"), NAN, NAN, NAN, NAN, NAN},
      {"null", CVariant::null(), NAN, NAN, NAN, NAN, NAN},
  };
  for (SWidthCase const& c : cases) {
    struct {
      char const* method;
      double expected;
    } const targets[] = {{"echoUnsigned", c.asUnsigned},
                         {"echoShort", c.asShort},
                         {"echoUnsignedShort", c.asUnsignedShort},
                         {"echoLongLong", c.asLongLong},
                         {"echoUnsignedLongLong", c.asUnsignedLongLong}};
    for (auto const& target : targets) {
      CVariant result;
      bool const accepted = call(target.method, {c.argument}, &result);
      // NaN compares unequal even to itself, so the refusal mark has to be tested with isnan.
      EXPECT_EQ(!isnan(target.expected), accepted) << c.label << " " << target.method;
      if (!accepted) {
        continue;
      }
      EXPECT_EQ(target.expected, result.toDouble()) << c.label << " " << target.method;
      // Whole numbers within the int32 range stay Int32, as int results are.
      bool const fitsInt32 = target.expected >= INT_MIN && target.expected <= INT_MAX;
      // For example, 2147483648 is one above INT_MAX and must come back as a double, while
      // -2147483648 still fits and must be an Int32.
      EXPECT_EQ(fitsInt32, result.isInt()) << c.label << " " << target.method;
    }
  }
}

TEST_F(NumberConversionTest, UnsignedValuesReachThePagePositive) {
  // Passed on as a signed 32-bit value, this would reach the page as -1; it has to become a
  // double. The 5 below fits and stays an Int32.
  plugin().setProperty("memoryTotal", 4294967295u);
  plugin().setProperty("memoryUsed", 5u);
  CVariant const total = property("memoryTotal");
  EXPECT_TRUE(total.isDouble());
  EXPECT_EQ(4294967295.0, total.toDouble());
  EXPECT_TRUE(property("memoryUsed").isInt());

  CJSObject* result = mBrowser.newObject();
  CObjectWrapper const wrapper(instance(), result);
  wrapper["used"] = 3000000000u;
  // 0x80000001 is 2147483649, above INT_MAX, so the enumeration must be converted by its unsigned
  // underlying type to stay positive.
  wrapper["code"] = TEST_ERROR_HIGH;
  wrapper["low"] = TEST_ERROR_LOW;
  EXPECT_EQ(3000000000.0, result->get("used").toDouble());
  EXPECT_EQ(2147483649.0, result->get("code").toDouble());
  EXPECT_TRUE(result->get("low").isInt());
  EXPECT_EQ(3, result->get("low").toInt());

  CJSFunction* callback = mBrowser.newFunction();
  // Callback arguments take the same conversion; 2147483648 is the smallest value that no longer
  // fits an Int32.
  CObjectWrapper(instance(), callback)(2147483648u, TEST_ERROR_HIGH).discardResult();
  ASSERT_EQ(1u, callback->callCount());
  EXPECT_EQ(2147483648.0, callback->calls()[0].args[0].toDouble());
  EXPECT_EQ(2147483649.0, callback->calls()[0].args[1].toDouble());
}

}  // namespace
