/*
 * Checks path handling as pure text first, then file operations on real files, and last the order
 * of versions. The path tests run through tables of input and expected output and touch no file.
 * The file tests use the KXFileTest fixture, which places each path below a temporary directory.
 * Several of them build up files step by step, so their order matters, and failure cases check
 * both the result and what was left unchanged.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/kx/CKXFileHandle.h"
#include "platform/kx/CKXPath.h"
#include "platform/kx/CKXVersion.h"
#include "platform/kx/KXFileOperations.h"
#include "platform/kx/KXOperatingSystem.h"
#include "testing/files/TestFiles.h"

namespace {

TEST(CKXPathTest, CanonifyFoldsSeparatorsAndDotsButKeepsDotDotAndRelativity) {
  // ".." stays, because dropping "a/.." would name another place if a is a symbolic link. A
  // relative path stays relative, and one that folds to nothing becomes ".", while the empty text
  // stays empty.
  struct {
    char const* in;
    char const* out;
  } const cases[] = {
      {"", ""},           {"/", "/"},           {"//", "/"},
      {"/a//b/", "/a/b"}, {"/a/./b/.", "/a/b"}, {"/a/../b", "/a/../b"},
      {"a/b", "a/b"},     {"./a", "a"},         {".", "."},
      {"./", "."},        {"../x/", "../x"},    {"/.", "/"},
  };
  for (auto const& c : cases) {
    // The static form returns the result and the member form changes the path itself; both must
    // agree.
    EXPECT_STREQ(c.out, CKXPath::canonify(c.in).c_str()) << c.in;
    CKXPath p(c.in);
    p.canonify();
    EXPECT_STREQ(c.out, p.getString().c_str()) << c.in;
  }
}

TEST(CKXPathTest, AppendAddsComponentsWithOneSeparator) {
  struct {
    char const* base;
    char const* more;
    char const* out;
  } const cases[] = {
      {"/root", "a/b", "/root/a/b"},
      {"/root/", "a", "/root/a"},
      {"/root", "/etc", "/root/etc"},  // Stays below the base.
      {"/root", "", "/root"},
      {"", "a", "a"},
      {"/", "a", "/a"},
  };
  for (auto const& c : cases) {
    CKXPath p(c.base);
    p /= CKXPath(c.more);
    EXPECT_STREQ(c.out, p.getString().c_str()) << c.base << " + " << c.more;
  }
}

TEST(CKXPathTest, BranchStepsReachTheRoot) {
  // A trailing separator adds no component, so the branch of "/a/b/" is "/a". The root is its own
  // branch, so a walk upwards has to stop by isRoot(). A single relative name ends in the empty
  // path, which is not the root.
  struct {
    char const* in;
    char const* branch;
    bool root;
  } const cases[] = {
      {"/a/b/c", "/a/b", false}, {"/a/b/", "/a", false}, {"/a", "/", false}, {"/", "/", true},
      {"//", "/", true},         {"a/b", "a", false},    {"a", "", false},
  };
  for (auto const& c : cases) {
    CKXPath const p(c.in);
    EXPECT_STREQ(c.branch, p.getBranch().getString().c_str()) << c.in;
    EXPECT_EQ(c.root, p.isRoot()) << c.in;
  }
  // A walk to the parent from any absolute path ends at the root.
  CKXPath walk("/mnt/share//conn/PluginFS/x/./y/");
  int steps = 0;
  // The bound of 100 turns a walk that never reaches the root into a failed count instead of a
  // hang.
  while (!walk.isRoot() && steps < 100) {
    walk = walk.getBranch();
    ++steps;
  }
  // The components are mnt, share, conn, PluginFS, x and y; the doubled separator, the "." and the
  // trailing separator cost no step.
  EXPECT_EQ(6, steps);
}

class KXFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mRoot = mTemporary.path();
    // With an empty root, path("/a") would be "/a" itself and the tests would work on the real
    // file system root.
    ASSERT_FALSE(mRoot.empty());
  }
  // Plain joining of text, so relative has to bring its own leading "/".
  CKXString path(char const* relative) const { return CKXString((mRoot + relative).c_str()); }

  testfiles::CTestTemporaryDirectory mTemporary;
  std::string mRoot;
};

TEST_F(KXFileTest, MakeDirRecursiveCreatesEveryMissingParent) {
  EXPECT_TRUE(KXFileOperations::makeDirRecursive(path("/a/b//c/"), 0777));
  CKXFileStatus status;
  ASSERT_TRUE(KXFileOperations::getFileStatus(path("/a/b/c"), status));
  EXPECT_TRUE(status.isDirectory());
  EXPECT_TRUE(KXFileOperations::makeDirRecursive(path("/a/b"), 0777));  // Exists already.

  CKXFileHandle file(path("/a/file"), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_TRUE(file.isOpen());
  // An existing path counts as success only if it is a directory; here it is a file, and in the
  // next line a file stands where a parent is needed.
  EXPECT_FALSE(KXFileOperations::makeDirRecursive(path("/a/file"), 0777));
  EXPECT_FALSE(KXFileOperations::makeDirRecursive(path("/a/file/sub"), 0777));
  EXPECT_FALSE(KXFileOperations::makeDirRecursive("", 0777));
}

TEST_F(KXFileTest, StatusRemoveAndAccess) {
  {
    // The block ends the handle's life before the size is read back.
    CKXFileHandle file(path("/f"), O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_EQ(5, file.write("12345", 5, 1000));
  }
  CKXFileStatus status;
  ASSERT_TRUE(KXFileOperations::getFileStatus(path("/f"), status));
  EXPECT_EQ(5u, status.getSize());
  // The mode also carries permission bits, which the mask removes before the type is compared.
  EXPECT_EQ(CKXFileStatus::TYPE_REGULAR, status.getMode() & CKXFileStatus::TYPE_MASK);
  struct stat information;
  // Asks the system directly, to have a time to compare with that does not come from the tested
  // code.
  ASSERT_EQ(0, stat((mRoot + "/f").c_str(), &information));
  EXPECT_EQ(static_cast<long long>(information.st_mtime),
            status.getLastModified().getSecondsSinceEpoch());

  EXPECT_TRUE(KXFileOperations::isGranted(path("/f"), KXFileOperations::MODE_READ, nullptr));
  int error = 0;
  EXPECT_FALSE(KXFileOperations::isGranted(path("/none"), KXFileOperations::MODE_READ, &error));
  EXPECT_EQ(ENOENT, error);

  ASSERT_TRUE(KXFileOperations::makeDirRecursive(path("/d/e"), 0777));
  EXPECT_FALSE(KXFileOperations::remove(path("/d")));  // Not empty.
  EXPECT_TRUE(KXFileOperations::remove(path("/d/e")));
  EXPECT_TRUE(KXFileOperations::remove(path("/d")));
  EXPECT_TRUE(KXFileOperations::remove(path("/f")));
  // Filled with values of its own first: a failed query must leave the size at 7.
  CKXFileStatus untouched(7, 0, CKXDateAndTime(9));
  EXPECT_FALSE(KXFileOperations::getFileStatus(path("/f"), untouched));
  EXPECT_EQ(7u, untouched.getSize());
}

// A NUL inside the text would make the system act on a shorter path than the one checked.
TEST_F(KXFileTest, PathsWithEmbeddedNulAreRefused) {
  // Has to exist: a call that stopped at the NUL would find this directory and succeed, and remove
  // would delete it.
  ASSERT_TRUE(KXFileOperations::makeDirRecursive(path("/victim"), 0777));
  std::string const text = mRoot + "/victim" + std::string(1, '\0') + "/../x";
  CKXString withNul;
  // Takes the length explicitly, since a construction from a C string would end at the NUL.
  withNul.charConstruct(text.data(), static_cast<unsigned int>(text.size()), 0);

  CKXFileStatus status;
  EXPECT_FALSE(KXFileOperations::getFileStatus(withNul, status));
  EXPECT_FALSE(KXFileOperations::isGranted(withNul, KXFileOperations::MODE_READ, nullptr));
  EXPECT_FALSE(KXFileOperations::remove(withNul));
  EXPECT_FALSE(KXFileOperations::makeDirRecursive(withNul, 0777));
  CKXFileHandle file(withNul, O_RDONLY);
  EXPECT_FALSE(file.isOpen());
  EXPECT_TRUE(KXFileOperations::getFileStatus(path("/victim"), status));
}

TEST_F(KXFileTest, HandleReadsWhatWasWrittenThenEndOfFile) {
  {
    CKXFileHandle file(path("/data"), O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(6, file.write("abc\0de", 6, 1000));
  }
  CKXFileHandle file(path("/data"), O_RDONLY);
  char buffer[16];
  EXPECT_EQ(4, file.read(buffer, 4, 1000));
  // Only 2 of the 6 bytes are left, so a read for 10 returns short.
  EXPECT_EQ(2, file.read(buffer + 4, 10, 1000));
  EXPECT_EQ(0, memcmp("abc\0de", buffer, 6));
  // A read returns 0 both at the end of the file and on a timeout, and only the error tells them
  // apart. It is cleared so that an old ETIMEDOUT cannot mislead the check.
  errno = 0;
  EXPECT_EQ(0, file.read(buffer, 10, 1000));
  EXPECT_NE(ETIMEDOUT, KXOperatingSystem::getLastError());

  CKXFileHandle missing(path("/missing"), O_RDONLY);
  EXPECT_EQ(-1, missing.getDescriptor());
  EXPECT_EQ(-1, missing.read(buffer, 4, 1000));
  EXPECT_EQ(-1, missing.write("x", 1, 1000));
}

TEST_F(KXFileTest, ReadWithoutDataTimesOut) {
  ASSERT_EQ(0, mkfifo((mRoot + "/fifo").c_str(), 0600));
  CKXFileHandle fifo(path("/fifo"), O_RDWR);  // Its own writer: open does not block.
  ASSERT_TRUE(fifo.isOpen());
  char buffer[4];
  // The handle is a writer too, so the empty fifo reports no end of file and the read waits out
  // its 20 ms.
  EXPECT_EQ(0, fifo.read(buffer, sizeof buffer, 20));
  EXPECT_EQ(ETIMEDOUT, KXOperatingSystem::getLastError());
  EXPECT_EQ(2, fifo.write("ok", 2, 20));
  // Two bytes are enough to return; the read does not wait for the buffer to fill.
  EXPECT_EQ(2, fifo.read(buffer, sizeof buffer, 20));
}

TEST(CKXVersionTest, ComparesMajorThenMinorThenPatch) {
  EXPECT_LT(CKXVersion(1, 9, 9), CKXVersion(2, 0, 0));
  EXPECT_LT(CKXVersion(1, 2, 9), CKXVersion(1, 3, 0));
  EXPECT_LT(CKXVersion(1, 2, 3), CKXVersion(1, 2, 4));
  EXPECT_EQ(CKXVersion(1, 4, 0), CKXVersion(1, 4, 0));
  // Numbers are compared, not text, in which "10" would come before "9".
  EXPECT_GT(CKXVersion(10, 0, 0), CKXVersion(9, 99, 99));
}

}  // namespace
