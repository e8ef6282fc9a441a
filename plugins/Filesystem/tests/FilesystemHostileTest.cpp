// Hostile paths, links and races: nothing outside the sandbox root is read, written, created or
// removed, and every call returns at once.
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "common/SandboxPath/CSandboxPath.h"
#include "plugins/Filesystem/tests/FilesystemFixture.h"

namespace {

using namespace filesystemtest;
using testhost::CVariant;

std::string repeat(std::string const& part, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += part;
  return result;
}

// Adds a table runner for expected error codes, a sandbox full of links and a directory swap for
// races. The tests also compare disk snapshots, since a right error code alone does not show that
// nothing outside was touched.
class FilesystemHostileTest : public FilesystemFixture {
 protected:
  struct SCall {
    char const* method;
    std::vector<CVariant> args;
    int errorCode;
  };

  // Runs each call, which must answer its code at once (a blocking open would never return).
  void expectCalls(std::vector<SCall> const& calls) {
    for (SCall const& c : calls) {
      std::string const what = std::string(c.method) + "(" + describe(c.args) + ")";
      auto const start = std::chrono::steady_clock::now();
      CVariant const result = run(c.method, c.args);
      // Measured once the call is back, so this reports a slow call; one that never returns hangs
      // the test in run().
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << what;
      EXPECT_EQ(c.errorCode, errorCode(result)) << what;
      CVariant const contents = member(data(result), "fileContents");
      // A refused call must not hand out content either. The type checks skip results that have no
      // such field.
      if (c.errorCode != 0 && contents.isString()) {
        EXPECT_EQ("", contents.toString()) << what;
      }
      CVariant const listing = member(data(result), "directoryInfo");
      if (c.errorCode != 0 && listing.isObject()) {
        EXPECT_EQ("[]", json(listing)) << what;
      }
    }
  }
  static std::string describe(std::vector<CVariant> const& args) {
    std::string text;
    for (CVariant const& arg : args) {
      // One hostile path has 500003 bytes, so each argument is cut to 40 characters for failure
      // messages.
      std::string const shown = arg.toString().substr(0, 40);
      text += (text.empty() ? "\"" : ", \"") + shown + "\"";
    }
    return text;
  }
  // The sandbox of the link tests:
  //   /dirlink -> outside, /filelink -> outside/secret, /dangling -> outside/missing,
  //   /biglink -> outside/big (20 MiB), /innerlink -> the real /d, /loop -> loop, /fifo,
  //   /d/inner/f "inside".
  void linkedSandbox() {
    file("/placeholder");
    unlink(real("/placeholder").c_str());
    writeDisk(outside() + "/big", "");
    ASSERT_EQ(0, truncate((outside() + "/big").c_str(), 20 * 1024 * 1024));
    dir("/d/inner");
    file("/d/inner/f", "inside");
    link("/dirlink", outside());
    link("/filelink", outside() + "/secret");
    link("/dangling", outside() + "/missing");
    link("/biglink", outside() + "/big");
    // The target is inside the sandbox, which shows that links are refused for being links and not
    // just for leading outside.
    link("/innerlink", real("/d"));
    // A relative target is resolved from the link's own directory, so this link names itself and
    // following it fails with ELOOP.
    link("/loop", "loop");
    fifo("/fifo");
  }
  // Makes `below` a link to outside, the directory it was moving to `below` + ".moved".
  void swapForOutsideLink(std::string const& below) {
    // The rename comes first because symlink fails on an existing name. A descriptor already open
    // on the directory stays with it under its new name, so work begun there can go on.
    ASSERT_EQ(0, rename(real(below).c_str(), real(below + ".moved").c_str()));
    link(below, outside());
  }
};

TEST_F(FilesystemHostileTest, EveryPathMethodRefusesHostilePathsAndTouchesNothing) {
  file("/s", "source");
  // The prefix holds both the sandbox and the outside directory, so one comparison covers changes
  // in either, a stray /t included.
  std::map<std::string, std::string> const before = snapshot(prefix());
  int const depth = 100000;
  // Two entries hold a null byte and need their length given, since construction from the bare
  // literal would stop there and leave "/.." of the first. The deep one goes down 100000 levels
  // and up 100001, so it ends one above the root.
  std::vector<std::string> const hostile = {
      "",
      "a/b",
      ".",
      "/..",
      "/../a",
      "/a/../../b",
      "/../PluginFS/x",
      "//..//a",
      "/./..",
      "\\..\\a",
      std::string("/..\0x", 5),
      std::string("/a\0b", 4),
      repeat("/a", depth) + repeat("/..", depth + 1),
      // One byte longer than a sandbox path may be, though it would stay inside.
      repeat("/a", CSandboxPath::MAX_PATH_BYTES / 2) + "/",
  };
  for (std::string const& path : hostile) {
    CVariant const p(path);
    // copyFile appears twice to put the bad path on each side; /s exists, so in the second call
    // the refusal comes from the target. createFile and createDir report a refused path as 2, the
    // others as 3.
    expectCalls({
        {"createFile", {p}, 2},
        {"readFile", {p}, 3},
        {"readFileBase64", {p}, 3},
        {"writeFile", {p, CVariant("x")}, 3},
        {"writeFileBase64", {p, CVariant("eA==")}, 3},
        {"deleteFile", {p}, 3},
        {"createDir", {p}, 2},
        {"getDirContent", {p}, 3},
        {"removeDir", {p}, 3},
        {"copyFile", {p, CVariant("/t")}, 3},
        {"copyFile", {CVariant("/s"), p}, 3},
    });
  }
  EXPECT_EQ(before, snapshot(prefix()));
}

TEST_F(FilesystemHostileTest, OddButValidNamesStayBelowTheRoot) {
  // ".." is special only as a whole component, and "%2e%2e" would become ".." if percent-decoded.
  // The last literal is split because b and e are hex digits that would otherwise extend the \xbc
  // escape.
  for (char const* name : {"...", "..a", "%2e%2e",
                           "\xc3\xbc"
                           "ber"}) {
    std::string const path = std::string("/") + name;
    EXPECT_EQ(0, errorCode(run("createFile", {CVariant(path)}))) << name;
    EXPECT_EQ(0, errorCode(run("writeFile", {CVariant(path), CVariant(name)}))) << name;
    EXPECT_EQ(name, readDisk(real(path))) << name;
  }
  std::map<std::string, std::string> const expected = {{"...", "f:..."},
                                                       {"..a", "f:..a"},
                                                       {"%2e%2e", "f:%2e%2e"},
                                                       {"\xc3\xbc"
                                                        "ber",
                                                        "f:\xc3\xbc"
                                                        "ber"}};
  EXPECT_EQ(expected, snapshot(root()));
  // The 3 are the directories share, share/conn and share/conn/PluginFS: with the four files that
  // makes 7 entries below mnt, so nothing was created beside the root.
  EXPECT_EQ(snapshot(root()).size() + 3, snapshot(prefix() + "/mnt").size());
}

TEST_F(FilesystemHostileTest, LinksAreNeverFollowedAndFifosNeverBlock) {
  linkedSandbox();
  std::map<std::string, std::string> const before = snapshot(prefix());
  CVariant const source("/d/inner/f");
  // The code tells where the link stands: readFile answers 2 when the last component is a link or
  // FIFO, and 1 when a link comes earlier in the path. Creating through /dangling would make
  // outside/missing, which the snapshot would show.
  expectCalls({
      {"createFile", {CVariant("/filelink")}, 1},
      {"createFile", {CVariant("/dangling")}, 1},
      {"createFile", {CVariant("/fifo")}, 1},
      {"createFile", {CVariant("/dirlink/new")}, 2},
      {"createFile", {CVariant("/innerlink/new")}, 2},
      {"createFile", {CVariant("/loop/x")}, 2},
      {"readFile", {CVariant("/filelink")}, 2},
      {"readFile", {CVariant("/dirlink")}, 2},
      {"readFile", {CVariant("/dangling")}, 2},
      {"readFile", {CVariant("/loop")}, 2},
      {"readFile", {CVariant("/fifo")}, 2},
      {"readFile", {CVariant("/dirlink/secret")}, 1},
      {"readFile", {CVariant("/innerlink/inner/f")}, 1},
      {"readFileBase64", {CVariant("/filelink")}, 2},
      {"readFileBase64", {CVariant("/fifo")}, 2},
      {"readFileBase64", {CVariant("/dirlink/secret")}, 1},
      {"writeFile", {CVariant("/filelink"), CVariant("x")}, 3},
      {"writeFile", {CVariant("/dangling"), CVariant("x")}, 3},
      {"writeFile", {CVariant("/fifo"), CVariant("x")}, 3},
      {"writeFile", {CVariant("/dirlink/secret"), CVariant("x")}, 1},
      {"writeFileBase64", {CVariant("/filelink"), CVariant("eA==")}, 3},
      {"writeFileBase64", {CVariant("/fifo"), CVariant("eA==")}, 3},
      {"deleteFile", {CVariant("/dirlink/secret")}, 1},
      {"deleteFile", {CVariant("/innerlink/inner/f")}, 1},
      {"createDir", {CVariant("/dirlink/x")}, 2},
      {"createDir", {CVariant("/innerlink/x")}, 2},
      {"createDir", {CVariant("/dangling")}, 2},
      {"createDir", {CVariant("/loop/x")}, 2},
      {"getDirContent", {CVariant("/dirlink")}, 3},
      {"getDirContent", {CVariant("/innerlink/")}, 3},
      {"getDirContent", {CVariant("/loop")}, 3},
      {"removeDir", {CVariant("/dirlink")}, 3},
      {"removeDir", {CVariant("/innerlink")}, 3},
      {"copyFile", {CVariant("/filelink"), CVariant("/t")}, 1},
      {"copyFile", {CVariant("/fifo"), CVariant("/t")}, 1},
      {"copyFile", {CVariant("/dirlink/secret"), CVariant("/t")}, 1},
      {"copyFile", {source, CVariant("/filelink")}, 2},
      {"copyFile", {source, CVariant("/dangling")}, 2},
      {"copyFile", {source, CVariant("/fifo")}, 2},
      {"copyFile", {source, CVariant("/loop")}, 2},
      {"copyFile", {source, CVariant("/dirlink/x")}, 2},
  });
  EXPECT_EQ(before, snapshot(prefix()));
}

TEST_F(FilesystemHostileTest, LinksAreListedAndRemovedAsThemselves) {
  linkedSandbox();
  std::string const listing =
      json(member(data(run("getDirContent", {CVariant("/")})), "directoryInfo"));
  EXPECT_NE(std::string::npos, listing.find("{\"isDirectory\":false,\"name\":\"dirlink\""))
      << listing;
  EXPECT_NE(std::string::npos, listing.find("{\"isDirectory\":true,\"name\":\"d\"")) << listing;
  std::map<std::string, std::string> const outsideBefore = snapshot(outside());
  for (char const* link : {"/filelink", "/dirlink", "/dangling"}) {
    EXPECT_EQ(0, errorCode(run("deleteFile", {CVariant(link)}))) << link;
    // exists() uses lstat, so this proves the link itself gone; a check that follows links would
    // find nothing at /dangling even if it were still there.
    EXPECT_FALSE(exists(real(link))) << link;
  }
  EXPECT_EQ(outsideBefore, snapshot(outside()));
}

TEST_F(FilesystemHostileTest, TrimNeitherWalksNorCountsThroughLinks) {
  linkedSandbox();
  std::map<std::string, std::string> const before = snapshot(prefix());
  auto const start = std::chrono::steady_clock::now();
  // Destruction trims the sandbox. Its own files hold just the 6 bytes of "inside", so nothing may
  // go; following /biglink would add 20 MiB to the count.
  destroyPlugin();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(before, snapshot(prefix()));
  EXPECT_EQ(0u, mTrace.count("Vor_FK_FS Unable to cleanup sandbox directory (procedure aborted)"));
}

TEST_F(FilesystemHostileTest, ALastComponentSwappedForALinkIsNotOpened) {
  std::map<std::string, std::string> const outsideBefore = snapshot(outside());
  // Plays the race: /f is a regular file when the call starts and a link to the outside secret
  // just before the work on it.
  auto swapLastComponent = [&] {
    unlink(real("/f").c_str());
    link("/f", outside() + "/secret");
  };
  struct {
    char const* method;
    std::vector<CVariant> args;
    int errorCode;
  } const cases[] = {
      {"readFile", {CVariant("/f")}, 2},
      {"readFileBase64", {CVariant("/f")}, 2},
      {"writeFile", {CVariant("/f"), CVariant("x")}, 3},
      {"writeFileBase64", {CVariant("/f"), CVariant("eA==")}, 3},
      {"copyFile", {CVariant("/f"), CVariant("/t")}, 1},
  };
  for (auto const& c : cases) {
    // The case before left /f as a link and used up its step, so each one starts anew.
    resetSandbox();
    file("/f", "inside");
    hooks().beforeWorkOn(real("/f"), swapLastComponent);
    EXPECT_EQ(c.errorCode, errorCode(run(c.method, c.args))) << c.method;
  }
  resetSandbox();
  file("/s", "inside");
  file("/t", "old");
  hooks().beforeWorkOn(real("/t"), [&] {
    unlink(real("/t").c_str());
    link("/t", outside() + "/secret");
  });
  EXPECT_EQ(2, errorCode(run("copyFile", {CVariant("/s"), CVariant("/t")})));
  EXPECT_EQ(outsideBefore, snapshot(outside()));
}

TEST_F(FilesystemHostileTest, AnInnerDirectorySwappedForALinkKeepsTheWorkInTheCheckedOne) {
  std::map<std::string, std::string> const outsideBefore = snapshot(outside());
  // Each case swaps /d for a link to outside just before the work on workOn. The work must land in
  // the directory that was checked, now /d.moved; movedEntry and present say what is found there.
  // After deleteFile, for example, secret is gone from it.
  struct {
    char const* name;
    char const* method;
    std::vector<CVariant> args;
    std::string workOn;  // the real path whose work the swap precedes
    int skipped;
    int errorCode;
    char const* movedEntry;  // in /d.moved afterwards
    bool present;
  } const cases[] = {
      {"createFile", "createFile", {CVariant("/d/new")}, real("/d/new"), 0, 0, "new", true},
      {"deleteFile",
       "deleteFile",
       {CVariant("/d/secret")},
       real("/d/secret"),
       0,
       0,
       "secret",
       false},
      {"copyFile",
       "copyFile",
       {CVariant("/s"), CVariant("/d/copy")},
       real("/d/copy"),
       0,
       0,
       "copy",
       true},
      {"writeFile",
       "writeFile",
       {CVariant("/d/secret"), CVariant("x")},
       real("/d/secret"),
       0,
       0,
       "secret",
       true},
      {"getDirContent", "getDirContent", {CVariant("/d")}, real("/d"), 0, 0, "secret", true},
  };
  for (auto const& c : cases) {
    resetSandbox();
    dir("/d");
    // outside holds a secret as well, so work that went by path through the new link would hit
    // that file.
    file("/d/secret", "mine");
    file("/s", "source");
    hooks().beforeWorkOn(
        c.workOn, [&] { swapForOutsideLink("/d"); }, c.skipped);
    CVariant const result = run(c.method, c.args);
    EXPECT_EQ(c.errorCode, errorCode(result)) << c.name;
    EXPECT_EQ(c.present, exists(real("/d.moved/") + c.movedEntry)) << c.name;
    if (std::string(c.method) == "getDirContent") {
      std::string const listing = json(member(data(result), "directoryInfo"));
      // 4 is the size of "mine"; the outside secret has 7 bytes, so the size tells which directory
      // was listed.
      EXPECT_NE(std::string::npos, listing.find("\"name\":\"secret\",\"size\":4")) << listing;
    }
    EXPECT_EQ(outsideBefore, snapshot(outside())) << c.name;
  }
}

TEST_F(FilesystemHostileTest, RemovalsAndCreationsDoNotPassThroughASwappedLink) {
  std::map<std::string, std::string> const outsideBefore = snapshot(outside());
  dir("/d");
  // removeDir works on /d twice, first to list it and then to remove it. Skipping 1 puts the swap
  // between the two, where the removal meets a link.
  hooks().beforeWorkOn(
      real("/d"), [&] { swapForOutsideLink("/d"); }, 1);
  EXPECT_EQ(3, errorCode(run("removeDir", {CVariant("/d")})));
  EXPECT_TRUE(exists(real("/d.moved")));

  resetSandbox();
  // /x is missing at the call, so it has to be made before /x/y; the link takes its name just
  // before that, and y must not appear in outside.
  hooks().beforeWorkOn(real("/x"), [&] { link("/x", outside()); });
  EXPECT_EQ(2, errorCode(run("createDir", {CVariant("/x/y")})));

  resetSandbox();
  dir("/d");
  file("/d/old");
  file("/d/new");
  // The two files come to 12 MiB, enough here for the trim to remove /d/old.
  ASSERT_EQ(0, truncate(real("/d/old").c_str(), 6 * 1024 * 1024));
  ASSERT_EQ(0, truncate(real("/d/new").c_str(), 6 * 1024 * 1024));
  // The times are set after truncate, which would itself update them, and make /d/old the older
  // file.
  setModified(real("/d/old"), 1);
  setModified(real("/d/new"), 2);
  // A file of the same name outside would be lost if the trim went through the link. It is written
  // after outsideBefore was taken, so it is unlinked again before the last comparison.
  writeDisk(outside() + "/old", "outside old");
  hooks().beforeWorkOn(real("/d/old"), [&] { swapForOutsideLink("/d"); });
  destroyPlugin();
  EXPECT_FALSE(exists(real("/d.moved/old")));
  EXPECT_EQ("outside old", readDisk(outside() + "/old"));
  unlink((outside() + "/old").c_str());
  EXPECT_EQ(outsideBefore, snapshot(outside()));
}

}  // namespace
