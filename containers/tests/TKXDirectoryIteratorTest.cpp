/*
 * Runs a directory iterator over real temporary directories and checks which names it yields, when
 * it equals the end and when its descriptor closes. A default-constructed iterator serves as the
 * end. Copies are compared with their source after steps and assignments to show what they share
 * and what each keeps. Read errors are injected from outside the iterator, so the fixture clears
 * them after each test. The last test calls the open, read and close functions directly, with a
 * small buffer.
 */
#include "containers/TKXDirectoryIterator.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/kx/KXCheapAssert.h"
#include "testing/files/TestFiles.h"

namespace {

using Iterator = TKXBasicDirectoryIterator<CKXPath, CKXDirTraits32>;

// A fresh directory of the test's own (removed with its files when it goes) and the files a
// test adds to it.
class CTemporaryDirectory {
 public:
  // A failed ASSERT_GE leaves only this method: the calling test records the failure and runs on.
  // A name that exists is opened again, since O_EXCL is not given.
  void addFile(const std::string& name) {
    const int fd = open((path() + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  const std::string& path() const { return mDirectory.path(); }

 private:
  testfiles::CTestTemporaryDirectory mDirectory;
};

std::vector<std::string> walk(const std::string& directory) {
  std::vector<std::string> names;
  Iterator it;
  const Iterator end;
  // The temporary dies after this assignment, so the walk works only if `it` keeps the stream
  // open.
  it = Iterator(CKXPath(directory.c_str()));
  for (; it != end; ++it) {
    names.emplace_back((*it).c_str());
    EXPECT_STREQ(it->c_str(), names.back().c_str());
  }
  return names;
}

class DirectoryIteratorTest : public ::testing::Test {
 protected:
  void TearDown() override { KXSafeDir::injectReadError(0, 0); }
  CTemporaryDirectory mDirectory;
};

TEST_F(DirectoryIteratorTest, YieldsEachNameOnceWithoutDots) {
  mDirectory.addFile("a");
  mDirectory.addFile("b");
  const std::string longName(255, 'n');
  mDirectory.addFile(longName);
  std::vector<std::string> names = walk(mDirectory.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", longName}));
}

TEST_F(DirectoryIteratorTest, EmptyAndMissingDirectoriesEqualTheEndAtOnce) {
  const Iterator end;
  EXPECT_FALSE(Iterator(CKXPath(mDirectory.path().c_str())) != end);
  // A failed open equals the end yet has a buffer size of 1024 and dereferences to an empty name;
  // a default-constructed iterator has size 0.
  const Iterator missing(CKXPath((mDirectory.path() + "/missing").c_str()));
  EXPECT_TRUE(missing == end);
  EXPECT_EQ(missing.entryBufferSize(), 1024u);
  EXPECT_EQ(std::string((*missing).c_str()), "");
  // For an existing directory the size follows the file system: a name limit of 255 gives 255 + 25
  // = 280.
  EXPECT_EQ(Iterator(CKXPath(mDirectory.path().c_str())).entryBufferSize(),
            static_cast<std::uint32_t>(pathconf(mDirectory.path().c_str(), _PC_NAME_MAX) + 25));
}

TEST_F(DirectoryIteratorTest, ReadErrorEndsTheWalk) {
  mDirectory.addFile("a");
  mDirectory.addFile("b");
  // Construction already reads the first entry, so the error strikes there. That read uses it up:
  // the next iterator starts normally without a reset.
  KXSafeDir::injectReadError(EIO, 0);
  EXPECT_TRUE(Iterator(CKXPath(mDirectory.path().c_str())) == Iterator());

  Iterator it(CKXPath(mDirectory.path().c_str()));
  ASSERT_TRUE(it != Iterator());
  // Two files exist and at most one has been yielded, so only the error can end the walk here.
  KXSafeDir::injectReadError(EIO, 0);
  ++it;
  EXPECT_TRUE(it == Iterator());
}

// The shared stream is closed once, after the last copy lets go (a second close or none
// would show under the address sanitizer).
TEST_F(DirectoryIteratorTest, CopiesShareTheStreamAndTheEntry) {
  mDirectory.addFile("only");
  Iterator original(CKXPath(mDirectory.path().c_str()));
  {
    Iterator copy(original);
    EXPECT_TRUE(copy == original);
    EXPECT_STREQ((*copy).c_str(), "only");
    Iterator assigned;
    assigned = original;
    assigned = assigned;
    EXPECT_TRUE(assigned == original);
    EXPECT_STREQ(assigned->c_str(), "only");
    // With a single file, one step reaches the end; `original` must keep its current entry
    // although the stream is shared.
    ++assigned;
    EXPECT_TRUE(assigned == Iterator());
    EXPECT_STREQ((*original).c_str(), "only");
  }
  Iterator other(CKXPath(mDirectory.path().c_str()));
  other = Iterator();
  EXPECT_EQ(other.entryBufferSize(), 0u);
  other = original;
  EXPECT_STREQ((*other).c_str(), "only");
  Iterator differentSize(CKXPath((mDirectory.path() + "/missing").c_str()));
  differentSize = original;
  EXPECT_EQ(differentSize.entryBufferSize(), original.entryBufferSize());
  EXPECT_STREQ((*differentSize).c_str(), "only");
}

TEST_F(DirectoryIteratorTest, WalksAnOpenDescriptorAndClosesItWithTheLastCopy) {
  mDirectory.addFile("a");
  const int descriptor = open(mDirectory.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(descriptor, 0);
  {
    Iterator it = Iterator::fromDescriptor(descriptor);
    ASSERT_TRUE(it != Iterator());
    EXPECT_STREQ(it->c_str(), "a");
    Iterator const copy(it);
    ++it;
    EXPECT_TRUE(it == Iterator());
    // `it` has ended, but `copy` still holds the stream, so the descriptor must be open. F_GETFD
    // gives -1 once it is closed.
    EXPECT_NE(fcntl(descriptor, F_GETFD), -1);
  }
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
  EXPECT_TRUE(Iterator::fromDescriptor(-1) == Iterator());
  // A descriptor that is no directory is closed at once.
  const int file = open((mDirectory.path() + "/a").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  EXPECT_TRUE(Iterator::fromDescriptor(file) == Iterator());
  EXPECT_EQ(fcntl(file, F_GETFD), -1);
}

TEST_F(DirectoryIteratorTest, DereferenceWithoutBufferReportsAndGivesEmptyPath) {
  CKXCheapAssertCapture capture;
  const Iterator end;
  EXPECT_TRUE((*end).isEmpty());
  EXPECT_TRUE(end->isEmpty());
  const auto reports = capture.reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].line, 351u);
  EXPECT_EQ(reports[1].line, 266u);
  EXPECT_NE(std::string(reports[0].file).find("TKXDirectoryIterator.h"), std::string::npos);
}

TEST(KXSafeDirTest, CopyIsBoundedByTheCallersBuffer) {
  CTemporaryDirectory directory;
  directory.addFile(std::string(100, 'x'));
  _dir* dir = tessel_qnx_safe_opendir(directory.path().c_str());
  ASSERT_NE(dir, nullptr);
  // Room for 49 characters and the terminator: the dot entries fit, the name of 100 does not.
  alignas(struct dirent) char buffer[offsetof(struct dirent, d_name) + 50];
  struct dirent* entry = reinterpret_cast<struct dirent*>(buffer);
  struct dirent* result = entry;
  int error = 0;
  int names = 0;
  while ((error = tessel_qnx_safe_readdir_r(dir, entry, sizeof buffer, &result)) == 0 &&
         result != nullptr) {
    EXPECT_TRUE(std::string(result->d_name) == "." || std::string(result->d_name) == "..");
    ++names;
  }
  EXPECT_EQ(error, ENAMETOOLONG);
  EXPECT_EQ(result, nullptr);
  // The long name may come before, between or after the dot entries, so zero to two names precede
  // the error.
  EXPECT_LE(names, 2);
  // A size that ends where d_name starts leaves no room even for a terminator.
  EXPECT_EQ(tessel_qnx_safe_readdir_r(dir, entry, offsetof(struct dirent, d_name), &result),
            EINVAL);
  EXPECT_EQ(tessel_qnx_safe_closedir(dir), 0);
  EXPECT_EQ(tessel_qnx_safe_opendir(nullptr), nullptr);
  EXPECT_EQ(tessel_qnx_safe_closedir(nullptr), EINVAL);
}

}  // namespace
