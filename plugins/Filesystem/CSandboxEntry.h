#pragma once

#include "common/SandboxPath/CSandboxDirectory.h"
#include "platform/kx/CKXFileHandle.h"
#include "platform/kx/CKXFileStatus.h"
#include "platform/kx/CKXString.h"

// One real path seen from the sandbox rooted at `root` (a canonical path). Below the root, the
// entry's parent directory is opened at construction (CSandboxDirectory) and every check and
// every action on the entry goes through that one descriptor: a link as an inner component
// makes the entry not exist, a link as its last component is a file of its own type. The root
// and the paths above it are ordinary paths (links followed); they are looked at, never
// opened as files or removed. Failures leave errno set.
class CSandboxEntry {
 public:
  CSandboxEntry(CKXString const& root, CKXString const& realPath);

  CKXString const& getRoot() const { return mRoot; }
  CKXString const& getRealPath() const { return mRealPath; }
  bool isRoot() const { return mPlace == PLACE_ROOT; }
  bool isAboveRoot() const { return mPlace == PLACE_ABOVE; }

  bool getStatus(CKXFileStatus& status) const;
  // Access in `mode` (2 write, 4 read), through SandboxFileHooks::answerAccess.
  bool isGranted(int mode) const;
  // A regular file below the root, opened as CSandboxDirectory::openFile does.
  int openFile(int flags) const;
  // Removes a file or link below the root, or with `directory` an empty directory.
  bool remove(bool directory) const;
  // The entry as a directory (the root included); not open when it is none.
  CSandboxDirectory openDirectory() const;
  // Creates the entry as a directory with every missing parent (the root and the paths above
  // it as ordinary paths, the rest one component at a time) and opens it in `opened` (left
  // closed above the root). False when it cannot be made.
  bool makeDirectories(unsigned int mode, CSandboxDirectory& opened) const;

 private:
  enum EPlace { PLACE_ABOVE, PLACE_ROOT, PLACE_BELOW };

  // False (errno set) unless the entry lies below the root and its parent is open.
  bool hasParent() const;

  CKXString mRoot;
  CKXString mRealPath;
  EPlace mPlace;
  CKXString mComponents;
  CKXString mName;
  CSandboxDirectory mParent;
  int mError = 0;
};

namespace SandboxFiles {

// Both descriptors name one file (device and inode; hard links included).
bool isSameFile(CKXFileHandle const& a, CKXFileHandle const& b);
// Cuts the open file to 0 bytes.
bool truncate(CKXFileHandle const& file);
// The last component of a path ("c" of "/a/b/c"; "" for "/").
CKXString lastComponent(CKXString const& path);
// The parent directory of a path ("/a/b" of "/a/b/c").
CKXString parentOf(CKXString const& path);

}  // namespace SandboxFiles
