#include "tools/pagehost/ui/CRunDirectory.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PageHost {
namespace {

int const kLockWaitMs = 100000;

int removeEntry(char const* path, struct stat const*, int, struct FTW*) {
  g_remove(path);
  return 0;
}

std::string failure(std::string const& what) {
  return what + ": " + strerror(errno);
}

}  // namespace

CRunDirectory::~CRunDirectory() {
  if (!mLink.empty()) unlink(mLink.c_str());
  // Depth first and without following links: only what lies inside goes.
  if (mTemporary) nftw(mPath.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  if (mLock >= 0) close(mLock);
}

bool CRunDirectory::lock(std::string const& prefix, std::string& error) {
  char* parent = g_path_get_dirname(prefix.c_str());
  int const made = g_mkdir_with_parents(parent, 0700);
  g_free(parent);
  if (made != 0) {
    error = failure("cannot create the directory of " + prefix);
    return false;
  }
  std::string const lockFile = prefix + ".lock";
  mLock = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (mLock < 0) {
    error = failure("cannot open " + lockFile);
    return false;
  }
  for (int waited = 0; flock(mLock, LOCK_EX | LOCK_NB) != 0; waited += 50) {
    if (errno != EWOULDBLOCK || waited >= kLockWaitMs) {
      error = "another page-host run of this build holds " + lockFile;
      return false;
    }
    g_usleep(50000);
  }
  return true;
}

bool CRunDirectory::create(std::string const& prefix, std::string const& given,
                           std::string& error) {
  if (prefix.empty()) {
    error =
        "this build keeps the plugins' fixed paths in the system's own places; configure it "
        "with -DFENNICK_FIXED_PATH_PREFIX=DIR (make demo and make test do)";
    return false;
  }
  if (!lock(prefix, error)) return false;
  if (!given.empty()) {
    if (g_mkdir_with_parents(given.c_str(), 0700) != 0) {
      error = failure("cannot create " + given);
      return false;
    }
    char* absolute = g_canonicalize_filename(given.c_str(), nullptr);
    mPath = absolute;
    g_free(absolute);
  } else {
    GError* problem = nullptr;
    char* made = g_dir_make_tmp("fennick-pagehost-XXXXXX", &problem);
    if (made == nullptr) {
      error = problem->message;
      g_error_free(problem);
      return false;
    }
    mPath = made;
    g_free(made);
    mTemporary = true;
  }
  // Only a link left by an earlier run is replaced; anything else stays and stops the run.
  struct stat status;
  if (lstat(prefix.c_str(), &status) == 0) {
    if (!S_ISLNK(status.st_mode)) {
      error = prefix + " is not a link of an earlier run; move it away";
      return false;
    }
    if (unlink(prefix.c_str()) != 0) {
      error = failure("cannot replace " + prefix);
      return false;
    }
  }
  if (symlink(mPath.c_str(), prefix.c_str()) != 0) {
    error = failure("cannot link " + prefix);
    return false;
  }
  mLink = prefix;
  return true;
}

}  // namespace PageHost
