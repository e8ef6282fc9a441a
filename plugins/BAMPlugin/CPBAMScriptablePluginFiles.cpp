// The two methods that read local files: the main app's path and the app storage's use.
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "common/FixedPaths/FixedPaths.h"
#include "platform/kx/CKXFileHandle.h"
#include "platform/kx/KXFileOperations.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/BAMPlugin/BAMPluginTraceScopes.h"
#include "plugins/BAMPlugin/CPBAMScriptablePlugin.h"

// The scopes of this file's trace lines are reported under this name. The tests look for a warning
// by this exact text and the scope "Method", so a renamed path breaks them.
#define KX_TRACE_PATH online_Fennick_BAMPlugin_CPBAMScriptablePlugin

namespace {

// The app storage's size in KiB.
long long const APP_STORAGE_LIMIT_KIB = 5242880;
int const READ_TIMEOUT_MS = 1000;

// The read buffer comes from malloc, so it has to go back through free, not delete. The unique_ptr
// does not call this for a null buffer.
struct SFreeBuffer {
  void operator()(char* buffer) const { free(buffer); }
};

// The whole KiB of every regular file of a walk; an entry left out is warned of.
class CUsedSpaceCounter : public ISandboxTreeVisitor {
 public:
  explicit CUsedSpaceCounter(long long& used) : mUsed(used) {}

  void visitEntry(CSandboxDirectory const& directory, CKXString const& name,
                  CKXFileStatus const& status) override {
    (void)directory;
    (void)name;
    // The entry itself: a link is a file of its own type, neither walked nor counted.
    if (status.isRegularFile()) {
      // Each file is rounded down before it is added: two files of 1023 bytes add 0, although
      // together they hold 2046 bytes, and one of 3071 bytes adds 2.
      mUsed += static_cast<long long>(status.getSize() >> 10);
    }
  }

  // Warns and nothing more: the total then lacks this entry, so the available space told to the
  // page is too high by its size.
  void leftOut(CKXString const& realPath, int error) override {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedWarning(
        "Vor_FK_BAM getAppDiskSpace(): \"%s\" could not be opened (ErrorCode=%d); it is left out "
        "of the count",
        realPath.c_str(), error);
  }

 private:
  long long& mUsed;
};

}  // namespace

// Answers by its return value, without callbacks. Each failure gives an empty string, so the page
// cannot tell a missing file from an empty or unreadable one; the trace does.
CKXString CPBAMScriptablePlugin::getMainAppUrl() {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_BAM getMainAppUrl(): read file (\"%s\")", sMainAppFilePath);
  CKXFileStatus status;
  if (!KXFileOperations::getFileStatus(sMainAppFilePath, status)) {
    trace.sendFormattedMessage("Vor_FK_BAM getMainAppUrl(): \"%s\" is not found.",
                               sMainAppFilePath);
    return CKXString();
  }
  if (status.isDirectory()) {
    trace.sendFormattedMessage(
        "Vor_FK_BAM getMainAppUrl(): \"%s\" is a directory. File with this name can't be opened "
        "for reading.",
        sMainAppFilePath);
    return CKXString();
  }
  // A regular file only, never through a link and never waiting (a FIFO would block for
  // ever); its size is the open file's.
  CKXFileHandle file(CSandboxDirectory::openFileAt(sMainAppFilePath, O_RDONLY));
  CKXFileStatus opened;
  if (!file.isOpen() || !CSandboxDirectory::getOpenFileStatus(file.getDescriptor(), opened)) {
    trace.sendFormattedMessage("Vor_FK_BAM getMainAppUrl(): file \"%s\" unable to open.",
                               sMainAppFilePath);
    return CKXString();
  }
  unsigned long long const size = opened.getSize();
  // Answered before the read, so that a read result of 0 further down cannot stand for an empty
  // file.
  if (size == 0) {
    trace.sendFormattedMessage("Vor_FK_BAM getMainAppUrl(): file is empty.");
    return CKXString();
  }
  // Sized in 64 bits: a file that one buffer or one read cannot hold is not read at all.
  unsigned long long const bufferSize = size + 1;
  std::unique_ptr<char, SFreeBuffer> buffer(
      size <= static_cast<unsigned long long>(INT32_MAX) && bufferSize <= SIZE_MAX
          ? static_cast<char*>(malloc(static_cast<size_t>(bufferSize)))
          : nullptr);
  if (buffer == nullptr) {
    trace.sendFormattedWarning(
        "Vor_FK_BAM getMainAppUrl(): buffer allocation failed (requested %llu bytes)", bufferSize);
    return CKXString();
  }
  // The narrowing cast loses nothing, because a buffer exists only for sizes up to INT32_MAX.
  int const read = file.read(buffer.get(), static_cast<unsigned int>(size), READ_TIMEOUT_MS);
  if (read == 0) {
    if (KXOperatingSystem::getLastError() == ETIMEDOUT) {
      trace.sendFormattedMessage(
          "Vor_FK_BAM getMainAppUrl(): reading file (\"%s\") was unsuccesfull", sMainAppFilePath);
    }
    return CKXString();
  }
  // A count above the size would let strnlen run past the buffer. A count below it is accepted,
  // and the path is then made from the bytes that did arrive.
  if (read < 0 || static_cast<unsigned long long>(read) > size) {
    trace.sendFormattedError(
        "Vor_FK_BAM getMainAppUrl(): unexpected return value %d of CKXFileHandle::read function "
        "while read \"%s\" file. Read canceled.",
        read, sMainAppFilePath);
    return CKXString();
  }
  // The bytes read need not end in a NUL, so the search is bounded by their count. The 15 bytes
  // "/apps/main\0rest" give length 10.
  size_t const length = strnlen(buffer.get(), static_cast<size_t>(read));
  CKXString path;
  if (!path.charConstruct(buffer.get(), static_cast<unsigned int>(length), 0)) return CKXString();
  trace.sendFormattedMessage("Vor_FK_BAM getMainAppUrl(): main application path (\"%s\")",
                             path.c_str());
  return path;
}

// Both members stay 0 when the root is missing, is not a directory or may not be read. A limit of
// 0 therefore marks "not measured", since a finished count sets it to 5242880.
CObjectWrapper CPBAMScriptablePlugin::getAppDiskSpace() {
  CKXTraceScope trace(KX_SCOPE(Method));
  CKXString const root(FixedPaths::APP_STORAGE_ROOT);
  long long available = 0;
  long long limit = 0;
  CKXFileStatus status;
  if (!KXFileOperations::getFileStatus(root, status)) {
    trace.sendFormattedError("Vor_FK_BAM getAppDiskSpace(): directory \"%s\" does not exist",
                             root.c_str());
  } else if (!status.isDirectory()) {
    trace.sendFormattedWarning("Vor_FK_BAM getAppDiskSpace(): \"%s\" is not a directory",
                               root.c_str());
  } else if (!KXFileOperations::isGranted(root, KXFileOperations::MODE_READ, nullptr)) {
    trace.sendFormattedMessage("Vor_FK_BAM Directory \"%s\" is not readable", root.c_str());
  } else {
    long long used = 0;
    calcTotalFilesSize(CSandboxDirectory::openRoot(root), used);
    limit = APP_STORAGE_LIMIT_KIB;
    // Not held at 0: with 5242883 KiB in use the page is told -3.
    available = APP_STORAGE_LIMIT_KIB - used;
    trace.sendFormattedMessage("Vor_FK_BAM getAppDiskSpace(): available=%d kBytes, limit=%d kBytes",
                               static_cast<int>(available), static_cast<int>(limit));
  }
  CObjectWrapper answer = createJSReturnObject();
  answer["available"] = available;
  answer["limit"] = limit;
  return answer;
}

// Only adds to `used` and never resets it, so the caller has to start it at 0.
void CPBAMScriptablePlugin::calcTotalFilesSize(CSandboxDirectory const& directory,
                                               long long& used) {
  CUsedSpaceCounter counter(used);
  directory.walk(counter);
}
