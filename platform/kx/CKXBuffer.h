#pragma once

// Owned, zero-initialised bytes. Copies never share storage, so a copy may be released on
// any thread. When memory runs out the buffer keeps size 0 (or its old size for resize).

class CKXBuffer {
 public:
  CKXBuffer() = default;
  explicit CKXBuffer(unsigned int size);
  CKXBuffer(void const* data, unsigned int size);
  CKXBuffer(CKXBuffer const& other);
  CKXBuffer(CKXBuffer&& other) noexcept;
  CKXBuffer& operator=(CKXBuffer const& other);
  CKXBuffer& operator=(CKXBuffer&& other) noexcept;
  ~CKXBuffer();

  unsigned int getSize() const { return mSize; }
  // Null while the size is 0.
  unsigned char* getData() { return mData; }
  unsigned char const* getData() const { return mData; }

  // Keeps the first bytes; new bytes are zero. False (size unchanged) when memory runs out.
  bool resize(unsigned int size);
  // Writes `count` bytes at `offset`, growing the buffer to offset + count when shorter.
  bool copyTo(unsigned int offset, void const* source, unsigned int count);
  // Reads up to `count` bytes from `offset`; returns how many were available and copied.
  unsigned int copyFrom(unsigned int offset, void* destination, unsigned int count) const;

  bool operator==(CKXBuffer const& other) const;
  bool operator!=(CKXBuffer const& other) const { return !(*this == other); }

 private:
  unsigned char* mData = nullptr;
  unsigned int mSize = 0;
};
