// The mask conversions of the music plugin's helper, called directly.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "plugins/AuxinPlugin/CPAuxinHelper.h"

namespace {

TKXVector<CKXString> texts(std::vector<char const*> const& values) {
  TKXVector<CKXString> list;
  for (char const* value : values) list.push_back(value);
  return list;
}

std::vector<std::string> strings(TKXVector<CKXString> const& list) {
  std::vector<std::string> out;
  for (CKXString const& text : list) out.push_back(text.c_str());
  return out;
}

// Copies the mask only when it has exactly 32 bytes. Otherwise the 0xDEADBEEF fill stays, so a
// mask of the wrong size cannot pass for one with all bits clear.
std::vector<unsigned int> words(CKXBuffer const& mask) {
  std::vector<unsigned int> out(8, 0xDEADBEEFu);
  if (mask.getSize() == 32) memcpy(out.data(), mask.getData(), 32);
  return out;
}

// Bit n is expected in word n / 32 at position n % 32: "0" and "31" together give 0x80000001 in
// word 0, "32" gives 1 in word 1, and "255" the top bit of word 7.
TEST(AuxinHelperTest, BitNumbersBecomeAMaskOfEightWords) {
  struct {
    std::vector<char const*> bits;
    std::vector<unsigned int> words;
    // False once an entry is not a whole number, yet the rest is still converted: {"x", "7"} fails
    // and sets bit 7 all the same.
    bool result;
  } const cases[] = {
      {{"0", "31", "32", "255"}, {0x80000001u, 1u, 0, 0, 0, 0, 0, 0x80000000u}, true},
      // Out of 0..255: skipped without failing.
      {{"256", "-1", "7"}, {0x80u, 0, 0, 0, 0, 0, 0, 0}, true},
      // Beyond the int range: clamped, so skipped, never bit 1.
      {{"4294967297"}, {0, 0, 0, 0, 0, 0, 0, 0}, true},
      {{"x", "7"}, {0x80u, 0, 0, 0, 0, 0, 0, 0}, false},
      {{"7abc"}, {0, 0, 0, 0, 0, 0, 0, 0}, false},
      {{" 5", "5"}, {0x20u, 0, 0, 0, 0, 0, 0, 0}, true},
      {{}, {0, 0, 0, 0, 0, 0, 0, 0}, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.bits.empty() ? "(none)" : c.bits[0]);
    CKXBuffer mask;
    EXPECT_EQ(c.result, CPAuxinHelper::convertVector2Bitmask(texts(c.bits), mask));
    EXPECT_EQ(32u, mask.getSize());
    EXPECT_EQ(c.words, words(mask));
  }
}

// Bits count from the lowest of byte 0, so bit 0 of byte 5 is 5 * 8 = 40, and 0x80 in byte 1 is 8
// + 7 = 15.
TEST(AuxinHelperTest, AMaskBecomesItsAscendingBitNumbersAfterWhatTheListHeld) {
  unsigned char full[40] = {};
  full[0] = 0x20;   // bit 5
  full[5] = 0x01;   // bit 40
  full[33] = 0xFF;  // past the 32 bytes: not read
  unsigned char shortMask[2] = {0x03, 0x80};
  struct {
    CKXBuffer mask;
    std::vector<std::string> bits;
  } const cases[] = {
      {CKXBuffer(full, 32), {"held", "5", "40"}},
      {CKXBuffer(full, 40), {"held", "5", "40"}},
      // A shorter buffer: the bytes it lacks read as zero.
      {CKXBuffer(shortMask, 2), {"held", "0", "1", "15"}},
      {CKXBuffer(), {"held"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.mask.getSize());
    // Starts with an entry in the list, so a conversion that cleared it or wrote from the front
    // would show.
    TKXVector<CKXString> bits = texts({"held"});
    EXPECT_TRUE(CPAuxinHelper::convertBitmask2Vector(c.mask, bits));
    EXPECT_EQ(c.bits, strings(bits));
  }
}

TEST(AuxinHelperTest, MaskRoundTripsThroughBothConversions) {
  CKXBuffer mask;
  // The repeated "3" sets one bit twice, so it comes back once, and the order returned is that of
  // the bits, not of this list.
  ASSERT_TRUE(CPAuxinHelper::convertVector2Bitmask(texts({"255", "3", "64", "3"}), mask));
  TKXVector<CKXString> bits;
  CPAuxinHelper::convertBitmask2Vector(mask, bits);
  EXPECT_EQ((std::vector<std::string>{"3", "64", "255"}), strings(bits));
}

// Entries follow one another without a separator, each with its own index from 0, and an empty
// list gives an empty text.
TEST(AuxinHelperTest, RecordListsBecomeOneLineTraceTexts) {
  TKXVector<DMMQLMAuxiliaryInputTypes::tUniqueID> ids;
  ids.push_back(DMMQLMAuxiliaryInputTypes::tUniqueID("a", 1));
  ids.push_back(DMMQLMAuxiliaryInputTypes::tUniqueID("b", 2));
  EXPECT_STREQ(
      "channelIDList[0]{objectID: a, providerID: 1}channelIDList[1]{objectID: b, providerID: 2}",
      CPAuxinHelper::convertAuxinType2String(ids).c_str());
  EXPECT_STREQ("objectIDList[0]{objectID: x}",
               CPAuxinHelper::convertAuxinType2String(texts({"x"})).c_str());
  TKXVector<DMMQLMAuxiliaryInputTypes::tCharacterIndex> index;
  index.push_back(DMMQLMAuxiliaryInputTypes::tCharacterIndex("M", 4));
  EXPECT_STREQ("indexList[0]{character: M, index: 4}",
               CPAuxinHelper::convertAuxinType2String(index).c_str());
  EXPECT_STREQ("", CPAuxinHelper::convertAuxinType2String(texts({})).c_str());
}

}  // namespace
