// createFile and deleteFile.
#include <fcntl.h>

#include "common/SandboxPath/CVardelloSandboxPath.h"
#include "platform/kx/KXFileOperations.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/Filesystem/CPFilesystemScriptablePlugin.h"
#include "plugins/Filesystem/CSandboxEntry.h"
#include "plugins/Filesystem/FilesystemSupport.h"

// Creates an empty file, making its missing parent directories first. The code is 0 for a created
// file, 1 when a file already has that name, and 2 for an invalid path, a directory of that name,
// or a failure to make the parent or the file.
CObjectWrapper CPFilesystemScriptablePlugin::createFile(CKXString const& path) {
  CKXTraceScope trace(FILESYSTEM_SCOPE(createFile));
  trace.sendFormattedMessage("Vor_FK_FS createFile(\"%s\")", path.c_str());
  CVardelloSandboxPath const sandboxPath(path);
  if (!sandboxPath.isValid()) {
    trace.sendFormattedMessage(kInvalidSandboxPathText, path.c_str());
    return createResultObject(2, CObjectWrapper());
  }
  CKXString const realPath = sandboxPath.getRealPath();
  // Points into realPath's buffer, so realPath must stay alive and unchanged for as long as the
  // messages use it.
  char const* real = realPath.c_str();
  CKXFileStatus status;
  if (CSandboxEntry(sandboxRoot(), realPath).getStatus(status)) {
    if (status.isDirectory()) {
      trace.sendFormattedMessage(
          "Vor_FK_FS \"%s\" is a directory. File with this name can't be created.", real);
      return createResultObject(2, CObjectWrapper());
    }
    trace.sendFormattedMessage("Vor_FK_FS File \"%s\" already exists", real);
    return createResultObject(1, CObjectWrapper());
  }
  // Stays open until the method returns, so the file is made in the very directory that was just
  // checked or created, not in one looked up again by path.
  CSandboxDirectory parent;
  if (!ensureDirectoryExists(SandboxFiles::parentOf(realPath), parent)) {
    return createResultObject(2, CObjectWrapper());
  }
  // Exclusive: a file that appeared since the check is not taken for a created one.
  CKXFileHandle const file(
      parent.openFile(SandboxFiles::lastComponent(realPath), O_RDONLY | O_CREAT | O_EXCL));
  // Nothing is written: an open handle alone proves the creation. Parent directories made above
  // stay in place even when this step fails.
  if (!file.isOpen()) {
    trace.sendFormattedWarning("Vor_FK_FS Creation of file \"%s\" has failed (ErrorCode=%d).", real,
                               KXOperatingSystem::getLastError());
    return createResultObject(2, CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_FS File \"%s\" was successfully created", real);
  return createResultObject(0, CObjectWrapper());
}

// Removes a file but refuses a directory. The code is 0 when removed, 1 when missing, 2 when not
// writable, and 3 for an invalid path, a directory or a failed removal.
CObjectWrapper CPFilesystemScriptablePlugin::deleteFile(CKXString const& path) {
  CKXTraceScope trace(FILESYSTEM_SCOPE(deleteFile));
  trace.sendFormattedMessage("Vor_FK_FS deleteFile(\"%s\")", path.c_str());
  CVardelloSandboxPath const sandboxPath(path);
  if (!sandboxPath.isValid()) {
    trace.sendFormattedMessage(kInvalidSandboxPathText, path.c_str());
    return createResultObject(3, CObjectWrapper());
  }
  CKXString const realPath = sandboxPath.getRealPath();
  char const* real = realPath.c_str();
  CSandboxEntry const entry(sandboxRoot(), realPath);
  CKXFileStatus status;
  if (!entry.getStatus(status)) {
    trace.sendFormattedMessage("Vor_FK_FS File \"%s\" does not exist", real);
    return createResultObject(1, CObjectWrapper());
  }
  if (status.isDirectory()) {
    trace.sendFormattedMessage("Vor_FK_FS \"%s\" is a directory", real);
    return createResultObject(3, CObjectWrapper());
  }
  // POSIX removal depends on write access to the parent directory, not to the file. This test adds
  // a stricter rule: a read-only file is kept.
  if (!entry.isGranted(KXFileOperations::MODE_WRITE)) {
    trace.sendFormattedMessage("Vor_FK_FS File \"%s\" is not writable", real);
    return createResultObject(2, CObjectWrapper());
  }
  // The argument false asks for a file to be removed; removeDir passes true for a directory.
  if (!entry.remove(false)) {
    trace.sendFormattedWarning("Vor_FK_FS Removing file \"%s\" has failed", real);
    return createResultObject(3, CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_FS File \"%s\" has been successfully removed", real);
  return createResultObject(0, CObjectWrapper());
}
