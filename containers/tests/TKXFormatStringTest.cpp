#include "containers/TKXFormatString.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

TEST(TKXFormatStringTest, FormatsLikePrintf) {
  EXPECT_STREQ(TKXFormatString<256>("%d", 42), "42");
  EXPECT_STREQ(TKXFormatString<256>("%s-%u", "id", 7u), "id-7");
}

TEST(TKXFormatStringTest, NullFormatGivesEmptyText) {
  const char* volatile format = nullptr;
  EXPECT_STREQ(TKXFormatString<256>(format), "");
}

// A wide character that the C locale cannot convert makes the formatting fail after
// part of the output was written; the text must not keep that part.
TEST(TKXFormatStringTest, FailedFormattingGivesEmptyText) {
  const wchar_t unconvertible[] = {0x20AC, 0};
  EXPECT_STREQ(TKXFormatString<256>("partial %ls", unconvertible), "");
}

TEST(TKXFormatStringTest, LongResultIsCutAt255) {
  const std::string longText(300, 'x');
  const TKXFormatString<256> text("%s", longText.c_str());
  EXPECT_EQ(std::string(text), std::string(255, 'x'));
  const TKXFormatString<4> small("%d", 123456);
  EXPECT_STREQ(small, "123");
}

}  // namespace
