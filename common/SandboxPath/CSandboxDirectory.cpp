/*
 * Reaches files and directories one name at a time, relative to an open directory descriptor
 * instead of by whole paths. A root is opened by its path, and each step below it checks a single
 * name and opens it from the parent's descriptor. The object owns its descriptor and hands it over
 * when moved; a closed object stands for failure, with the reason in errno. The path kept beside
 * the descriptor serves the hooks and the length check, not the opening of children.
 */
#include "common/SandboxPath/CSandboxDirectory.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/SandboxPath/SandboxDescriptors.h"
#include "common/SandboxPath/SandboxFileHooks.h"
#include "platform/kx/KXFileOperations.h"

using SandboxDescriptors::closeKeepingError;
using SandboxDescriptors::kDirectoryFlags;
using SandboxDescriptors::openAt;

CSandboxDirectory::CSandboxDirectory(CSandboxDirectory&& other) noexcept
    : mDescriptor(other.mDescriptor), mRealPath(static_cast<CKXString&&>(other.mRealPath)) {
  // Otherwise both destructors would close the same number, which may belong to another file by
  // then.
  other.mDescriptor = -1;
}

CSandboxDirectory& CSandboxDirectory::operator=(CSandboxDirectory&& other) noexcept {
  // Moving an object to itself would otherwise close the descriptor that it is to keep.
  if (this != &other) {
    close();
    mDescriptor = other.mDescriptor;
    mRealPath = static_cast<CKXString&&>(other.mRealPath);
    other.mDescriptor = -1;
  }
  return *this;
}

CSandboxDirectory::~CSandboxDirectory() {
  close();
}

void CSandboxDirectory::close() {
  if (mDescriptor >= 0) {
    // Keeps errno, because objects are also closed on the way out of a failure whose reason the
    // caller still wants to read.
    closeKeepingError(mDescriptor);
    mDescriptor = -1;
  }
}

// Symbolic links in the root's path are followed. An open interrupted by a signal is repeated.
CSandboxDirectory CSandboxDirectory::openRoot(CKXString const& root) {
  if (!KXFileOperations::isUsablePath(root)) {
    errno = EINVAL;
    return CSandboxDirectory();
  }
  int descriptor;
  do {
    descriptor = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor >= 0 ? CSandboxDirectory(descriptor, root) : CSandboxDirectory();
}

// Walks components from the root and returns the last directory, or the root itself when there are
// none. A failed step leaves the directory closed, which ends the loop.
CSandboxDirectory CSandboxDirectory::openBelow(CKXString const& root, CKXString const& components,
                                               bool create, unsigned int mode) {
  if (create && !KXFileOperations::makeDirRecursive(root, mode)) {
    return CSandboxDirectory();
  }
  CSandboxDirectory directory = openRoot(root);
  char const* text = components.c_str();
  unsigned int const length = components.getByteLength();
  unsigned int start = 0;
  // Runs one past the last character, so that the end closes the last name as a slash would. For
  // "a//b", i = 1 gives "a", i = 2 finds nothing between the slashes, and i = 4 gives "b".
  for (unsigned int i = 0; i <= length && directory.isOpen(); ++i) {
    if (i != length && text[i] != '/') {
      continue;
    }
    if (i > start) {
      CKXString name;
      name.charConstruct(text + start, i - start, 0);
      // The child is opened from the parent's descriptor first; the assignment then closes the
      // parent.
      directory = create ? directory.makeDirectory(name, mode) : directory.openDirectory(name);
    }
    start = i + 1;
  }
  return directory;
}

CKXString CSandboxDirectory::childPath(CKXString const& name) const {
  CKXString path(mRealPath);
  path.append("/", 1);
  path.append(name);
  return path;
}

// Accepts exactly one path component, so a name can't lead out of this directory by a slash or
// "..".
bool CSandboxDirectory::canReach(CKXString const& name) const {
  if (mDescriptor < 0) {
    errno = EBADF;
    return false;
  }
  char const* text = name.c_str();
  unsigned int const length = name.getByteLength();
  // The two lengths differ when the name holds a zero byte, at which the system calls would cut it
  // off.
  if (length == 0 || strlen(text) != length || strchr(text, '/') != nullptr ||
      strcmp(text, ".") == 0 || strcmp(text, "..") == 0) {
    errno = EINVAL;
    return false;
  }
  // The 1 is for the slash, and >= leaves room for the terminating zero. With a PATH_MAX of 4096
  // and a path of 4000 bytes, a name of 94 bytes passes and one of 95 doesn't.
  if (mRealPath.getByteLength() + 1u + length >= static_cast<unsigned int>(PATH_MAX)) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

CSandboxDirectory CSandboxDirectory::openDirectory(CKXString const& name) const {
  if (!canReach(name)) {
    return CSandboxDirectory();
  }
  int const descriptor = openAt(mDescriptor, name.c_str(), kDirectoryFlags, 0);
  return descriptor >= 0 ? CSandboxDirectory(descriptor, childPath(name)) : CSandboxDirectory();
}

CSandboxDirectory CSandboxDirectory::makeDirectory(CKXString const& name, unsigned int mode) const {
  if (!canReach(name)) {
    return CSandboxDirectory();
  }
  SandboxFileHooks::beforeWork(childPath(name));
  // An existing entry is no failure here, whatever its kind: opening it as a directory decides.
  // The mode applies only to a new directory and is reduced by the umask.
  if (mkdirat(mDescriptor, name.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    return CSandboxDirectory();
  }
  return openDirectory(name);
}

namespace {

CKXFileStatus statusOf(struct stat const& information) {
  return CKXFileStatus(static_cast<unsigned long long>(information.st_size),
                       static_cast<unsigned int>(information.st_mode),
                       CKXDateAndTime(static_cast<long long>(information.st_mtime)));
}

}  // namespace

// Describes a symbolic link itself, not its target. On failure, status is left as it was.
bool CSandboxDirectory::getStatus(CKXString const& name, CKXFileStatus& status) const {
  struct stat information;
  if (!canReach(name) ||
      fstatat(mDescriptor, name.c_str(), &information, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  status = statusOf(information);
  return true;
}

bool CSandboxDirectory::getOpenFileStatus(int descriptor, CKXFileStatus& status) {
  struct stat information;
  if (descriptor < 0 || fstat(descriptor, &information) != 0) {
    return false;
  }
  status = statusOf(information);
  return true;
}

bool CSandboxDirectory::isGranted(CKXString const& name, int mode) const {
  // Only the read and write bits are asked of the system; with neither set, the call tests for
  // existence.
  bool const granted = canReach(name) && faccessat(mDescriptor, name.c_str(), mode & (R_OK | W_OK),
                                                   AT_SYMLINK_NOFOLLOW) == 0;
  // The hook gets the full mode and has the last word, also for a name that was refused.
  return SandboxFileHooks::answerAccess(childPath(name), mode, granted);
}

int CSandboxDirectory::openFile(CKXString const& name, int flags) const {
  if (!canReach(name)) {
    return -1;
  }
  SandboxFileHooks::beforeWork(childPath(name));
  // Flags of the caller other than the access mode, O_CREAT and O_EXCL, such as O_TRUNC, are
  // dropped. O_NOFOLLOW makes a symbolic link fail, and O_NONBLOCK keeps the open of a FIFO from
  // waiting for its other end.
  int const descriptor = openAt(
      mDescriptor, name.c_str(),
      (flags & (O_ACCMODE | O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
      0666);
  if (descriptor < 0) {
    return -1;
  }
  struct stat information;
  // Asks the open descriptor, not the name, which could stand for another file by now.
  if (fstat(descriptor, &information) != 0) {
    closeKeepingError(descriptor);
    return -1;
  }
  if (!S_ISREG(information.st_mode)) {
    ::close(descriptor);
    // Set after the close, which may change errno itself.
    errno = S_ISDIR(information.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // The caller owns the descriptor and closes it.
  return descriptor;
}

int CSandboxDirectory::openFileAt(CKXString const& path, int flags) {
  char const* text = path.c_str();
  char const* const slash = strrchr(text, '/');
  if (slash == nullptr || strlen(text) != path.getByteLength()) {
    errno = EINVAL;
    return -1;
  }
  CKXString directory;
  CKXString name(slash + 1);
  // "/a/b" splits into "/a" and "b"; for "/b" the one slash is kept as the directory. A path
  // ending in a slash leaves an empty name, which openFile refuses.
  if (!directory.charConstruct(text, slash == text ? 1u : static_cast<unsigned int>(slash - text),
                               0)) {
    errno = ENOMEM;
    return -1;
  }
  CSandboxDirectory const opened = openRoot(directory);
  // The directory is closed on return; the file's descriptor doesn't depend on it.
  return opened.isOpen() ? opened.openFile(name, flags) : -1;
}

bool CSandboxDirectory::remove(CKXString const& name, bool directory) const {
  if (!canReach(name)) {
    return false;
  }
  SandboxFileHooks::beforeWork(childPath(name));
  // A directory must be empty to go, and a symbolic link is removed itself, not its target.
  return unlinkat(mDescriptor, name.c_str(), directory ? AT_REMOVEDIR : 0) == 0;
}

CSandboxDirectory::CIterator CSandboxDirectory::entries() const {
  SandboxFileHooks::beforeWork(mRealPath);
  if (mDescriptor < 0) {
    errno = EBADF;
    return CIterator();
  }
  // Its own descriptor of this directory, read from the start.
  int const descriptor = openAt(mDescriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // Opened anew because a duplicated descriptor would share its read position with the original.
  return descriptor >= 0 ? CIterator::fromDescriptor(descriptor) : CIterator();
}
