// The descriptor layer on a temporary root: links are never followed, only regular files are
// opened, and work stays in the directory that was checked.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "plugins/Filesystem/CSandboxEntry.h"
#include "plugins/Filesystem/tests/FilesystemFixture.h"

namespace {

using namespace FilesystemTest;

// The root and the outside directory are siblings under one temporary directory, so a followed
// link would show up as a read or a change in `outside`.
class SandboxEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mTop = mTemporary.path();
    ASSERT_FALSE(mTop.empty());
    mRoot = mTop + "/root";
    mOutside = mTop + "/outside";
    makeDirs(mRoot + "/d");
    makeDirs(mOutside);
    writeDisk(mOutside + "/secret", "outside");
    writeDisk(mRoot + "/d/f", "inside");
    ASSERT_EQ(0, symlink(mOutside.c_str(), (mRoot + "/dirlink").c_str()));
    ASSERT_EQ(0, symlink((mOutside + "/secret").c_str(), (mRoot + "/filelink").c_str()));
    // The relative target is resolved in the link's own directory, so this link points to itself.
    ASSERT_EQ(0, symlink("loop", (mRoot + "/loop").c_str()));
    ASSERT_EQ(0, mkfifo((mRoot + "/fifo").c_str(), 0666));
  }
  // `below` starts with a slash, or is empty for the root itself.
  CSandboxEntry entry(std::string const& below) const {
    return CSandboxEntry(mRoot.c_str(), (mRoot + below).c_str());
  }

  TestFiles::CTestTemporaryDirectory mTemporary;
  std::string mTop;
  std::string mRoot;
  std::string mOutside;
};

// A link as the last component is reported as a link and refused with ELOOP. As an inner component
// it counts as something that isn't a directory, hence ENOTDIR, while a component that doesn't
// exist gives ENOENT. The fifo must be refused without waiting: a plain read-only open of a fifo
// blocks until a writer comes.
TEST_F(SandboxEntryTest, LinksAreFilesOfTheirOwnTypeAndNeverInnerComponents) {
  struct {
    char const* below;
    bool exists;
    unsigned int type;
    int openError;  // of openFile(O_RDONLY); 0 when it opens
  } const cases[] = {
      {"", true, CKXFileStatus::TYPE_DIRECTORY, EISDIR},
      {"/d", true, CKXFileStatus::TYPE_DIRECTORY, EISDIR},
      {"/d/f", true, CKXFileStatus::TYPE_REGULAR, 0},
      {"/dirlink", true, S_IFLNK, ELOOP},
      {"/filelink", true, S_IFLNK, ELOOP},
      {"/loop", true, S_IFLNK, ELOOP},
      {"/fifo", true, S_IFIFO, EINVAL},
      {"/dirlink/secret", false, 0, ENOTDIR},
      {"/loop/x", false, 0, ENOTDIR},
      {"/d/f/x", false, 0, ENOTDIR},
      {"/missing/x", false, 0, ENOENT},
  };
  for (auto const& c : cases) {
    CSandboxEntry const sandboxEntry = entry(c.below);
    CKXFileStatus status;
    ASSERT_EQ(c.exists, sandboxEntry.getStatus(status)) << c.below;
    if (c.exists) {
      EXPECT_EQ(c.type, status.getMode() & CKXFileStatus::TYPE_MASK) << c.below;
    }
    // Cleared so that an error left by getStatus() can't pass for the result of openFile().
    errno = 0;
    CKXFileHandle const file(sandboxEntry.openFile(O_RDONLY));
    EXPECT_EQ(c.openError == 0, file.isOpen()) << c.below;
    EXPECT_EQ(c.openError, file.isOpen() ? 0 : errno) << c.below;
  }
  EXPECT_EQ("outside", readDisk(mOutside + "/secret"));
}

// getStatus() has to run before the swap, as it ties the entry to the directory found then.
// Afterwards the path root/d/f leads to outside/f, yet opening, writing and removing through
// `checked` must still reach d.moved/f.
TEST_F(SandboxEntryTest, WorkStaysInTheCheckedDirectoryWhenAComponentIsSwapped) {
  CSandboxEntry const checked = entry("/d/f");
  CKXFileStatus status;
  ASSERT_TRUE(checked.getStatus(status));
  // d becomes a link to outside, which holds a file of the same name.
  ASSERT_EQ(0, rename((mRoot + "/d").c_str(), (mRoot + "/d.moved").c_str()));
  ASSERT_EQ(0, symlink(mOutside.c_str(), (mRoot + "/d").c_str()));
  writeDisk(mOutside + "/f", "outside f");

  CKXFileHandle file(checked.openFile(O_WRONLY));
  ASSERT_TRUE(file.isOpen());
  // The file holds the six bytes "inside"; without the truncation, writing "new" would leave
  // "newide".
  ASSERT_TRUE(SandboxFiles::truncate(file));
  EXPECT_EQ(3, file.write("new", 3, 1000));
  EXPECT_EQ("new", readDisk(mRoot + "/d.moved/f"));
  EXPECT_TRUE(checked.remove(false));
  EXPECT_FALSE(exists(mRoot + "/d.moved/f"));
  EXPECT_EQ("outside f", readDisk(mOutside + "/f"));
  // A fresh look does not follow the new link.
  EXPECT_FALSE(entry("/d/f").getStatus(status));
}

// One directory object serves all the calls, so the refused call must also close what the first
// one had opened.
TEST_F(SandboxEntryTest, DirectoriesAreMadeBelowTheRootButNotThroughALink) {
  CSandboxDirectory made;
  EXPECT_TRUE(entry("/a/b/c").makeDirectories(0777, made));
  EXPECT_TRUE(made.isOpen());
  EXPECT_TRUE(exists(mRoot + "/a/b/c"));
  EXPECT_FALSE(entry("/dirlink/x/y").makeDirectories(0777, made));
  EXPECT_FALSE(made.isOpen());
  EXPECT_FALSE(exists(mOutside + "/x"));
  // A missing root is an ordinary path and is made with its parents.
  CSandboxEntry const inNewRoot((mTop + "/new/root").c_str(), (mTop + "/new/root/x").c_str());
  EXPECT_TRUE(inNewRoot.makeDirectories(0777, made));
  EXPECT_TRUE(exists(mTop + "/new/root/x"));
}

TEST_F(SandboxEntryTest, KeepsTheSystemsPathLengthLimit) {
  // A chain of directories whose real path ends 100 to 200 bytes below PATH_MAX.
  std::string const path = TestFiles::makeDeepDirectories(mRoot);
  ASSERT_FALSE(path.empty());
  // entry() puts the root in front again, so it is cut off here.
  std::string const deepest = path.substr(mRoot.size());
  // With PATH_MAX at 4096 and a path of 3946 bytes, room is 149. A name of 148 gives 3946 + 1 +
  // 148 = 4095 bytes, which fits with the terminating null; a name of 149 gives 4096 and doesn't.
  // Room stays between 99 and 199, below the usual 255-byte limit for one name, so the refusal
  // comes from the path length alone.
  size_t const room = PATH_MAX - path.size() - 1;  // name bytes up to PATH_MAX itself
  CKXFileStatus status;
  EXPECT_TRUE(entry(deepest).getStatus(status));
  CKXFileHandle const longest(
      entry(deepest + "/" + std::string(room - 1, 'n')).openFile(O_WRONLY | O_CREAT));
  EXPECT_TRUE(longest.isOpen());
  CSandboxEntry const tooLong = entry(deepest + "/" + std::string(room, 'n'));
  EXPECT_FALSE(tooLong.getStatus(status));
  EXPECT_EQ(ENAMETOOLONG, errno);
  // O_CREAT must not get round the limit: creating is refused with the same error as asking for
  // the status.
  CKXFileHandle const refused(tooLong.openFile(O_WRONLY | O_CREAT));
  EXPECT_FALSE(refused.isOpen());
  EXPECT_EQ(ENAMETOOLONG, errno);
}

}  // namespace
