/*
 * Checks what CKXBuffer holds after it grows, shrinks, is copied, or is read and written at an
 * offset. Within a test the later steps depend on the bytes left by the earlier ones. Contents are
 * compared along with sizes, so bytes gained by growth must be zero, not just present.
 */
#include "platform/kx/CKXBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CKXBufferTest, StartsZeroedAndResizeKeepsPrefix) {
  CKXBuffer empty;
  EXPECT_EQ(0u, empty.getSize());
  EXPECT_EQ(nullptr, empty.getData());

  CKXBuffer b(4);
  ASSERT_EQ(4u, b.getSize());
  unsigned char const zeros[8] = {};
  EXPECT_EQ(0, memcmp(zeros, b.getData(), 4));
  memcpy(b.getData(), "\x01\x02\x03\x04", 4);
  ASSERT_TRUE(b.resize(8));
  EXPECT_EQ(0, memcmp("\x01\x02\x03\x04\0\0\0\0", b.getData(), 8));
  ASSERT_TRUE(b.resize(2));
  ASSERT_TRUE(b.resize(3));
  EXPECT_EQ(0, memcmp("\x01\x02\0", b.getData(), 3));  // Regrown bytes are zero again.
  ASSERT_TRUE(b.resize(0));
  EXPECT_EQ(nullptr, b.getData());
}

TEST(CKXBufferTest, CopiesAreIndependent) {
  CKXBuffer a("abc", 3);
  CKXBuffer b(a);
  CKXBuffer c;
  c = a;
  // Written after both copies were made: a and c must keep "abc".
  b.getData()[0] = 'x';
  EXPECT_EQ(0, memcmp("abc", a.getData(), 3));
  EXPECT_EQ(a, c);
  EXPECT_NE(a, b);
  c = CKXBuffer();
  EXPECT_EQ(0u, c.getSize());
}

TEST(CKXBufferTest, CopyToGrowsAndCopyFromGivesOnlyAvailableBytes) {
  CKXBuffer b;
  // Offset 2 plus 2 bytes makes an empty buffer 4 long, with the gap before the text zeroed.
  ASSERT_TRUE(b.copyTo(2, "xy", 2));
  ASSERT_EQ(4u, b.getSize());
  EXPECT_EQ(0, memcmp("\0\0xy", b.getData(), 4));
  ASSERT_TRUE(b.copyTo(0, "ab", 2));
  EXPECT_EQ(4u, b.getSize());

  char out[8];
  memset(out, '-', sizeof out);
  EXPECT_EQ(4u, b.copyFrom(0, out, 8));
  EXPECT_EQ(0, memcmp("abxy----", out, 8));
  EXPECT_EQ(1u, b.copyFrom(3, out, 8));
  EXPECT_EQ(0u, b.copyFrom(4, out, 8));
  EXPECT_EQ(0u, b.copyFrom(0xFFFFFFFFu, out, 8));
  EXPECT_FALSE(b.copyTo(0xFFFFFFFFu, "ab", 2));  // Offset + count overflows.
  EXPECT_EQ(4u, b.getSize());
}

}  // namespace
