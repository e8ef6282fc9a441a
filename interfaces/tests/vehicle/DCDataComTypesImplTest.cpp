#include <gtest/gtest.h>

#include <climits>

#include "interfaces/vehicle/DCDataComTypesImpl.h"

namespace {

CKXString bytes(char const* data, unsigned int length) {
  CKXString text;
  EXPECT_TRUE(text.charConstruct(data, length, 0));
  return text;
}

TEST(StringToNumber, WholeDecimalTextOnly) {
  struct SCase {
    CKXString text;
    bool converted;
    int value;  // 99, the value held before, when nothing is converted
  };
  SCase const cases[] = {
      {"42", true, 42},
      {"-7", true, -7},
      {" 5", true, 5},
      {"42a", false, 99},
      {"", false, 99},
      {"   ", false, 99},
      {"-", false, 99},
      // The text ends after its last byte, not at the first NUL.
      {bytes("12\0"
             "3",
             4),
       false, 99},
      // Out of range: clamped as a 32-bit long clamps, not cut to its low 32 bits.
      {"2147483648", true, INT_MAX},
      {"4294967297", true, INT_MAX},
      {"-4294967297", true, INT_MIN},
  };
  for (SCase const& c : cases) {
    int value = 99;
    EXPECT_EQ(DCDataComTypesImpl::stringToNumber<int>(c.text, value), c.converted)
        << '"' << c.text.c_str() << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text.c_str() << '"';
  }
}

}  // namespace
