#pragma once

#include "platform/kx/CKXString.h"

// A page-given sandbox path resolved to a real path below a root directory, or refused.
// Works on text only: nothing on disk is looked at. The path must be absolute; ".."
// components may not climb above the root, and a path with a NUL byte is refused (the
// system would act on the text before the NUL). Resolved once, read-only afterwards.
class CSandboxPath {
 public:
  CSandboxPath(CKXString const& root, CKXString const& path);
  virtual ~CSandboxPath();

  bool isValid() const { return valid; }
  // The root followed by the path's components; empty when the path is not valid.
  CKXString getRealPath() const { return realPath; }

 private:
  CKXString realPath;
  bool valid;
};
