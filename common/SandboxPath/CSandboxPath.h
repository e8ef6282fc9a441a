#pragma once

#include <limits.h>

#include "platform/kx/CKXString.h"

// A page-given sandbox path resolved to a real path below a root directory, or refused.
// Works on text only: nothing on disk is looked at. The path must be absolute; ".."
// components may not climb above the root, and a path with a NUL byte is refused (the
// system would act on the text before the NUL). A path longer than MAX_PATH_BYTES is
// refused at once, before its text is looked at, as one that addresses something outside
// the sandbox. Resolved once, read-only afterwards.
class CSandboxPath {
 public:
  // The longest sandbox path resolved, in bytes: 4 x PATH_MAX (16384 on Linux and QNX),
  // room for "." and ".." components and doubled separators around a real path, which
  // itself stays below PATH_MAX.
  static constexpr unsigned int MAX_PATH_BYTES = 4u * PATH_MAX;

  CSandboxPath(CKXString const& root, CKXString const& path);
  virtual ~CSandboxPath();

  bool isValid() const { return valid; }
  // The root followed by the path's components; empty when the path is not valid.
  CKXString getRealPath() const { return realPath; }

 private:
  CKXString realPath;
  bool valid;
};
