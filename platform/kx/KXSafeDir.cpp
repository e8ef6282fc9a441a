/*
 * Wraps a DIR stream in a heap-allocated _dir and copies entries out of it into caller buffers.
 * The opening functions return null and set errno, while reading and closing return the error
 * number directly. Each opened _dir must go to tessel_qnx_safe_closedir, which frees both stream
 * and wrapper. The two atomics hold a simulated read failure shared by all streams.
 */
#include "platform/kx/KXSafeDir.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

struct _dir {
  DIR* stream;
};

namespace {

std::atomic<int> gInjectedError{0};
std::atomic<unsigned int> gReadsBeforeError{0};

// The injected error number when this read is to fail, otherwise 0.
int takeInjectedError() {
  if (gInjectedError.load(std::memory_order_acquire) == 0) {
    return 0;
  }
  unsigned int reads = gReadsBeforeError.load(std::memory_order_acquire);
  while (reads > 0) {
    // A failed exchange reloads `reads`, so the loop tries again with the current count. With a
    // count of 2, two reads pass and the third takes the error.
    if (gReadsBeforeError.compare_exchange_weak(reads, reads - 1)) {
      return 0;
    }
  }
  // The exchange hands the error to one thread only; a racing thread gets 0.
  return gInjectedError.exchange(0);
}

}  // namespace

_dir* tessel_qnx_safe_opendir(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  DIR* stream = opendir(path);
  if (stream == nullptr) {
    return nullptr;
  }
  _dir* dir = new (std::nothrow) _dir{stream};
  if (dir == nullptr) {
    closedir(stream);
    errno = ENOMEM;
  }
  return dir;
}

_dir* tessel_qnx_safe_fdopendir(int descriptor) {
  DIR* stream = descriptor >= 0 ? fdopendir(descriptor) : nullptr;
  if (stream == nullptr) {
    // Saved first, because close may overwrite errno.
    int const error = descriptor >= 0 ? errno : EBADF;
    if (descriptor >= 0) {
      close(descriptor);
    }
    errno = error;
    return nullptr;
  }
  _dir* dir = new (std::nothrow) _dir{stream};
  if (dir == nullptr) {
    closedir(stream);
    errno = ENOMEM;
  }
  return dir;
}

int tessel_qnx_safe_readdir_r(_dir* dir, struct dirent* entry, std::size_t entrySize,
                              struct dirent** result) {
  // Cleared ahead of the checks, so every failure leaves it null.
  if (result != nullptr) {
    *result = nullptr;
  }
  const std::size_t header = offsetof(struct dirent, d_name);
  if (dir == nullptr || entry == nullptr || result == nullptr || entrySize <= header) {
    return EINVAL;
  }
  if (const int injected = takeInjectedError()) {
    return injected;
  }
  // readdir returns null both at the end and on an error; only errno, zeroed beforehand, tells
  // them apart.
  errno = 0;
  const struct dirent* next = readdir(dir->stream);
  if (next == nullptr) {
    return errno;
  }
  const std::size_t nameLength = std::strlen(next->d_name);
  // Keeps room for the NUL: with 4 bytes after the header "abc" fits and "abcd" does not. The
  // refused entry has been read already, so the next call moves past it.
  if (nameLength >= entrySize - header) {
    return ENAMETOOLONG;
  }
  char* target = reinterpret_cast<char*>(entry);
  std::memcpy(target, next, header);
  std::memcpy(target + header, next->d_name, nameLength + 1);
  *result = entry;
  return 0;
}

int tessel_qnx_safe_closedir(_dir* dir) {
  if (dir == nullptr) {
    return EINVAL;
  }
  const int closed = closedir(dir->stream);
  const int error = closed == 0 ? 0 : errno;
  delete dir;
  return error;
}

namespace KXSafeDir {

void injectReadError(int errorNumber, unsigned int readsBefore) {
  // Disarmed first and armed last, so a reader that sees the new error number also sees its count.
  gInjectedError.store(0, std::memory_order_release);
  gReadsBeforeError.store(readsBefore, std::memory_order_release);
  gInjectedError.store(errorNumber, std::memory_order_release);
}

}  // namespace KXSafeDir
