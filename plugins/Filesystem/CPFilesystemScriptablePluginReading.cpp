// readFile and readFileBase64.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>

#include "platform/kx/KXBase64.h"
#include "platform/kx/KXMemory.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/Filesystem/CPFilesystemScriptablePlugin.h"
#include "plugins/Filesystem/CSandboxTarget.h"
#include "plugins/Filesystem/FilesystemTraceScopes.h"

#define KX_TRACE_PATH online_Fennick_Filesystem_CPFilesystemScriptablePlugin

namespace {

// One less than 4096, so that a full chunk and its closing NUL fill the buffer exactly.
unsigned int const kReadChunk = 4095;
// Longest wait for one read call, in milliseconds; readFile applies it to each chunk, not to the
// whole file.
int const kReadTimeoutMs = 1000;

// Both blocks of a Base64 read, released on every way out.
struct SBase64Buffers {
  // Both pointers start as null because the destructor hands them to release even when a read
  // ended before any allocation.
  unsigned char* input = nullptr;
  char* output = nullptr;
  ~SBase64Buffers() {
    KXMemory::release(input);
    KXMemory::release(output);
  }
};

}  // namespace

// Returns a file's text in fileContents. The code is 0 on success, 1 when missing, 2 when it
// cannot be opened, and 3 for an invalid path, a directory or an incomplete read. Text gathered
// before a failure is dropped, not returned.
CObjectWrapper CPFilesystemScriptablePlugin::readFile(CKXString const& path) {
  CKXTraceScope trace(KX_SCOPE(readFile));
  trace.sendFormattedMessage("Vor_FK_FS readFile(\"%s\")", path.c_str());
  CSandboxTarget const target(path);
  if (!target.isValid()) {
    return resultWithMember(3, "fileContents", CKXString());
  }
  char const* real = target.real();
  if (!target.exists()) {
    trace.sendFormattedMessage("Vor_FK_FS \"%s\" is not found", real);
    return resultWithMember(1, "fileContents", CKXString());
  }
  CKXFileStatus const& status = target.getStatus();
  if (status.isDirectory()) {
    trace.sendFormattedMessage(
        "Vor_FK_FS \"%s\" is a directory. File with this name can't be opened for reading.", real);
    return resultWithMember(3, "fileContents", CKXString());
  }
  CKXFileHandle file(target.openRegularFile(O_RDONLY));
  if (!file.isOpen()) {
    trace.sendFormattedMessage("Vor_FK_FS File \"%s\" unable to open", real);
    return resultWithMember(2, "fileContents", CKXString());
  }
  CKXString contents;
  unsigned long long bytesRead = 0;
  bool failed = false;
  char buffer[kReadChunk + 1];
  for (;;) {
    // Cleared before each read, so that an ETIMEDOUT left by an earlier call is not taken for a
    // timeout of this one.
    errno = 0;
    int const count = file.read(buffer, kReadChunk, kReadTimeoutMs);
    if (count > 0) {
      // Ends the text for strlen. The index is at most 4095, the last place in the buffer.
      buffer[count] = '\0';
      // The chunk's text ends at its first NUL; the count still covers the whole chunk.
      contents.append(buffer, static_cast<unsigned int>(strlen(buffer)));
      bytesRead += static_cast<unsigned long long>(count);
      continue;
    }
    if (count < -1) {
      trace.sendFormattedError(
          "Vor_FK_FS Unexpected return value %d of CKXFileHandle::read function while read "
          "\"%s\" file. Operation canceled",
          count, real);
    }
    // A count of 0 means either the end of the file or a timeout; only the error code tells them
    // apart.
    failed = count < 0 || KXOperatingSystem::getLastError() == ETIMEDOUT;
    break;
  }
  // The total must match the size from the status, so a file that grew or shrank in between is
  // reported as a failure. A file of 5000 bytes passes with chunks of 4095 and 905.
  if (failed || bytesRead != status.getSize()) {
    trace.sendFormattedWarning(
        "Vor_FK_FS File \"%s\" was not read successfully. Read only %d bytes of %llu bytes", real,
        static_cast<int>(bytesRead), status.getSize());
    return resultWithMember(3, "fileContents", CKXString());
  }
  trace.sendFormattedMessage(
      "Vor_FK_FS \"%s\" was successfully read (%d bytes). Contents will be provied to the web "
      "page",
      real, static_cast<int>(bytesRead));
  return resultWithMember(0, "fileContents", contents);
}

// Returns a file's bytes as Base64 text, which keeps the NUL bytes that readFile's text would
// lose. Unlike readFile it reads in one call, into a block as large as the file. The codes have
// the same meaning as in readFile, and every branch runs on to the single return at the end.
CObjectWrapper CPFilesystemScriptablePlugin::readFileBase64(CKXString const& path) {
  CKXTraceScope trace(KX_SCOPE(readFileBase64));
  trace.sendFormattedMessage("Vor_FK_FS readFileBase64(\"%s\")", path.c_str());
  CKXString contents;
  int errorCode = 0;
  CSandboxTarget const target(path);
  // Fetched before the path is checked, but used only in branches that come after the validity and
  // existence tests.
  char const* real = target.real();
  CKXFileStatus const& status = target.getStatus();
  SBase64Buffers buffers;
  if (!target.isValid()) {
    trace.sendFormattedMessage("Vor_FK_FS \"%s\" is not a valid path inside sandbox.",
                               path.c_str());
    errorCode = 3;
  } else if (!target.exists()) {
    trace.sendFormattedMessage("Vor_FK_FS \"%s\" not found", real);
    errorCode = 1;
  } else if (status.isDirectory()) {
    trace.sendFormattedMessage("Vor_FK_FS \"%s\" is a directory.", real);
    errorCode = 3;
  } else {
    CKXFileHandle file(target.openRegularFile(O_RDONLY));
    // Every 3 bytes, or the rest of them, become 4 characters, and 1 is added for the closing NUL.
    // A size of 5 gives (7 / 3) * 4 + 1 = 9.
    unsigned long long const size = status.getSize();
    // The encoding's length, on 64 bits: above about 3 GiB it no longer fits 32.
    unsigned long long const outputSize = ((size + 2) / 3) * 4 + 1;
    if (!file.isOpen()) {
      trace.sendFormattedMessage("Vor_FK_FS File \"%s\" open failed", real);
      errorCode = 2;
    } else if (size > UINT_MAX) {
      trace.sendFormattedWarning("Vor_FK_FS File \"%s\" size (%llu) is too big", real, size);
      errorCode = 3;
    } else if (size == 0) {
      trace.sendFormattedMessage("Vor_FK_FS File is empty");
    } else if ((buffers.input = static_cast<unsigned char*>(KXMemory::allocChecked(size))) ==
               nullptr) {
      trace.sendFormattedWarning("Vor_FK_FS Buffer allocation failed (requested %u bytes)",
                                 static_cast<unsigned int>(size));
      errorCode = 3;
    } else {
      errno = 0;
      int const count = file.read(buffers.input, static_cast<unsigned int>(size), kReadTimeoutMs);
      // Saved at once, before a trace call can change the system's last error.
      int const lastError = KXOperatingSystem::getLastError();
      // Failure is assumed from here on; only a finished encoding sets the code back to 0, so a
      // branch that merely logs still reports 3.
      errorCode = 3;
      if (count == -1) {
        trace.sendFormattedWarning("Vor_FK_FS read failed (ErrorCode=%d).", lastError);
      } else if (count == 0 && lastError == ETIMEDOUT) {
        trace.sendFormattedWarning("Vor_FK_FS Timeout reading file");
      } else if (count == 0) {
        trace.sendFormattedWarning("Vor_FK_FS Error %d reading file", lastError);
      } else if (count < 0) {
        trace.sendFormattedWarning("Vor_FK_FS Unexpected return value (%d) from read", count);
      } else if (static_cast<unsigned long long>(count) != size) {
        trace.sendFormattedWarning("Vor_FK_FS Read %d bytes while %u bytes was requested", count,
                                   static_cast<unsigned int>(size));
      } else if (outputSize > UINT_MAX || (buffers.output = static_cast<char*>(
                                               KXMemory::allocChecked(outputSize))) == nullptr) {
        trace.sendFormattedWarning(
            "Vor_FK_FS Allocation of output buffer failed (requested %llu bytes)", outputSize);
      } else if (KXBase64::encode(buffers.input, static_cast<unsigned int>(size), buffers.output,
                                  static_cast<unsigned int>(outputSize)) >= 0) {
        // Copies up to the closing NUL into the string, before buffers releases the block at the
        // end of the method.
        contents = buffers.output;
        errorCode = 0;
      }
    }
  }
  CObjectWrapper const result = resultWithMember(errorCode, "fileContents", contents);
  trace.sendFormattedMessage(
      "Vor_FK_FS readFileBase64(Length of fileContentsBase64 string: %d bytes)",
      static_cast<int>(contents.getCharCount()));
  return result;
}
