#pragma once

// State shared by the bus streams: the bytes of one message, their count, the read position
// and a sticky error word. Positions and alignment count from the first data byte. An input
// stream's capacity equals its data size, so no read can reach past the data.
class CXPBStreamBase {
 public:
  static constexpr int ERROR_NONE = 0;
  static constexpr int ERROR_NO_MEMORY = 12;         // a write could not grow the stream
  static constexpr int ERROR_INVALID_ARGUMENT = 22;  // a write of bytes from a null pointer
  static constexpr int ERROR_READ_PAST_END = 34;     // a value did not fit in the data that remain

  // Largest buffer a stream grows to unless setCapacityLimit says otherwise.
  static constexpr unsigned int DEFAULT_CAPACITY_LIMIT = 64u * 1024u * 1024u;

  CXPBStreamBase(CXPBStreamBase const&) = delete;
  CXPBStreamBase& operator=(CXPBStreamBase const&) = delete;

  // Makes room for at least n bytes, keeping the data. Returns the new capacity, or 0 when
  // n is above the capacity limit or memory ran out (the stream is then unchanged).
  unsigned int setCapacity(unsigned int n);

  // Makes a copy of n bytes the stream's data, read from the start: size and capacity n,
  // read position 0, error cleared. Returns n, or 0 with ERROR_NO_MEMORY set and no data
  // when n is above the capacity limit or the copy could not be made.
  unsigned int load(void const* data, unsigned int n);

  // Drops the data and clears the error; the buffer is kept for reuse.
  void clear();

  void setCapacityLimit(unsigned int limit) { mCapacityLimit = limit; }
  unsigned int getCapacityLimit() const { return mCapacityLimit; }

  // Null while the stream holds no data.
  unsigned char const* getData() const { return mSize != 0 ? mBuffer : nullptr; }
  unsigned int getSize() const { return mSize; }
  unsigned int getCapacity() const { return mCapacity; }
  unsigned int getReadPosition() const { return mReadPosition; }
  unsigned int getRemaining() const { return mSize - mReadPosition; }

  int getError() const { return mError; }
  bool isGood() const { return mError == ERROR_NONE; }
  // Sets the error word unless one is already set (the first error stays).
  void setError(int error) const {
    if (mError == ERROR_NONE) mError = error;
  }

 protected:
  CXPBStreamBase() = default;
  // A moved-from stream is empty.
  CXPBStreamBase(CXPBStreamBase&& other) noexcept;
  CXPBStreamBase& operator=(CXPBStreamBase&& other) noexcept;
  ~CXPBStreamBase();

  // The next multiple of n (a power of two) at or above position.
  static unsigned long long alignUp(unsigned long long position, unsigned int n) {
    return (position + (n - 1)) & ~static_cast<unsigned long long>(n - 1);
  }

  unsigned char* mBuffer = nullptr;
  unsigned int mCapacity = 0;
  unsigned int mSize = 0;
  unsigned int mCapacityLimit = DEFAULT_CAPACITY_LIMIT;
  // Reads change only the position and the error, so they work on a const stream.
  mutable unsigned int mReadPosition = 0;
  mutable int mError = ERROR_NONE;
};
