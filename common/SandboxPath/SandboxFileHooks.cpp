#include "common/SandboxPath/SandboxFileHooks.h"

namespace {

ISandboxFileHooks* sHooks = nullptr;

}  // namespace

namespace SandboxFileHooks {

ISandboxFileHooks* install(ISandboxFileHooks* hooks) {
  ISandboxFileHooks* const previous = sHooks;
  sHooks = hooks;
  return previous;
}

bool answerAccess(CKXString const& path, int mode, bool granted) {
  return sHooks != nullptr ? sHooks->answerAccess(path, mode, granted) : granted;
}

void beforeWork(CKXString const& path) {
  if (sHooks != nullptr) {
    sHooks->beforeWork(path);
  }
}

}  // namespace SandboxFileHooks
