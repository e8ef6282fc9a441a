/*
 * Checks the text GoogleTest prints for a CVariant, comparing PrintToString() with a fixed string
 * for plain values and with a string built at run time for an object.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/host/CJSObject.h"
#include "testing/host/CTestBrowser.h"
#include "testing/host/CVariant.h"

namespace TestHost {
namespace {

// GoogleTest finds the printer, so a failed comparison shows the values in their log form.
TEST(VariantPrinter, GoogleTestPrintsEachKindInItsLogForm) {
  struct SCase {
    CVariant value;
    char const* printed;
  } const cases[] = {
      {CVariant(), "undefined"},         {CVariant::null(), "null"}, {CVariant(true), "true"},
      {CVariant(int32_t(-3)), "-3"},     {CVariant(2.5), "2.5"},     {CVariant("abc"), "\"abc\""},
      {CVariant(std::string()), "\"\""},
  };
  // The empty string prints as two quotes, so it can't be mistaken for undefined or null.
  for (SCase const& c : cases) EXPECT_EQ(c.printed, ::testing::PrintToString(c.value));
}

TEST(VariantPrinter, AnObjectPrintsItsAddress) {
  CTestBrowser browser;
  CVariant const object(browser.newObject());
  char expected[64];
  // The form of %p depends on the C library, so the expected text is formatted here.
  std::snprintf(expected, sizeof expected, "<object %p>", static_cast<void*>(object.toObject()));
  EXPECT_EQ(expected, ::testing::PrintToString(object));
}

}  // namespace
}  // namespace TestHost
