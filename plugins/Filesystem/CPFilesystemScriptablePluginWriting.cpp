// writeFile and writeFileBase64.
#include <fcntl.h>
#include <limits.h>

#include "platform/kx/KXBase64.h"
#include "platform/kx/KXMemory.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/Filesystem/CPFilesystemScriptablePlugin.h"
#include "plugins/Filesystem/CSandboxTarget.h"
#include "plugins/Filesystem/FilesystemTraceScopes.h"

#define KX_TRACE_PATH online_Fennick_Filesystem_CPFilesystemScriptablePlugin

namespace {

// The most that one write call is given. The timeout applies to each such call, not to the whole
// text.
unsigned int const kWriteChunk = 4096;
int const kWriteTimeoutMs = 1000;
unsigned int const kShownCharacters = 32;

// The first characters of a text for an entry message, and "..." when there are more.
struct SShownText {
  // The cut is made on a copy, while the ellipsis is chosen from the untouched text. Both count
  // characters, so a text of 32 two-byte characters is shown whole.
  explicit SShownText(CKXString const& text) : shown(text) {
    shown.truncate(kShownCharacters);
    ellipsis = text.getCharCount() > kShownCharacters ? "..." : "";
  }
  CKXString shown;
  char const* ellipsis;
};

// The decoded bytes of a Base64 text, or none when the text is not well-formed Base64 (a
// foreign character, misplaced padding, an impossible length) or no buffer can be had.
struct SDecoded {
  // On each failure bytes stays null. Callers must test bytes and not length, because an empty
  // text is valid and gives a buffer with length 0.
  explicit SDecoded(CKXString const& text) {
    if (!KXBase64::isWellFormed(text.c_str(), text.getByteLength())) {
      return;
    }
    // Room for the decoded bytes with some to spare: 4 characters give (4 + 1) * 3 / 4 + 1 = 4 for
    // at most 3 bytes, and an empty text gives 1, so the request is never for 0 bytes. The cast
    // comes before the addition so that the sum cannot wrap in 32 bits.
    unsigned long long const size =
        (static_cast<unsigned long long>(text.getByteLength()) + 1) * 3 / 4 + 1;
    // Keeps the narrowing of size in the decode call exact.
    if (size <= UINT_MAX) {
      bytes = static_cast<char*>(KXMemory::allocChecked(size));
    }
    if (bytes != nullptr) {
      length = KXBase64::decode(text.c_str(), bytes, static_cast<unsigned int>(size));
    }
  }
  // The object owns the buffer; copying is deleted so that it is not released twice.
  ~SDecoded() { KXMemory::release(bytes); }
  SDecoded(SDecoded const&) = delete;
  SDecoded& operator=(SDecoded const&) = delete;

  char* bytes = nullptr;
  unsigned int length = 0;
};

}  // namespace

// Writes the bytes in order, one chunk per call, and stops at the first call that does not take
// its whole chunk. What was written before the failure stays in the file. A length of 0 succeeds
// without a call.
bool CPFilesystemScriptablePlugin::writeAll(CKXTraceScope const& trace, CKXFileHandle& file,
                                            char const* bytes, unsigned long long length) {
  unsigned long long written = 0;
  while (written < length) {
    unsigned long long const left = length - written;
    // For 10000 bytes the chunks are 4096, 4096 and 1808.
    unsigned int const chunk = left < kWriteChunk ? static_cast<unsigned int>(left) : kWriteChunk;
    int const count = file.write(bytes + written, chunk, kWriteTimeoutMs);
    // Only -1 is reported with the system's error, so it is told apart before the general test for
    // negative counts.
    if (count == -1) {
      trace.sendFormattedWarning("Vor_FK_FS write() failed (ErrorCode=%d)",
                                 KXOperatingSystem::getLastError());
      return false;
    }
    if (count == 0) {
      trace.sendFormattedWarning("Vor_FK_FS Timeout occured");
      return false;
    }
    if (count < 0) {
      trace.sendFormattedWarning("Vor_FK_FS Unexpected return value from write (%d)", count);
      return false;
    }
    // A short count is a failure and is not resumed: 2 bytes taken out of 6 end the write.
    if (static_cast<unsigned int>(count) != chunk) {
      trace.sendFormattedWarning("Vor_FK_FS write() written %d bytes while %u bytes was requested",
                                 count, chunk);
      return false;
    }
    written += chunk;
  }
  return true;
}

// Opens a file that is already there and cuts it through the same descriptor before writing. The
// old contents are gone once the cut succeeds, so a failed write leaves the file empty or partly
// written.
bool CPFilesystemScriptablePlugin::rewriteFile(CKXTraceScope const& trace,
                                               CSandboxTarget const& target, char const* bytes,
                                               unsigned long long length) {
  // O_WRONLY alone neither creates nor cuts. A target that does not exist or is no regular file,
  // such as a fifo, gives -1 and is reported as not opened.
  CKXFileHandle file(target.openRegularFile(O_WRONLY));
  if (!file.isOpen() || !SandboxFiles::truncate(file)) {
    trace.sendFormattedMessage("Vor_FK_FS Failed to open \"%s\" for writing.",
                               target.getPath().c_str());
    return false;
  }
  if (!writeAll(trace, file, bytes, length)) {
    trace.sendFormattedMessage("Vor_FK_FS Writing \"%s\" has failed.", target.getPath().c_str());
    return false;
  }
  return true;
}

CObjectWrapper CPFilesystemScriptablePlugin::writeFile(CKXString const& path,
                                                       CKXString const& text) {
  CKXTraceScope trace(KX_SCOPE(writeFile));
  SShownText const shown(text);
  trace.sendFormattedMessage("Vor_FK_FS writeFile(\"%s\", \"%s%s\")", path.c_str(),
                             shown.shown.c_str(), shown.ellipsis);
  CSandboxTarget const target(path);
  int const refused = checkWritableFile(trace, target);
  // The code from the check goes to the caller as it is; a failure after this point is always 3.
  if (refused != 0) {
    return createResultObject(refused, CObjectWrapper());
  }
  // The length is in bytes, not characters. An empty text still cuts the file and succeeds.
  if (!rewriteFile(trace, target, text.c_str(), text.getByteLength())) {
    return createResultObject(3, CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_FS %u bytes was successfully written to \"%s\".",
                             text.getByteLength(), path.c_str());
  return createResultObject(0, CObjectWrapper());
}

CObjectWrapper CPFilesystemScriptablePlugin::writeFileBase64(CKXString const& path,
                                                             CKXString const& text) {
  CKXTraceScope trace(KX_SCOPE(writeFileBase64));
  SShownText const shown(text);
  trace.sendFormattedMessage("Vor_FK_FS writeFileBase64(\"%s\", \"%s%s\")", path.c_str(),
                             shown.shown.c_str(), shown.ellipsis);
  trace.sendFormattedMessage(
      "Vor_FK_FS writeFileBase64(Length of fileContentsBase64 string: %d bytes)",
      static_cast<int>(text.getCharCount()));
  CSandboxTarget const target(path);
  // The target is checked before the text is decoded, so a target that is refused gives its own
  // code even when the text is not Base64.
  int const refused = checkWritableFile(trace, target);
  if (refused != 0) {
    return createResultObject(refused, CObjectWrapper());
  }
  // Decoded before the file is opened and cut, so a text that is not Base64 or a failure
  // leaves it as it was.
  SDecoded const decoded(text);
  // An empty text passes here with length 0 and empties the file.
  if (decoded.bytes == nullptr) {
    trace.sendFormattedMessage("Vor_FK_FS Writing \"%s\" has failed.", path.c_str());
    return createResultObject(3, CObjectWrapper());
  }
  // The decoded length is passed on because the bytes may hold a NUL.
  if (!rewriteFile(trace, target, decoded.bytes, decoded.length)) {
    return createResultObject(3, CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_FS %d bytes was successfully written to \"%s\".",
                             static_cast<int>(decoded.length), path.c_str());
  return createResultObject(0, CObjectWrapper());
}
