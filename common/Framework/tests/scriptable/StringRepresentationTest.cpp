/*
 * Pins the exact text that values take when written out, from plain numbers to variants, argument
 * lists and the page's JSON form. One table holds the direct conversions, with the actual text
 * computed as the table is built and compared in a loop afterwards. A separate test breaks the
 * page's JSON support step by step and expects the same fallback text each time.
 */
#include <limits.h>
#include <string.h>

#include "common/Framework/CValueStringRepresentation.h"
#include "common/Framework/tests/scriptable/ScriptableFixture.h"

namespace {

using StringRepresentationTest = ScriptableFixture;
using R = CValueStringRepresentation;

std::string text(CKXString const& value) {
  // Passes the byte length so that anything after a NUL would show up in the comparison instead of
  // being cut off.
  return std::string(value.c_str(), value.getByteLength());
}

// Any type word, also one no NPVariantType names.
NPVariant variantOfType(unsigned int type) {
  NPVariant variant;
  VOID_TO_NPVARIANT(variant);
  // Copies the raw word over the type field, which allows a number such as 9 that is not an
  // enumerator. The value part keeps what the void macro set.
  memcpy(&variant.type, &type, sizeof(type));
  return variant;
}

TEST_F(StringRepresentationTest, TextForms) {
  CJSObject* object = mBrowser.newObject();
  // 32 bytes are enough for a 64-bit pointer: 10 for the opening text, up to 18 for the address,
  // then the bracket and the final NUL make 30.
  char pointer[32];
  snprintf(pointer, sizeof(pointer), "<NPObject %p>",
           static_cast<void*>(static_cast<NPObject*>(object)));
  CKXString withNul;
  withNul.charConstruct("a\0b", 3, 0);
  NPVariant string;
  // Only 3 of the 6 characters belong to the string and no NUL follows them, so the expected "abc"
  // shows that the length is respected.
  STRINGN_TO_NPVARIANT("abcdef", 3, string);
  NPVariant emptyString;
  // A null pointer with length 0 is a valid empty string and must print as two quotes.
  STRINGN_TO_NPVARIANT(nullptr, 0, emptyString);
  NPVariant objectVariant;
  OBJECT_TO_NPVARIANT(static_cast<NPObject*>(object), objectVariant);
  NPVariant number;
  INT32_TO_NPVARIANT(-3, number);
  NPVariant list[] = {number, string, variantOfType(NPVariantType_Null)};
  // Long enough to be cut: the expected text is the opening quote and 254 characters, 255 in all,
  // with no closing quote.
  std::string const longText(300, 'x');

  // The casts in the rows choose the overload. Character types print as numbers, so (signed
  // char)-1 gives -1, and hex is padded to the type's width, so 0xAB as unsigned short gives
  // 0x00ab. A null list with count 0 is empty, while with count 2 it is reported as invalid.
  struct {
    char const* label;
    std::string actual;
    std::string expected;
  } const cases[] = {
      {"true", text(R::getValueStringRepresentation(true)), "true"},
      {"int", text(R::getValueStringRepresentation(INT_MIN)), "-2147483648"},
      {"unsigned", text(R::getValueStringRepresentation(4000000000u)), "4000000000"},
      {"short", text(R::getValueStringRepresentation(short(-5))), "-5"},
      {"unsigned short", text(R::getValueStringRepresentation((unsigned short)65535)), "65535"},
      {"signed char", text(R::getValueStringRepresentation((signed char)-1)), "-1"},
      {"unsigned char", text(R::getValueStringRepresentation((unsigned char)200)), "200"},
      {"double", text(R::getValueStringRepresentation(2.5)), "2.500000"},
      {"string", text(R::getValueStringRepresentation(CKXString("abc"))), "\"abc\""},
      {"string with NUL", text(R::getValueStringRepresentation(withNul)), "\"a\""},
      {"long string", text(R::getValueStringRepresentation(CKXString(longText.c_str()))),
       "\"" + longText.substr(0, 254)},
      {"wrapper", text(R::getValueStringRepresentation(CObjectWrapper(instance(), object))),
       pointer},
      {"empty wrapper", text(R::getValueStringRepresentation(CObjectWrapper())),
       "<NPObject (nil)>"},
      {"hex 32", text(R::getNumberHexStringRepresentation(0xABCu)), "0x00000abc"},
      {"hex 16", text(R::getNumberHexStringRepresentation((unsigned short)0xAB)), "0x00ab"},
      {"hex 8", text(R::getNumberHexStringRepresentation((unsigned char)0xA)), "0x0a"},
      {"void", text(R::getValueStringRepresentation(variantOfType(NPVariantType_Void))), "<void>"},
      {"null", text(R::getValueStringRepresentation(variantOfType(NPVariantType_Null))), "<null>"},
      {"variant string", text(R::getValueStringRepresentation(string)), "\"abc\""},
      {"variant empty string", text(R::getValueStringRepresentation(emptyString)), "\"\""},
      {"variant object", text(R::getValueStringRepresentation(objectVariant)), pointer},
      {"variant type 9", text(R::getValueStringRepresentation(variantOfType(9))),
       "<unknown variant type 9>"},
      {"list", text(R::getVariantListStringRepresentation(list, 3)), "-3, \"abc\", <null>"},
      {"empty list", text(R::getVariantListStringRepresentation(nullptr, 0)), ""},
      {"missing list", text(R::getVariantListStringRepresentation(nullptr, 2)),
       "<Invalid value list>"},
      {"JSON list", text(R::getVariantListJSONStringRepresentation(instance(), list, 3)),
       "-3, \"abc\", null"},
      {"JSON missing list", text(R::getVariantListJSONStringRepresentation(instance(), nullptr, 1)),
       "<Invalid value list>"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(c.expected, c.actual) << c.label;
  }
}

TEST_F(StringRepresentationTest, JsonFallsBackWhenThePageCannotStringify) {
  // A plain 1 is always valid JSON, so a failure below can come only from the page's side.
  NPVariant number;
  INT32_TO_NPVARIANT(1, number);
  mBrowser.window().memberObject("JSON")->setFailing(true);
  EXPECT_EQ("<JSON.stringify failed>",
            text(R::getVariantJSONStringRepresentation(instance(), number)));
  // The JSON object is restored first, so that this time only the stringify function itself fails.
  mBrowser.window().memberObject("JSON")->setFailing(false);
  mBrowser.window().stringifyFunction()->setFails(true);
  EXPECT_EQ("<JSON.stringify failed>",
            text(R::getVariantJSONStringRepresentation(instance(), number)));
  // Now there is no JSON object at all, which must end in the same text.
  mBrowser.window().removeMember("JSON");
  EXPECT_EQ("<JSON.stringify failed>",
            text(R::getVariantJSONStringRepresentation(instance(), number)));
  // The returned text does not tell the three failures apart; over all of them just one such trace
  // line is written.
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework getProperty failed for <NPObject "));
}

}  // namespace
