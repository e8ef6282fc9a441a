// createFile and deleteFile.
#include <fcntl.h>

#include "platform/kx/KXFileOperations.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/Filesystem/CPFilesystemScriptablePlugin.h"
#include "plugins/Filesystem/CSandboxTarget.h"
#include "plugins/Filesystem/FilesystemTraceScopes.h"

#define KX_TRACE_PATH online_Fennick_Filesystem_CPFilesystemScriptablePlugin

// Writes its messages to the caller's trace, so they appear under the calling method's scope. The
// returned codes go to script unchanged. The order matters: the path must be valid before it is
// looked up, and the status means something only for an entry that exists.
int CPFilesystemScriptablePlugin::checkWritableFile(CKXTraceScope const& trace,
                                                    CSandboxTarget const& target) {
  if (!target.checkValid(trace)) {
    return 3;
  }
  if (!target.exists()) {
    trace.sendFormattedMessage("Vor_FK_FS File \"%s\" does not exist", target.real());
    return 1;
  }
  if (target.getStatus().isDirectory()) {
    trace.sendFormattedMessage("Vor_FK_FS \"%s\" is a directory", target.real());
    return 3;
  }
  if (!target.getEntry().isGranted(KXFileOperations::MODE_WRITE)) {
    trace.sendFormattedMessage("Vor_FK_FS File \"%s\" is not writable", target.real());
    return 2;
  }
  return 0;
}

// Gives code 1 only for an existing file, so script can tell "already there" from the failures,
// which share code 2.
CObjectWrapper CPFilesystemScriptablePlugin::createFile(CKXString const& path) {
  CKXTraceScope trace(KX_SCOPE(createFile));
  trace.sendFormattedMessage("Vor_FK_FS createFile(\"%s\")", path.c_str());
  CSandboxTarget const target(path);
  if (!target.checkValid(trace)) {
    return createResultObject(2, CObjectWrapper());
  }
  char const* real = target.real();
  if (target.exists()) {
    if (target.getStatus().isDirectory()) {
      trace.sendFormattedMessage(
          "Vor_FK_FS \"%s\" is a directory. File with this name can't be created.", real);
      return createResultObject(2, CObjectWrapper());
    }
    trace.sendFormattedMessage("Vor_FK_FS File \"%s\" already exists", real);
    return createResultObject(1, CObjectWrapper());
  }
  // A reference into target, which stays alive to the end of the method.
  CKXString const& realPath = target.getRealPath();
  CSandboxDirectory parent;
  // ensureDirectoryExists traces its own failure, so nothing more is logged here. On success
  // parent is the open directory in which the file is then made.
  if (!ensureDirectoryExists(SandboxFiles::parentOf(realPath), parent)) {
    return createResultObject(2, CObjectWrapper());
  }
  // Exclusive: a file that appeared since the check is not taken for a created one.
  CKXFileHandle const file(
      parent.openFile(SandboxFiles::lastComponent(realPath), O_RDONLY | O_CREAT | O_EXCL));
  // With O_EXCL the open also fails when another process made the file in the meantime; that case
  // gives 2, not 1.
  if (!file.isOpen()) {
    trace.sendFormattedWarning("Vor_FK_FS Creation of file \"%s\" has failed (ErrorCode=%d).", real,
                               KXOperatingSystem::getLastError());
    return createResultObject(2, CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_FS File \"%s\" was successfully created", real);
  return createResultObject(0, CObjectWrapper());
}

// Leaves the checks to checkWritableFile and adds only the removal, so a change to those checks
// changes what can be deleted.
CObjectWrapper CPFilesystemScriptablePlugin::deleteFile(CKXString const& path) {
  CKXTraceScope trace(KX_SCOPE(deleteFile));
  trace.sendFormattedMessage("Vor_FK_FS deleteFile(\"%s\")", path.c_str());
  CSandboxTarget const target(path);
  // Any value but 0 is already the final error code, and its message has been written.
  int const refused = checkWritableFile(trace, target);
  if (refused != 0) {
    return createResultObject(refused, CObjectWrapper());
  }
  // Code 3 here means that the checks passed but the removal itself failed, so the trace is what
  // tells it from an invalid path or a directory.
  if (!target.getEntry().remove(false)) {
    trace.sendFormattedWarning("Vor_FK_FS Removing file \"%s\" has failed", target.real());
    return createResultObject(3, CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_FS File \"%s\" has been successfully removed", target.real());
  return createResultObject(0, CObjectWrapper());
}
