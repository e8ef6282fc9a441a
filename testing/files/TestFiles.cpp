#include "testing/files/TestFiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/FixedPaths/FixedPaths.h"

namespace TestFiles {
namespace {

// Directory streams nftw keeps open at once; deeper trees are walked all the same.
int const kOpenDirectories = 16;
// Passes that give directories their owner's rights back, one level of unreadable ones each.
int const kRightsPasses = 256;

std::mutex sTemporariesMutex;

std::vector<std::string>& temporaries() {
  static std::vector<std::string> sTemporaries;
  return sTemporaries;
}

// What the nftw callbacks report back: the first failure, and whether a directory could not
// be read.
thread_local std::string tFailure;
thread_local bool tUnreadSeen;

std::string describe(std::string const& what, int error) {
  return what + ": " + std::strerror(error);
}

// Absolute, not "/" alone, no trailing "/", and no empty, "." or ".." component.
bool isPlain(std::string const& path) {
  if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string const component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    start = end + 1;
  }
  return true;
}

bool isStrictlyBelow(std::string const& path, std::string const& root) {
  return !root.empty() && path.size() > root.size() + 1 &&
         path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

// The owned directory `path` lies strictly below; empty when none.
std::string ownerOf(std::string const& path) {
  std::string const prefix = FixedPaths::PREFIX;
  if (isStrictlyBelow(path, prefix)) return prefix;
  std::lock_guard<std::mutex> const lock(sTemporariesMutex);
  for (std::string const& temporary : temporaries()) {
    if (isStrictlyBelow(path, temporary)) return temporary;
  }
  return std::string();
}

}  // namespace

std::string refusalOf(std::string const& path) {
  if (!isPlain(path)) return "not an absolute path without empty, \".\" or \"..\" components";
  std::string const owner = ownerOf(path);
  if (owner.empty()) {
    return std::string("neither below the build's fixed-path prefix (\"") + FixedPaths::PREFIX +
           "\") nor below a test's temporary directory";
  }
  // A page-host run makes the prefix a link to its run's directory, which may be anyone's
  // (--data DIR); one that ended badly leaves it.
  struct stat information;
  if (lstat(owner.c_str(), &information) == 0 && S_ISLNK(information.st_mode)) {
    return owner + " is a link, left by a page-host run; remove the link";
  }
  // Every directory between the owner and the last component is a directory, not a link.
  for (size_t at = path.find('/', owner.size() + 1); at != std::string::npos;
       at = path.find('/', at + 1)) {
    std::string const above = path.substr(0, at);
    if (lstat(above.c_str(), &information) != 0) break;  // Nothing below it exists.
    if (S_ISLNK(information.st_mode)) return above + " is a link";
  }
  return std::string();
}

namespace {

bool refuse(char const* action, std::string const& path, std::string const& why) {
  ADD_FAILURE() << "refused to " << action << " " << path << ": " << why;
  return false;
}

int grantOwnerRights(char const* path, struct stat const* information, int type, struct FTW*) {
  if (type != FTW_D && type != FTW_DNR) return 0;
  if (type == FTW_DNR) tUnreadSeen = true;
  if ((information->st_mode & S_IRWXU) == S_IRWXU) return 0;
  if (chmod(path, (information->st_mode & 07777) | S_IRWXU) != 0) {
    tFailure = describe(std::string("chmod ") + path, errno);
    return 1;
  }
  return 0;
}

int removeEntry(char const* path, struct stat const*, int type, struct FTW*) {
  int result;
  if (type == FTW_DP) {
    result = rmdir(path);
  } else if (type == FTW_DNR || type == FTW_NS) {
    errno = EACCES;
    result = -1;
  } else {
    result = unlink(path);
  }
  if (result != 0) {
    tFailure = describe(std::string("remove ") + path, errno);
    return 1;
  }
  return 0;
}

// One nftw walk that stays on the file system of `path` and follows no link.
bool walk(std::string const& path, int (*visit)(char const*, struct stat const*, int, struct FTW*),
          int flags) {
  tFailure.clear();
  if (nftw(path.c_str(), visit, kOpenDirectories, flags | FTW_PHYS | FTW_MOUNT) == 0) return true;
  if (tFailure.empty()) tFailure = describe("walk " + path, errno);
  ADD_FAILURE() << tFailure;
  return false;
}

// Removes `path`, which the caller has found to be the test's.
bool removeOwned(std::string const& path) {
  struct stat information;
  if (lstat(path.c_str(), &information) != 0) {
    if (errno == ENOENT) return true;
    ADD_FAILURE() << describe("lstat " + path, errno);
    return false;
  }
  if (S_ISDIR(information.st_mode)) {
    // A directory the test made unreadable or unwritable gets its owner's rights back first,
    // so that its entries can go; each pass opens one more level of unreadable ones.
    int passes = 0;
    do {
      tUnreadSeen = false;
      if (!walk(path, grantOwnerRights, 0)) return false;
    } while (tUnreadSeen && ++passes < kRightsPasses);
  }
  return walk(path, removeEntry, FTW_DEPTH);
}

}  // namespace

bool removeTree(std::string const& path) {
  std::string const why = refusalOf(path);
  if (!why.empty()) return refuse("remove", path, why);
  return removeOwned(path);
}

bool makeDirs(std::string const& path) {
  std::string const why = refusalOf(path);
  if (!why.empty()) return refuse("make the directory", path, why);
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    std::string const part = at == std::string::npos ? path : path.substr(0, at);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      ADD_FAILURE() << describe("mkdir " + part, errno);
      return false;
    }
    if (at == std::string::npos) break;
  }
  struct stat information;
  if (lstat(path.c_str(), &information) != 0 || !S_ISDIR(information.st_mode)) {
    ADD_FAILURE() << "mkdir " << path << ": something else is there";
    return false;
  }
  return true;
}

bool makeLink(std::string const& target, std::string const& path) {
  std::string const why = refusalOf(path);
  if (!why.empty()) return refuse("make the link", path, why);
  if (symlink(target.c_str(), path.c_str()) != 0) {
    ADD_FAILURE() << describe("symlink " + path + " -> " + target, errno);
    return false;
  }
  return true;
}

std::string makeDeepDirectories(std::string const& base) {
  std::string path = base;
  while (path.size() < PATH_MAX - 200) path += "/" + std::string(100, 'c');
  return makeDirs(path) ? path : std::string();
}

std::string makeFileReachingPathMax(std::string const& directory) {
  std::string const name(PATH_MAX - directory.size() - 1, 'n');
  std::string const why = refusalOf(directory + "/" + name);
  if (!why.empty()) {
    refuse("make the file", directory + "/" + name, why);
    return name;
  }
  // Opened by name in its directory: the whole path is too long for the system.
  int const opened = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (opened < 0) {
    ADD_FAILURE() << describe("open " + directory, errno);
    return name;
  }
  int const created = openat(opened, name.c_str(), O_WRONLY | O_CREAT, 0666);
  if (created < 0) ADD_FAILURE() << describe("create in " + directory, errno);
  if (created >= 0) close(created);
  close(opened);
  return name;
}

bool removeFileReachingPathMax(std::string const& directory, std::string const& name) {
  std::string const why = refusalOf(directory + "/" + name);
  if (!why.empty()) return refuse("remove", directory + "/" + name, why);
  int const opened = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (opened < 0) {
    ADD_FAILURE() << describe("open " + directory, errno);
    return false;
  }
  bool const removed = unlinkat(opened, name.c_str(), 0) == 0;
  if (!removed) ADD_FAILURE() << describe("unlink in " + directory, errno);
  close(opened);
  return removed;
}

CTestTemporaryDirectory::CTestTemporaryDirectory() {
  std::string base = "/tmp";
  char const* const given = getenv("TMPDIR");
  if (given != nullptr && given[0] == '/') base = given;
  std::string pattern = base + "/fennick-test-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) {
    ADD_FAILURE() << describe("mkdtemp " + pattern, errno);
    return;
  }
  // Its real path: plain, and with no link above what the helpers check.
  char real[PATH_MAX];
  if (realpath(pattern.c_str(), real) == nullptr) {
    ADD_FAILURE() << describe("realpath " + pattern, errno);
    rmdir(pattern.c_str());
    return;
  }
  mPath = real;
  std::lock_guard<std::mutex> const lock(sTemporariesMutex);
  temporaries().push_back(mPath);
}

CTestTemporaryDirectory::~CTestTemporaryDirectory() {
  if (mPath.empty()) return;
  removeOwned(mPath);
  std::lock_guard<std::mutex> const lock(sTemporariesMutex);
  std::vector<std::string>& all = temporaries();
  all.erase(std::find(all.begin(), all.end(), mPath));
}

std::vector<std::string> entryNames(std::string const& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
      names.push_back(entry->d_name);
    }
  }
  closedir(dir);
  return names;
}

}  // namespace TestFiles
