/*
 * Sets up a plugin on a page over a sandbox directory on the real disk, and lets tests fill,
 * inspect and disturb that disk. Fixture members take paths below root(), the free helpers
 * absolute ones. A test calls plugin methods through run() and can compare snapshot() maps taken
 * before and after. CTestHooks acts on the sandbox file layer for as long as it lives, so the
 * fixture removes one before building the next.
 */
#include "plugins/Filesystem/tests/FilesystemFixture.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "common/FixedPaths/FixedPaths.h"
#include "common/Framework/NPEntryPoints.h"
#include "testing/host/CJSONWriter.h"

namespace FilesystemTest {

void writeDisk(std::string const& path, std::string const& bytes) {
  // O_NOFOLLOW makes the open fail when the last component is a link, so a test cannot write
  // through one it planted.
  int const fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size())) << path;
  close(fd);
}

std::string readDisk(std::string const& path) {
  std::string bytes;
  // Without O_NONBLOCK, opening a FIFO that has no writer would block the test.
  int const fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    ADD_FAILURE() << path << ": " << strerror(errno);
    return bytes;
  }
  char buffer[4096];
  ssize_t count;
  while ((count = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
  close(fd);
  return bytes;
}

bool exists(std::string const& path) {
  struct stat information;
  // lstat looks at the link itself, so a dangling link counts as existing.
  return lstat(path.c_str(), &information) == 0;
}

void setModified(std::string const& path, long long seconds) {
  timespec const times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  EXPECT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
}

namespace {

// With relative "d" and the name "f" the key is "d/f" and the file read is base/d/f. Links are
// recorded but not entered, so a link to a parent cannot make the recursion endless.
void collect(std::string const& base, std::string const& relative,
             std::map<std::string, std::string>& entries) {
  std::string const path = relative.empty() ? base : base + "/" + relative;
  for (std::string const& name : TestFiles::entryNames(path)) {
    std::string const child = relative.empty() ? name : relative + "/" + name;
    std::string const full = base + "/" + child;
    struct stat information;
    if (lstat(full.c_str(), &information) != 0) continue;
    if (S_ISDIR(information.st_mode)) {
      entries[child] = "d";
      collect(base, child, entries);
    } else if (S_ISREG(information.st_mode)) {
      entries[child] = "f:" + readDisk(full);
    } else if (S_ISLNK(information.st_mode)) {
      char target[4096];
      ssize_t const length = readlink(full.c_str(), target, sizeof target);
      // readlink writes no terminating null, so the length bounds the text; a failure (-1) gives
      // an empty target.
      entries[child] = "l:" + std::string(target, length > 0 ? length : 0);
    } else if (S_ISFIFO(information.st_mode)) {
      entries[child] = "p";
    } else {
      entries[child] = "?";
    }
  }
}

}  // namespace

std::map<std::string, std::string> snapshot(std::string const& directory) {
  std::map<std::string, std::string> entries;
  collect(directory, "", entries);
  return entries;
}

// install returns the hooks it replaces and the destructor puts them back, so instances must end
// in the reverse order of their creation.
CTestHooks::CTestHooks() : mPrevious(SandboxFileHooks::install(this)) {}

CTestHooks::~CTestHooks() {
  SandboxFileHooks::install(mPrevious);
}

bool CTestHooks::answerAccess(CKXString const& path, int mode, bool granted) {
  for (SRefusal const& refusal : mRefused) {
    // One shared mode bit is enough: a refusal for R_OK | W_OK also answers a query for W_OK
    // alone.
    if (refusal.path == path.c_str() && (refusal.mode & mode) != 0) return false;
  }
  return granted;
}

void CTestHooks::beforeWork(CKXString const& path) {
  for (SStep& step : mSteps) {
    // skipped counts down only on a matching path: with 1, the first call leaves 0 and the second
    // runs the step.
    if (step.step && step.path == path.c_str() && step.skipped-- == 0) {
      std::function<void()> const run = std::move(step.step);
      // Cleared before it runs, so file work inside the step that comes back here for the same
      // path cannot run it again.
      step.step = nullptr;
      run();
    }
  }
}

}  // namespace FilesystemTest

void FilesystemFixture::SetUp() {
  // This must come before the removals: with an empty prefix they would hit /mnt and /outside of
  // the machine itself.
  if (prefix().empty()) {
    GTEST_SKIP() << "the build places the fixed paths at their release places "
                    "(FENNICK_FIXED_PATH_PREFIX is empty)";
  }
  FilesystemTest::removeTree(prefix() + "/mnt");
  FilesystemTest::removeTree(outside());
  FilesystemTest::makeDirs(root());
  FilesystemTest::makeDirs(outside());
  FilesystemTest::writeDisk(outside() + "/secret", "outside");
  mHooks.reset(new FilesystemTest::CTestHooks());
  start({NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue});
  embedPlugin("application/x-trv-Filesystemplugin");
}

void FilesystemFixture::TearDown() {
  // The base tears down first, so file work done during it still meets the hooks.
  CPluginTestFixture::TearDown();
  mHooks.reset();
}

void FilesystemFixture::resetSandbox() {
  // The old hooks must go before new ones are built. A single reset(new ...) would construct the
  // new object first, and the old one's destructor would then install its own predecessor over it.
  mHooks.reset();
  FilesystemTest::removeTree(prefix() + "/mnt");
  FilesystemTest::makeDirs(root());
  mHooks.reset(new FilesystemTest::CTestHooks());
}

void FilesystemFixture::link(std::string const& below, std::string const& target) {
  ASSERT_EQ(0, symlink(target.c_str(), real(below).c_str())) << below;
}

std::string FilesystemFixture::deepDirectory() {
  std::string const path = TestFiles::makeDeepDirectories(root());
  return path.empty() ? std::string() : path.substr(root().size());
}

std::string FilesystemFixture::makeLongNamed(std::string const& below) {
  return TestFiles::makeFileReachingPathMax(real(below));
}

void FilesystemFixture::removeLongNamed(std::string const& below, std::string const& name) {
  TestFiles::removeFileReachingPathMax(real(below), name);
}

void FilesystemFixture::fifo(std::string const& below) {
  ASSERT_EQ(0, mkfifo(real(below).c_str(), 0666)) << below;
}

void FilesystemFixture::expectRows(char const* method, std::vector<SRow> const& rows) {
  for (SRow const& row : rows) {
    resetSandbox();
    if (row.setup) row.setup();
    // Cleared after setup, so text traced by the setup cannot satisfy the row.
    mTrace.clear();
    CVariant const result = run(method, row.args);
    EXPECT_EQ(row.errorCode, errorCode(result)) << method << ": " << row.name;
    if (!row.text.empty()) {
      EXPECT_TRUE(mTrace.containsText(row.text))
          << method << ": " << row.name << "\n  wanted: " << row.text << "\n  traced:\n"
          << tracedTexts();
    }
  }
}

std::string FilesystemFixture::tracedTexts() const {
  std::string texts;
  for (std::string const& text : mTrace.texts()) texts += "    " + text + "\n";
  return texts;
}

void FilesystemFixture::destroyPlugin() {
  dropPageReferences();
  if (lastInstance() != nullptr && lastInstance()->isAlive()) {
    EXPECT_EQ(NPERR_NO_ERROR, lastInstance()->destroy());
  }
}

std::string FilesystemFixture::prefix() {
  return FixedPaths::PREFIX;
}

std::string FilesystemFixture::root() {
  return FixedPaths::SANDBOX_ROOT;
}

std::string FilesystemFixture::outside() {
  return prefix() + "/outside";
}

TestHost::CVariant FilesystemFixture::run(char const* method, std::vector<CVariant> const& args) {
  bool succeeded = false;
  CVariant result = call(mPlugin, method, args, &succeeded);
  // A plugin error still counts as a successful call: it arrives as errorCode in the result
  // object.
  EXPECT_TRUE(succeeded) << method;
  EXPECT_TRUE(result.isObject()) << method;
  return result;
}

std::string FilesystemFixture::json(CVariant const& value) {
  std::string text;
  TestHost::CJSONWriter::stringify(value, text);
  return text;
}
