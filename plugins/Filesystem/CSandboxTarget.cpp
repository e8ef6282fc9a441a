/*
 * Ties a path argument to its sandbox entry and a status read once, which later answers rely on.
 */
#include "plugins/Filesystem/CSandboxTarget.h"

#include "plugins/Filesystem/CPFilesystemScriptablePlugin.h"
#include "plugins/Filesystem/FilesystemSupport.h"

// Members are set in the order of their declaration: mExists comes last because getStatus needs
// mEntry and fills mStatus.
CSandboxTarget::CSandboxTarget(CKXString const& path)
    : mPath(path),
      mSandboxPath(path),
      mEntry(CPFilesystemScriptablePlugin::sandboxRoot(), mSandboxPath.getRealPath()),
      mExists(mSandboxPath.isValid() && mEntry.getStatus(mStatus)) {}

bool CSandboxTarget::checkValid(CKXTraceScope const& trace) const {
  if (!isValid()) {
    trace.sendFormattedMessage(kInvalidSandboxPathText, mPath.c_str());
  }
  return isValid();
}

int CSandboxTarget::openRegularFile(int flags) const {
  return mExists && mStatus.isRegularFile() ? mEntry.openFile(flags) : -1;
}
