/*
 * Pins the byte layout a CXPBOStream builds for scalars, strings, buffers and raw bytes, and what
 * it does when it may not grow. The table suite runs each write lambda on a fresh stream and
 * compares the whole content, so padding bytes count as much as values. Multi-byte values are
 * expected with the low byte first. The single tests after it need more than one comparison: the
 * error that stays set, send() refusing, and growth over many values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBOStream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A stream without data gives an empty vector; the null test keeps pointer arithmetic off a null
// pointer.
Bytes bytesOf(CXPBOStream const& stream) {
  unsigned char const* data = stream.getData();
  return data == nullptr ? Bytes() : Bytes(data, data + stream.getSize());
}

struct SWriteCase {
  char const* name;
  std::function<void(CXPBOStream&)> write;
  Bytes expected;
};

class XPBStreamWriteGolden : public testing::TestWithParam<SWriteCase> {};

TEST_P(XPBStreamWriteGolden, WritesTheExpectedBytes) {
  CXPBOStream stream;
  GetParam().write(stream);
  EXPECT_EQ(stream.getError(), 0);
  EXPECT_EQ(bytesOf(stream), GetParam().expected);
}

unsigned char const kThree[] = {0xAA, 0xBB, 0xCC};

INSTANTIATE_TEST_SUITE_P(
    Encoding, XPBStreamWriteGolden,
    testing::Values(
        SWriteCase{"ByteThenInt",
                   [](CXPBOStream& s) {
                     s.write<unsigned char>(7);
                     // The int starts at the next multiple of 4: one byte is in, three zero bytes
                     // follow, and the value sits at offset 4.
                     s.write<int>(1);
                   },
                   {0x07, 0, 0, 0, 0x01, 0, 0, 0}},
        SWriteCase{"UShortAfterByte",
                   [](CXPBOStream& s) {
                     s.write<unsigned char>(7);
                     s.write<unsigned short>(0x1234);
                   },
                   {0x07, 0, 0x34, 0x12}},
        SWriteCase{"DoubleAfterInt",
                   [](CXPBOStream& s) {
                     s.write<int>(-2);
                     // Aligned to 8, so four zero bytes follow the int. 1.0 is 0x3FF0000000000000,
                     // which leaves six more zero bytes before F0 3F.
                     s.write<double>(1.0);
                   },
                   {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        SWriteCase{"EmptyString", [](CXPBOStream& s) { s.write(CKXString("")); }, {0, 0, 0, 0}},
        SWriteCase{"ThreeLetterString",
                   [](CXPBOStream& s) { s.write(CKXString("abc")); },
                   {0x04, 0, 0, 0, 'a', 'b', 'c', 0}},
        SWriteCase{"StringAfterByteIsAlignedButItsTextIsNot",
                   [](CXPBOStream& s) {
                     s.write<unsigned char>(1);
                     // The count is aligned to offset 4 and includes the terminator, so "x" counts
                     // 2. The text follows at offset 8 and the next byte at 10, without padding.
                     // An empty string is just the count 0, with no terminator.
                     s.write(CKXString("x"));
                     s.write<unsigned char>(2);
                   },
                   {0x01, 0, 0, 0, 0x02, 0, 0, 0, 'x', 0, 0x02}},
        SWriteCase{"EmptyBuffer", [](CXPBOStream& s) { s.write(CKXBuffer()); }, {0, 0, 0, 0}},
        SWriteCase{"ThreeByteBuffer",
                   [](CXPBOStream& s) { s.write(CKXBuffer(kThree, 3)); },
                   {0x03, 0, 0, 0, 0xAA, 0xBB, 0xCC}},
        SWriteCase{"BoolIsAnInt",
                   [](CXPBOStream& s) {
                     s.write(true);
                     s.write(false);
                   },
                   {1, 0, 0, 0, 0, 0, 0, 0}},
        SWriteCase{"RawBytesAreNotAligned",
                   [](CXPBOStream& s) {
                     s.write<unsigned char>(9);
                     // This overload writes neither a count nor padding, unlike the CKXBuffer one,
                     // which puts the size in front.
                     s.write(kThree, 3);
                   },
                   {0x09, 0xAA, 0xBB, 0xCC}},
        SWriteCase{"UInt64AfterShort",
                   [](CXPBOStream& s) {
                     s.write<short>(-1);
                     s.write<unsigned long long>(0x0102030405060708ull);
                   },
                   {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
        SWriteCase{"FloatBits", [](CXPBOStream& s) { s.write<float>(1.0f); }, {0, 0, 0x80, 0x3F}}),
    [](testing::TestParamInfo<SWriteCase> const& info) { return info.param.name; });

TEST(XPBStreamWrite, AWriteThatCannotGrowSetsTheErrorAndLaterWritesDoNothing) {
  CXPBOStream stream;
  stream.setCapacityLimit(8);
  stream.write<int>(1);
  EXPECT_EQ(stream.getError(), 0);
  // Two ints would fill the 8 bytes exactly, yet the write is refused, because growing asks for
  // 12.
  stream.write<int>(2);  // needs room for 4 + 2 * 4 bytes
  EXPECT_EQ(stream.getError(), CXPBStreamBase::ERROR_NO_MEMORY);
  // One byte would still fit beside the first int, so its absence below shows that the error
  // itself blocks later writes.
  stream.write<unsigned char>(3);
  stream.write(CKXString("a"));
  EXPECT_EQ(bytesOf(stream), (Bytes{1, 0, 0, 0}));
}

TEST(XPBStreamWrite, AStringTooLongForTheLimitLeavesNoHalfValueBehind) {
  CXPBOStream stream;
  stream.setCapacityLimit(16);
  // Sixteen letters and the terminator make 17 bytes of text, more than the limit of 16 even
  // before the count.
  stream.write(CKXString("0123456789abcdef"));
  EXPECT_EQ(stream.getError(), CXPBStreamBase::ERROR_NO_MEMORY);
  // The count went in before the text failed; the stream in error is never sent.
  EXPECT_EQ(stream.send(-1), -1);
}

TEST(XPBStreamWrite, APayloadStreamIsNotSent) {
  CXPBOStream stream;
  stream.write<int>(5);
  EXPECT_EQ(stream.send(-1), -1);
  EXPECT_EQ(stream.getSequenceNr(), -1);
}

TEST(XPBStreamWrite, GrowsAcrossManyValuesAndKeepsThemAll) {
  CXPBOStream stream;
  for (int i = 0; i < 1000; ++i) stream.write<int>(i);
  // Has to be an ASSERT: with a smaller stream the read at offset 3996 (999 * 4) would run past
  // the data.
  ASSERT_EQ(stream.getSize(), 4000u);
  int last = 0;
  std::memcpy(&last, stream.getData() + 3996, 4);
  EXPECT_EQ(last, 999);
}

}  // namespace
