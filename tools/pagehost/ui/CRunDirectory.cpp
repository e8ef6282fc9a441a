/*
 * Gives a run sole use of the build's fixed-path directory by holding a file lock and pointing a
 * symbolic link at the run's own directory. Creation takes the lock first, then settles the
 * directory, replaces the link and makes the standing directories. Members note what has been
 * reached, so the destructor knows what to undo after a failure half way. It goes link, directory,
 * lock, so that a waiting run cannot place its link while this one is still removing.
 */
#include "tools/pagehost/ui/CRunDirectory.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/FixedPaths/FixedPaths.h"

namespace pagehost {
namespace {

// Counted in sleeps, not by a clock: 100000 / 50 gives 2000 sleeps before a run gives up.
int const kLockWaitMs = 100000;
int const kLockPollMs = 50;

// Returns 0 even when the removal fails, as another value would stop nftw and leave the rest of
// the tree.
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

// A record lock on the whole file: the kernel names its holder, and it goes with the holder's
// process (the web process does not inherit the descriptor).
CRunDirectory::EResult CRunDirectory::lock(std::string const& prefix, std::string& error) {
  char* parent = g_path_get_dirname(prefix.c_str());
  int const made = g_mkdir_with_parents(parent, 0700);
  g_free(parent);
  if (made != 0) {
    error = failure("cannot create the directory of " + prefix);
    return FAILED;
  }
  std::string const lockFile = prefix + ".lock";
  mLock = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (mLock < 0) {
    error = failure("cannot open " + lockFile);
    return FAILED;
  }
  pid_t announced = 0;
  for (int waited = 0;; waited += kLockPollMs) {
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(mLock, F_SETLK, &whole) == 0) return CREATED;
    if (errno != EACCES && errno != EAGAIN) {
      error = failure("cannot lock " + lockFile);
      return FAILED;
    }
    // F_SETLK does not say who holds the lock, so F_GETLK asks; pid is 0 when the holder let go in
    // between.
    struct flock holder = {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    pid_t const pid =
        fcntl(mLock, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK ? holder.l_pid : 0;
    if (waited >= kLockWaitMs) {
      error = "another page-host run of this build (process " + std::to_string(pid) + ") held " +
              lockFile + " for " + std::to_string(kLockWaitMs / 1000) + " s";
      return LOCK_BUSY;
    }
    if (pid != 0 && pid != announced) {
      announced = pid;
      printf("waiting for page-host run %d of this build to end (it holds %s)\n",
             static_cast<int>(pid), lockFile.c_str());
    }
    g_usleep(kLockPollMs * 1000);
  }
}

// The head unit has these before any app runs.
bool CRunDirectory::makeStandingDirectories(std::string& error) const {
  // sizeof counts the closing NUL, hence the - 1: with a prefix "/p", 3 - 1 = 2 and "/p/a" is cut
  // to "/a", which then goes below mPath.
  size_t const prefixLength = sizeof(FixedPaths::PREFIX) - 1;
  for (char const* directory : {FixedPaths::SANDBOX_ROOT, FixedPaths::APP_STORAGE_ROOT}) {
    std::string const path = mPath + (directory + prefixLength);
    if (g_mkdir_with_parents(path.c_str(), 0700) != 0) {
      error = failure("cannot create " + path);
      return false;
    }
  }
  return true;
}

CRunDirectory::EResult CRunDirectory::create(std::string const& prefix, std::string const& given,
                                             std::string& error) {
  if (prefix.empty()) {
    error =
        "this build keeps the plugins' fixed paths in the system's own places; configure it "
        "with -DFENNICK_FIXED_PATH_PREFIX=DIR (make demo and make test do)";
    return FAILED;
  }
  EResult const locked = lock(prefix, error);
  if (locked != CREATED) return locked;
  if (!given.empty()) {
    if (g_mkdir_with_parents(given.c_str(), 0700) != 0) {
      error = failure("cannot create " + given);
      return FAILED;
    }
    // A relative link target would be resolved from the link's directory, not from the working
    // directory.
    char* absolute = g_canonicalize_filename(given.c_str(), nullptr);
    mPath = absolute;
    g_free(absolute);
  } else {
    GError* problem = nullptr;
    char* made = g_dir_make_tmp("fennick-pagehost-XXXXXX", &problem);
    if (made == nullptr) {
      error = problem->message;
      g_error_free(problem);
      return FAILED;
    }
    mPath = made;
    g_free(made);
    mTemporary = true;
  }
  // Only a link left by an earlier run is replaced; anything else stays and stops the run.
  struct stat status;
  // lstat looks at the link itself, so one whose temporary directory is gone is still found; stat
  // would fail on it, and symlink after that.
  if (lstat(prefix.c_str(), &status) == 0) {
    if (!S_ISLNK(status.st_mode)) {
      error = prefix + " is not a link of an earlier run; move it away";
      return FAILED;
    }
    if (unlink(prefix.c_str()) != 0) {
      error = failure("cannot replace " + prefix);
      return FAILED;
    }
  }
  if (symlink(mPath.c_str(), prefix.c_str()) != 0) {
    error = failure("cannot link " + prefix);
    return FAILED;
  }
  // Set before the last step, so that the destructor removes the link if a standing directory
  // cannot be made.
  mLink = prefix;
  return makeStandingDirectories(error) ? CREATED : FAILED;
}

}  // namespace pagehost
