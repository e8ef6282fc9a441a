#include "common/SandboxPath/CVardelloSandboxPath.h"

#include "common/FixedPaths/FixedPaths.h"

CVardelloSandboxPath::CVardelloSandboxPath(CKXString const& path)
    : CSandboxPath(FixedPaths::SANDBOX_ROOT, path) {}

CVardelloSandboxPath::~CVardelloSandboxPath() = default;
