#pragma once

#include "containers/TKXDirectoryIterator.h"
#include "platform/kx/CKXFileStatus.h"
#include "platform/kx/CKXString.h"

class CSandboxDirectory;

// What a walk of a tree (CSandboxDirectory::walk) meets.
class ISandboxTreeVisitor {
 public:
  virtual ~ISandboxTreeVisitor() = default;
  // Entry `name` of `directory`, with the status of the entry itself: a link is a file of its
  // own type, never followed. A directory is walked right after its visit.
  virtual void visitEntry(CSandboxDirectory const& directory, CKXString const& name,
                          CKXFileStatus const& status) = 0;
  // The entry at `realPath` is left out, with all below it: its status cannot be read, or it is
  // a directory that cannot be opened or listed, or that the walk cannot return to from below
  // (the rest of its entries are then left out). `error` is the errno value.
  virtual void leftOut(CKXString const& realPath, int error) = 0;
};

// An open directory of the sandbox. The root is opened as an ordinary path; every directory
// below it is opened one component at a time from its parent's descriptor, never through a
// symbolic link. Everything done in a directory is relative to its descriptor, so a component
// renamed or replaced by a link after the directory was opened cannot lead anywhere else.
// Entry names are single components. A real path of PATH_MAX bytes or more is refused
// (ENAMETOOLONG), as the system would refuse it. Failures leave errno set. Move-only.
class CSandboxDirectory {
 public:
  typedef TKXBasicDirectoryIterator<CKXPath, CKXDirTraits32> CIterator;

  // Not open.
  CSandboxDirectory() = default;
  CSandboxDirectory(CSandboxDirectory&& other) noexcept;
  CSandboxDirectory& operator=(CSandboxDirectory&& other) noexcept;
  ~CSandboxDirectory();
  CSandboxDirectory(CSandboxDirectory const&) = delete;
  CSandboxDirectory& operator=(CSandboxDirectory const&) = delete;

  // The directory `root`, an ordinary path (links followed); not open when it is missing.
  static CSandboxDirectory openRoot(CKXString const& root);
  // The directory at `components` below `root` ("a/b"), each opened in the one before;
  // with `create`, missing ones are made with `mode` first (the root included).
  static CSandboxDirectory openBelow(CKXString const& root, CKXString const& components,
                                     bool create, unsigned int mode);

  bool isOpen() const { return mDescriptor >= 0; }
  CKXString const& getRealPath() const { return mRealPath; }
  // The real path of entry `name`.
  CKXString childPath(CKXString const& name) const;

  // The subdirectory `name`; not open when it is missing, a link or no directory.
  CSandboxDirectory openDirectory(CKXString const& name) const;
  // Creates the subdirectory `name` unless it exists, then opens it as openDirectory does.
  CSandboxDirectory makeDirectory(CKXString const& name, unsigned int mode) const;
  // The status of entry `name` itself: a link is a file of its own type.
  bool getStatus(CKXString const& name, CKXFileStatus& status) const;
  // Access (2 write, 4 read) to entry `name` itself, through SandboxFileHooks::answerAccess.
  bool isGranted(CKXString const& name, int mode) const;
  // Opens entry `name`, which must be a regular file, without following a link and without
  // blocking. `flags`: O_RDONLY or O_WRONLY, with O_CREAT (and O_EXCL) to create it (mode
  // 0666 before the umask). The descriptor, or -1: anything but a regular file gives EINVAL
  // (EISDIR for a directory).
  int openFile(CKXString const& name, int flags) const;
  // The regular file at the ordinary path `path`: its directory opened as openRoot opens one
  // (links followed), the file itself as openFile opens it (a link, FIFO or device refused,
  // never blocking). The descriptor, or -1.
  static int openFileAt(CKXString const& path, int flags);
  // The status of the file open as `descriptor` (its size now, whatever the path says).
  static bool getOpenFileStatus(int descriptor, CKXFileStatus& status);
  // Removes entry `name`: a file or link, or with `directory` an empty directory.
  bool remove(CKXString const& name, bool directory) const;
  // A walk over this directory's entries, on a stream of its own.
  CIterator entries() const;
  // Visits every entry below this directory, depth first, each directory's entries in the
  // order it lists them. Whatever the depth, at most three descriptors are open beside this
  // one: a directory is entered from its parent and never through a link, and left through
  // its ".." only when that is still the directory it was entered from (device and inode);
  // otherwise that directory is opened again from this one, name by name, and must be the
  // same one. Nothing is visited when this directory is not open.
  void walk(ISandboxTreeVisitor& visitor) const;

 private:
  CSandboxDirectory(int descriptor, CKXString const& realPath)
      : mDescriptor(descriptor), mRealPath(realPath) {}
  // False (errno set) when this directory is not open or `name` cannot name an entry of it.
  bool canReach(CKXString const& name) const;
  void close();

  int mDescriptor = -1;
  CKXString mRealPath;
};
