/*
 * Checks the enumeration, scalar and text functions against hand-written bytes, which pins the
 * streams' padding and byte order as well as the values.
 */
#include <gtest/gtest.h>

#include "common/XPB/wire/TXPBValueReader.h"
#include "common/XPB/wire/XPBWireValues.h"
#include "testing/services/TProxyOnBus.h"

namespace {

enum ETestEnum : unsigned int { TEST_ENUM_SEVEN = 7 };

TEST(XPBWireValues, EnumerationIsOneUnsignedWord) {
  CXPBOStream out;
  out.write(static_cast<unsigned char>(1));
  // The byte written first leaves the word unaligned, so three zero bytes must precede it.
  XPBWire::writeEnum(out, static_cast<ETestEnum>(0x80000001u));
  EXPECT_EQ(bytesOf(out), concat({{1, 0, 0, 0}, le32(0x80000001u)}));

  CXPBIStream in;
  loadBytes(in, le32(0xFFFFFFFFu));
  ETestEnum value = TEST_ENUM_SEVEN;
  XPBWire::readEnum(in, value);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(static_cast<unsigned int>(value), 0xFFFFFFFFu);
}

// A read that fails, or a stream already in error, leaves the target's value.
TEST(XPBWireValues, FailedEnumerationReadKeepsTheTarget) {
  for (std::vector<unsigned char> const& bytes :
       {std::vector<unsigned char>{1, 2}, std::vector<unsigned char>{}}) {
    CXPBIStream in;
    loadBytes(in, bytes);
    ETestEnum value = TEST_ENUM_SEVEN;
    // readEnum starts its local word from the target, so a short or empty stream casts the same 7
    // back.
    XPBWire::readEnum(in, value);
    EXPECT_FALSE(in.isGood());
    EXPECT_EQ(value, TEST_ENUM_SEVEN);
  }
}

TEST(XPBWireValues, BasicReadersFollowTheStreamEncoding) {
  CXPBIStream in;
  // One pad byte after the 5 puts the 16-bit value at offset 2; the text's count of 4 includes the
  // NUL.
  loadBytes(in, concat({{5, 0}, {0x34, 0x12}, le32(4), {'a', 'b', 'c', 0}}));
  unsigned char byte = 0;
  unsigned short word = 0;
  CKXString text;
  TXPBValueReader<unsigned char>::read(in, byte);
  TXPBValueReader<unsigned short>::read(in, word);
  TXPBValueReader<CKXString>::read(in, text);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(byte, 5);
  EXPECT_EQ(word, 0x1234);
  EXPECT_EQ(text, "abc");
}

}  // namespace
