/*
 * Manages one heap block with its size, where a null pointer and size 0 go together. Sizes change
 * only through resize, moves and the release of the block, so the constructors and copyTo inherit
 * its zero filling and its failure behaviour.
 */
#include "platform/kx/CKXBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

CKXBuffer::CKXBuffer(unsigned int size) {
  resize(size);
}

CKXBuffer::CKXBuffer(void const* data, unsigned int size) {
  if (data != nullptr && resize(size)) {
    memcpy(mData, data, size);
  }
}

CKXBuffer::CKXBuffer(CKXBuffer const& other) : CKXBuffer(other.mData, other.mSize) {}

CKXBuffer::CKXBuffer(CKXBuffer&& other) noexcept : mData(other.mData), mSize(other.mSize) {
  other.mData = nullptr;
  other.mSize = 0;
}

CKXBuffer& CKXBuffer::operator=(CKXBuffer const& other) {
  if (this != &other) {
    CKXBuffer copy(other);
    // A copy that ran out of memory has size 0. With 8 source bytes, 0 differs from 8 and the old
    // content stays.
    if (copy.mSize == other.mSize) {
      *this = std::move(copy);
    }
  }
  return *this;
}

CKXBuffer& CKXBuffer::operator=(CKXBuffer&& other) noexcept {
  if (this != &other) {
    free(mData);
    mData = other.mData;
    mSize = other.mSize;
    other.mData = nullptr;
    other.mSize = 0;
  }
  return *this;
}

CKXBuffer::~CKXBuffer() {
  free(mData);
}

bool CKXBuffer::resize(unsigned int size) {
  if (size == mSize) {
    return true;
  }
  if (size == 0) {
    free(mData);
    mData = nullptr;
    mSize = 0;
    return true;
  }
  unsigned char* data = static_cast<unsigned char*>(realloc(mData, size));
  // A failed realloc leaves the old block valid, so the members still describe it.
  if (data == nullptr) {
    return false;
  }
  if (size > mSize) {
    memset(data + mSize, 0, size - mSize);
  }
  mData = data;
  mSize = size;
  return true;
}

bool CKXBuffer::copyTo(unsigned int offset, void const* source, unsigned int count) {
  if (count == 0) {
    return true;
  }
  // Written as a subtraction because offset + count could wrap: at offset 0xFFFFFFF0 only 0xF
  // bytes remain, so a count of 0x20 is refused.
  if (source == nullptr || count > 0xFFFFFFFFu - offset) {
    return false;
  }
  // Writing 2 bytes at offset 6 of a 4-byte buffer grows it to 8, and bytes 4 and 5 are zero.
  if (offset + count > mSize && !resize(offset + count)) {
    return false;
  }
  memmove(mData + offset, source, count);
  return true;
}

unsigned int CKXBuffer::copyFrom(unsigned int offset, void* destination, unsigned int count) const {
  if (destination == nullptr || offset >= mSize) {
    return 0;
  }
  unsigned int const available = mSize - offset;
  unsigned int const n = count < available ? count : available;
  memmove(destination, mData + offset, n);
  return n;
}

bool CKXBuffer::operator==(CKXBuffer const& other) const {
  return mSize == other.mSize && (mSize == 0 || memcmp(mData, other.mData, mSize) == 0);
}
