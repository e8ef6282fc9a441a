// copyFile.
#include <fcntl.h>

#include "common/SandboxPath/CVardelloSandboxPath.h"
#include "plugins/Filesystem/CPFilesystemScriptablePlugin.h"
#include "plugins/Filesystem/CSandboxTarget.h"
#include "plugins/Filesystem/FilesystemSupport.h"
#include "plugins/Filesystem/FilesystemTraceScopes.h"

#define KX_TRACE_PATH online_Fennick_Filesystem_CPFilesystemScriptablePlugin

namespace {

// Bytes moved per step, and the size of a buffer on the stack, which bounds the memory a copy
// needs whatever the file's size.
unsigned int const kCopyChunk = 4096;

}  // namespace

// Copies a file's bytes, replacing what the target held and making its missing parent directories.
// The code is 0 on success, 1 when the source cannot be opened, 2 when the target's directory or
// file cannot be prepared, and 3 for an invalid path, a copy onto itself or a failed transfer.
CObjectWrapper CPFilesystemScriptablePlugin::copyFile(CKXString const& source,
                                                      CKXString const& target) {
  CKXTraceScope trace(KX_SCOPE(copyFile));
  trace.sendFormattedMessage("Vor_FK_FS copyFile(\"%s\", \"%s\")", source.c_str(), target.c_str());
  CSandboxTarget const resolvedSource(source);
  if (!resolvedSource.checkValid(trace)) {
    return createResultObject(3, CObjectWrapper());
  }
  CVardelloSandboxPath const targetPath(target);
  if (!targetPath.isValid()) {
    trace.sendFormattedMessage(kInvalidSandboxPathText, target.c_str());
    return createResultObject(3, CObjectWrapper());
  }
  CKXString const& sourceReal = resolvedSource.getRealPath();
  CKXString const targetReal = targetPath.getRealPath();
  // The source is opened before anything is made for the target, so a missing source leaves no new
  // directories behind.
  CKXFileHandle in(resolvedSource.openRegularFile(O_RDONLY));
  if (!in.isOpen()) {
    trace.sendFormattedMessage("Vor_FK_FS File \"%s\" could not be opened for reading",
                               sourceReal.c_str());
    return createResultObject(1, CObjectWrapper());
  }
  CKXString const targetParent = SandboxFiles::parentOf(targetReal);
  CSandboxDirectory parent;
  if (!ensureDirectoryExists(targetParent, parent)) {
    trace.sendFormattedMessage("Vor_FK_FS Directory \"%s\" could not be created",
                               targetParent.c_str());
    return createResultObject(2, CObjectWrapper());
  }
  // Opened without truncation: onto itself (a hard link included), the copy would empty it.
  CKXFileHandle out(parent.openFile(SandboxFiles::lastComponent(targetReal), O_WRONLY | O_CREAT));
  // Compares the two open handles rather than the paths, since two different names can lead to one
  // file.
  bool const sameFile = out.isOpen() && SandboxFiles::isSameFile(in, out);
  // The order of the tests matters: truncate runs only on an open target that is not the source.
  if (!out.isOpen() || (!sameFile && !SandboxFiles::truncate(out))) {
    trace.sendFormattedMessage("Vor_FK_FS File \"%s\" could not be created/opened for writing",
                               targetReal.c_str());
    return createResultObject(2, CObjectWrapper());
  }
  // A copy onto itself skips the loop and ends in the failure branch with code 3, its contents
  // untouched.
  bool copied = !sameFile;
  char buffer[kCopyChunk];
  while (copied) {
    int const count = in.read(buffer, kCopyChunk, -1);
    // Zero is the end of the file and counts as success; a negative count is a failed read. A file
    // of 10000 bytes gives 4096, 4096, 1808 and then 0.
    if (count <= 0) {
      copied = count == 0;
      break;
    }
    // A short write counts as a failure and is not resumed; clearing copied also ends the loop.
    if (out.write(buffer, static_cast<unsigned int>(count), -1) != count) {
      trace.sendFormattedWarning("Vor_FK_FS write() failed");
      copied = false;
    }
  }
  if (!copied) {
    trace.sendFormattedWarning("Vor_FK_FS File \"%s\" could not be copied to \"%s\"",
                               sourceReal.c_str(), targetReal.c_str());
    return createResultObject(3, CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_FS File \"%s\" has been successfully copied to \"%s\"",
                             sourceReal.c_str(), targetReal.c_str());
  return createResultObject(0, CObjectWrapper());
}
