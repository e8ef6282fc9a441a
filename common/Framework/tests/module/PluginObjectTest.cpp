/*
 * Drives one CPlugin against a simulated browser and checks results, browser call counts, live
 * memory blocks and captured trace lines. A test first shapes the browser's function table, then
 * calls makePlugin(), because the plugin works from its own copy of the table taken at
 * construction. The derived fixtures build the plugin in SetUp() instead, since their tests need
 * no special table. Most failure tests pair a fallback value with the exact trace text, so
 * changing a message in CPlugin means changing it here as well.
 */
#include <limits.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/Framework/CPlugin.h"
#include "common/Framework/CValueStringRepresentation.h"
#include "common/Framework/tests/module/ModuleFixture.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/npapi/npfunctions.h"
#include "testing/host/CJSWindow.h"
#include "testing/host/CTestBrowser.h"

namespace {

char const kPluginScope[] = "online_Fennick_common_Framework_CPlugin";

// One CPlugin on the test browser's table, built by each test after it set the table up.
class PluginObjectTest : public ::testing::Test {
 protected:
  // The plugin receives this table by pointer, as it would from a browser, so it starts zeroed and
  // states its full size.
  PluginObjectTest() {
    memset(&pluginFuncs, 0, sizeof(pluginFuncs));
    pluginFuncs.size = sizeof(pluginFuncs);
  }
  CPlugin& makePlugin() {
    // Starts as an error, so the check below passes only if the constructor really wrote its
    // result.
    NPError result = NPERR_GENERIC_ERROR;
    plugin.reset(new CPlugin(browser.functionTable(), &pluginFuncs, nullptr, result));
    EXPECT_EQ(NPERR_NO_ERROR, result);
    // Construction starts a bus thread. Waiting for it here keeps its startup output from landing
    // in a capture that a test has already cleared and is about to count.
    waitForBusThreadStart(capture);
    return *plugin;
  }
  // Pins level and scope, so a message with the right text but logged as a warning or from another
  // class does not count.
  bool errorOn(char const* method, std::string const& text) const {
    return capture.contains(KXTrace::LEVEL_ERROR, kPluginScope, method, text);
  }

  TestHost::CTestBrowser browser;
  CKXTraceCapture capture;
  NPPluginFuncs pluginFuncs;
  // Declared last and so destroyed first, while the browser, the capture and the function table
  // that the plugin was given still exist.
  std::unique_ptr<CPlugin> plugin;
};

TEST_F(PluginObjectTest, ConstructionStartsTheBusConnection) {
  CPlugin& p = makePlugin();
  EXPECT_NE(nullptr, p.getXPBConnection());
  // The expected line carries the test's own thread id, so the connection has to be started on the
  // thread that constructs the plugin.
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_MESSAGE, "syslog", "notice",
                               "Vor_FKstartXPBClientConnection.  tid=" +
                                   std::to_string(KXOperatingSystem::getCurrentTID())));
  // Identifiers can be compared as plain pointers because a browser gives the same identifier for
  // the same name.
  EXPECT_EQ(browser.stringIdentifier("traceMessage"), p.getIdentifier("traceMessage"));
  EXPECT_TRUE(p.isTraceMethod(browser.stringIdentifier("traceFatalError")));
}

// A browser may offer more entries than the plugin knows. The copy must then report its own size,
// not the browser's: construct is still inside it, while handleevent lies beyond it and stays
// null.
TEST_F(PluginObjectTest, LargerBrowserTableIsCutToTheCopy) {
  browser.setTableSize(sizeof(NPNetscapeFuncs));
  CPlugin& p = makePlugin();
  EXPECT_EQ(NP_BROWSER_FUNCS_REQUIRED_SIZE, p.getBrowserFuncs().size);
  EXPECT_NE(nullptr, p.getBrowserFuncs().construct);
  EXPECT_EQ(nullptr, p.getBrowserFuncs().handleevent);
}

TEST_F(PluginObjectTest, ShorterBrowserTableLeavesLaterEntriesNull) {
  // The table ends right before retainobject, so that entry and those after it, releaseobject
  // included, do not exist for the plugin.
  uint16_t const size = offsetof(NPNetscapeFuncs, retainobject);
  browser.setTableSize(size);
  // Beyond the table's size: never to be called.
  browser.poisonEntry(&NPNetscapeFuncs::retainobject);
  browser.poisonEntry(&NPNetscapeFuncs::releaseobject);
  CPlugin& p = makePlugin();
  EXPECT_EQ(size, p.getBrowserFuncs().size);
  NPObject* window = &browser.window();
  // A missing entry gives null and an error line instead of a call through a pointer that the
  // browser never promised.
  EXPECT_EQ(nullptr, p.retainObject(window));
  EXPECT_TRUE(errorOn("retainObject", "Vor_FK_Framework NPN_RetainObject is null"));
  p.releaseObject(window);
  // Zero calls show that the wrappers stopped before the browser, even though both entries hold a
  // pointer in the browser's own table.
  EXPECT_EQ(0, browser.callCount("NPN_RetainObject"));
  EXPECT_EQ(0, browser.callCount("NPN_ReleaseObject"));
  // Entries inside the table are used.
  NPIdentifier id = p.getIdentifier("name");
  EXPECT_EQ(browser.stringIdentifier("name"), id);
}

// A size that cuts an entry: the cut entry counts as missing, like those beyond.
TEST_F(PluginObjectTest, BrowserTableCutInsideAnEntryCopiesWholeEntriesOnly) {
  // Ends halfway through the retainobject pointer. With 8-byte pointers that is 4 bytes too many,
  // and the copy's size must drop back by those 4 to the entry's start; copying them would leave a
  // half-filled pointer that is not null.
  uint16_t const size = offsetof(NPNetscapeFuncs, retainobject) + sizeof(void*) / 2;
  browser.setTableSize(size);
  browser.poisonEntry(&NPNetscapeFuncs::retainobject);
  CPlugin& p = makePlugin();
  EXPECT_EQ(offsetof(NPNetscapeFuncs, retainobject), p.getBrowserFuncs().size);
  EXPECT_EQ(nullptr, p.getBrowserFuncs().retainobject);
  NPObject* window = &browser.window();
  EXPECT_EQ(nullptr, p.retainObject(window));
  EXPECT_TRUE(errorOn("retainObject", "Vor_FK_Framework NPN_RetainObject is null"));
}

// The entries are cleared before makePlugin(), since clearing them later would not reach the
// plugin's copy. The table keeps its full size here, so this covers null entries within the size,
// not a short table.
TEST_F(PluginObjectTest, MissingEntriesAreReportedByNameAndGiveTheirFallback) {
  browser.clearEntry(&NPNetscapeFuncs::memalloc);
  browser.clearEntry(&NPNetscapeFuncs::memfree);
  browser.clearEntry(&NPNetscapeFuncs::retainobject);
  browser.clearEntry(&NPNetscapeFuncs::releaseobject);
  browser.clearEntry(&NPNetscapeFuncs::releasevariantvalue);
  browser.clearEntry(&NPNetscapeFuncs::getstringidentifier);
  browser.clearEntry(&NPNetscapeFuncs::getintidentifier);
  browser.clearEntry(&NPNetscapeFuncs::identifierisstring);
  browser.clearEntry(&NPNetscapeFuncs::intfromidentifier);
  browser.clearEntry(&NPNetscapeFuncs::utf8fromidentifier);
  CPlugin& p = makePlugin();
  // Taken straight from the browser, because the plugin's own lookup is among the entries just
  // cleared.
  NPIdentifier const someId = browser.stringIdentifier("x");
  NPVariant variant;
  VOID_TO_NPVARIANT(variant);

  struct SCase {
    // The method is the name the trace line is logged under, the function is the NPAPI name in its
    // text. They differ for getIdentifier, whose two overloads share one method name but use two
    // browser functions.
    char const* method;
    char const* function;
    // Wrappers that return nothing use the comma operator to yield true; for them the case proves
    // that the call returns and logs its error.
    std::function<bool()> givesFallback;
  };
  SCase const cases[] = {
      {"memAlloc", "NPN_MemAlloc", [&] { return p.memAlloc(8) == nullptr; }},
      {"memFree", "NPN_MemFree", [&] { return p.memFree(nullptr), true; }},
      {"retainObject", "NPN_RetainObject",
       [&] { return p.retainObject(&browser.window()) == nullptr; }},
      {"releaseObject", "NPN_ReleaseObject",
       [&] { return p.releaseObject(&browser.window()), true; }},
      {"releaseVariantValue", "NPN_ReleaseVariantValue",
       [&] { return p.releaseVariantValue(&variant), true; }},
      {"getIdentifier", "NPN_GetStringIdentifier", [&] { return p.getIdentifier("x") == nullptr; }},
      {"getIdentifier", "NPN_GetIntIdentifier", [&] { return p.getIdentifier(3) == nullptr; }},
      {"isIdentifierString", "NPN_IdentifierIsString",
       [&] { return !p.isIdentifierString(someId); }},
      {"getIdentifierInt", "NPN_IntFromIdentifier",
       [&] { return p.getIdentifierInt(someId) == -1; }},
      {"getIdentifierString", "NPN_UTF8FromIdentifier",
       [&] { return p.getIdentifierString(someId).isEmpty(); }},
  };
  for (SCase const& c : cases) {
    // Without this, an error left by an earlier case could satisfy the check of a later one.
    capture.clear();
    EXPECT_TRUE(c.givesFallback()) << c.function;
    EXPECT_TRUE(errorOn(c.method, std::string("Vor_FK_Framework ") + c.function + " is null"))
        << c.function;
  }
}

TEST_F(PluginObjectTest, NullIdentifierNameIsNotPassedOn) {
  CPlugin& p = makePlugin();
  // Counted after construction, which may look up names itself; only the difference made by the
  // null name matters.
  int const calls = browser.callCount("NPN_GetStringIdentifier");
  EXPECT_EQ(nullptr, p.getIdentifier(static_cast<char const*>(nullptr)));
  EXPECT_EQ(calls, browser.callCount("NPN_GetStringIdentifier"));
  // A null name is the caller's mistake and not a gap in the browser's table, so it is logged as a
  // warning, unlike the missing entries.
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kPluginScope, "getIdentifier",
                               "Vor_FK_Framework Identifier name is null"));
}

TEST_F(PluginObjectTest, IdentifierTextIsCopiedAndTheBrowsersBlockFreed) {
  CPlugin& p = makePlugin();
  // NPN_UTF8FromIdentifier returns a block that the caller must free with NPN_MemFree. An
  // unchanged count after the call shows that the text was copied out and the block given back.
  size_t const blocks = browser.memory().liveBlockCount();
  EXPECT_STREQ("length", p.getIdentifierString(browser.stringIdentifier("length")).c_str());
  EXPECT_EQ(blocks, browser.memory().liveBlockCount());
  // An integer identifier has no text.
  EXPECT_TRUE(p.getIdentifierString(browser.intIdentifier(4)).isEmpty());
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kPluginScope, "getIdentifierString",
                               "Vor_FK_Framework NPN_UTF8FromIdentifier returned null"));
}

TEST_F(PluginObjectTest, IdentifierLogText) {
  CPlugin& p = makePlugin();
  // Longer than the quoted form can hold. Unquoted, all 300 characters come back; quoted, the
  // result stops at 255, which is the opening quote and 254 letters, with no closing quote.
  std::string const longName(300, 'n');
  NPIdentifier const longId = browser.stringIdentifier(longName.c_str());
  EXPECT_STREQ("\"abc\"",
               p.getIdentifierStringRepresentation(browser.stringIdentifier("abc"), true).c_str());
  EXPECT_STREQ("abc",
               p.getIdentifierStringRepresentation(browser.stringIdentifier("abc"), false).c_str());
  EXPECT_STREQ(longName.c_str(), p.getIdentifierStringRepresentation(longId, false).c_str());
  EXPECT_EQ(("\"" + longName).substr(0, 255),
            p.getIdentifierStringRepresentation(longId, true).c_str());
  // Integer identifiers are written without quotes even when quotes are asked for, which keeps -42
  // apart from the name "-42" in a log.
  EXPECT_STREQ("-42",
               p.getIdentifierStringRepresentation(browser.intIdentifier(-42), true).c_str());
}

// The same property can be named by a string or an integer identifier. The lookup goes from one
// form to the other, and gives null when the text is no number that fits an int.
TEST_F(PluginObjectTest, AlternativeNames) {
  CPlugin& p = makePlugin();
  struct SCase {
    char const* text;
    bool hasTwin;
    int value;
  };
  // The whole text has to be a number, so "12a" has no twin, while the empty string counts as 0.
  // The range ends exactly at INT_MAX: 2147483647 has a twin and 2147483648 has none. The value is
  // ignored where there is no twin.
  SCase const cases[] = {
      {"12", true, 12},
      {"12a", false, 0},
      {"", true, 0},
      {"-7", true, -7},
      {"2147483647", true, INT_MAX},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (SCase const& c : cases) {
    NPIdentifier const twin = p.getIdentifierAlternativeName(browser.stringIdentifier(c.text));
    EXPECT_EQ(c.hasTwin ? browser.intIdentifier(c.value) : nullptr, twin) << c.text;
  }
  // The way back, from an integer to its text, is checked for one value.
  EXPECT_EQ(browser.stringIdentifier("7"),
            p.getIdentifierAlternativeName(browser.intIdentifier(7)));
}

// Builds the plugin before each test body. Results that own a string block or an object reference
// go through release(), or the browser's counts would stay raised.
class CopyVariantTest : public PluginObjectTest {
 protected:
  void SetUp() override { makePlugin(); }
  void release(NPVariant& v) { plugin->releaseVariantValue(&v); }
};

TEST_F(CopyVariantTest, ScalarsAndNullAreCopied) {
  NPVariant from;
  // Reused for each copy without a release, which is fine only because none of these types owns
  // memory or a reference.
  NPVariant to;
  BOOLEAN_TO_NPVARIANT(true, from);
  EXPECT_TRUE(plugin->copyVariant(to, from));
  EXPECT_TRUE(NPVARIANT_IS_BOOLEAN(to) && NPVARIANT_TO_BOOLEAN(to));
  INT32_TO_NPVARIANT(-5, from);
  EXPECT_TRUE(plugin->copyVariant(to, from));
  EXPECT_TRUE(NPVARIANT_IS_INT32(to) && NPVARIANT_TO_INT32(to) == -5);
  DOUBLE_TO_NPVARIANT(2.5, from);
  EXPECT_TRUE(plugin->copyVariant(to, from));
  EXPECT_TRUE(NPVARIANT_IS_DOUBLE(to) && NPVARIANT_TO_DOUBLE(to) == 2.5);
  NULL_TO_NPVARIANT(from);
  EXPECT_TRUE(plugin->copyVariant(to, from));
  EXPECT_TRUE(NPVARIANT_IS_NULL(to));
  VOID_TO_NPVARIANT(from);
  EXPECT_TRUE(plugin->copyVariant(to, from));
  EXPECT_TRUE(NPVARIANT_IS_VOID(to));
}

TEST_F(CopyVariantTest, StringGetsAFreshBlockOfExactlyItsLength) {
  char const text[] = "hello world";
  NPVariant from;
  // Only 5 of the 11 characters belong to the string, and no terminator follows them, so the copy
  // has to go by the length.
  STRINGN_TO_NPVARIANT(text, 5, from);
  NPVariant to;
  ASSERT_TRUE(plugin->copyVariant(to, from));
  ASSERT_TRUE(NPVARIANT_IS_STRING(to));
  EXPECT_EQ(5u, to.value.stringValue.UTF8Length);
  EXPECT_NE(text, to.value.stringValue.UTF8Characters);
  // The copy must come from the browser's allocator, since whoever receives the variant releases
  // it through the browser.
  EXPECT_TRUE(browser.memory().isLive(to.value.stringValue.UTF8Characters));
  EXPECT_EQ(0, memcmp("hello", to.value.stringValue.UTF8Characters, 5));
  release(to);

  // An empty string is copied without a block: length 0 and null characters. Code that reads such
  // a variant must accept the null pointer, and there is nothing to release.
  STRINGN_TO_NPVARIANT(text, 0, from);
  ASSERT_TRUE(plugin->copyVariant(to, from));
  EXPECT_EQ(0u, to.value.stringValue.UTF8Length);
  EXPECT_EQ(nullptr, to.value.stringValue.UTF8Characters);
}

TEST_F(CopyVariantTest, ObjectIsRetained) {
  NPObject* object = &browser.window();
  uint32_t const count = object->referenceCount;
  NPVariant from;
  OBJECT_TO_NPVARIANT(object, from);
  NPVariant to;
  ASSERT_TRUE(plugin->copyVariant(to, from));
  EXPECT_EQ(object, NPVARIANT_TO_OBJECT(to));
  // The copy holds a reference of its own, so the object outlives the source variant; releasing
  // the copy gives back exactly that one.
  EXPECT_EQ(count + 1, object->referenceCount);
  release(to);
  EXPECT_EQ(count, object->referenceCount);
}

TEST_F(CopyVariantTest, FailuresGiveVoid) {
  NPVariant nullChars;
  STRINGN_TO_NPVARIANT(static_cast<char const*>(nullptr), 3, nullChars);
  NPVariant nullObject;
  OBJECT_TO_NPVARIANT(static_cast<NPObject*>(nullptr), nullObject);
  NPVariant unknown;
  VOID_TO_NPVARIANT(unknown);
  // The NPAPI types run from 0 to 6, so 7 is the first value past them.
  unknown.type = static_cast<NPVariantType>(7);
  char const text[] = "abc";
  NPVariant allocated;
  STRINGN_TO_NPVARIANT(text, 3, allocated);

  struct SCase {
    NPVariant from;
    bool failAllocation;
    char const* error;
  };
  SCase const cases[] = {
      {nullChars, false, "Vor_FK_Framework String characters are null"},
      {nullObject, false, "Vor_FK_Framework Object is null"},
      {unknown, false, "Vor_FK_Framework Unknown variant type"},
      {allocated, true, "Vor_FK_Framework memAlloc failed"},
  };
  for (SCase const& c : cases) {
    // Makes the very next allocation fail. It is armed right before the copy, whose source is a
    // valid string, so the failure can only come from memory.
    if (c.failAllocation) browser.memory().failNthAllocation(1);
    NPVariant to;
    // Filled with a number first: the target must be overwritten with void on failure, or a caller
    // might use or release what was there before.
    INT32_TO_NPVARIANT(1, to);
    EXPECT_FALSE(plugin->copyVariant(to, c.from)) << c.error;
    EXPECT_TRUE(NPVARIANT_IS_VOID(to)) << c.error;
    EXPECT_TRUE(errorOn("copyVariant", c.error)) << c.error;
  }
}

class TraceMethodTest : public PluginObjectTest {
 protected:
  void SetUp() override { makePlugin(); }
  NPIdentifier id(char const* name) { return browser.stringIdentifier(name); }
  // Lines written for the page have their own scope and method name, which keeps them apart from
  // the plugin's own messages under kPluginScope.
  bool pageLine(KXTrace::Level level, std::string const& text) const {
    return capture.contains(level, "online_Fennick", "WebPageTrace", text);
  }
};

TEST_F(TraceMethodTest, PageTextGoesOutAsWrittenAtTheMethodsLevel) {
  struct SCase {
    char const* method;
    KXTrace::Level level;
  };
  // Format directives in the page's text are text; only 7 of the 10 bytes are the string.
  char const text[] = "100% %s%nX";
  // There is no separate fatal level in the trace: traceFatalError comes out as an error, just
  // like traceError.
  for (SCase const& c :
       {SCase{"traceMessage", KXTrace::LEVEL_MESSAGE},
        SCase{"traceWarning", KXTrace::LEVEL_WARNING}, SCase{"traceError", KXTrace::LEVEL_ERROR},
        SCase{"traceFatalError", KXTrace::LEVEL_ERROR}}) {
    capture.clear();
    EXPECT_TRUE(plugin->isTraceMethod(id(c.method)));
    NPVariant arg;
    STRINGN_TO_NPVARIANT(text, 7, arg);
    NPVariant result;
    // A stale number, so the void check proves that the call set its result.
    INT32_TO_NPVARIANT(3, result);
    EXPECT_TRUE(plugin->tryInvokeTraceMethod(id(c.method), &arg, 1, &result)) << c.method;
    EXPECT_TRUE(NPVARIANT_IS_VOID(result));
    EXPECT_TRUE(pageLine(c.level, "100% %s")) << c.method;
    // One line and no more, so a successful call adds no message of the plugin's own.
    EXPECT_EQ(1u, capture.lines().size()) << c.method;
  }
}

TEST_F(TraceMethodTest, EmptyStringWritesAnEmptyLine) {
  NPVariant arg;
  // This is the form copyVariant gives an empty string, so null characters with length 0 are valid
  // text here.
  STRINGN_TO_NPVARIANT(static_cast<char const*>(nullptr), 0, arg);
  NPVariant result;
  EXPECT_TRUE(plugin->tryInvokeTraceMethod(id("traceMessage"), &arg, 1, &result));
  EXPECT_TRUE(pageLine(KXTrace::LEVEL_MESSAGE, ""));
}

TEST_F(TraceMethodTest, WrongArgumentsAreRefused) {
  char const text[] = "ab";
  NPVariant two[2];
  STRINGN_TO_NPVARIANT(text, 2, two[0]);
  STRINGN_TO_NPVARIANT(text, 2, two[1]);
  NPVariant number;
  INT32_TO_NPVARIANT(5, number);
  NPVariant nullChars;
  STRINGN_TO_NPVARIANT(static_cast<char const*>(nullptr), 2, nullChars);
  struct SCase {
    NPVariant const* args;
    uint32_t count;
  };
  // Covers too many arguments, a wrong type and none at all. The pair (two, 0) shows that the
  // count decides and not the pointer. Null characters are refused here because the length is 2,
  // whereas with length 0 they pass as an empty string.
  for (SCase const& c :
       {SCase{two, 2}, SCase{&number, 1}, SCase{nullptr, 0}, SCase{two, 0}, SCase{&nullChars, 1}}) {
    capture.clear();
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    EXPECT_FALSE(plugin->tryInvokeTraceMethod(id("traceWarning"), c.args, c.count, &result));
    // Built with the same formatter that prints variants for logs, so the test fixes the wording
    // around the list but not how a value is printed.
    std::string const expected =
        std::string("Vor_FK_Framework traceWarning(") +
        CValueStringRepresentation::getVariantListStringRepresentation(c.args, c.count).c_str() +
        ") - wrong arguments";
    EXPECT_TRUE(
        capture.contains(KXTrace::LEVEL_WARNING, kPluginScope, "tryInvokeTraceMethod", expected))
        << expected;
    EXPECT_EQ(1u, capture.lines().size());
  }
}

TEST_F(TraceMethodTest, OtherIdentifiersAndNullResultAreNotTraced) {
  // Construction has already written lines, and the check for an empty capture below would fail on
  // them.
  capture.clear();
  char const text[] = "ab";
  NPVariant arg;
  STRINGN_TO_NPVARIANT(text, 2, arg);
  NPVariant result;
  EXPECT_FALSE(plugin->isTraceMethod(id("trace")));
  // A name that is no trace method is turned down silently, with no warning, because it is no
  // misuse of tracing.
  EXPECT_FALSE(plugin->tryInvokeTraceMethod(id("trace"), &arg, 1, &result));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_FALSE(plugin->tryInvokeTraceMethod(id("traceError"), &arg, 1, nullptr));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kPluginScope, "tryInvokeTraceMethod",
                               "Vor_FK_Framework Result pointer is null"));
  // The missing result pointer is noticed before anything is written, so a refused call leaves no
  // page line behind.
  EXPECT_FALSE(pageLine(KXTrace::LEVEL_ERROR, "ab"));
}

}  // namespace
