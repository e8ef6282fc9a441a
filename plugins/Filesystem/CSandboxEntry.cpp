/*
 * Sorts a real path once, at construction, as the root, a path below it or anything else, and lets
 * that place decide how each later call works. Below the root the parent directory is opened at
 * once, and status, access, opening and removal go through it by the entry's last name. Other
 * paths are looked at by their full path, and opening them as files or removing them is refused
 * through errno. The helpers at the end work on open descriptors and on path text.
 */
#include "plugins/Filesystem/CSandboxEntry.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/SandboxPath/SandboxFileHooks.h"
#include "platform/kx/CKXPath.h"
#include "platform/kx/KXFileOperations.h"

namespace {

// The part of `path` below `root` ("a/b" of root + "/a/b"), or false when `path` does not lie
// below it.
bool componentsBelow(CKXString const& root, CKXString const& path, CKXString& components) {
  // start is the offset of the first component. For root "/s/box" it is 7, so "/s/box/a/b" gives
  // "a/b", while "/s/boxes/f" fails because byte 6 is not a slash. The length test comes first and
  // keeps that byte inside the path; it also turns away the root itself.
  unsigned int const rootLength = root.getByteLength();
  unsigned int const length = path.getByteLength();
  bool const rootIsSlash = rootLength == 1 && root.c_str()[0] == '/';
  unsigned int const start = rootIsSlash ? 1 : rootLength + 1;
  if (length <= start || strncmp(path.c_str(), root.c_str(), rootLength) != 0 ||
      path.c_str()[start - 1] != '/') {
    return false;
  }
  return components.charConstruct(path.c_str() + start, length - start, 0);
}

}  // namespace

CSandboxEntry::CSandboxEntry(CKXString const& root, CKXString const& realPath)
    : mRoot(root), mRealPath(realPath), mPlace(PLACE_ABOVE) {
  if (realPath == root) {
    mPlace = PLACE_ROOT;
    return;
  }
  if (!componentsBelow(root, realPath, mComponents)) {
    return;
  }
  mPlace = PLACE_BELOW;
  mName = SandboxFiles::lastComponent(mComponents);
  CKXString const inner = CKXPath(mComponents).getBranch().getString();
  mParent = CSandboxDirectory::openBelow(root, inner, false, 0);
  // The error is kept because later calls overwrite errno; hasParent puts it back each time.
  mError = mParent.isOpen() ? 0 : errno;
}

bool CSandboxEntry::hasParent() const {
  if (mPlace != PLACE_BELOW) {
    errno = EPERM;
    return false;
  }
  if (!mParent.isOpen()) {
    errno = mError;
    return false;
  }
  return true;
}

bool CSandboxEntry::getStatus(CKXFileStatus& status) const {
  if (mPlace != PLACE_BELOW) {
    return KXFileOperations::getFileStatus(mRealPath, status);
  }
  return hasParent() && mParent.getStatus(mName, status);
}

bool CSandboxEntry::isGranted(int mode) const {
  if (mPlace != PLACE_BELOW) {
    bool const granted = KXFileOperations::isGranted(mRealPath, mode, nullptr);
    return SandboxFileHooks::answerAccess(mRealPath, mode, granted);
  }
  if (!hasParent()) {
    // Even without a parent the refusal passes through the hooks, as the other answers do.
    return SandboxFileHooks::answerAccess(mRealPath, mode, false);
  }
  return mParent.isGranted(mName, mode);
}

int CSandboxEntry::openFile(int flags) const {
  if (mPlace == PLACE_ROOT) {
    errno = EISDIR;
    return -1;
  }
  return hasParent() ? mParent.openFile(mName, flags) : -1;
}

bool CSandboxEntry::remove(bool directory) const {
  if (mPlace == PLACE_ROOT) {
    errno = EBUSY;
    return false;
  }
  return hasParent() && mParent.remove(mName, directory);
}

CSandboxDirectory CSandboxEntry::openDirectory() const {
  if (mPlace == PLACE_ROOT) {
    return CSandboxDirectory::openRoot(mRoot);
  }
  return hasParent() ? mParent.openDirectory(mName) : CSandboxDirectory();
}

bool CSandboxEntry::makeDirectories(unsigned int mode, CSandboxDirectory& opened) const {
  // Reset first, so a failure cannot leave the caller with a directory from an earlier call.
  opened = CSandboxDirectory();
  if (mPlace == PLACE_ABOVE) {
    return KXFileOperations::makeDirRecursive(mRealPath, mode);
  }
  opened = CSandboxDirectory::openBelow(mRoot, mComponents, true, mode);
  return opened.isOpen();
}

namespace SandboxFiles {

// Inode numbers are unique only within one device, so both are compared. False can also mean that
// a status could not be read.
bool isSameFile(CKXFileHandle const& a, CKXFileHandle const& b) {
  struct stat first;
  struct stat second;
  return fstat(a.getDescriptor(), &first) == 0 && fstat(b.getDescriptor(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool truncate(CKXFileHandle const& file) {
  int result;
  do {
    // Only an interruption by a signal is tried again.
    result = ftruncate(file.getDescriptor(), 0);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

CKXString lastComponent(CKXString const& path) {
  char const* text = path.c_str();
  unsigned int const length = path.getByteLength();
  unsigned int start = length;
  while (start > 0 && text[start - 1] != '/') {
    --start;
  }
  CKXString name;
  name.charConstruct(text + start, length - start, 0);
  return name;
}

CKXString parentOf(CKXString const& path) {
  return CKXPath(path).getBranch().getString();
}

}  // namespace SandboxFiles
