/*
 * Checks that the disk helpers change only what a test owns, and that a refusal or a system
 * failure reaches the running test as a nonfatal failure. The tests build small trees below a
 * fresh temporary directory, run the helpers on them and look at the disk through lstat, so a link
 * is seen as itself and not as its target. Where nothing may change, a snapshot of paths and modes
 * is taken before the calls and compared after them. The last fixture works below the build's
 * fixed-path prefix and skips its tests when that prefix is empty.
 */
#include "testing/files/TestFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/FixedPaths/FixedPaths.h"

namespace {

using TestFiles::CTestTemporaryDirectory;
using TestFiles::makeDeepDirectories;
using TestFiles::makeDirs;
using TestFiles::makeFileReachingPathMax;
using TestFiles::makeLink;
using TestFiles::refusalOf;
using TestFiles::removeFileReachingPathMax;
using TestFiles::removeTree;

// A dangling link counts as existing, because lstat does not look at its target. A path that lstat
// cannot read for another reason counts as absent.
bool exists(std::string const& path) {
  struct stat information;
  return lstat(path.c_str(), &information) == 0;
}

// Opens the path directly, without the ownership check of the helpers. O_NOFOLLOW refuses a link
// as the last component only; links higher up are followed. A failed ASSERT leaves this function,
// not the test that called it.
void writeFile(std::string const& path) {
  int const fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
  ASSERT_EQ(1, write(fd, "x", 1));
  close(fd);
}

// Every entry below `directory`, by path, with its mode; links are not followed.
void collect(std::string const& directory, std::set<std::string>& entries) {
  for (std::string const& name : TestFiles::entryNames(directory)) {
    std::string const path = directory + "/" + name;
    struct stat information;
    if (lstat(path.c_str(), &information) != 0) continue;
    // The mode holds the file type and the permission bits, so a file replaced by a link or a
    // changed permission alters the entry. Changed content or a changed link target does not show.
    entries.insert(path + " " + std::to_string(information.st_mode));
    // The mode comes from lstat, so a link to a directory above is listed but not entered, and the
    // recursion ends.
    if (S_ISDIR(information.st_mode)) collect(path, entries);
  }
}

std::set<std::string> snapshot(std::string const& directory) {
  std::set<std::string> entries;
  collect(directory, entries);
  return entries;
}

class TestFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mTop = mTemporary.path();
    ASSERT_FALSE(mTop.empty());
  }

  // Destroyed with the fixture, so what a test leaves below mTop is removed even when an assertion
  // ended the test early.
  CTestTemporaryDirectory mTemporary;
  std::string mTop;
};

TEST_F(TestFilesTest, EveryHelperRefusesWhatTheTestDoesNotOwnAndTouchesNothing) {
  writeFile(mTop + "/canary");
  ASSERT_TRUE(makeDirs(mTop + "/inner"));
  writeFile(mTop + "/inner/keep");
  ASSERT_TRUE(makeLink(mTop + "/inner", mTop + "/link"));
  std::set<std::string> const before = snapshot(mTop);

  // Each path breaks one rule. mTop itself is refused because only what lies strictly below it is
  // owned, and "-sibling" would pass a bare comparison of leading characters. Below the link,
  // "keep" exists and "fresh" does not: the link is reason enough either way.
  std::vector<std::string> refused = {
      mTop,
      mTop + "/inner/../canary",
      mTop + "/./canary",
      mTop + "//canary",
      mTop + "/canary/",
      mTop + "/link/keep",
      mTop + "/link/fresh",
      mTop + "-sibling",
      "canary",
      "",
  };
  for (std::string const& path : refused) {
    SCOPED_TRACE(path);
    EXPECT_NE("", refusalOf(path));
    // The macro passes only when the call makes exactly one nonfatal failure containing the text,
    // so a helper that returned false silently would be caught too.
    EXPECT_NONFATAL_FAILURE(removeTree(path), "refused to remove");
    EXPECT_NONFATAL_FAILURE(makeDirs(path), "refused to make the directory");
    EXPECT_NONFATAL_FAILURE(makeLink("/", path), "refused to make the link");
  }
  EXPECT_EQ(before, snapshot(mTop));
}

// The machine's own places are refused by the check every helper makes first. They are
// asked of that check alone: a helper whose check broke would otherwise change them.
TEST_F(TestFilesTest, TheMachinesOwnPlacesAreRefused) {
  std::vector<std::string> machines = {
      "/", "/mnt", "/mnt/share/conn/AppFS", "/opt/sys/etc", "/var/opt/hmi/data",
  };
  // The prefix is not owned itself, only what is below it. When empty it names no place and is
  // left out.
  if (FixedPaths::PREFIX[0] != '\0') machines.push_back(FixedPaths::PREFIX);
  for (std::string const& path : machines) {
    SCOPED_TRACE(path);
    EXPECT_NE("", refusalOf(path));
  }
}

TEST_F(TestFilesTest, RemovesATreeWithoutFollowingItsLinks) {
  std::string const tree = mTop + "/tree";
  std::string const outside = mTop + "/outside";
  ASSERT_TRUE(makeDirs(outside));
  writeFile(outside + "/keep");
  ASSERT_TRUE(makeDirs(tree + "/a/b"));
  writeFile(tree + "/a/b/file");
  ASSERT_TRUE(makeLink(outside, tree + "/dirlink"));
  ASSERT_TRUE(makeLink(outside + "/keep", tree + "/filelink"));
  // Following this link would lead back into the tree without end; following "everything" below
  // would reach `outside`, whose file must survive.
  ASSERT_TRUE(makeLink(tree, tree + "/a/loop"));
  ASSERT_TRUE(makeLink(mTop, tree + "/everything"));
  ASSERT_TRUE(makeLink(mTop + "/missing", tree + "/dangling"));
  // A directory its owner can neither read nor write nor enter.
  ASSERT_TRUE(makeDirs(tree + "/locked/deep"));
  writeFile(tree + "/locked/deep/file");
  // The inner directory is locked first: once "locked" has mode 0, an ordinary user can no longer
  // reach "deep" by its path.
  ASSERT_EQ(0, chmod((tree + "/locked/deep").c_str(), 0));
  ASSERT_EQ(0, chmod((tree + "/locked").c_str(), 0));

  EXPECT_TRUE(removeTree(tree));
  EXPECT_FALSE(exists(tree));
  EXPECT_TRUE(exists(outside + "/keep"));

  // A file or a link alone, and what is not there.
  ASSERT_TRUE(makeLink(outside + "/keep", mTop + "/alone"));
  EXPECT_TRUE(removeTree(mTop + "/alone"));
  EXPECT_FALSE(exists(mTop + "/alone"));
  EXPECT_TRUE(exists(outside + "/keep"));
  EXPECT_TRUE(removeTree(outside + "/keep"));
  EXPECT_FALSE(exists(outside + "/keep"));
  EXPECT_TRUE(removeTree(mTop + "/never-made"));
}

TEST_F(TestFilesTest, MakesDirectoriesAndLinks) {
  EXPECT_TRUE(makeDirs(mTop + "/x/y/z"));
  EXPECT_TRUE(makeDirs(mTop + "/x/y"));  // There already.
  struct stat information;
  ASSERT_EQ(0, lstat((mTop + "/x/y/z").c_str(), &information));
  EXPECT_TRUE(S_ISDIR(information.st_mode));

  writeFile(mTop + "/x/file");
  // Two different failures: here makeDirs finds a file where the directory should be, and in the
  // next line the system's mkdir fails because a parent is a file.
  EXPECT_NONFATAL_FAILURE(makeDirs(mTop + "/x/file"), "something else is there");
  EXPECT_NONFATAL_FAILURE(makeDirs(mTop + "/x/file/below"), "mkdir");

  // A link may point anywhere, even nowhere.
  EXPECT_TRUE(makeLink("/fennick-none", mTop + "/x/none"));
  // readlink writes no terminating zero. Reading at most 15 bytes into 16 zeroed ones keeps the
  // last one zero for the string comparison; the target has 13.
  char target[16] = {};
  EXPECT_EQ(13, readlink((mTop + "/x/none").c_str(), target, sizeof target - 1));
  EXPECT_STREQ("/fennick-none", target);
  // An existing link is not replaced, even by one with the same target.
  EXPECT_NONFATAL_FAILURE(makeLink("/fennick-none", mTop + "/x/none"), "symlink");
}

TEST_F(TestFilesTest, MakesAndRemovesEntriesAtThePathLengthLimit) {
  std::string const deep = makeDeepDirectories(mTop);
  ASSERT_FALSE(deep.empty());
  // With a PATH_MAX of 4096 the chain's path has 3896 to 3995 bytes.
  EXPECT_GE(deep.size(), static_cast<size_t>(PATH_MAX - 200));
  EXPECT_LT(deep.size(), static_cast<size_t>(PATH_MAX - 100));
  std::string const name = makeFileReachingPathMax(deep);
  // The 1 is the slash. A chain of 3900 bytes, for example, needs a name of 195 to reach 4096.
  EXPECT_EQ(static_cast<size_t>(PATH_MAX), deep.size() + 1 + name.size());
  EXPECT_EQ(std::vector<std::string>{name}, TestFiles::entryNames(deep));
  EXPECT_TRUE(removeFileReachingPathMax(deep, name));
  EXPECT_TRUE(TestFiles::entryNames(deep).empty());
  EXPECT_NONFATAL_FAILURE(makeFileReachingPathMax(mTop + "-sibling"), "refused to make the file");
  EXPECT_NONFATAL_FAILURE(removeFileReachingPathMax(mTop + "-sibling", "x"), "refused to remove");
}

TEST(CTestTemporaryDirectoryTest, GoesWithItsContentAndIsNoLongerOwnedAfterwards) {
  std::string path;
  {
    CTestTemporaryDirectory const temporary;
    path = temporary.path();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(makeDirs(path + "/a/b"));
    writeFile(path + "/a/b/file");
    ASSERT_TRUE(makeLink(path, path + "/a/loop"));
  }
  // Leaving the block ran the destructor. The loop link inside pointed at the directory being
  // removed and must not have been followed.
  EXPECT_FALSE(exists(path));
  // The path was owned a moment ago; makeDirs would bring the directory back if ownership outlived
  // the object.
  EXPECT_NONFATAL_FAILURE(makeDirs(path + "/a"), "refused to make the directory");
  EXPECT_FALSE(exists(path));
}

class TestFilesPrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (mPrefix.empty()) {
      GTEST_SKIP() << "the build places the fixed paths at their release places "
                      "(FENNICK_FIXED_PATH_PREFIX is empty)";
    }
  }

  std::string const mPrefix = FixedPaths::PREFIX;
};

TEST_F(TestFilesPrefixTest, BelowThePrefixTheTestOwnsItsPaths) {
  std::string const top = mPrefix + "/testfiles-test";
  ASSERT_TRUE(makeDirs(top + "/a"));
  // Removing `top` must take this link away without going through it to the prefix above.
  ASSERT_TRUE(makeLink(mPrefix, top + "/a/prefix"));
  EXPECT_TRUE(removeTree(top));
  EXPECT_FALSE(exists(top));
}

// As a page-host run that ended badly leaves it: the prefix links to a directory of the run.
TEST_F(TestFilesPrefixTest, NothingIsTouchedThroughAPrefixThatIsALink) {
  CTestTemporaryDirectory const run;
  ASSERT_FALSE(run.path().empty());
  ASSERT_TRUE(makeDirs(run.path() + "/mnt/share"));
  writeFile(run.path() + "/mnt/share/data");
  std::set<std::string> const before = snapshot(run.path());
  // What the other tests left below the prefix waits beside it meanwhile.
  std::string const aside = mPrefix + ".aside";
  // ENOENT means that there is no prefix directory yet, which is fine. Another error ends the test
  // here, before the link is made.
  ASSERT_TRUE(rename(mPrefix.c_str(), aside.c_str()) == 0 || errno == ENOENT) << strerror(errno);
  // Asks the disk and not the result of rename, so a directory left aside by a run that ended
  // early is put back as well when the prefix was absent.
  bool const moved = exists(aside);
  int const linked = symlink(run.path().c_str(), mPrefix.c_str());
  // Kept because the calls before the last assertions may overwrite errno.
  int const error = errno;
  // Only EXPECT checks are used until the prefix is restored: a failing ASSERT would return and
  // leave the link in its place.
  if (linked == 0) {
    EXPECT_NONFATAL_FAILURE(removeTree(mPrefix + "/mnt"), "is a link");
    EXPECT_NONFATAL_FAILURE(makeDirs(mPrefix + "/mnt/share/new"), "is a link");
    EXPECT_NONFATAL_FAILURE(makeLink("/", mPrefix + "/mnt/share/new"), "is a link");
    // unlink takes the link and leaves the directory of the run.
    EXPECT_EQ(0, unlink(mPrefix.c_str()));
  }
  if (moved) {
    EXPECT_EQ(0, rename(aside.c_str(), mPrefix.c_str())) << strerror(errno);
  }
  ASSERT_EQ(0, linked) << mPrefix << ": " << strerror(error);
  EXPECT_EQ(before, snapshot(run.path()));
}

}  // namespace
