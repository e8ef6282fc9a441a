/*
 * Drives the trace and syslog writers and compares their output with expected text, mostly through
 * a capture that collects lines while it is in scope. A test constructs the capture first, sends
 * lines through a scope, KXTrace or KXSyslog, then reads them back. A nested capture takes over
 * until it is destroyed, so loops build a fresh one per case and can expect exactly one line. The
 * level filter is checked without a capture, in child processes whose standard error or exit code
 * carries the answer back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/CKXTraceScopeDef.h"
#include "platform/kx/KXSyslog.h"
#include "platform/kx/KXTrace.h"
#include "platform/kx/testing/CKXTraceCapture.h"

namespace {

CKXTraceScopeDef const gsScopeDef("online_Fennick_platform_kx_Test", "method", 255);
CKXTraceScopeDef const gsDefaultLevelDef("online_Fennick_platform_kx_Test", "other");

// Formatted lines must arrive in sending order with the path and method of the scope definition.
// The number 0xABC under %08X is padded to 00000ABC.
TEST(KXTraceTest, ScopeLinesCarryLevelPathMethodAndText) {
  CKXTraceCapture capture;
  CKXTraceScope scope(gsScopeDef);
  scope.sendFormattedMessage("Vor_FK_Test m %d", 1);
  scope.sendFormattedWarning("Vor_FK_Test w %s", "x");
  scope.sendFormattedError("Vor_FK_Test e 0x%08X", 0xABCu);

  auto const lines = capture.lines();
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(KXTrace::LEVEL_MESSAGE, lines[0].level);
  EXPECT_EQ("online_Fennick_platform_kx_Test", lines[0].scopePath);
  EXPECT_EQ("method", lines[0].method);
  EXPECT_EQ("Vor_FK_Test m 1", lines[0].text);
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, "online_Fennick_platform_kx_Test", "method",
                               "Vor_FK_Test w x"));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, "online_Fennick_platform_kx_Test", "method",
                               "Vor_FK_Test e 0x00000ABC"));
  // The text was sent as a warning, so asking for it at message level must fail: contains matches
  // the level as well as the text.
  EXPECT_FALSE(capture.contains(KXTrace::LEVEL_MESSAGE, "online_Fennick_platform_kx_Test", "method",
                                "Vor_FK_Test w x"));

  // The first definition passes 255 and reads it back; the second omits the level and falls back
  // to DEFAULTLEVEL.
  EXPECT_EQ(255, gsScopeDef.getLevel());
  EXPECT_EQ(CKXTraceScopeDef::DEFAULTLEVEL, gsDefaultLevelDef.getLevel());
}

// The page text holds conversions, %n among them, that would read or write through absent
// arguments if it were used as a format. It must come out unchanged both as a %s argument and as
// the plain text of send.
TEST(KXTraceTest, OutsideTextIsNeverReadAsFormat) {
  CKXTraceCapture capture;
  CKXTraceScope scope(gsScopeDef);
  std::string const page = "%s%n%x %d";
  scope.sendFormattedMessage("%s", page.c_str());
  KXTrace::send(KXTrace::LEVEL_MESSAGE, "p", "m", page.c_str());
  EXPECT_EQ(2u, capture.count(page));

  // At 5000 bytes this exceeds the 4096-byte argument bound, yet it stays whole because send takes
  // finished text and substitutes nothing.
  std::string const longText(5000, 'k');
  KXTrace::send(KXTrace::LEVEL_ERROR, "p", "m", longText.c_str());
  EXPECT_TRUE(capture.containsText(longText));

  capture.clear();
  EXPECT_TRUE(capture.lines().empty());
}

// Each substituted string is cut to 4096 bytes, with its full length after it; the format's
// text and every other conversion are written as vsnprintf writes them.
TEST(KXTraceTest, StringArgumentsAreCutTo4096BytesAndTheRestIsWrittenWhole) {
  size_t const bound = KXTrace::MAX_STRING_ARGUMENT_BYTES;
  // Pins the constant, since the expected texts below spell out counts such as 4097 and 4100 that
  // follow from it.
  ASSERT_EQ(4096u, bound);
  std::string const fits(bound, 'a');
  std::string const over(bound + 1, 'b');
  std::string const cutOver = std::string(bound, 'b') + "... (4097 bytes)";
  // The value is 12 + 10485760 = 10485772 bytes long, so the text after it survives only if the
  // cut applies to the argument and not to the whole line.
  std::string const url = "http://host/" + std::string(10u * 1024u * 1024u, 'u');
  // One byte short of the bound, then a two-byte character across it.
  std::string const accented = std::string(bound - 1, 'c') + "\xC3\xA9" + "ddd";
  // There is no terminating zero, so the %.5s case must stop after five bytes; looking for the end
  // of the string would read past the array.
  char const unterminated[5] = {'v', 'w', 'x', 'y', 'z'};
  char mixed[128];
  // The C library produces the expected text here. The %p argument is the buffer's own address,
  // which stays the same when the case below prints it again.
  snprintf(mixed, sizeof mixed, "%5d|%-4s|%08.3f|%x|%c|%%|%lld|%zu|%p|%u", -42, "ab", 3.14159,
           0xBEEFu, 'q', -7LL, static_cast<size_t>(9), static_cast<void*>(mixed), 4000000000u);
  CKXTraceScope scope(gsScopeDef);
  // The lambdas capture the strings above by reference, so those locals must outlive the table.
  struct {
    char const* name;
    std::function<void()> send;
    std::string text;
  } const cases[] = {
      {"4096 bytes stay whole", [&] { scope.sendFormattedMessage("[%s]", fits.c_str()); },
       "[" + fits + "]"},
      {"4097 bytes are cut", [&] { scope.sendFormattedMessage("[%s]", over.c_str()); },
       "[" + cutOver + "]"},
      {"the text around a 10 MB value stays as written",
       [&] { scope.sendFormattedWarning("Vor_FK_Test get %s failed: %d", url.c_str(), 7); },
       "Vor_FK_Test get " + url.substr(0, bound) + "... (" + std::to_string(url.size()) +
           " bytes) failed: 7"},
      {"no character is split", [&] { scope.sendFormattedError("%s", accented.c_str()); },
       std::string(bound - 1, 'c') + "... (4100 bytes)"},
      {"each value on its own",
       [&] { scope.sendFormattedMessage("%s %d %s", over.c_str(), 5, fits.c_str()); },
       cutOver + " 5 " + fits},
      {"a precision bounds the value and its count",
       [&] { scope.sendFormattedMessage("%.5000s", url.c_str()); },
       url.substr(0, bound) + "... (5000 bytes)"},
      {"a precision reads no further than it says",
       [&] { scope.sendFormattedMessage("<%.5s>", unterminated); }, "<vwxyz>"},
      {"star width and precision",
       [&] { scope.sendFormattedMessage("%*.*s|%*s", 6, 2, "abc", -3, "e"); }, "    ab|e  "},
      {"other conversions as vsnprintf writes them",
       [&] {
         // Format and arguments must stay identical to the snprintf call that filled mixed; change
         // both together.
         scope.sendFormattedMessage("%5d|%-4s|%08.3f|%x|%c|%%|%lld|%zu|%p|%u", -42, "ab", 3.14159,
                                    0xBEEFu, 'q', -7LL, static_cast<size_t>(9),
                                    static_cast<void*>(mixed), 4000000000u);
       },
       mixed},
      {"positional arguments", [&] { scope.sendFormattedMessage("%2$s-%1$d", 1, "x"); }, "x-1"},
  };
  for (auto const& c : cases) {
    CKXTraceCapture capture;
    c.send();
    ASSERT_EQ(1u, capture.lines().size()) << c.name;
    std::string const text = capture.lines()[0].text;
    // A mismatch shows the lengths and where the texts part, not megabytes.
    size_t const parting =
        std::mismatch(text.begin(), text.end(), c.text.begin(), c.text.end()).first - text.begin();
    // EXPECT_EQ would print both strings in full. The substr call cannot throw, because parting is
    // at most text.size() even when one text is a prefix of the other.
    EXPECT_TRUE(text == c.text) << c.name << ": " << text.size() << " bytes for " << c.text.size()
                                << ", apart from byte " << parting << ": \""
                                << text.substr(parting, 40) << "\"";
  }
}

// The outer capture must hold just the second line, which shows both that the inner one kept its
// line to itself and that its destructor put the outer one back.
TEST(KXTraceTest, NestedCaptureRestoresTheOuterOne) {
  CKXTraceCapture outer;
  {
    CKXTraceCapture inner;
    KXTrace::send(KXTrace::LEVEL_ERROR, "p", "m", "inner");
    EXPECT_TRUE(inner.containsText("inner"));
  }
  KXTrace::send(KXTrace::LEVEL_ERROR, "p", "m", "outer");
  EXPECT_EQ((std::vector<std::string>{"outer"}), outer.texts());
}

// CRIT and ERR share the error level, so the method name is what still tells them apart in the
// trace.
TEST(KXSyslogTest, LinesAlsoReachTheTraceWithTheirSeverity) {
  struct {
    KXSyslog::Severity severity;
    KXTrace::Level level;
    char const* method;
  } const cases[] = {
      {KXSyslog::CRIT, KXTrace::LEVEL_ERROR, "crit"},
      {KXSyslog::ERR, KXTrace::LEVEL_ERROR, "err"},
      {KXSyslog::WARNING, KXTrace::LEVEL_WARNING, "warning"},
      {KXSyslog::NOTICE, KXTrace::LEVEL_MESSAGE, "notice"},
  };
  for (auto const& c : cases) {
    CKXTraceCapture capture;
    KXSyslog::logMsg(0, c.severity, "Vor_FKstartXPBClientConnection.  tid=%d", 77);
    EXPECT_TRUE(
        capture.contains(c.level, "syslog", c.method, "Vor_FKstartXPBClientConnection.  tid=77"))
        << c.method;
    EXPECT_EQ(1u, capture.lines().size());
  }
}

// The default sink writes to standard error, filtered by KX_TRACE_LEVEL, which is read at
// the first line of a process: each case runs in a fresh process.
class KXTraceStderrTest : public ::testing::TestWithParam<std::pair<char const*, char const*>> {};

// Runs in the child process and ends it. The null case removes the variable, as a value inherited
// from the parent's environment would otherwise decide the result.
void traceThreeLevels(char const* level) {
  if (level != nullptr) {
    setenv("KX_TRACE_LEVEL", level, 1);
  } else {
    unsetenv("KX_TRACE_LEVEL");
  }
  KXTrace::send(KXTrace::LEVEL_ERROR, "scope", "fn", "e1");
  KXTrace::send(KXTrace::LEVEL_WARNING, "scope", "fn", "w1");
  KXTrace::send(KXTrace::LEVEL_MESSAGE, "scope", "fn", "m1");
  exit(0);
}

// The threadsafe style starts the test binary again instead of merely forking, so the child has
// not yet read a level. Eq compares the whole of standard error, so a surplus line fails too.
TEST_P(KXTraceStderrTest, FiltersByEnvironmentLevel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(traceThreeLevels(GetParam().first), ::testing::ExitedWithCode(0),
              ::testing::Eq(std::string(GetParam().second)));
}

char const kNothing[] = "";
char const kErrors[] = "[E] scope::fn e1\n";
char const kWarnings[] = "[E] scope::fn e1\n[W] scope::fn w1\n";
char const kAll[] = "[E] scope::fn e1\n[W] scope::fn w1\n[M] scope::fn m1\n";

// An unset variable and an unknown word both give errors and warnings. Names match in either case
// shown, and 0 and 3 stand for none and all.
INSTANTIATE_TEST_SUITE_P(
    Levels, KXTraceStderrTest,
    ::testing::Values(std::make_pair(nullptr, kWarnings), std::make_pair("none", kNothing),
                      std::make_pair("0", kNothing), std::make_pair("error", kErrors),
                      std::make_pair("WARNING", kWarnings), std::make_pair("message", kAll),
                      std::make_pair("3", kAll), std::make_pair("all", kAll),
                      std::make_pair("bogus", kWarnings)));

// isWanted agrees with what would be written: the filter's levels without a sink, every
// level with one. Exit code: bit 0 error, bit 1 warning, bit 2 message.
void exitWithWantedLevels(char const* level) {
  // The variable has to be set before the first isWanted call, which may already read the filter.
  setenv("KX_TRACE_LEVEL", level, 1);
  exit((KXTrace::isWanted(KXTrace::LEVEL_ERROR) ? 1 : 0) |
       (KXTrace::isWanted(KXTrace::LEVEL_WARNING) ? 2 : 0) |
       (KXTrace::isWanted(KXTrace::LEVEL_MESSAGE) ? 4 : 0));
}

// The codes add up the wanted levels: warning gives 1 + 2 = 3, all gives 1 + 2 + 4 = 7.
TEST(KXTraceTest, IsWantedFollowsTheFilterAndTheSink) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitWithWantedLevels("none"), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(exitWithWantedLevels("error"), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(exitWithWantedLevels("warning"), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(exitWithWantedLevels("all"), ::testing::ExitedWithCode(7), "");
  // Must come after the death tests: a threadsafe child runs this body again from its start, and a
  // capture already in place would make each level wanted and turn the codes into 7.
  CKXTraceCapture capture;
  EXPECT_TRUE(KXTrace::isWanted(KXTrace::LEVEL_MESSAGE));
}

}  // namespace
