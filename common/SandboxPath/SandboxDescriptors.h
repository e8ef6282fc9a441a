#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// Descriptor steps shared by the sandbox directory's files (not for other users).
namespace SandboxDescriptors {

// A directory opened below another: never through a link, never blocking.
int const kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// close() that keeps errno: a failure before it is what the caller reports.
inline void closeKeepingError(int descriptor) {
  int const error = errno;
  ::close(descriptor);
  errno = error;
}

// openat() again after an interruption.
inline int openAt(int directory, char const* name, int flags, mode_t mode) {
  int descriptor;
  do {
    descriptor = openat(directory, name, flags, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

}  // namespace SandboxDescriptors
