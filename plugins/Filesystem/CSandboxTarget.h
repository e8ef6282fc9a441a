#pragma once

#include "common/SandboxPath/CVardelloSandboxPath.h"
#include "platform/kx/CKXFileStatus.h"
#include "platform/kx/CKXString.h"
#include "platform/kx/CKXTraceScope.h"
#include "plugins/Filesystem/CSandboxEntry.h"

// A path argument of the plugin's methods: resolved by CVardelloSandboxPath and, when valid,
// looked at once below the sandbox root through its CSandboxEntry (links never followed). A
// method's local: it keeps a reference to the given path.
class CSandboxTarget {
 public:
  explicit CSandboxTarget(CKXString const& path);
  CSandboxTarget(CSandboxTarget const&) = delete;
  CSandboxTarget& operator=(CSandboxTarget const&) = delete;

  bool isValid() const { return mSandboxPath.isValid(); }
  // False, after the message kInvalidSandboxPathText with the given path, when not valid.
  bool checkValid(CKXTraceScope const& trace) const;

  CKXString const& getPath() const { return mPath; }
  CKXString const& getRealPath() const { return mEntry.getRealPath(); }
  char const* real() const { return mEntry.getRealPath().c_str(); }
  CSandboxEntry const& getEntry() const { return mEntry; }
  // True when valid and a status was read (getStatus then holds it).
  bool exists() const { return mExists; }
  CKXFileStatus const& getStatus() const { return mStatus; }
  // The regular file opened with `flags` (CSandboxEntry::openFile); -1 for any other type.
  int openRegularFile(int flags) const;

 private:
  CKXString const& mPath;
  CVardelloSandboxPath const mSandboxPath;
  CSandboxEntry const mEntry;
  CKXFileStatus mStatus;
  bool const mExists;
};
