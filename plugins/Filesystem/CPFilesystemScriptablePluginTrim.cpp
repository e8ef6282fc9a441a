// The trim of the sandbox to SANDBOX_SIZE_LIMIT, run whenever a plugin object goes.
#include "common/SandboxPath/CVardelloSandboxPath.h"
#include "platform/kx/KXFileOperations.h"
#include "plugins/Filesystem/CPFilesystemScriptablePlugin.h"
#include "plugins/Filesystem/CSandboxEntry.h"
#include "plugins/Filesystem/FilesystemTraceScopes.h"

#define KX_TRACE_PATH online_Fennick_Filesystem_CPFilesystemScriptablePlugin

namespace {

// The trim's list: every regular file of the walk; an entry left out is warned of.
class CFileInfoCollector : public ISandboxTreeVisitor {
 public:
  // Both references are kept, so the list and the total must outlive the walk. The total is added
  // to, not reset; the caller starts it at 0.
  CFileInfoCollector(CPFilesystemScriptablePlugin::CFileInfoList& list, unsigned long long& total)
      : mList(list), mTotal(total) {}

  void visitEntry(CSandboxDirectory const& directory, CKXString const& name,
                  CKXFileStatus const& status) override {
    // Anything but a regular file adds neither an entry nor bytes, so the total stays the sum of
    // the listed sizes.
    if (status.isRegularFile()) {
      mList.push_back(CPFilesystemScriptablePlugin::SVardelloSandboxFileInfo{
          directory.childPath(name), status.getSize(), status.getLastModified()});
      mTotal += status.getSize();
    }
  }

  void leftOut(CKXString const& realPath, int error) override {
    CKXTraceScope trace(KX_SCOPE(destructor));
    trace.sendFormattedWarning(
        "Vor_FK_FS Sandbox cleanup could not open \"%s\" (ErrorCode=%d); it is left out of the "
        "sandbox size",
        realPath.c_str(), error);
  }

 private:
  CPFilesystemScriptablePlugin::CFileInfoList& mList;
  unsigned long long& mTotal;
};

}  // namespace

void CPFilesystemScriptablePlugin::trimSandbox() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_FS Destructor Adress: %p completed", static_cast<void*>(this));
  CVardelloSandboxPath const rootPath("/");
  if (!rootPath.isValid()) {
    trace.sendFormattedError("Vor_FK_FS Uable to access snadbox to perform possible clenup");
    return;
  }
  CFileInfoList list;
  unsigned long long total = 0;
  // A missing root lists nothing and is not created.
  buildVardelloSandboxFileInfoList(CSandboxDirectory::openRoot(rootPath.getRealPath()), list,
                                   total);
  // A sandbox of exactly the limit is left alone. Each successful round drops one entry, so the
  // loop ends. With a limit of 10 and sizes 6 (oldest), 5 and 4, the total goes from 15 to 9 and
  // one removal is enough.
  while (total > SANDBOX_SIZE_LIMIT) {
    if (!removeOldestFileInEntertainmentSandbox(list, total)) {
      trace.sendFormattedWarning(
          "Vor_FK_FS Unable to cleanup sandbox directory (procedure aborted)");
      return;
    }
  }
}

void CPFilesystemScriptablePlugin::buildVardelloSandboxFileInfoList(CSandboxDirectory const& dir,
                                                                    CFileInfoList& list,
                                                                    unsigned long long& total) {
  CFileInfoCollector collector(list, total);
  dir.walk(collector);
}

// Removes one file per call. The total is summed afresh from the list, whatever value came in. On
// false the list is unchanged: it was empty, or its oldest file was not writable or could not be
// removed.
bool CPFilesystemScriptablePlugin::removeOldestFileInEntertainmentSandbox(
    CFileInfoList& list, unsigned long long& total) {
  CKXTraceScope trace(KX_SCOPE(removeOldestFileInEntertainmentSandbox));
  if (list.empty()) {
    total = 0;
    return false;
  }
  total = list[0].size;
  size_t oldest = 0;
  for (size_t i = 1; i < list.size(); ++i) {
    total += list[i].size;
    // The strict comparison keeps the first of several files with the same time.
    if (list[i].lastModified < list[oldest].lastModified) {
      oldest = i;
    }
  }
  SVardelloSandboxFileInfo const file = list[oldest];
  // The entry opens the file's parent once, and both the access check and the removal go through
  // that descriptor.
  CSandboxEntry const entry(sandboxRoot(), file.path);
  if (!entry.isGranted(KXFileOperations::MODE_WRITE)) {
    trace.sendFormattedWarning(
        "Vor_FK_FS Sandbox size was grater than 10M. Unable to remove eldest file \"%s\" because "
        "it might be used by another process. Sandbox still have size %llu bytes",
        file.path.c_str(), total);
    // The next oldest file is not tried: false makes trimSandbox give up, even if the sandbox is
    // still above the limit.
    return false;
  }
  if (!entry.remove(false)) {
    trace.sendFormattedWarning(
        "Vor_FK_FS Sandbox size was grater than 10M. Failed to remove eldest file \"%s\". Sandbox "
        "still have size %llu bytes",
        file.path.c_str(), total);
    return false;
  }
  // This cannot go below 0, as the sum above includes this file.
  total -= file.size;
  trace.sendFormattedMessage(
      "Vor_FK_FS Sandbox size was grater than 10M. Eldest file \"%s\" was successfully removed. "
      "Now size of sandbox is %llu bytes",
      file.path.c_str(), total);
  // Erased only after the file is gone from disk, so the list never loses a file that still takes
  // space. The index still fits because nothing has changed the list since the search.
  list.erase(static_cast<int>(oldest));
  return true;
}
