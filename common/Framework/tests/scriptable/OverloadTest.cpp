/*
 * Checks how a call from the page finds its native method when a name has several registrations,
 * one or none. The tests call through the plugin object and look at the returned number and at the
 * trace, because the kind of warning depends on how many candidates the name had.
 */
#include "common/Framework/tests/scriptable/ScriptableFixture.h"

namespace {

using OverloadTest = ScriptableFixture;

// "pick" is registered as pickObject, pickString, pickIdentifier, in that order.
TEST_F(OverloadTest, MostRecentlyRegisteredOverloadThatFitsRuns) {
  struct {
    CVariant argument;
    int overload;
  } const cases[] = {
      {CVariant("a"), 3},         // identifier and string fit: the later one runs
      {CVariant(int32_t(5)), 3},  // only the identifier
      {CVariant::null(), 1},      // only the first registered
  };
  for (auto const& c : cases) {
    CVariant result;
    ASSERT_TRUE(call("pick", {c.argument}, &result)) << c.argument;
    EXPECT_EQ(c.overload, result.toInt()) << c.argument;
  }
  // For null, the identifier and string overloads are passed over before the object overload runs;
  // those misses must leave no warning once one fits.
  EXPECT_FALSE(mTrace.containsText(
      "Vor_FK_Framework invoke: None of 3 overloads matched calling signature"));
}

TEST_F(OverloadTest, NoMatchWarnsWithTheCountAndNoOverloadReports) {
  // A boolean fits none of the three parameter types, so the whole call fails.
  EXPECT_FALSE(call("pick", {CVariant(true)}));
  EXPECT_TRUE(mTrace.contains(
      KXTrace::LEVEL_WARNING, "online_Fennick_common_Framework_CScriptableObjectBase", "invoke",
      "Vor_FK_Framework invoke: None of 3 overloads matched calling signature"));
  // With several candidates only the summary is traced; the parameter errors of the single
  // attempts are held back.
  EXPECT_EQ(0u, linesStartingWith("Vor_FK_Framework Parameter "));
  EXPECT_EQ(0u, linesStartingWith("Vor_FK_Framework Invoke(pick)"));
}

TEST_F(OverloadTest, SingleOverloadReportsItsOwnErrors) {
  EXPECT_FALSE(call("takeInt", {CVariant("x")}));
  // With one candidate there is nothing else to try, so the faulty argument itself is reported,
  // counted from 1.
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework Parameter 1 (Args="));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Framework Invoke(takeInt): Invalid arguments"));
  EXPECT_EQ(0u, linesStartingWith("Vor_FK_Framework invoke: None of"));
}

TEST_F(OverloadTest, UnknownMethodIsRefused) {
  // This attempt ends at the hasMethod question and does not reach invoke.
  EXPECT_FALSE(call("noSuchMethod"));
  EXPECT_EQ(1u,
            linesStartingWith("Vor_FK_Framework hasMethod: There is no method \"noSuchMethod\" in "
                              "class CPTestScriptablePlugin (NPObject "));
  NPVariant result;
  // Calling the class's function directly skips that question, so invoke has to refuse the unknown
  // name itself and trace its own line.
  EXPECT_FALSE(pluginObject()->_class->invoke(
      pluginObject(), mBrowser.stringIdentifier("noSuchMethod"), nullptr, 0, &result));
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework invoke: There is no method \"noSuchMethod\" in "
                                  "CPTestScriptablePlugin (NPObject "));
}

}  // namespace
