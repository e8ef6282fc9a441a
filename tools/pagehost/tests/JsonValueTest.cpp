// The scenario's JSON reader: what it accepts, and the line and reason of what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "tools/pagehost/scenario/CJsonValue.h"

namespace {

using PageHost::CJsonValue;
using PageHost::parseJson;

TEST(JsonValueTest, ReadsEveryKindWithTheLineItBeganOn) {
  CJsonValue value;
  int line = 0;
  std::string error;
  ASSERT_TRUE(
      parseJson("{\n \"a\": [1, -2.5e1, true, null],\n \"b\": \"x\\u00e9\\ud83d\\ude97\"\n}", value,
                line, error))
      << error;
  ASSERT_EQ(CJsonValue::OBJECT, value.type);
  CJsonValue const* a = value.member("a");
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(2, a->line);
  ASSERT_EQ(4u, a->items.size());
  EXPECT_TRUE(a->items[0].isInteger());
  EXPECT_EQ(-25.0, a->items[1].number);
  EXPECT_TRUE(a->items[2].boolean);
  EXPECT_EQ(CJsonValue::NUL, a->items[3].type);
  EXPECT_EQ("x\xc3\xa9\xf0\x9f\x9a\x97", value.member("b")->text);
  EXPECT_EQ(3, value.member("b")->line);
  // Writing back drops the spaces and line breaks, prints -2.5e1 as -25 and leaves the characters
  // as UTF-8 instead of escaping them again.
  EXPECT_EQ("{\"a\":[1,-25,true,null],\"b\":\"x\xc3\xa9\xf0\x9f\x9a\x97\"}", value.toString());
}

struct SRefusal {
  char const* text;
  int line;
  char const* reason;
};

TEST(JsonValueTest, RefusesWithTheLineAndTheReason) {
  SRefusal const cases[] = {
      {"{\n\"a\": 1,\n}", 3, "expected a member name"},
      {"{\"a\": 1, \"a\": 2}", 1, "duplicate member \"a\""},
      {"[1,\n2\n", 3, "unterminated array"},
      {"\"open", 1, "unterminated string"},
      {"\"tab\there\"", 1, "control character"},
      {"\"\\ud83d\"", 1, "unpaired surrogate"},
      {"\"\\q\"", 1, "unknown escape"},
      {"01", 1, "text after the end"},
      {"-", 1, "malformed number"},
      {"1e999", 1, "out of range"},
      {"tru", 1, "unexpected character"},
      {"", 1, "unexpected end"},
      {"{} {}", 1, "text after the end"},
  };
  for (SRefusal const& refusal : cases) {
    CJsonValue value;
    int line = 0;
    std::string error;
    EXPECT_FALSE(parseJson(refusal.text, value, line, error)) << refusal.text;
    EXPECT_EQ(refusal.line, line) << refusal.text;
    EXPECT_NE(std::string::npos, error.find(refusal.reason)) << refusal.text << ": " << error;
  }
}

// 64 levels must pass. The second text never closes its brackets, so the reason shows that the
// depth stopped it before the missing end did.
TEST(JsonValueTest, RefusesNestingDeeperThanItsBound) {
  CJsonValue value;
  int line = 0;
  std::string error;
  EXPECT_TRUE(parseJson(std::string(64, '[') + std::string(64, ']'), value, line, error));
  EXPECT_FALSE(parseJson(std::string(100000, '['), value, line, error));
  EXPECT_NE(std::string::npos, error.find("nested too deeply"));
}

}  // namespace
