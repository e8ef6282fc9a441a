/*
 * Opens a file and moves bytes through its descriptor with a bounded wait. Both read and write
 * first check their arguments, then poll for readiness, and only then make a single system call,
 * so fewer bytes than asked for may be moved. Failures are told through errno.
 */
#include "platform/kx/CKXFileHandle.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include "platform/kx/KXFileOperations.h"

namespace {

// 1 when ready, 0 after the time-out (errno ETIMEDOUT), -1 on failure.
int waitReady(int descriptor, short events, int timeoutMs) {
  pollfd entry;
  entry.fd = descriptor;
  entry.events = events;
  entry.revents = 0;
  int result;
  do {
    result = poll(&entry, 1, timeoutMs < 0 ? -1 : timeoutMs);
  } while (result < 0 && errno == EINTR);
  if (result == 0) {
    // When poll runs out of time it sets no errno, and the 0 returned alone would look like the
    // end of the file.
    errno = ETIMEDOUT;
  }
  // Hang-ups and errors on the descriptor also count as ready; the read or write that follows then
  // reports them.
  return result < 0 ? -1 : (result == 0 ? 0 : 1);
}

unsigned int clampCount(unsigned int count) {
  // Keeps the byte count within the int that read and write return.
  return count > static_cast<unsigned int>(INT_MAX) ? static_cast<unsigned int>(INT_MAX) : count;
}

}  // namespace

CKXFileHandle::CKXFileHandle(CKXString const& path, int flags) : mDescriptor(-1) {
  if (KXFileOperations::isUsablePath(path)) {
    do {
      // O_CLOEXEC keeps the descriptor from leaking into programs started by exec.
      mDescriptor = open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (mDescriptor < 0 && errno == EINTR);
  } else {
    errno = EINVAL;
  }
}

CKXFileHandle::~CKXFileHandle() {
  if (mDescriptor >= 0) {
    close(mDescriptor);
  }
}

int CKXFileHandle::read(void* buffer, unsigned int count, int timeoutMs) {
  if (mDescriptor < 0 || (buffer == nullptr && count != 0)) {
    errno = mDescriptor < 0 ? EBADF : EINVAL;
    return -1;
  }
  int const ready = waitReady(mDescriptor, POLLIN, timeoutMs);
  if (ready <= 0) {
    return ready;
  }
  ssize_t result;
  do {
    result = ::read(mDescriptor, buffer, clampCount(count));
  } while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}

int CKXFileHandle::write(void const* buffer, unsigned int count, int timeoutMs) {
  if (mDescriptor < 0 || (buffer == nullptr && count != 0)) {
    errno = mDescriptor < 0 ? EBADF : EINVAL;
    return -1;
  }
  int const ready = waitReady(mDescriptor, POLLOUT, timeoutMs);
  if (ready <= 0) {
    return ready;
  }
  ssize_t result;
  do {
    result = ::write(mDescriptor, buffer, clampCount(count));
  } while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}
