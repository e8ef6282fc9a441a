/*
 * Checks how values passed by a page become typed arguments of plugin methods, and when they are
 * refused. Most tests call a method on the scriptable plugin object through call() and then look
 * at the members where the plugin stored what it received. Others call TValueConverter directly,
 * for variants that need an exact raw form or to see what a failed conversion leaves behind. Types
 * are matched strictly, without the coercions of JavaScript, and a refusal shows as a false
 * return, in several tests with a trace line too.
 */
#include <limits.h>
#include <math.h>
#include <string.h>

#include "common/Framework/CPlugin.h"
#include "common/Framework/TValueConverter.h"
#include "common/Framework/tests/scriptable/ScriptableFixture.h"

namespace {

struct SIntCase {
  char const* label;
  CVariant argument;
  bool accepted;
  // Compared only when the argument is accepted; the refused rows carry a 0 that is never used.
  int value;
};

class ArgumentConversionTest : public ScriptableFixture {
 protected:
  // A page object {length: n} or {} when `length` is undefined.
  CVariant arrayLike(std::vector<CVariant> const& elements, CVariant length) {
    CJSObject* object = mBrowser.newObject();
    for (size_t i = 0; i < elements.size(); ++i) {
      // Elements are stored under integer names, the way a page would write object[0].
      object->set(static_cast<int32_t>(i), elements[i]);
    }
    // Undefined leaves the property out altogether, which is not the same as a length of the wrong
    // type.
    if (!length.isVoid()) {
      object->set("length", length);
    }
    return CVariant(static_cast<NPObject*>(object));
  }
  CVariant array(std::vector<CVariant> const& elements) {
    CJSArray* array = mBrowser.newArray();
    for (CVariant const& element : elements) {
      array->push(element);
    }
    return CVariant(static_cast<NPObject*>(array));
  }
};

TEST_F(ArgumentConversionTest, IntTakesNumbersTruncatedAndClamped) {
  // Any number is accepted, since a page does not distinguish integers from doubles: 2.9 gives 2,
  // -2.9 gives -2, 1e12 stops at INT_MAX and NaN becomes 0. Booleans, numeric strings, null and
  // undefined are refused.
  SIntCase const cases[] = {
      {"Int32", CVariant(int32_t(7)), true, 7},
      {"Int32 min", CVariant(int32_t(INT_MIN)), true, INT_MIN},
      {"2.9", CVariant(2.9), true, 2},
      {"-2.9", CVariant(-2.9), true, -2},
      {"1e12", CVariant(1e12), true, INT_MAX},
      {"-1e12", CVariant(-1e12), true, INT_MIN},
      {"INT_MAX + 0.5", CVariant(2147483647.5), true, INT_MAX},
      {"infinity", CVariant(INFINITY), true, INT_MAX},
      {"NaN", CVariant(NAN), true, 0},
      {"bool", CVariant(true), false, 0},
      {"string", CVariant("3"), false, 0},
      {"null", CVariant::null(), false, 0},
      {"undefined", CVariant(), false, 0},
  };
  for (SIntCase const& c : cases) {
    // A marker that no row produces. After a refused call it must still be there, which shows that
    // the method did not store anything.
    plugin().mInt = 12345;
    CVariant result;
    EXPECT_EQ(c.accepted, call("takeInt", {c.argument}, &result)) << c.label;
    EXPECT_EQ(c.accepted ? c.value : 12345, plugin().mInt) << c.label;
    if (c.accepted) {
      EXPECT_TRUE(result.isInt()) << c.label;
      EXPECT_EQ(c.value, result.toInt()) << c.label;
    }
  }
}

TEST_F(ArgumentConversionTest, BoolStringAndObjectTakeOnlyTheirOwnTypes) {
  CJSObject* object = mBrowser.newObject();
  CJSFunction* function = mBrowser.newFunction();
  // Null is a valid "no object", but undefined is not, nor is the number 0. A string must really
  // be a string: neither 3 nor null is turned into text.
  struct {
    char const* method;
    CVariant argument;
    bool accepted;
  } const cases[] = {
      {"takeBool", CVariant(true), true},
      {"takeBool", CVariant(false), true},
      {"takeBool", CVariant(int32_t(1)), false},
      {"takeBool", CVariant("true"), false},
      {"takeString", CVariant("abc"), true},
      {"takeString", CVariant(""), true},
      {"takeString", CVariant(int32_t(3)), false},
      {"takeString", CVariant::null(), false},
      {"takeObject", CVariant(static_cast<NPObject*>(object)), true},
      {"takeObject", CVariant(static_cast<NPObject*>(function)), true},
      {"takeObject", CVariant::null(), true},
      {"takeObject", CVariant(), false},
      {"takeObject", CVariant(int32_t(0)), false},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(c.accepted, call(c.method, {c.argument})) << c.method << " " << c.argument;
  }
}

TEST_F(ArgumentConversionTest, StringsKeepTheirBytesAndObjectsTheirReference) {
  // Built with an explicit length because the text holds a zero byte; a conversion that stopped
  // there would give 1 byte instead of 3.
  ASSERT_TRUE(call("takeString", {CVariant(std::string("a\0b", 3))}));
  EXPECT_EQ(3u, plugin().mText.getByteLength());
  EXPECT_EQ(0, memcmp("a\0b", plugin().mText.c_str(), 3));

  CJSObject* object = mBrowser.newObject();
  uint32_t const before = object->referenceCount;
  ASSERT_TRUE(call("takeObject", {CVariant(static_cast<NPObject*>(object))}));
  EXPECT_EQ(object, plugin().mObject.getNPObject());
  // The argument's own reference is gone once the call statement ends, so the one extra is held by
  // the plugin's member. Passing null afterwards must give it back.
  EXPECT_EQ(before + 1, object->referenceCount);
  ASSERT_TRUE(call("takeObject", {CVariant::null()}));
  EXPECT_TRUE(plugin().mObject.isNull());
  EXPECT_EQ(before, object->referenceCount);
}

// The copy that copyVariant makes of "" has no characters: it is still the empty string.
TEST_F(ArgumentConversionTest, EmptyStringWithoutCharactersIsAccepted) {
  NPVariant empty;
  // Length 0 makes the null pointer acceptable, while the same pointer with length 4 below
  // promises characters that are not there and is refused.
  STRINGN_TO_NPVARIANT(nullptr, 0, empty);
  CKXString text("old");
  EXPECT_TRUE(TValueConverter<CKXString>::convertValue(instance(), &empty, text));
  EXPECT_TRUE(text.isEmpty());

  NPVariant broken;
  STRINGN_TO_NPVARIANT(nullptr, 4, broken);
  text = "old";
  EXPECT_FALSE(TValueConverter<CKXString>::convertValue(instance(), &broken, text));
  // A failed string conversion leaves the target untouched, unlike a failed vector conversion.
  EXPECT_TRUE(text == "old");
}

TEST_F(ArgumentConversionTest, VectorsReadAnyObjectWithANumericLength) {
  CVariant result;
  // Elements follow the same rules as single arguments, so 2.5 arrives as 2.
  ASSERT_TRUE(call("takeInts", {array({CVariant(int32_t(1)), CVariant(2.5), CVariant(int32_t(3))})},
                   &result));
  ASSERT_EQ(3u, plugin().mInts.size());
  EXPECT_EQ(1, plugin().mInts[0]);
  EXPECT_EQ(2, plugin().mInts[1]);
  EXPECT_EQ(3, plugin().mInts[2]);

  // A plain object with a length works like an array, and the length may be a double as long as it
  // is whole.
  ASSERT_TRUE(call("takeStrings", {arrayLike({CVariant("x"), CVariant("y")}, CVariant(2.0))}));
  ASSERT_EQ(2u, plugin().mStrings.size());
  EXPECT_TRUE(plugin().mStrings[1] == "y");

  CJSObject* element = mBrowser.newObject();
  ASSERT_TRUE(call("takeObjects",
                   {array({CVariant(static_cast<NPObject*>(element)), CVariant::null()})},
                   &result));
  // The method returns how many objects it received, and the null element counts as one of them.
  EXPECT_EQ(2, result.toInt());
  EXPECT_EQ(element, plugin().mObjects[0].getNPObject());
  EXPECT_TRUE(plugin().mObjects[1].isNull());

  struct {
    char const* label;
    CVariant argument;
    bool accepted;
  } const cases[] = {
      {"{length: 0}", arrayLike({}, CVariant(int32_t(0))), true},
      {"{length: -1}", arrayLike({CVariant("a")}, CVariant(int32_t(-1))), false},
      {"no length", arrayLike({CVariant("a")}, CVariant()), false},
      {"string length", arrayLike({CVariant("a")}, CVariant("1")), false},
      {"[\"a\", 1]", array({CVariant("a"), CVariant(int32_t(1))}), false},
      {"null", CVariant::null(), false},
      {"undefined", CVariant(), false},
  };
  for (auto const& c : cases) {
    // An old element, so that accepting {length: 0} proves the vector was emptied and not merely
    // left alone.
    plugin().mStrings.push_back(CKXString("stale"));
    EXPECT_EQ(c.accepted, call("takeStrings", {c.argument})) << c.label;
    if (c.accepted) {
      EXPECT_TRUE(plugin().mStrings.empty()) << c.label;
    }
  }
}

// A length that is no whole number from 0 to the maximum fails before any element is read.
TEST_F(ArgumentConversionTest, HostileArrayLikeLengthsFailWithoutReadingElements) {
  // The length comes from the page and could demand a huge loop or allocation. The row one above
  // the maximum pins the exact limit, and 1.5 shows that a fraction is refused here, although an
  // int argument would truncate it.
  struct {
    char const* label;
    CVariant length;
  } const cases[] = {
      {"2^31-1", CVariant(int32_t(INT_MAX))},
      {"one above the maximum", CVariant(int32_t(MAX_ARRAY_LIKE_LENGTH + 1))},
      {"1e300", CVariant(1e300)},
      {"1.5", CVariant(1.5)},
      {"-1", CVariant(int32_t(-1))},
      {"NaN", CVariant(NAN)},
  };
  for (auto const& c : cases) {
    CVariant const argument = arrayLike({CVariant("a"), CVariant("b")}, c.length);
    // Taken after the object is built, so that only the lookups made by the call are counted. One
    // lookup means the length was read and refused before element 0 was tried.
    int const before = mBrowser.callCount("NPN_HasProperty");
    EXPECT_FALSE(call("takeStrings", {argument})) << c.label;
    EXPECT_EQ(1, mBrowser.callCount("NPN_HasProperty") - before) << c.label;  // "length" only
    EXPECT_TRUE(mTrace.containsText("Vor_FK_Framework Invoke(takeStrings): Invalid arguments"));
  }
}

// A type word outside the NPAPI types is no value of any kind: every converter refuses it.
TEST_F(ArgumentConversionTest, UnknownVariantTypeFailsEveryConversion) {
  NPVariant hostile;
  // Clears the value as well as the type, so a converter that wrongly read it would find zeros and
  // not random memory.
  memset(&hostile, 0, sizeof hostile);
  uint32_t const word = 77;
  // Written as raw bytes, the way a bad value would arrive from outside, without casting 77 to the
  // enum.
  memcpy(&hostile.type, &word, sizeof word);
  NPObject* object = pluginObject();
  for (char const* method :
       {"takeInt", "takeBool", "takeString", "takeObject", "takeObjects", "pick"}) {
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    EXPECT_FALSE(
        object->_class->invoke(object, mBrowser.stringIdentifier(method), &hostile, 1, &result))
        << method;
  }
  NPVariant copy;
  EXPECT_FALSE(instance().getPlugin()->copyVariant(copy, hostile));
  // The copy is void even on failure, so it can be released without harm.
  EXPECT_TRUE(NPVARIANT_IS_VOID(copy));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Framework Unknown variant type"));
}

TEST_F(ArgumentConversionTest, FailedVectorKeepsTheElementsReadBeforeTheBadOne) {
  CJSArray* mixed = mBrowser.newArray();
  mixed->push(CVariant("a"));
  mixed->push(CVariant(int32_t(1)));
  mixed->push(CVariant("c"));
  NPVariant argument;
  OBJECT_TO_NPVARIANT(static_cast<NPObject*>(mixed), argument);
  // Converted from ["a", 1, "c"]: the stale element is dropped first, "a" is added, and 1 fails as
  // a string, which ends the loop before "c". A caller must therefore not use the vector after a
  // false return.
  TKXVector<CKXString> strings;
  strings.push_back(CKXString("stale"));
  EXPECT_FALSE(
      TValueConverter<TKXVector<CKXString> >::convertValue(instance(), &argument, strings));
  ASSERT_EQ(1u, strings.size());
  EXPECT_TRUE(strings[0] == "a");

  // Even without an argument the vector is emptied before the conversion fails.
  EXPECT_FALSE(TValueConverter<TKXVector<CKXString> >::convertValue(instance(), nullptr, strings));
  EXPECT_TRUE(strings.empty());
}

TEST_F(ArgumentConversionTest, IdentifiersComeFromStringsOrNumbers) {
  CPlugin const* browserFunctions = instance().getPlugin();
  struct {
    CVariant argument;
    bool accepted;
    NPIdentifier expected;
  } const cases[] = {
      {CVariant("4"), true, mBrowser.stringIdentifier("4")},
      {CVariant(4.0), true, mBrowser.intIdentifier(4)},
      {CVariant(int32_t(7)), true, mBrowser.intIdentifier(7)},
      {CVariant(true), false, nullptr},
      {CVariant::null(), false, nullptr},
  };
  for (auto const& c : cases) {
    NPVariant const variant = c.argument.npVariant();
    // New for each row, because the refused rows expect it to be still null.
    SIdentifierWrapper identifier;
    EXPECT_EQ(c.accepted,
              TValueConverter<SIdentifierWrapper>::convertValue(instance(), &variant, identifier))
        << c.argument;
    EXPECT_EQ(c.expected, identifier.identifier) << c.argument;
  }
  NPVariant back;
  SIdentifierWrapper const named{browserFunctions->getIdentifier("level")};
  // The other direction: a string identifier becomes a string and an integer identifier a number,
  // so both kinds come back as the page would have passed them.
  ASSERT_TRUE(TValueConverter<SIdentifierWrapper>::convertValue(instance(), named, &back));
  EXPECT_EQ("level", CVariant::adopt(back).toString());
  SIdentifierWrapper const indexed{browserFunctions->getIdentifier(9)};
  ASSERT_TRUE(TValueConverter<SIdentifierWrapper>::convertValue(instance(), indexed, &back));
  EXPECT_EQ(9, CVariant::adopt(back).toInt());
}

TEST_F(ArgumentConversionTest, WrongArgumentCountsAreRefusedAndReported) {
  struct {
    std::vector<CVariant> arguments;
    char const* line;
  } const cases[] = {
      {{}, "Vor_FK_Framework Parameter 1 (Args=(nil)) is missing"},
      {{CVariant(int32_t(1))}, "Vor_FK_Framework Parameter 2 (Args=(nil)) is missing"},
      {{CVariant(int32_t(1)), CVariant(int32_t(2)), CVariant(int32_t(3))},
       "Vor_FK_Framework Unexpected argument (expected 2 arguments, received 3)"},
  };
  for (auto const& c : cases) {
    // Both checks below search the whole trace, so lines from the previous row have to go first.
    mTrace.clear();
    EXPECT_FALSE(call("add", c.arguments)) << c.line;
    EXPECT_TRUE(mTrace.containsText(c.line)) << c.line;
    EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_WARNING,
                                "online_Fennick_common_Framework_TMethodWrapper", "invoke",
                                "Vor_FK_Framework Invoke(add): Invalid arguments"));
  }
  mTrace.clear();
  EXPECT_FALSE(call("add", {CVariant("x"), CVariant(true)}));
  // Both arguments have the wrong type and both are reported, so conversion does not stop at the
  // first bad one.
  EXPECT_EQ(2u, linesStartingWith("Vor_FK_Framework Parameter "));
  CVariant sum;
  EXPECT_TRUE(call("add", {CVariant(int32_t(2)), CVariant(2.9)}, &sum));
  // 2.9 is truncated to 2 before the addition, so the sum is 2 + 2 and not a rounded 4.9.
  EXPECT_EQ(4, sum.toInt());
}

}  // namespace
