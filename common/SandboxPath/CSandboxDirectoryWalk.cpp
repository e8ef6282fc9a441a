// The walk of a whole tree below a sandbox directory, on a bounded number of descriptors.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stddef.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "common/SandboxPath/CSandboxDirectory.h"
#include "common/SandboxPath/SandboxDescriptors.h"
#include "common/SandboxPath/SandboxFileHooks.h"
#include "containers/TKXVector.h"
#include "platform/kx/KXMemory.h"
#include "platform/kx/KXSafeDir.h"

using SandboxDescriptors::closeKeepingError;
using SandboxDescriptors::kDirectoryFlags;
using SandboxDescriptors::openAt;

namespace {

struct SIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// One directory on the road from the top of the walk to where it is.
struct SLevel {
  CKXString name;               // Its name in the directory above; empty for the top.
  unsigned int pathLength = 0;  // The bytes of its real path.
  SIdentity identity;
  TKXVector<CKXString> names;  // Its entries, as it listed them.
  size_t next = 0;             // The next of them to visit.
};

bool identify(int descriptor, SIdentity& identity) {
  struct stat information;
  if (fstat(descriptor, &information) != 0) {
    return false;
  }
  identity.device = information.st_dev;
  identity.inode = information.st_ino;
  return true;
}

// True when `descriptor` is open on the directory `identity` names.
bool isSame(int descriptor, SIdentity const& identity) {
  SIdentity found;
  return descriptor >= 0 && identify(descriptor, found) && found.device == identity.device &&
         found.inode == identity.inode;
}

void closeIfOpen(int descriptor) {
  if (descriptor >= 0) {
    closeKeepingError(descriptor);
  }
}

// Every entry name of the directory open as `descriptor` (-1: none), which is taken over;
// false (errno set) unless it is read to its end.
bool readNames(int descriptor, TKXVector<CKXString>& names) {
  if (descriptor < 0) {
    return false;
  }
  long const nameMax = fpathconf(descriptor, _PC_NAME_MAX);
  size_t const room = offsetof(struct dirent, d_name) +
                      (nameMax > 0 && nameMax < 65536 ? static_cast<size_t>(nameMax) : NAME_MAX) +
                      1;
  size_t const size = room > sizeof(struct dirent) ? room : sizeof(struct dirent);
  _dir* const stream = tessel_qnx_safe_fdopendir(descriptor);
  if (stream == nullptr) {
    return false;
  }
  struct dirent* const entry = static_cast<struct dirent*>(KXMemory::allocChecked(size));
  int error = entry == nullptr ? ENOMEM : 0;
  while (error == 0) {
    struct dirent* result = nullptr;
    error = tessel_qnx_safe_readdir_r(stream, entry, size, &result);
    if (error != 0 || result == nullptr) {
      break;
    }
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
      names.push_back(CKXString(entry->d_name));
    }
  }
  KXMemory::release(entry);
  tessel_qnx_safe_closedir(stream);
  errno = error;
  return error == 0;
}

// Lists the directory open as `descriptor` at `realPath`, reached by `name`, as the walk's
// next level; false (errno set) when it cannot be listed.
bool enter(int descriptor, CKXString const& realPath, CKXString const& name,
           TKXVector<SLevel>& levels) {
  SLevel level;
  level.name = name;
  level.pathLength = realPath.getByteLength();
  SandboxFileHooks::beforeWork(realPath);
  if (!identify(descriptor, level.identity) ||
      !readNames(openAt(descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0), level.names)) {
    return false;
  }
  levels.push_back(std::move(level));
  return true;
}

// The directory of the last level opened again from `top` by the names that led to it, each
// opened in the one before (-1, errno set, when one cannot be).
int reopen(int top, TKXVector<SLevel> const& levels) {
  int descriptor = openAt(top, ".", kDirectoryFlags, 0);
  for (size_t i = 1; i < levels.size() && descriptor >= 0; ++i) {
    int const next = openAt(descriptor, levels[i].name.c_str(), kDirectoryFlags, 0);
    closeKeepingError(descriptor);
    descriptor = next;
  }
  return descriptor;
}

// The first `length` bytes of `path`.
CKXString prefix(CKXString const& path, unsigned int length) {
  CKXString result;
  result.charConstruct(path.c_str(), length, 0);
  return result;
}

}  // namespace

void CSandboxDirectory::walk(ISandboxTreeVisitor& visitor) const {
  if (mDescriptor < 0) {
    return;
  }
  TKXVector<SLevel> levels;
  CSandboxDirectory current(openAt(mDescriptor, ".", kDirectoryFlags, 0), mRealPath);
  if (!current.isOpen() || !enter(current.mDescriptor, mRealPath, CKXString(), levels)) {
    visitor.leftOut(mRealPath, errno);
    return;
  }
  while (!levels.empty()) {
    SLevel& level = levels.back();
    if (level.next == level.names.size()) {
      levels.pop_back();
      // Back up: through "..", when that is still the directory entered from; else again from
      // the top. A directory found at neither is left out with the rest of its entries.
      int descriptor = levels.empty() ? -1 : openAt(current.mDescriptor, "..", kDirectoryFlags, 0);
      while (!levels.empty() && !isSame(descriptor, levels.back().identity)) {
        closeIfOpen(descriptor);
        descriptor = reopen(mDescriptor, levels);
        if (isSame(descriptor, levels.back().identity)) {
          break;
        }
        int const error = descriptor >= 0 ? ENOENT : errno;
        closeIfOpen(descriptor);
        descriptor = -1;
        visitor.leftOut(prefix(current.mRealPath, levels.back().pathLength), error);
        levels.pop_back();
      }
      if (!levels.empty()) {
        current =
            CSandboxDirectory(descriptor, prefix(current.mRealPath, levels.back().pathLength));
      }
      continue;
    }
    CKXString const name = level.names[level.next++];
    CKXFileStatus status;
    if (!current.getStatus(name, status)) {
      int const error = errno;
      visitor.leftOut(current.childPath(name), error);
      continue;
    }
    visitor.visitEntry(current, name, status);
    if (!status.isDirectory()) {
      continue;
    }
    CSandboxDirectory child = current.openDirectory(name);
    if (!child.isOpen() || !enter(child.mDescriptor, child.mRealPath, name, levels)) {
      int const error = errno;
      visitor.leftOut(current.childPath(name), error);
      continue;
    }
    current = std::move(child);
  }
}
