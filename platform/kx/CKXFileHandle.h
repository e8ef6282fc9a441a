#pragma once

#include "platform/kx/CKXString.h"

// An open file. Flags are open(2) flags (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ...);
// a created file gets mode 0666 before the umask. The destructor closes it.
class CKXFileHandle {
 public:
  CKXFileHandle(CKXString const& path, int flags);
  // Takes over an open descriptor (-1: none), which the destructor closes.
  explicit CKXFileHandle(int descriptor) : mDescriptor(descriptor < 0 ? -1 : descriptor) {}
  ~CKXFileHandle();
  CKXFileHandle(CKXFileHandle const&) = delete;
  CKXFileHandle& operator=(CKXFileHandle const&) = delete;

  // -1 when the open failed.
  int getDescriptor() const { return mDescriptor; }
  bool isOpen() const { return mDescriptor >= 0; }

  // Up to `count` bytes, waiting at most `timeoutMs` for the file to become ready
  // (timeoutMs < 0: no limit). Returns the bytes moved; 0 at the end of the file, or on a
  // time-out with KXOperatingSystem::getLastError() == ETIMEDOUT; -1 on failure.
  int read(void* buffer, unsigned int count, int timeoutMs);
  int write(void const* buffer, unsigned int count, int timeoutMs);

 private:
  int mDescriptor;
};
