/*
 * Checks Base64 encoding, decoding and the separate test for well-formed text. Encoding is all or
 * nothing: it needs room for the whole text and its NUL. Decoding is lenient and returns the bytes
 * it got before the text or the output ended. isWellFormed is the strict counterpart, which tells
 * a complete text from one that decode would cut short.
 */
#include "platform/kx/KXBase64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(KXBase64Test, EncodesAndDecodesKnownVectors) {
  struct {
    char const* plain;
    char const* encoded;
  } const cases[] = {{"", ""},
                     {"f", "Zg=="},
                     {"fo", "Zm8="},
                     {"foo", "Zm9v"},
                     {"foob", "Zm9vYg=="},
                     {"fooba", "Zm9vYmE="},
                     {"foobar", "Zm9vYmFy"}};
  for (auto const& c : cases) {
    unsigned int const length = static_cast<unsigned int>(strlen(c.plain));
    char text[32];
    // The size includes the NUL, while encode returns the length without it: "foob" needs 9 and
    // returns 8. Passing exactly this size shows that it is enough.
    ASSERT_EQ(KXBase64::encodedSize(length), strlen(c.encoded) + 1);
    EXPECT_EQ(static_cast<int>(strlen(c.encoded)),
              KXBase64::encode(c.plain, length, text, KXBase64::encodedSize(length)));
    EXPECT_STREQ(c.encoded, text);
    unsigned char bytes[32];
    EXPECT_EQ(length, KXBase64::decode(c.encoded, bytes, sizeof bytes)) << c.encoded;
    EXPECT_EQ(0, memcmp(c.plain, bytes, length));
  }
}

TEST(KXBase64Test, RoundTripsEveryByteValue) {
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) {
    all[i] = static_cast<unsigned char>(i);
  }
  char text[400];
  // 256 bytes are 85 groups of three and one byte over, so 86 groups of four characters: 344.
  ASSERT_EQ(344, KXBase64::encode(all, 256, text, sizeof text));
  unsigned char back[256];
  ASSERT_EQ(256u, KXBase64::decode(text, back, sizeof back));
  EXPECT_EQ(0, memcmp(all, back, 256));
}

TEST(KXBase64Test, EncodeRefusesAShortOutputAndWritesNothing) {
  char text[8];
  memset(text, '#', sizeof text);
  EXPECT_EQ(-1, KXBase64::encode("foob", 4, text, 8));  // Needs 9.
  // Compared by length, as the untouched array has no NUL to end it.
  EXPECT_EQ(std::string(8, '#'), std::string(text, 8));
}

TEST(KXBase64Test, DecodeNeverWritesPastTheOutput) {
  unsigned char out[6];
  memset(out, 0xEE, sizeof out);
  // The text holds six bytes, so the output ends inside the second group; the two 0xEE bytes
  // behind it must survive.
  EXPECT_EQ(4u, KXBase64::decode("Zm9vYmFy", out, 4));
  EXPECT_EQ(0, memcmp("foob\xEE\xEE", out, 6));
}

TEST(KXBase64Test, DecodeSkipsWhiteSpaceAndStopsAtForeignText) {
  unsigned char out[16];
  EXPECT_EQ(6u, KXBase64::decode(" Zm9v\r\nYmFy\n", out, sizeof out));
  EXPECT_EQ(0, memcmp("foobar", out, 6));
  // Foreign text is no error for decode: the three bytes before the '*' are kept. In the next line
  // the padding ends the text in the same way, after one byte.
  EXPECT_EQ(3u, KXBase64::decode("Zm9v*YmFy", out, sizeof out));
  EXPECT_EQ(1u, KXBase64::decode("Zg==Zm9v", out, sizeof out));
  EXPECT_EQ(0u, KXBase64::decode("", out, sizeof out));
  EXPECT_EQ(0u, KXBase64::decode(nullptr, out, sizeof out));
}

TEST(KXBase64Test, TellsWellFormedTextFromForeignTextMisplacedPaddingAndImpossibleLengths) {
  // A last group may lack its padding, but a single left-over character is refused, as its 6 bits
  // cannot make a byte. Padding that is present must fill up its group exactly and end the data.
  struct {
    std::string text;
    bool wellFormed;
  } const cases[] = {
      {"", true},
      {"Zg==", true},
      {"Zm8=", true},
      {"Zm9v", true},
      {"Zm9vYmFy", true},
      {"Zg", true},  // Unpadded last groups of two and three characters.
      {"Zm8", true},
      {" Zm9v\r\nYmFy\n", true},
      {"Zm9v\tYg==\n", true},
      {"+/+/", true},
      {"!!!!", false},
      {"SGVsbG8@@@", false},
      {"Zm9v*YmFy", false},
      {"Zm9v-_", false},  // The URL alphabet is another one.
      {std::string("Zm9v\0YmFy", 9), false},
      {"Zg==Zm9v", false},
      {"Z=g=", false},
      {"=", false},
      {"Zg=", false},
      {"Zm9=v", false},
      {"Zg===", false},
      {"Z===", false},
      {"====", false},
      {"Zm9v=", false},
      {"Z", false},
      {"Zm9vY", false},
      {"Zm9vY===", false},
  };
  // The length is passed explicitly so that the text with a NUL inside is judged as a whole.
  for (auto const& c : cases) {
    EXPECT_EQ(c.wellFormed,
              KXBase64::isWellFormed(c.text.data(), static_cast<unsigned int>(c.text.size())))
        << c.text;
  }
  EXPECT_TRUE(KXBase64::isWellFormed(nullptr, 0));
  EXPECT_FALSE(KXBase64::isWellFormed(nullptr, 1));
}

}  // namespace
