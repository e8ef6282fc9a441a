#pragma once

#include "common/SandboxPath/CSandboxPath.h"

// A sandbox path of the plugins' file store, below FixedPaths::SANDBOX_ROOT.
class CVardelloSandboxPath : public CSandboxPath {
 public:
  explicit CVardelloSandboxPath(CKXString const& path);
  ~CVardelloSandboxPath() override;
};
