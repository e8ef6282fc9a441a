#pragma once

#include "platform/kx/CKXString.h"

// Test hooks of the sandbox file layer: an access answer of the test's choosing (tests run
// with rights that grant everything), and a step run between a method's checks and its work
// (a race made deterministic). Nothing installs them outside tests.
class ISandboxFileHooks {
 public:
  virtual ~ISandboxFileHooks() = default;
  // The answer to an access check of `path` in `mode` (2 write, 4 read); `granted` is the
  // system's answer.
  virtual bool answerAccess(CKXString const& path, int mode, bool granted) {
    (void)path;
    (void)mode;
    return granted;
  }
  // Runs just before `path` is opened, created, removed or listed.
  virtual void beforeWork(CKXString const& path) { (void)path; }
};

namespace SandboxFileHooks {

// Installs `hooks` (null: none) and returns the ones it replaces. Plugin thread only.
ISandboxFileHooks* install(ISandboxFileHooks* hooks);

bool answerAccess(CKXString const& path, int mode, bool granted);
void beforeWork(CKXString const& path);

}  // namespace SandboxFileHooks
