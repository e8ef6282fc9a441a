#include "platform/kx/CKXString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kx/KXStringUtilities.h"

namespace {

CKXString bytes(char const* text, unsigned int length) {
  CKXString s;
  EXPECT_TRUE(s.charConstruct(text, length, 0));
  return s;
}

TEST(CKXStringTest, CountsBytesAndUtf8Characters) {
  struct {
    std::string text;
    unsigned int bytes;
    unsigned int chars;
  } const cases[] = {
      {"", 0, 0},
      {"abc", 3, 3},
      {"\xC3\xA4\xC3\xB6", 4, 2},  // two 2-byte characters
      {"\xE2\x82\xAC"
       "x",
       4, 2},                      // 3-byte character
      {"\xF0\x9F\x9A\x97", 4, 1},  // 4-byte character
      {"\xC3", 1, 1},              // cut sequence at the end
      {"\xC3"
       "a",
       2, 2},                          // lead byte without continuation
      {"\x80\x80", 2, 2},              // stray continuation bytes
      {"\xE2\x82", 2, 2},              // cut 3-byte sequence
      {std::string("a\0b", 3), 3, 3},  // embedded NUL is a character
  };
  for (auto const& c : cases) {
    CKXString s = bytes(c.text.data(), static_cast<unsigned int>(c.text.size()));
    EXPECT_EQ(c.bytes, s.getByteLength()) << c.text;
    EXPECT_EQ(c.chars, s.getCharCount()) << c.text;
    EXPECT_EQ('\0', s.c_str()[s.getByteLength()]);
  }
}

TEST(CKXStringTest, KeepsEmbeddedNulThroughCopyAppendAndCompare) {
  CKXString const withNul = bytes("a\0b", 3);
  CKXString copy(withNul);
  CKXString assigned;
  assigned = withNul;
  EXPECT_EQ(0, memcmp(copy.c_str(), "a\0b", 4));
  EXPECT_EQ(3u, assigned.getByteLength());

  copy.append(withNul);
  EXPECT_EQ(6u, copy.getByteLength());
  EXPECT_EQ(0, memcmp(copy.c_str(), "a\0ba\0b", 7));

  // Text after a NUL still takes part in the order.
  EXPECT_LT(bytes("a\0a", 3), withNul);
  EXPECT_LT(CKXString("a"), withNul);
  EXPECT_NE(CKXString("a"), withNul);
}

TEST(CKXStringTest, OrdersByUnsignedBytesWithPrefixFirst) {
  struct {
    char const* a;
    char const* b;
  } const ascending[] = {{"", "a"}, {"a", "ab"}, {"ab", "b"}, {"Z", "a"}, {"z", "\xC3\xA4"}};
  for (auto const& c : ascending) {
    EXPECT_LT(CKXString(c.a).compare(CKXString(c.b)), 0) << c.a << " " << c.b;
    EXPECT_GT(CKXString(c.b).compare(c.a), 0) << c.a << " " << c.b;
    // Same sign as strcmp, which the containers' key order is defined by.
    EXPECT_EQ(strcmp(c.a, c.b) < 0, CKXString(c.a) < CKXString(c.b));
  }
  EXPECT_EQ(0, CKXString("abc").compare("abc"));
  EXPECT_TRUE(CKXString() == "");
  EXPECT_TRUE(CKXString(static_cast<char const*>(nullptr)).isEmpty());
}

TEST(CKXStringTest, AppendsAcrossGrowthAndFromItself) {
  CKXString s("ab");
  s.append(s);
  EXPECT_STREQ("abab", s.c_str());
  // A part of its own text, while the storage has to move.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(s.append(s.c_str() + 1, 2));
  }
  EXPECT_STREQ("ababbabababababa", s.c_str());
  EXPECT_TRUE(s.append(nullptr, 0));
  EXPECT_FALSE(s.append(nullptr, 1));
  EXPECT_EQ(16u, s.getByteLength());

  std::string expected;
  CKXString grown;
  for (int i = 0; i < 1000; ++i) {
    grown.append("xyz", 3);
    expected += "xyz";
  }
  EXPECT_EQ(expected, grown.c_str());
}

TEST(CKXStringTest, TruncatesByCharactersNeverInsideOne) {
  CKXString s(
      "a\xC3\xA4"
      "b\xE2\x82\xAC");  // a ä b €
  s.truncate(10);
  EXPECT_EQ(7u, s.getByteLength());
  s.truncate(3);
  EXPECT_STREQ(
      "a\xC3\xA4"
      "b",
      s.c_str());
  s.truncate(2);
  EXPECT_STREQ("a\xC3\xA4", s.c_str());
  s.truncate(0);
  EXPECT_TRUE(s.isEmpty());
  EXPECT_STREQ("", s.c_str());
}

TEST(CKXStringTest, FormatsPrintfStyleIncludingLongAndSelfReferringText) {
  CKXString s;
  EXPECT_TRUE(s.format("%s=%d (0x%04X)", "id", 42, 42));
  EXPECT_STREQ("id=42 (0x002A)", s.c_str());

  std::string const longText(3000, 'q');
  EXPECT_TRUE(s.format("<%s>", longText.c_str()));
  EXPECT_EQ("<" + longText + ">", s.c_str());
  EXPECT_EQ(3002u, s.getByteLength());

  // The argument is the string's own text.
  CKXString self("abc");
  EXPECT_TRUE(self.format("%s-%s", self.c_str(), self.c_str()));
  EXPECT_STREQ("abc-abc", self.c_str());

  EXPECT_FALSE(s.format(nullptr));
  EXPECT_TRUE(s.isEmpty());
}

// The stream read fills the storage of a string made with room for n bytes and then sets
// the string from its own buffer.
TEST(CKXStringTest, CharConstructFromItsOwnReservedBuffer) {
  CKXString s(5u);
  EXPECT_TRUE(s.isEmpty());
  ASSERT_GE(s.getCapacity(), 5u);
  char* buffer = s.getBuffer();
  ASSERT_NE(nullptr, buffer);
  memcpy(buffer, "hello", 6);
  ASSERT_TRUE(s.charConstruct(buffer, 5, 0));
  EXPECT_STREQ("hello", s.c_str());

  CKXString empty(0u);
  ASSERT_NE(nullptr, empty.getBuffer());
  empty.getBuffer()[0] = '\0';
  EXPECT_TRUE(empty.charConstruct(empty.getBuffer(), 0, 0));
  EXPECT_TRUE(empty.isEmpty());

  CKXString refused("keep");
  EXPECT_FALSE(refused.charConstruct("x", 1, 1252));
  EXPECT_FALSE(refused.charConstruct(nullptr, 3, 0));
  EXPECT_FALSE(refused.charConstruct("x", 0xFFFFFFFFu, 0));
  EXPECT_STREQ("keep", refused.c_str());
}

TEST(CKXStringTest, MovedFromStringIsEmptyAndReusable) {
  CKXString a("text");
  CKXString b(std::move(a));
  EXPECT_STREQ("text", b.c_str());
  EXPECT_STREQ("", a.c_str());  // NOLINT: moved-from state is specified.
  a = "again";
  EXPECT_STREQ("again", a.c_str());
  b = std::move(a);
  EXPECT_STREQ("again", b.c_str());
}

TEST(KXStringUtilitiesTest, LowerCasesAsciiOnly) {
  CKXString s = bytes("Application/X-TRV-\xC3\x84Plugin\0Z", 28);
  KXStringUtilities::toLower(s);
  EXPECT_EQ(0, memcmp(s.c_str(), "application/x-trv-\xC3\x84plugin\0z", 29));
  EXPECT_EQ(28u, s.getByteLength());
}

}  // namespace
