/*
 * Manages the single heap buffer beneath the bus streams. Writers enlarge it step by step through
 * setCapacity(), while load() fits it exactly to the received data. Moving passes the block on and
 * leaves the source empty, so each block has one owner to free it.
 */
#include "platform/xpb/CXPBStreamBase.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
unsigned int const kFirstCapacity = 64;
}

CXPBStreamBase::~CXPBStreamBase() {
  std::free(mBuffer);
}

CXPBStreamBase::CXPBStreamBase(CXPBStreamBase&& other) noexcept {
  *this = std::move(other);
}

CXPBStreamBase& CXPBStreamBase::operator=(CXPBStreamBase&& other) noexcept {
  // Without this test a self-move would free the buffer and then keep the dangling pointer.
  if (this == &other) return *this;
  std::free(mBuffer);
  mBuffer = other.mBuffer;
  mCapacity = other.mCapacity;
  mSize = other.mSize;
  mCapacityLimit = other.mCapacityLimit;
  mReadPosition = other.mReadPosition;
  mError = other.mError;
  other.mBuffer = nullptr;
  other.mCapacity = 0;
  other.mSize = 0;
  other.mReadPosition = 0;
  other.mError = ERROR_NONE;
  return *this;
}

unsigned int CXPBStreamBase::setCapacity(unsigned int n) {
  if (n <= mCapacity) return mCapacity;
  if (n > mCapacityLimit) return 0;
  // Grow geometrically so a message built value by value costs few reallocations.
  unsigned long long wanted = static_cast<unsigned long long>(mCapacity) * 2;
  // From capacity 0, n = 8 gives 64; from 64, n = 65 gives 128 and n = 200 gives 200.
  if (wanted < kFirstCapacity) wanted = kFirstCapacity;
  if (wanted < n) wanted = n;
  // Doubling may overshoot the limit, but n was checked against it, so the capped size still holds
  // n.
  if (wanted > mCapacityLimit) wanted = mCapacityLimit;
  void* grown = std::realloc(mBuffer, static_cast<size_t>(wanted));
  // A failed realloc keeps the old block, so mBuffer is overwritten only after this test.
  if (grown == nullptr) return 0;
  mBuffer = static_cast<unsigned char*>(grown);
  mCapacity = static_cast<unsigned int>(wanted);
  return mCapacity;
}

unsigned int CXPBStreamBase::load(void const* data, unsigned int n) {
  // Reset before any check, so each failure below leaves a stream without data.
  mSize = 0;
  mReadPosition = 0;
  mError = ERROR_NONE;
  if (n == 0) {
    std::free(mBuffer);
    mBuffer = nullptr;
    mCapacity = 0;
    return 0;
  }
  if (data == nullptr) {
    mError = ERROR_INVALID_ARGUMENT;
    return 0;
  }
  if (n > mCapacityLimit) {
    mError = ERROR_NO_MEMORY;
    return 0;
  }
  // The capacity becomes exactly the data size: nothing behind the data is readable.
  if (n != mCapacity) {
    void* fitted = std::realloc(mBuffer, n);
    if (fitted == nullptr) {
      mError = ERROR_NO_MEMORY;
      return 0;
    }
    mBuffer = static_cast<unsigned char*>(fitted);
    mCapacity = n;
  }
  std::memmove(mBuffer, data, n);
  mSize = n;
  return n;
}

void CXPBStreamBase::clear() {
  mSize = 0;
  mReadPosition = 0;
  mError = ERROR_NONE;
}
