#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "containers/TKXSharedPtr.h"
#include "platform/kx/CKXPath.h"
#include "platform/kx/KXCheapAssert.h"
#include "platform/kx/KXMemory.h"
#include "platform/kx/KXSafeDir.h"

namespace KXPrivate {

// Closes a directory stream held by a TKXSharedPtr.
struct CKXDirectoryCloserPolicy {
  static void close(_dir* directory) { tessel_qnx_safe_closedir(directory); }
};

template <typename TPath>
struct TKXPathTraits;

// The text of a path, valid while the path lives unchanged.
template <>
struct TKXPathTraits<CKXPath> {
  static const char* to_const_char_ptr(const CKXPath& path) { return path.c_str(); }
};

}  // namespace KXPrivate

// Entry reading of the directory iterator.
struct CKXDirTraits32 {
  static int readdir_r(_dir* directory, struct dirent* entry, std::uint32_t entrySize,
                       struct dirent** result) {
    return tessel_qnx_safe_readdir_r(directory, entry, entrySize, result);
  }
};

// Walks the entries of one directory, skipping "." and "..". The default-constructed
// iterator is the end; one built on a directory that cannot be opened equals the end at
// once, and so does one whose read fails. Dereferencing gives the entry's name alone.
// Copies share the open stream, which is closed when the last of them lets go.
//
//   TKXBasicDirectoryIterator<CKXPath, CKXDirTraits32> it, end;
//   it = TKXBasicDirectoryIterator<CKXPath, CKXDirTraits32>(directory);
//   for (; it != end; ++it) use(*it);
template <typename TPath, typename TDirTraits>
class TKXBasicDirectoryIterator {
  using Handle = TKXSharedPtr<_dir, KXPrivate::CKXDirectoryCloserPolicy>;
  using PathTraits = KXPrivate::TKXPathTraits<TPath>;

 public:
  TKXBasicDirectoryIterator() : mDirectory(nullptr) {}

  explicit TKXBasicDirectoryIterator(const TPath& directory)
      : mDirectory(tessel_qnx_safe_opendir(PathTraits::to_const_char_ptr(directory))) {
    allocDirentBuffer(
        getDirentBufferSize(pathconf(PathTraits::to_const_char_ptr(directory), _PC_NAME_MAX)));
    if (mDirectory.get() != nullptr) {
      skipDummies();
    }
  }

  // Walks the directory open as `descriptor`, which the iterator takes over (closed with the
  // last copy, or at once when no stream can be opened on it).
  static TKXBasicDirectoryIterator fromDescriptor(int descriptor) {
    const std::uint32_t bufferSize = getDirentBufferSize(fpathconf(descriptor, _PC_NAME_MAX));
    return TKXBasicDirectoryIterator(tessel_qnx_safe_fdopendir(descriptor), bufferSize);
  }

  TKXBasicDirectoryIterator(const TKXBasicDirectoryIterator& other) : mDirectory(other.mDirectory) {
    copyEntryFrom(other);
  }

  TKXBasicDirectoryIterator& operator=(const TKXBasicDirectoryIterator& other) {
    if (this != &other) {
      mDirectory = other.mDirectory;
      copyEntryFrom(other);
    }
    return *this;
  }

  ~TKXBasicDirectoryIterator() { KXMemory::release(mBuffer); }

  TKXBasicDirectoryIterator& operator++() {
    if (mDirectory.get() != nullptr) {
      skipDummies();
    }
    return *this;
  }

  // Iterators on one stream (or on none) are equal when their entries have one name;
  // otherwise only when both are at the end.
  bool operator==(const TKXBasicDirectoryIterator& other) const {
    if (mDirectory.sharesWith(other.mDirectory)) {
      return pathCompare(other.mBuffer, mBuffer) == 0;
    }
    return mCurrent == nullptr && other.mCurrent == nullptr;
  }
  bool operator!=(const TKXBasicDirectoryIterator& other) const { return !(*this == other); }

  TPath operator*() const {
    if (mBuffer == nullptr) {
      doCheapAssert(351, __FILE__);
      return TPath();
    }
    return TPath(mBuffer->d_name);
  }

  TPath* operator->() const {
    if (mBuffer == nullptr) {
      doCheapAssert(266, __FILE__);
      mPathCache = TPath();
    } else {
      mPathCache = TPath(mBuffer->d_name);
    }
    return &mPathCache;
  }

  // Size of the entry buffer in bytes, 0 without one.
  std::uint32_t entryBufferSize() const { return mBufferSize; }

 private:
  TKXBasicDirectoryIterator(_dir* directory, std::uint32_t bufferSize) : mDirectory(directory) {
    allocDirentBuffer(bufferSize);
    if (mDirectory.get() != nullptr) {
      skipDummies();
    }
  }

  // Room for the record and the longest name the file system allows (`nameMax`, from
  // pathconf; 0 or less when unknown).
  static std::uint32_t getDirentBufferSize(long nameMax) {
    if (nameMax > 0 && static_cast<unsigned long>(nameMax) <= UINT32_MAX - 25u) {
      return static_cast<std::uint32_t>(nameMax) + 25u;
    }
    return 1024u;
  }

  // A zero-filled buffer of `size` bytes; none for 0 or when memory runs out.
  void allocDirentBuffer(std::uint32_t size) {
    mBuffer = nullptr;
    mBufferSize = 0;
    if (size == 0) {
      return;
    }
    mBuffer = static_cast<struct dirent*>(KXMemory::allocChecked(size));
    if (mBuffer != nullptr) {
      std::memset(mBuffer, 0, size);
      mBufferSize = size;
    }
  }

  void copyEntryFrom(const TKXBasicDirectoryIterator& other) {
    if (other.mBufferSize == 0) {
      KXMemory::release(mBuffer);
      allocDirentBuffer(0);
    } else {
      if (mBufferSize != other.mBufferSize) {
        KXMemory::release(mBuffer);
        allocDirentBuffer(other.mBufferSize);
      }
      if (mBuffer != nullptr) {
        std::memcpy(mBuffer, other.mBuffer, mBufferSize);
      }
    }
    mCurrent = other.mCurrent != nullptr ? mBuffer : nullptr;
  }

  void skipDummies() {
    for (;;) {
      if (TDirTraits::readdir_r(mDirectory.get(), mBuffer, mBufferSize, &mCurrent) != 0) {
        mCurrent = nullptr;
        return;
      }
      if (mCurrent == nullptr) {
        return;
      }
      const char* name = mCurrent->d_name;
      const bool dummy = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
      if (!dummy) {
        return;
      }
    }
  }

  // strcmp of two names, the length of the one name when only one buffer exists, 0 when
  // neither does.
  static int pathCompare(const struct dirent* a, const struct dirent* b) {
    if (a != nullptr && b != nullptr) {
      return std::strcmp(a->d_name, b->d_name);
    }
    if (a != nullptr) {
      return static_cast<int>(std::strlen(a->d_name));
    }
    if (b != nullptr) {
      return static_cast<int>(std::strlen(b->d_name));
    }
    return 0;
  }

  Handle mDirectory;
  std::uint32_t mBufferSize = 0;
  struct dirent* mBuffer = nullptr;
  struct dirent* mCurrent = nullptr;
  mutable TPath mPathCache;
};
