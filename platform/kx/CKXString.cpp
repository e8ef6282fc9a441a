/*
 * Keeps text as a NUL-terminated heap block with a byte length and a capacity that leaves out the
 * NUL. Lengths are in bytes, while getCharCount and truncate step through UTF-8 sequences.
 * Assignments and constructors from text go through charConstruct, and growth is done by reserve
 * or append. The functions that replace storage set the pointer, length and capacity together, so
 * a failed allocation leaves a consistent string.
 */
#include "platform/kx/CKXString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Length in bytes of the UTF-8 sequence that starts at `p` (at most `remaining` bytes), or
// 1 when no valid sequence starts there.
unsigned int sequenceLength(unsigned char const* p, unsigned int remaining) {
  unsigned char const lead = p[0];
  unsigned int n;
  if (lead < 0x80) {
    // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF, so both
    // fall through to the single-byte case.
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
  } else {
    return 1;
  }
  // A sequence cut off by the end of the text counts byte by byte, which keeps callers from
  // stepping past the end.
  if (n > remaining) {
    return 1;
  }
  for (unsigned int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      return 1;
    }
  }
  return n;
}

}  // namespace

CKXString::CKXString() = default;

CKXString::CKXString(char const* text) {
  if (text != nullptr) {
    charConstruct(text, static_cast<unsigned int>(strlen(text)), 0);
  }
}

CKXString::CKXString(unsigned int capacity) {
  reserve(capacity);
}

CKXString::CKXString(CKXString const& other) {
  charConstruct(other.mData, other.mLength, 0);
}

CKXString::CKXString(CKXString&& other) noexcept
    : mData(other.mData), mLength(other.mLength), mCapacity(other.mCapacity) {
  other.mData = nullptr;
  other.mLength = 0;
  other.mCapacity = 0;
}

CKXString& CKXString::operator=(CKXString const& other) {
  if (this != &other) {
    charConstruct(other.mData, other.mLength, 0);
  }
  return *this;
}

CKXString& CKXString::operator=(CKXString&& other) noexcept {
  if (this != &other) {
    // After the release the members are null and 0, so the swaps leave the other string empty.
    release();
    std::swap(mData, other.mData);
    std::swap(mLength, other.mLength);
    std::swap(mCapacity, other.mCapacity);
  }
  return *this;
}

CKXString& CKXString::operator=(char const* text) {
  if (text == nullptr) {
    truncate(0);
  } else {
    charConstruct(text, static_cast<unsigned int>(strlen(text)), 0);
  }
  return *this;
}

CKXString::~CKXString() {
  release();
}

void CKXString::release() {
  free(mData);
  mData = nullptr;
  mLength = 0;
  mCapacity = 0;
}

bool CKXString::reserve(unsigned int capacity) {
  if (mData != nullptr && capacity <= mCapacity) {
    return true;
  }
  // Adding 1 for the NUL would wrap to 0.
  if (capacity == 0xFFFFFFFFu) {
    return false;
  }
  char* data = static_cast<char*>(realloc(mData, capacity + 1u));
  if (data == nullptr) {
    return false;
  }
  // Fresh storage is terminated at once, so it reads as an empty string.
  if (mData == nullptr) {
    data[0] = '\0';
  }
  mData = data;
  mCapacity = capacity;
  return true;
}

bool CKXString::charConstruct(char const* text, unsigned int length, unsigned int codePage) {
  // A length of 0xFFFFFFFF leaves no room for the NUL.
  if (codePage != 0 || (text == nullptr && length != 0) || length == 0xFFFFFFFFu) {
    return false;
  }
  if (length > mCapacity || mData == nullptr) {
    // Copy before the old storage goes: `text` may point into it.
    char* data = static_cast<char*>(malloc(length + 1u));
    if (data == nullptr) {
      return false;
    }
    if (length != 0) {
      memcpy(data, text, length);
    }
    free(mData);
    mData = data;
    mCapacity = length;
  } else if (length != 0) {
    // The text may be a part of this very string, so the ranges can overlap.
    memmove(mData, text, length);
  }
  mData[length] = '\0';
  mLength = length;
  return true;
}

unsigned int CKXString::getCharCount() const {
  unsigned char const* p = reinterpret_cast<unsigned char const*>(mData);
  unsigned int count = 0;
  for (unsigned int i = 0; i < mLength; ++count) {
    // A stray byte counts as one character, so the loop always advances.
    i += sequenceLength(p + i, mLength - i);
  }
  return count;
}

char* CKXString::getBuffer() {
  // For a string without storage this allocates a single byte for the NUL, so null is returned
  // only when memory runs out.
  return reserve(mCapacity) ? mData : nullptr;
}

bool CKXString::append(CKXString const& other) {
  if (&other == this) {
    CKXString const copy(other);
    return append(copy.mData, copy.mLength);
  }
  return append(other.mData, other.mLength);
}

bool CKXString::append(char const* text, unsigned int length) {
  if (length == 0) {
    return true;
  }
  // Bounds the sum to 0xFFFFFFFE, which leaves room for the NUL and keeps the addition below from
  // wrapping.
  if (text == nullptr || length > 0xFFFFFFFEu - mLength) {
    return false;
  }
  unsigned int const needed = mLength + length;
  if (needed > mCapacity || mData == nullptr) {
    // Grow by half again, so repeated appends stay linear.
    unsigned int grown = mCapacity + mCapacity / 2;
    // From capacity 16 the growth gives 24, which serves a need of 20, while a need of 30 is taken
    // exactly. A sum that wrapped is smaller than the need and is replaced as well.
    if (grown < needed || grown > 0xFFFFFFFEu) {
      grown = needed;
    }
    // `text` may point into this string: copy it before the storage moves.
    char* data = static_cast<char*>(malloc(grown + 1u));
    if (data == nullptr) {
      return false;
    }
    if (mLength != 0) {
      memcpy(data, mData, mLength);
    }
    memcpy(data + mLength, text, length);
    free(mData);
    mData = data;
    mCapacity = grown;
  } else {
    memmove(mData + mLength, text, length);
  }
  mLength = needed;
  mData[mLength] = '\0';
  return true;
}

// Cuts after whole characters: for "é" followed by "ab", a count of 2 keeps 3 bytes. The capacity
// stays, and a count beyond the end changes nothing.
void CKXString::truncate(unsigned int charCount) {
  unsigned char const* p = reinterpret_cast<unsigned char const*>(mData);
  unsigned int i = 0;
  for (unsigned int c = 0; c < charCount && i < mLength; ++c) {
    i += sequenceLength(p + i, mLength - i);
  }
  if (i < mLength) {
    mLength = i;
    mData[i] = '\0';
  }
}

bool CKXString::format(char const* fmt, ...) {
  if (fmt == nullptr) {
    truncate(0);
    return false;
  }
  // Format into separate storage first: the arguments may point into this string.
  char local[512];
  va_list args;
  va_start(args, fmt);
  // The result is the full length without the NUL, even when the output was cut. So 511 bytes fit
  // the local array and 512 need the heap.
  int const n = vsnprintf(local, sizeof local, fmt, args);
  va_end(args);
  if (n < 0) {
    truncate(0);
    return false;
  }
  unsigned int const length = static_cast<unsigned int>(n);
  if (length < sizeof local) {
    return charConstruct(local, length, 0);
  }
  char* data = static_cast<char*>(malloc(length + 1u));
  if (data == nullptr) {
    truncate(0);
    return false;
  }
  // The first pass used up the argument list, so it is started anew.
  va_start(args, fmt);
  vsnprintf(data, length + 1u, fmt, args);
  va_end(args);
  // Released only now, after the last use of the arguments.
  free(mData);
  mData = data;
  mLength = length;
  mCapacity = length;
  return true;
}

int CKXString::compare(CKXString const& other) const {
  unsigned int const common = mLength < other.mLength ? mLength : other.mLength;
  // With nothing in common memcmp is skipped, since either pointer may be null. Bytes compare as
  // unsigned values.
  int const c = common == 0 ? 0 : memcmp(mData, other.mData, common);
  if (c != 0) {
    return c;
  }
  // When one string begins the other, the shorter comes first: "ab" before "abc".
  return mLength < other.mLength ? -1 : (mLength > other.mLength ? 1 : 0);
}

int CKXString::compare(char const* text) const {
  if (text == nullptr) {
    // A null text ranks as an empty one.
    return mLength == 0 ? 0 : 1;
  }
  unsigned int const length = static_cast<unsigned int>(strlen(text));
  unsigned int const common = mLength < length ? mLength : length;
  int const c = common == 0 ? 0 : memcmp(mData, text, common);
  if (c != 0) {
    return c;
  }
  return mLength < length ? -1 : (mLength > length ? 1 : 0);
}
