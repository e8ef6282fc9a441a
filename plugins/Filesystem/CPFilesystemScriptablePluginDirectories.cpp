// createDir, getDirContent, removeDir and ensureDirectoryExists.
#include <errno.h>

#include "platform/kx/CKXPath.h"
#include "platform/kx/KXFileOperations.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/Filesystem/CPFilesystemScriptablePlugin.h"
#include "plugins/Filesystem/CSandboxTarget.h"
#include "plugins/Filesystem/FilesystemTraceScopes.h"

#define KX_TRACE_PATH online_Fennick_Filesystem_CPFilesystemScriptablePlugin

namespace {

unsigned int const kDirectoryMode = 0777;

}  // namespace

// Succeeds for a directory that already exists as well as for one it makes, so createFile and
// copyFile can call it without checking first. A file of that name is a failure.
bool CPFilesystemScriptablePlugin::ensureDirectoryExists(CKXString const& dir,
                                                         CSandboxDirectory& opened) {
  CKXTraceScope trace(KX_SCOPE(ensureDirectoryExists));
  CSandboxEntry const entry(sandboxRoot(), dir);
  CKXFileStatus status;
  bool made;
  if (entry.getStatus(status)) {
    if (!status.isDirectory()) {
      trace.sendFormattedMessage(
          "Vor_FK_FS \"%s\" is a file. Directory with this name can't be created.", dir.c_str());
      return false;
    }
    // The open can fail although the status was just read, for instance when the directory has
    // been removed in between, so the result is tested again. For a directory above the root the
    // method returns true with opened left closed.
    opened = entry.openDirectory();
    // Above the root there is nothing to open; at or below it the directory must stay one.
    made = opened.isOpen() || entry.isAboveRoot();
  } else {
    trace.sendFormattedMessage("Vor_FK_FS Directory \"%s\" does not exist. Creating directory.",
                               dir.c_str());
    // Makes the missing parents too, and leaves the last directory open in opened for the caller
    // to create files in.
    made = entry.makeDirectories(kDirectoryMode, opened);
  }
  if (!made) {
    trace.sendFormattedWarning("Vor_FK_FS Creation of directory \"%s\" has failed (ErrorCode=%d).",
                               dir.c_str(), KXOperatingSystem::getLastError());
  }
  return made;
}

// Makes a directory together with its missing parents. The code is 0 when made, 1 when the nearest
// existing ancestor is not writable, and 2 for every other refusal or failure.
CObjectWrapper CPFilesystemScriptablePlugin::createDir(CKXString const& path) {
  CKXTraceScope trace(KX_SCOPE(createDir));
  trace.sendFormattedMessage("Vor_FK_FS createDir(\"%s\")", path.c_str());
  CSandboxTarget const target(path);
  if (!target.checkValid(trace)) {
    return createResultObject(2, CObjectWrapper());
  }
  char const* real = target.real();
  // Unlike ensureDirectoryExists, which accepts an existing directory, this method reports one as
  // an error, so the test has to come before that call.
  if (target.exists()) {
    trace.sendFormattedMessage("Vor_FK_FS Can't create directory because %s \"%s\" exists.",
                               target.getStatus().isDirectory() ? "directory" : "file", real);
    return createResultObject(2, CObjectWrapper());
  }
  // Both references point into target, which must outlive them.
  CKXString const& root = target.getEntry().getRoot();
  CKXString const& realPath = target.getRealPath();
  CKXFileStatus status;
  // The nearest existing ancestor, up to the file-system root.
  CKXPath ancestor = CKXPath(realPath).getBranch();
  // Climbs one level per pass and stops at the first ancestor that exists. For "/a/b/c" with only
  // "/a" present, it misses b, finds a and leaves a's status in status. Reaching the file-system
  // root ends the search with code 2, which also keeps the loop finite.
  for (;;) {
    if (ancestor.isRoot()) {
      return createResultObject(2, CObjectWrapper());
    }
    if (CSandboxEntry(root, ancestor.getString()).getStatus(status)) {
      break;
    }
    ancestor = ancestor.getBranch();
  }
  // An ancestor can be a plain file: creating "/notes.txt/x" stops here when notes.txt is a file.
  if (!status.isDirectory()) {
    trace.sendFormattedMessage("Vor_FK_FS \"%s\" is not a directory.", ancestor.c_str());
    return createResultObject(2, CObjectWrapper());
  }
  // Write access matters on this ancestor because the first new directory is made inside it; the
  // levels below do not exist yet.
  if (!CSandboxEntry(root, ancestor.getString()).isGranted(KXFileOperations::MODE_WRITE)) {
    trace.sendFormattedMessage("Vor_FK_FS Parent directory \"%s\" is not writable.",
                               ancestor.c_str());
    return createResultObject(1, CObjectWrapper());
  }
  // Needed only to receive the open directory; it closes when the method returns.
  CSandboxDirectory created;
  if (!ensureDirectoryExists(realPath, created)) {
    return createResultObject(2, CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_FS Directory \"%s\" was successfully created.", real);
  return createResultObject(0, CObjectWrapper());
}

// Lists a directory's entries with name, size and kind, without descending into subdirectories.
// The code is 0 on success, 1 when missing, 2 when not readable, and 3 for an invalid path, a
// file, or an entry whose status cannot be read.
CObjectWrapper CPFilesystemScriptablePlugin::getDirContent(CKXString const& path) {
  CKXTraceScope trace(KX_SCOPE(getDirContent));
  trace.sendFormattedMessage("Vor_FK_FS getDirContent(\"%s\")", path.c_str());
  TKXVector<CObjectWrapper> items;
  int errorCode = 0;
  CSandboxTarget const target(path);
  char const* real = target.real();
  CSandboxEntry const& entry = target.getEntry();
  if (!target.checkValid(trace)) {
    errorCode = 3;
  } else if (!target.exists()) {
    trace.sendFormattedMessage("Vor_FK_FS Directory \"%s\" does not exist", real);
    errorCode = 1;
  } else if (!target.getStatus().isDirectory()) {
    trace.sendFormattedMessage("Vor_FK_FS Path \"%s\" addressing a file not a directory", real);
    errorCode = 3;
  } else if (!entry.isGranted(KXFileOperations::MODE_READ)) {
    trace.sendFormattedMessage("Vor_FK_FS Directory \"%s\" is not readable", real);
    errorCode = 2;
  } else {
    CSandboxDirectory const directory = entry.openDirectory();
    // A default-constructed iterator marks the end of any listing; removeDir relies on the same
    // rule to tell an empty directory.
    CSandboxDirectory::CIterator const end;
    for (CSandboxDirectory::CIterator it = directory.entries(); it != end; ++it) {
      CKXString const name = it->getString();
      CKXFileStatus entryStatus;
      // The status is asked of the open directory by entry name, so the entry is looked up in the
      // directory being listed.
      if (!directory.getStatus(name, entryStatus)) {
        trace.sendFormattedError(
            "Vor_FK_FS Failed to get file status for \"%s\". Directory iterator points to "
            "invaild file or directory",
            directory.childPath(name).c_str());
        // One unreadable entry voids the whole listing: script gets either the complete list or an
        // empty one with code 3, not a part.
        items.clear();
        errorCode = 3;
        break;
      }
      // Each entry needs its own object, since items keeps a wrapper for each. For the size
      // member, 3221225472 bytes arrive as -1073741824, so script cannot take large sizes at face
      // value.
      CObjectWrapper item = createJSReturnObject();
      item["isDirectory"] = entryStatus.isDirectory();
      item["name"] = name;
      // The low 32 bits of the size, as a signed integer.
      item["size"] = static_cast<int>(static_cast<unsigned int>(entryStatus.getSize()));
      items.push_back(item);
    }
    if (errorCode == 0) {
      trace.sendFormattedMessage("Vor_FK_FS Directory %s was successfully read and has %d items",
                                 real, static_cast<int>(items.size()));
    }
  }
  // Built on failure as well, so directoryInfo is present with every code and is empty unless the
  // code is 0.
  CObjectWrapper data = createJSReturnObject();
  data["directoryInfo"] = items;
  return createResultObject(errorCode, data);
}

// Removes an empty directory and does not clear one that has contents. The code is 0 when removed,
// 1 when not writable, 2 when not empty, and 3 otherwise. A missing directory gives 3 here,
// whereas getDirContent reports 1.
CObjectWrapper CPFilesystemScriptablePlugin::removeDir(CKXString const& path) {
  CKXTraceScope trace(KX_SCOPE(removeDir));
  trace.sendFormattedMessage("Vor_FK_FS removeDir(\"%s\")", path.c_str());
  CSandboxTarget const target(path);
  if (!target.checkValid(trace)) {
    return createResultObject(3, CObjectWrapper());
  }
  char const* real = target.real();
  CSandboxEntry const& entry = target.getEntry();
  if (!target.exists()) {
    trace.sendFormattedMessage("Vor_FK_FS Directory \"%s\" does not exist.", real);
    return createResultObject(3, CObjectWrapper());
  }
  if (!target.getStatus().isDirectory()) {
    trace.sendFormattedMessage("Vor_FK_FS \"%s\" is not a directory.", real);
    return createResultObject(3, CObjectWrapper());
  }
  if (!entry.isGranted(KXFileOperations::MODE_WRITE)) {
    trace.sendFormattedMessage("Vor_FK_FS Directory \"%s\" is not writable.", real);
    return createResultObject(1, CObjectWrapper());
  }
  // A directory that cannot be opened for listing counts as empty.
  if (entry.openDirectory().entries() != CSandboxDirectory::CIterator()) {
    trace.sendFormattedMessage("Vor_FK_FS Directory \"%s\" is not empty.", real);
    return createResultObject(2, CObjectWrapper());
  }
  // The sandbox root is shared by every page and screen: it stays.
  bool const removed = !entry.isRoot() && entry.remove(true);
  // An empty sandbox root ends here with code 3; a root with contents was already turned away
  // above with code 2.
  if (!removed) {
    // For the root no removal was tried, so there is no system error to report and EBUSY is given
    // in its place.
    trace.sendFormattedWarning("Vor_FK_FS Removing of directory \"%s\" has failed (ErrorCode=%d).",
                               real, entry.isRoot() ? EBUSY : KXOperatingSystem::getLastError());
    return createResultObject(3, CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_FS Directory \"%s\" has been successfully removed.", real);
  return createResultObject(0, CObjectWrapper());
}
