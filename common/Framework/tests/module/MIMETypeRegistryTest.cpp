/*
 * Checks how MIME types are registered, described and looked up, and how CBrowserId turns the
 * KX_BROWSER_ID environment variable into platform and instance names. Most registry tests use a
 * fresh registry per test, while one reads the process-wide registry that the plugin files filled.
 * Creator ownership is followed through CTestObjectCreator's live count, compared with a value
 * taken earlier in the same test. The browser id tests set the variable, construct a CBrowserId
 * and compare its texts and the exact number of trace lines; the fixture restores the variable
 * afterwards.
 */
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "common/BrowserId/CBrowserId.h"
#include "common/Framework/CMIMETypeHandlerRegistry.h"
#include "common/Framework/tests/module/ModuleTestSupport.h"
#include "platform/kx/testing/CKXTraceCapture.h"

namespace {

char const kRegistryScope[] = "online_Fennick_common_Framework_CMIMETypeHandlerRegistry";

// The capture is declared before the registry, so it exists before the registry is constructed and
// outlives it.
class MIMETypeRegistryTest : public ::testing::Test {
 protected:
  CKXTraceCapture capture;
  CMIMETypeHandlerRegistry registry;
};

TEST_F(MIMETypeRegistryTest, DescriptionListsLowerCasedTypesInDescendingOrder) {
  registry.registerType("application/x-b", &CTestObjectCreator::newCreator, false);
  // Mixed case on purpose: in ASCII, upper-case T (84) sorts before lower-case a (97), so
  // comparing the type as written would put it last in descending order instead of first.
  registry.registerType("application/x-TTS", &CTestObjectCreator::newCreator, true);
  registry.registerType("application/x-a", &CTestObjectCreator::newCreator, false);
  // Drops what registration may have traced, so the lines checked below come from describe.
  capture.clear();

  CKXString description;
  registry.describe(description);

  // Each type is followed by two colons, the empty fields for file extensions and description, and
  // a semicolon separates the entries.
  EXPECT_STREQ("application/x-tts::;application/x-b::;application/x-a::", description.c_str());
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_MESSAGE, kRegistryScope, "getMIMEDescription",
                               "Vor_FK_Framework Registered 3 MIME types"));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_MESSAGE, kRegistryScope, "getMIMEDescription",
                               "Vor_FK_Framework Registered MIME type \"application/x-tts\", "
                               "IsRegistrationInBPCRequired=true"));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_MESSAGE, kRegistryScope, "getMIMEDescription",
                               "Vor_FK_Framework Registered MIME type \"application/x-a\", "
                               "IsRegistrationInBPCRequired=false"));

  // The text is rebuilt, not appended to.
  registry.describe(description);
  EXPECT_STREQ("application/x-tts::;application/x-b::;application/x-a::", description.c_str());
}

TEST_F(MIMETypeRegistryTest, EmptyRegistryGivesEmptyDescription) {
  // Starts with text in it, to show that describing an empty registry clears the string and does
  // not leave it alone.
  CKXString description("stale");
  registry.describe(description);
  EXPECT_STREQ("", description.c_str());
}

TEST_F(MIMETypeRegistryTest, LookupIgnoresCaseAndWarnsWithTheTypeAsPassed) {
  // Registered in lower case and looked up in upper case; the handler found must carry the flag
  // and the creator given here.
  registry.registerType("application/x-trv-ttsplugin", &CTestObjectCreator::newCreator, true);

  SMIMETypeHandler* handler = registry.findHandler("APPLICATION/X-TRV-TTSPLUGIN");
  ASSERT_NE(nullptr, handler);
  EXPECT_TRUE(handler->IsRegistrationInBPCRequired);
  EXPECT_NE(nullptr, handler->creator);

  // The warning has to quote the type with its original capitals, not the lower-cased form used
  // for the lookup.
  EXPECT_EQ(nullptr, registry.findHandler("Application/X-Unknown"));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kRegistryScope, "findHandler",
                               "Vor_FK_Framework MIME type \"Application/X-Unknown\" is not "
                               "registered"));
}

TEST_F(MIMETypeRegistryTest, TypeDifferingOnlyInCaseKeepsTheFirstHandlerAndFreesTheNewOne) {
  // The live count is static and includes creators held by other registries, so only the
  // difference from this value is meaningful.
  int const liveBefore = CTestObjectCreator::sLive;
  EXPECT_TRUE(registry.registerType("application/x-b", &CTestObjectCreator::newCreator, false));
  SMIMETypeHandler* first = registry.findHandler("application/x-b");

  // Not found as written, so a handler is made; the lower-cased key is taken.
  EXPECT_TRUE(registry.registerType("application/x-B", &CTestObjectCreator::newCreator, true));

  EXPECT_EQ(first, registry.findHandler("application/x-b"));
  // The second registration passed true; the flag still being false shows that the first handler
  // was not overwritten.
  EXPECT_FALSE(first->IsRegistrationInBPCRequired);
  EXPECT_EQ(1, registry.size());
  // One more than before, not two: the creator made for the second spelling has been deleted
  // again.
  EXPECT_EQ(liveBefore + 1, CTestObjectCreator::sLive);
}

TEST_F(MIMETypeRegistryTest, SameTypeTwiceMakesNoSecondCreator) {
  EXPECT_TRUE(registry.registerType("application/x-a", &CTestObjectCreator::newCreator, false));
  int const live = CTestObjectCreator::sLive;
  // With exactly the same spelling the call returns false, unlike a spelling that differs in case,
  // and the unchanged live count shows that no creator was left over.
  EXPECT_FALSE(registry.registerType("application/x-a", &CTestObjectCreator::newCreator, true));
  EXPECT_EQ(live, CTestObjectCreator::sLive);
}

TEST(MIMETypeRegistryLifetime, DestructionDeletesEveryCreator) {
  int const liveBefore = CTestObjectCreator::sLive;
  {
    // The inner scope ends the registry before the final count, which must fall by the two
    // creators it owned.
    CMIMETypeHandlerRegistry registry;
    registry.registerType("application/x-a", &CTestObjectCreator::newCreator, false);
    registry.registerType("application/x-b", &CTestObjectCreator::newCreator, false);
    EXPECT_EQ(liveBefore + 2, CTestObjectCreator::sLive);
  }
  EXPECT_EQ(liveBefore, CTestObjectCreator::sLive);
}

TEST(MIMETypeRegistryLibrary, HoldsTheTypesThePluginFilesRegistered) {
  char const* description = CMIMETypeHandlerRegistry::getMIMEDescription();
  // The order is again descending, with registered before plain before noobject, and does not
  // depend on the order in which the plugin files registered. A plugin type added to this test
  // binary changes this text.
  EXPECT_STREQ(
      "application/x-fennick-test-registered::;application/x-fennick-test-plain::;"
      "application/x-fennick-test-noobject::",
      description);
  // Asking again must give the same text, without entries repeated.
  EXPECT_STREQ(description, CMIMETypeHandlerRegistry::getMIMEDescription());
  EXPECT_NE(nullptr, CMIMETypeHandlerRegistry::getRegistry().findHandler(kRegisteredType));
}

// KX_BROWSER_ID as the environment gives it, and what CBrowserId makes of it.
struct SBrowserIdCase {
  char const* value;  // null: unset
  // Expected numeric id, which can be nonzero even when the platform and instance are unknown, as
  // with 14.
  unsigned int id;
  char const* platform;
  char const* instance;
  char const* error;  // "" when none
  // Whether the line with id, platform and instance is expected; it is absent when the variable is
  // unset or is not a number.
  bool summary;
};

// Saves the process's own KX_BROWSER_ID around each case, as the environment is shared by all
// tests in the binary.
class BrowserIdTest : public ::testing::TestWithParam<SBrowserIdCase> {
 protected:
  void SetUp() override {
    char const* saved = getenv("KX_BROWSER_ID");
    mHadValue = saved != nullptr;
    // Copies the text, because the pointer from getenv may become invalid once the variable is
    // changed.
    if (mHadValue) mSaved = saved;
  }
  void TearDown() override {
    if (mHadValue) {
      setenv("KX_BROWSER_ID", mSaved.c_str(), 1);
    } else {
      unsetenv("KX_BROWSER_ID");
    }
  }

 private:
  // Kept apart from the saved text, so that a variable that was unset is not restored as an empty
  // one.
  bool mHadValue = false;
  std::string mSaved;
};

TEST_P(BrowserIdTest, ReadsTheEnvironment) {
  SBrowserIdCase const& c = GetParam();
  // A null value cannot be passed to setenv, and an unset variable gives a different error from an
  // empty one.
  if (c.value == nullptr) {
    unsetenv("KX_BROWSER_ID");
  } else {
    setenv("KX_BROWSER_ID", c.value, 1);
  }
  // Must exist before the CBrowserId, which reads the variable and writes its trace lines while
  // being constructed.
  CKXTraceCapture capture;
  CBrowserId browser;

  EXPECT_EQ(c.id, browser.browserId);
  EXPECT_STREQ(c.platform, browser.getPlatformStringRepresentation().c_str());
  EXPECT_STREQ(c.instance, browser.getInstanceStringRepresentation().c_str());
  char const kScope[] = "online_Fennick_common_Framework_CBrowserId";
  if (*c.error != '\0') {
    EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, kScope, "initializeBrowserId", c.error))
        << c.error;
  }
  std::string const summary = "Vor_FK_Framework BrowserId=" + std::to_string(c.id) +
                              ", PlatformId=" + c.platform + ", InstanceId=" + c.instance;
  EXPECT_EQ(c.summary ? 1u : 0u, capture.count(summary));
  // Counts every line, so an unexpected message fails the case too. For 14 that is 1 error + 1
  // summary = 2 lines, for 12x only the error, and for 1 only the summary.
  EXPECT_EQ((*c.error != '\0' ? 1u : 0u) + (c.summary ? 1u : 0u), capture.lines().size());
}

// The large values are chosen so that cutting them to 32 bits would give 1: 4294967297 is 2^32 +
// 1, and -4294967295 is 1 - 2^32. They must give 0 instead. 12x must not be read as 12, and an
// empty value counts as 0, with a summary line.
INSTANTIATE_TEST_SUITE_P(
    Values, BrowserIdTest,
    ::testing::Values(
        SBrowserIdCase{nullptr, 0, "UNKNOWN", "UNKNOWN",
                       "Vor_FK_Framework KX_BROWSER_ID environment variable is not set", false},
        SBrowserIdCase{"12x", 0, "UNKNOWN", "UNKNOWN",
                       "Vor_FK_Framework Invalid value of KX_BROWSER_ID=\"12x\"", false},
        SBrowserIdCase{"", 0, "UNKNOWN", "UNKNOWN", "Vor_FK_Framework Unknown browser id: 0", true},
        SBrowserIdCase{"0", 0, "UNKNOWN", "UNKNOWN", "Vor_FK_Framework Unknown browser id: 0",
                       true},
        SBrowserIdCase{"14", 14, "UNKNOWN", "UNKNOWN", "Vor_FK_Framework Unknown browser id: 14",
                       true},
        // A sign or more than 32 bits never wraps onto a real id.
        SBrowserIdCase{"4294967297", 0, "UNKNOWN", "UNKNOWN",
                       "Vor_FK_Framework Unknown browser id: 0", true},
        SBrowserIdCase{"-4294967295", 0, "UNKNOWN", "UNKNOWN",
                       "Vor_FK_Framework Unknown browser id: 0", true},
        SBrowserIdCase{"+1", 0, "UNKNOWN", "UNKNOWN", "Vor_FK_Framework Unknown browser id: 0",
                       true},
        SBrowserIdCase{"99999999999999999999999", 0, "UNKNOWN", "UNKNOWN",
                       "Vor_FK_Framework Unknown browser id: 0", true},
        SBrowserIdCase{"1", 1, "HU", "GAV", "", true},
        SBrowserIdCase{"2", 2, "HU", "FEL", "", true},
        SBrowserIdCase{"3", 3, "HU", "WID", "", true},
        SBrowserIdCase{"4", 4, "RSE RIGHT", "GAV", "", true},
        SBrowserIdCase{"5", 5, "RSE RIGHT", "FEL", "", true},
        SBrowserIdCase{"6", 6, "RSE LEFT", "GAV", "", true},
        SBrowserIdCase{"7", 7, "RSE LEFT", "FEL", "", true},
        SBrowserIdCase{"8", 8, "HU", "ENT", "", true},
        SBrowserIdCase{"9", 9, "RSE RIGHT", "ENT", "", true},
        SBrowserIdCase{"10", 10, "RSE LEFT", "ENT", "", true},
        SBrowserIdCase{"11", 11, "HU", "MAIN", "", true},
        SBrowserIdCase{"12", 12, "RSE RIGHT", "MAIN", "", true},
        SBrowserIdCase{"13", 13, "RSE LEFT", "MAIN", "", true}));

TEST(BrowserIdText, ValuesOutsideTheEnumerationsAreInvalid) {
  // Construction reads the environment, but both fields tested are overwritten below, so the
  // variable's value does not matter here.
  CBrowserId id;
  id.platform = static_cast<CBrowserId::EPlatform>(4);
  // Tests both sides of the boundary: 5 is still a valid instance, MAIN, while 6 is the first
  // value past it. The platform names already end before 4.
  id.instance = static_cast<CBrowserId::EInstance>(5);
  EXPECT_STREQ("INVALID", id.getPlatformStringRepresentation().c_str());
  EXPECT_STREQ("MAIN", id.getInstanceStringRepresentation().c_str());
  id.instance = static_cast<CBrowserId::EInstance>(6);
  EXPECT_STREQ("INVALID", id.getInstanceStringRepresentation().c_str());
}

}  // namespace
