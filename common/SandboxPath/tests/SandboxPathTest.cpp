/*
 * Checks how a given path is resolved below a sandbox root: which texts are accepted, which real
 * path results and which trace lines come out. Each case builds a sandbox path object, since the
 * constructor does the whole job, and then reads isValid() and getRealPath(); a refused path must
 * also give an empty real path. Where traces matter, a capture object is created first, so that it
 * sees what the constructors send. The last test runs the same checks on the variant whose root is
 * fixed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/FixedPaths/FixedPaths.h"
#include "common/SandboxPath/CSandboxPath.h"
#include "common/SandboxPath/CVardelloSandboxPath.h"
#include "platform/kx/KXTrace.h"
#include "platform/kx/testing/CKXTraceCapture.h"

namespace {

// Every trace line captured in TracesEachOutcome must carry this scope path.
char const kScope[] = "online_Fennick_common_SandboxPath_CSandboxPath";
// Not canonical on purpose: the root is canonified before the path is appended.
char const kRoot[] = "/tmp//fennick-sandbox-root/";
// The form of kRoot that real paths must start with: the double slash is folded and the trailing
// one dropped.
char const kCanonicalRoot[] = "/tmp/fennick-sandbox-root";

// Builds the string from pointer and length, so that a NUL inside the text stays part of it. Plain
// construction from a C string would cut "/a\0b" to "/a" and the NUL cases would test nothing.
CKXString bytes(std::string const& text) {
  CKXString result;
  result.charConstruct(text.data(), static_cast<unsigned int>(text.size()), 0);
  return result;
}

std::string repeat(std::string const& part, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) {
    result += part;
  }
  return result;
}

// A path may climb as long as it stays at or below the root at each step. "/a/b/../../c" goes
// through depths 1, 2, 1, 0, 1 and is valid; "/a/../../b" goes 1, 0, -1 and is refused, although
// its last component leads down again.
TEST(CSandboxPathTest, ResolvesBelowTheRootOrRefuses) {
  struct {
    std::string path;
    bool valid;
    char const* below;  // Real path after the root, when valid.
  } const cases[] = {
      {"/", true, ""},
      {"/a", true, "/a"},
      {"/a//b/", true, "/a/b"},
      {"/a/./b/.", true, "/a/b"},
      {"/a/../b", true, "/b"},
      {"/a/b/../../c", true, "/c"},
      {"/a/..", true, ""},
      {"/a/b/..", true, "/a"},
      {"/...", true, "/..."},
      {"/..a", true, "/..a"},
      {"/a..", true, "/a.."},
      {"/%2e%2e", true, "/%2e%2e"},
      {"/\xc3\xbc"
       "ber/\xe6\x97\xa5",
       true,
       "/\xc3\xbc"
       "ber/\xe6\x97\xa5"},
      {"", false, nullptr},
      {"a/b", false, nullptr},
      {".", false, nullptr},
      {"..", false, nullptr},
      {"\\..\\a", false, nullptr},
      {"/..", false, nullptr},
      {"/../a", false, nullptr},
      {"/a/../../b", false, nullptr},
      {"/../PluginFS/x", false, nullptr},
      {"//..//a", false, nullptr},
      {"/./..", false, nullptr},
      {std::string("/..\0x", 5), false, nullptr},
      {std::string("/a\0b", 4), false, nullptr},
      {std::string("/a/\0", 4), false, nullptr},
  };
  for (auto const& c : cases) {
    CSandboxPath const sandboxPath(kRoot, bytes(c.path));
    EXPECT_EQ(c.valid, sandboxPath.isValid()) << c.path;
    // The below field is null in the refused cases, so it may be appended only when the case is
    // valid.
    std::string const expected = c.valid ? std::string(kCanonicalRoot) + c.below : "";
    EXPECT_EQ(expected, sandboxPath.getRealPath().c_str()) << c.path;
  }
}

// Guards against a limit on the number of components that would be tighter than the limit on
// bytes.
TEST(CSandboxPathTest, LongClimbsWithinTheBoundResolve) {
  // The deepest climb whose path (down, climbs and "/b") fits the length bound.
  int const depth = static_cast<int>(CSandboxPath::MAX_PATH_BYTES / 6);
  // One level down takes 2 bytes and one climb 3, so a full descent and return takes 5 * depth
  // bytes. The division by 6 leaves room for the extra climb or "/b" in the longest cases.
  std::string const down = repeat("/a", depth);
  struct {
    std::string path;
    bool valid;
    char const* below;
  } const cases[] = {
      {down + repeat("/..", depth), true, ""},
      {down + repeat("/..", depth - 1), true, "/a"},
      {down + repeat("/..", depth + 1), false, nullptr},
      {repeat("/..", depth), false, nullptr},
      {repeat("/a/..", depth) + "/b", true, "/b"},
  };
  for (auto const& c : cases) {
    // A case over the bound would be refused for its length and would say nothing about climbing.
    ASSERT_LE(c.path.size(), CSandboxPath::MAX_PATH_BYTES);
    CSandboxPath const sandboxPath(kRoot, bytes(c.path));
    EXPECT_EQ(c.valid, sandboxPath.isValid()) << c.path.size();
    std::string const expected = c.valid ? std::string(kCanonicalRoot) + c.below : "";
    EXPECT_EQ(expected, sandboxPath.getRealPath().c_str()) << c.path.size();
  }
}

TEST(CSandboxPathTest, APathLongerThanTheBoundIsRefusedAtOnceAsOutside) {
  unsigned int const bound = CSandboxPath::MAX_PATH_BYTES;
  // "/a" is 2 bytes, so an even bound lets the repeated text end exactly on it.
  ASSERT_EQ(0u, bound % 2);
  std::string const atBound = repeat("/a", static_cast<int>(bound / 2));
  struct {
    char const* name;
    std::string path;
    bool valid;
  } const cases[] = {
      {"at the bound", atBound, true},
      // Measured on the given text: the trailing separator that canonification drops counts.
      {"one byte over", atBound + "/", false},
      {"climbing back within it", atBound + "/..", false},
      {"5 million components (10 MB)", repeat("/a", 5000000), false},
  };
  for (auto const& c : cases) {
    CKXTraceCapture capture;
    // Only the construction is timed; the copy made by bytes() may or may not count, but a steady
    // clock keeps clock changes out of the result.
    auto const start = std::chrono::steady_clock::now();
    CSandboxPath const sandboxPath(kRoot, bytes(c.path));
    auto const elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(c.valid, sandboxPath.isValid()) << c.name;
    if (c.valid) {
      // This text has no doubled or trailing separators, so it must appear unchanged after the
      // root.
      EXPECT_EQ(std::string(kCanonicalRoot) + c.path, sandboxPath.getRealPath().c_str());
      continue;
    }
    EXPECT_STREQ("", sandboxPath.getRealPath().c_str()) << c.name;
    // Refused before canonification, splitting or folding: one line, the given text in it as
    // the trace carries a long value, cut with its length.
    ASSERT_GT(c.path.size(), KXTrace::MAX_STRING_ARGUMENT_BYTES) << c.name;
    std::string const traced = c.path.substr(0, KXTrace::MAX_STRING_ARGUMENT_BYTES) + "... (" +
                               std::to_string(c.path.size()) + " bytes)";
    std::vector<std::string> const expected = {
        "Vor_FK_SB Given path '" + traced +
        "' (after canonification) is illegal because it adderss something outside of defined "
        "sandbox"};
    // Compared as a plain boolean, so a failure prints the case name and not the long texts.
    EXPECT_TRUE(expected == capture.texts()) << c.name;
    EXPECT_LT(elapsed, std::chrono::seconds(1)) << c.name;
  }
}

// Canonification comes before the checks, so the traces show "a//b" as a/b. It folds separators
// but keeps "..", which is why "/a/../../b/" still counts 4 components. An absolute path gives two
// lines, its count and then its verdict, while a relative one stops after one line: 7 lines for
// the four objects.
TEST(CSandboxPathTest, TracesEachOutcome) {
  CKXTraceCapture capture;
  CSandboxPath const relative(kRoot, "a//b");
  CSandboxPath const outside(kRoot, "/a/../../b/");
  CSandboxPath const withNul(kRoot, bytes(std::string("/..\0x", 5)));
  CSandboxPath const inside(kRoot, "/a//b/");
  std::vector<std::string> const expected = {
      "Vor_FK_SB Given path a/b (after canonification) is not absolute",
      "Vor_FK_SB Given path '/a/../../b' (after canonification) is absolute and has 4 "
      "component(s)",
      "Vor_FK_SB Given path '/a/../../b' (after canonification) is illegal because it adderss "
      "something outside of defined sandbox",
      // The text stops at the NUL; the one component is "..\0x".
      "Vor_FK_SB Given path '/..' (after canonification) is absolute and has 1 component(s)",
      "Vor_FK_SB Given path '/..' (after canonification) is illegal because it adderss "
      "something outside of defined sandbox",
      "Vor_FK_SB Given path '/a/b' (after canonification) is absolute and has 2 component(s)",
      "Vor_FK_SB Given path '/a/b' (after canonification) is absolute and valid path inside "
      "given sandbox. Real path is /tmp/fennick-sandbox-root/a/b",
  };
  EXPECT_EQ(expected, capture.texts());
  for (SKXTraceLine const& line : capture.lines()) {
    EXPECT_EQ(KXTrace::LEVEL_MESSAGE, line.level) << line.text;
    EXPECT_EQ(kScope, line.scopePath) << line.text;
    EXPECT_EQ("constructor", line.method) << line.text;
  }
}

TEST(CVardelloSandboxPathTest, ResolvesBelowTheFixedSandboxRoot) {
  std::string const prefix = FixedPaths::PREFIX;
  EXPECT_EQ(prefix + "/mnt/share/conn/PluginFS", FixedPaths::SANDBOX_ROOT);

  CVardelloSandboxPath const root("/");
  ASSERT_TRUE(root.isValid());
  EXPECT_STREQ(FixedPaths::SANDBOX_ROOT, root.getRealPath().c_str());
  CVardelloSandboxPath const file("/apps/../data/x.txt");
  ASSERT_TRUE(file.isValid());
  EXPECT_EQ(std::string(FixedPaths::SANDBOX_ROOT) + "/data/x.txt", file.getRealPath().c_str());
  // Taken as plain text this would climb out of the root and come back into it by name; the climb
  // alone is enough for refusal.
  CVardelloSandboxPath const outside("/../PluginFS/x");
  EXPECT_FALSE(outside.isValid());
  EXPECT_STREQ("", outside.getRealPath().c_str());
}

}  // namespace
