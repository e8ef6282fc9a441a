// The sandbox directory on a temporary root: the walk of a whole tree (every entry at any depth
// on a few descriptors, links never entered, moved directories never left through their new
// parent, every entry that cannot be reached reported) and the opening of a file at a path.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/SandboxPath/CSandboxDirectory.h"
#include "common/SandboxPath/SandboxFileHooks.h"
#include "platform/kx/CKXFileHandle.h"
#include "platform/kx/KXSafeDir.h"
#include "platform/kx/testing/CKXDescriptorLimit.h"
#include "testing/files/TestFiles.h"

namespace {

// The number of open descriptors of the process numbered below 128 (those a walk under a
// limit of 64 can open).
int openDescriptors() {
  int count = 0;
  for (int descriptor = 0; descriptor < 128; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) ++count;
  }
  return count;
}

void writeAt(int directory, std::string const& name, std::string const& bytes = "") {
  int const descriptor = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(descriptor, 0) << name << ": " << strerror(errno);
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(descriptor, bytes.data(), bytes.size()));
  close(descriptor);
}

// The subdirectory `name` of `directory`, made and opened (the caller closes it).
int makeAt(int directory, std::string const& name) {
  EXPECT_EQ(0, mkdirat(directory, name.c_str(), 0777)) << name << ": " << strerror(errno);
  int const descriptor = openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  EXPECT_GE(descriptor, 0) << name << ": " << strerror(errno);
  return descriptor;
}

// The most descriptors open whenever the walk is about to list a directory, while installed.
class CListingCounter : public ISandboxFileHooks {
 public:
  CListingCounter() : mPrevious(SandboxFileHooks::install(this)) {}
  ~CListingCounter() override { SandboxFileHooks::install(mPrevious); }
  void beforeWork(CKXString const& path) override {
    (void)path;
    int const open = openDescriptors();
    if (open > mostOpen) mostOpen = open;
  }
  int mostOpen = 0;

 private:
  ISandboxFileHooks* mPrevious;
};

// What a walk meets, in order.
class CRecorder : public ISandboxTreeVisitor {
 public:
  void visitEntry(CSandboxDirectory const& directory, CKXString const& name,
                  CKXFileStatus const& status) override {
    std::string const path = directory.childPath(name).c_str();
    visited.push_back(path);
    types[path] = status.getMode() & CKXFileStatus::TYPE_MASK;
    sizes[path] = status.getSize();
    int const open = openDescriptors();
    if (open > mostOpen) mostOpen = open;
    if (onVisit) onVisit(path);
  }
  void leftOut(CKXString const& realPath, int error) override {
    left.push_back({realPath.c_str(), error});
  }

  std::function<void(std::string const&)> onVisit;
  std::vector<std::string> visited;
  std::map<std::string, unsigned int> types;
  std::map<std::string, unsigned long long> sizes;
  std::vector<std::pair<std::string, int>> left;
  int mostOpen = 0;
};

class SandboxDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mTop = mTemporary.path();
    ASSERT_FALSE(mTop.empty());
    mTopDescriptor = open(mTop.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(mTopDescriptor, 0);
    mRoot = makeAt(mTopDescriptor, "root");
    mOutside = makeAt(mTopDescriptor, "outside");
  }
  void TearDown() override {
    for (int descriptor : {mRoot, mOutside, mTopDescriptor}) {
      if (descriptor >= 0) close(descriptor);
    }
  }

  std::string real(std::string const& below) const { return mTop + "/root" + below; }
  std::string outside(std::string const& below) const { return mTop + "/outside" + below; }

  // Every entry below `path`, depth first in the system's order (the walk's order).
  static void reference(std::string const& path, std::vector<std::string>& entries) {
    // Links and other files have no entries of their own.
    int const directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (directory < 0) return;
    close(directory);
    for (std::string const& name : TestFiles::entryNames(path)) {
      entries.push_back(path + "/" + name);
      reference(path + "/" + name, entries);
    }
  }

  CRecorder walk() {
    CRecorder recorder;
    CSandboxDirectory::openRoot(real("").c_str()).walk(recorder);
    return recorder;
  }

  TestFiles::CTestTemporaryDirectory mTemporary;
  std::string mTop;
  int mTopDescriptor = -1;
  int mRoot = -1;
  int mOutside = -1;
};

TEST_F(SandboxDirectoryTest, DeepTreesAreWalkedWholeInOrderOnAFewDescriptors) {
  // 600 levels, each with a file of its depth's size; the old two descriptors per level would
  // stop near level 30 under a limit of 64.
  int const depth = 600;
  int directory = dup(mRoot);
  for (int level = 0; level < depth; ++level) {
    writeAt(directory, "f", std::string(level % 7, 'x'));
    int const next = makeAt(directory, "d");
    close(directory);
    directory = next;
  }
  writeAt(directory, "bottom", "bottom");
  close(directory);
  std::string bottom = real("");
  for (int level = 0; level < depth; ++level) bottom += "/d";
  bottom += "/bottom";
  std::vector<std::string> expected;
  reference(real(""), expected);
  ASSERT_EQ(2u * depth + 1, expected.size());

  CSandboxDirectory const root = CSandboxDirectory::openRoot(real("").c_str());
  int const before = openDescriptors();
  CRecorder recorder;
  CListingCounter listings;
  {
    CKXDescriptorLimit const limit(64);
    ASSERT_TRUE(limit.isSet());
    root.walk(recorder);
  }
  EXPECT_EQ(expected, recorder.visited);
  EXPECT_TRUE(recorder.left.empty());
  // The directory listed and the one it was entered from; the listing's own stream is third.
  EXPECT_LE(listings.mostOpen - before, 2);
  EXPECT_LE(recorder.mostOpen - before, 2);
  EXPECT_EQ(6u, recorder.sizes[bottom]);
  EXPECT_EQ(before, openDescriptors());
}

TEST_F(SandboxDirectoryTest, LinksAreVisitedAsThemselvesAndNeverEntered) {
  writeAt(mOutside, "secret", "outside");
  int const inner = makeAt(mRoot, "d");
  writeAt(inner, "f", "inside");
  close(inner);
  ASSERT_EQ(0, symlinkat(outside("").c_str(), mRoot, "dirlink"));
  ASSERT_EQ(0, symlinkat(outside("/secret").c_str(), mRoot, "filelink"));
  ASSERT_EQ(0, symlinkat("loop", mRoot, "loop"));
  ASSERT_EQ(0, symlinkat(real("/d").c_str(), mRoot, "innerlink"));
  CRecorder const recorder = walk();
  std::map<std::string, unsigned int> const expected = {{real("/d"), CKXFileStatus::TYPE_DIRECTORY},
                                                        {real("/d/f"), CKXFileStatus::TYPE_REGULAR},
                                                        {real("/dirlink"), S_IFLNK},
                                                        {real("/filelink"), S_IFLNK},
                                                        {real("/loop"), S_IFLNK},
                                                        {real("/innerlink"), S_IFLNK}};
  EXPECT_EQ(expected, recorder.types);
  EXPECT_EQ(expected.size(), recorder.visited.size());
  EXPECT_TRUE(recorder.left.empty());
}

TEST_F(SandboxDirectoryTest, ADirectoryMovedOutDuringTheWalkIsNotLeftThroughItsNewParent) {
  // /a holds files x0 to x9 and a directory listed before at least one of them; while the walk
  // is inside that directory it is moved out of the root. Its ".." then names the outside
  // directory, where none of the names of /a that are still to come exist.
  int const a = makeAt(mRoot, "a");
  for (int i = 0; i < 10; ++i) writeAt(a, "x" + std::to_string(i), std::string(i, 'x'));
  std::string moved;
  for (int candidate = 0; candidate < 20 && moved.empty(); ++candidate) {
    std::string const name = "b" + std::to_string(candidate);
    close(makeAt(a, name));
    if (TestFiles::entryNames(real("/a")).back() != name) {
      moved = name;
    } else {
      ASSERT_EQ(0, unlinkat(a, name.c_str(), AT_REMOVEDIR));
    }
  }
  ASSERT_FALSE(moved.empty());
  int const b = openat(a, moved.c_str(), O_RDONLY | O_DIRECTORY);
  writeAt(b, "inner", "inner");
  close(b);
  close(a);

  CRecorder recorder;
  recorder.onVisit = [&](std::string const& path) {
    if (path == real("/a/" + moved + "/inner")) {
      ASSERT_EQ(0, rename(real("/a/" + moved).c_str(), outside("/" + moved).c_str()));
    }
  };
  CSandboxDirectory::openRoot(real("").c_str()).walk(recorder);
  EXPECT_TRUE(recorder.left.empty()) << recorder.left.front().first;
  for (int i = 0; i < 10; ++i) {
    std::string const path = real("/a/x" + std::to_string(i));
    EXPECT_EQ(static_cast<unsigned long long>(i), recorder.sizes[path]) << path;
  }
  EXPECT_EQ(13u, recorder.visited.size());
}

TEST_F(SandboxDirectoryTest, ADirectoryFoundOnNeitherRoadIsLeftOutWithItsLastEntries) {
  // While the walk is in /a/b/c, c is moved out and b replaced by another directory: the
  // walk can return to b neither through c's ".." nor from the root; it goes on in /a.
  int const a = makeAt(mRoot, "a");
  int const b = makeAt(a, "b");
  int const c = makeAt(b, "c");
  writeAt(c, "inner");
  writeAt(a, "after");
  close(c);
  close(b);
  close(a);
  CRecorder recorder;
  recorder.onVisit = [&](std::string const& path) {
    if (path == real("/a/b/c/inner")) {
      ASSERT_EQ(0, rename(real("/a/b/c").c_str(), outside("/c").c_str()));
      ASSERT_EQ(0, rename(real("/a/b").c_str(), real("/a/b.old").c_str()));
      ASSERT_EQ(0, mkdir(real("/a/b").c_str(), 0777));
    }
  };
  CSandboxDirectory::openRoot(real("").c_str()).walk(recorder);
  std::vector<std::pair<std::string, int>> const left = {{real("/a/b"), ENOENT}};
  EXPECT_EQ(left, recorder.left);
  EXPECT_EQ(1u, recorder.sizes.count(real("/a/after")));
}

TEST_F(SandboxDirectoryTest, AnEntryThatCannotBeReachedIsLeftOutAndTheWalkGoesOn) {
  // A directory whose listing fails: the root's listing takes five reads (".", "..", "a", "z"
  // and its end), so the sixth is a's first.
  close(makeAt(mRoot, "a"));
  int const a = openat(mRoot, "a", O_RDONLY | O_DIRECTORY);
  writeAt(a, "hidden");
  close(a);
  writeAt(mRoot, "z");
  KXSafeDir::injectReadError(EIO, 5);
  CRecorder listing = walk();
  KXSafeDir::injectReadError(0, 0);
  std::vector<std::pair<std::string, int>> left = {{real("/a"), EIO}};
  EXPECT_EQ(left, listing.left);
  EXPECT_EQ(2u, listing.visited.size());

  // An entry whose real path would reach PATH_MAX.
  int directory = makeAt(mRoot, "deep");
  std::string path = real("/deep");
  // Down to 256 bytes below PATH_MAX, so that one name of up to 255 bytes reaches it.
  size_t const end = PATH_MAX - 256;
  while (path.size() < end) {
    std::string const part(std::min<size_t>(200, end - path.size() - 1), 'n');
    int const next = makeAt(directory, part);
    close(directory);
    directory = next;
    path += "/" + part;
  }
  std::string const name(PATH_MAX - path.size() - 1, 'f');
  writeAt(directory, name);
  writeAt(directory, "short");
  CRecorder const tooLong = walk();
  // Its path is too long for the helpers to remove it.
  EXPECT_EQ(0, unlinkat(directory, name.c_str(), 0));
  close(directory);
  ASSERT_EQ(1u, tooLong.left.size());
  EXPECT_EQ(path + "/" + name, tooLong.left[0].first);
  EXPECT_EQ(ENAMETOOLONG, tooLong.left[0].second);
  EXPECT_EQ(1u, tooLong.sizes.count(path + "/short"));
}

TEST_F(SandboxDirectoryTest, AClosedDirectoryVisitsNothing) {
  CRecorder recorder;
  CSandboxDirectory().walk(recorder);
  CSandboxDirectory::openRoot(real("/missing").c_str()).walk(recorder);
  EXPECT_TRUE(recorder.visited.empty());
  EXPECT_TRUE(recorder.left.empty());
}

TEST_F(SandboxDirectoryTest, AFileAtAPathOpensOnlyWhenRegularAndWithoutWaiting) {
  writeAt(mRoot, "f", "12345");
  ASSERT_EQ(0, symlinkat(real("/f").c_str(), mRoot, "link"));
  ASSERT_EQ(0, mkfifoat(mRoot, "fifo", 0666));
  close(makeAt(mRoot, "d"));
  struct {
    std::string path;
    int error;  // 0 when it opens
  } const cases[] = {
      {real("/f"), 0},
      {real("/link"), ELOOP},
      {real("/fifo"), EINVAL},
      {real("/d"), EISDIR},
      {real("/missing"), ENOENT},
      {real("/missing/f"), ENOENT},
      {"f", EINVAL},
      {real("/f") + std::string("\0x", 2), EINVAL},
  };
  for (auto const& c : cases) {
    CKXString path;
    path.charConstruct(c.path.data(), static_cast<unsigned int>(c.path.size()), 0);
    auto const start = std::chrono::steady_clock::now();
    errno = 0;
    CKXFileHandle const file(CSandboxDirectory::openFileAt(path, O_RDONLY));
    int const error = file.isOpen() ? 0 : errno;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
    EXPECT_EQ(c.error, error) << c.path;
    CKXFileStatus status;
    EXPECT_EQ(file.isOpen(), CSandboxDirectory::getOpenFileStatus(file.getDescriptor(), status))
        << c.path;
    if (file.isOpen()) {
      EXPECT_TRUE(status.isRegularFile());
      EXPECT_EQ(5u, status.getSize());
    }
  }
}

}  // namespace
