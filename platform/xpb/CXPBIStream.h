#pragma once

#include <cstring>
#include <type_traits>

#include "platform/xpb/CXPBStreamBase.h"

class CKXString;
class CKXBuffer;

// A received message: three header words and the payload. The read members decode the
// encoding of CXPBOStream. Every read is bounded by the data size; a value that does not fit
// sets ERROR_READ_PAST_END (34), and from then on every read does nothing (a bool target
// still becomes false). Counts are checked against the bytes that remain before anything is
// allocated. Reads change only the read position and the error, so they work on a const
// stream; a stream is used by one thread at a time.
class CXPBIStream : public CXPBStreamBase {
 public:
  CXPBIStream() = default;
  CXPBIStream(CXPBIStream&& other) = default;
  CXPBIStream& operator=(CXPBIStream&& other) = default;
  ~CXPBIStream() = default;

  // Takes a received frame: the header words and a copy of the payload. False (the stream
  // then empty, header words 0) when the frame is shorter than its header or the copy
  // failed.
  bool loadFrame(void const* frame, unsigned int n);

  // 0x202 for valid data, otherwise the reason a request failed.
  unsigned int getResultCode() const { return mResultCode; }
  unsigned int getUpdateId() const { return mUpdateId; }
  // 0 when the message answers no request.
  int getSequenceNr() const { return mSequenceNr; }
  void setHeader(unsigned int resultCode, unsigned int updateId, int sequenceNr) {
    mResultCode = resultCode;
    mUpdateId = updateId;
    mSequenceNr = sequenceNr;
  }

  template <typename T,
            typename std::enable_if<(std::is_arithmetic<T>::value || std::is_enum<T>::value) &&
                                        !std::is_same<T, bool>::value,
                                    int>::type = 0>
  void read(T& target) const {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                  "bus scalars have 1, 2, 4 or 8 bytes");
    unsigned int const n = sizeof(T);
    if (mError != ERROR_NONE) return;
    unsigned long long const position = alignUp(mReadPosition, n);
    if (position + n > mSize) {
      // The position never passes the end of the data.
      mReadPosition = position > mSize ? mSize : static_cast<unsigned int>(position);
      mError = ERROR_READ_PAST_END;
      return;
    }
    std::memcpy(&target, mBuffer + position, n);
    mReadPosition = static_cast<unsigned int>(position) + n;
  }
  void read(bool& target) const {
    int value = 0;
    read<int>(value);
    target = value != 0;
  }
  void read(CKXString& target) const;
  void read(CKXBuffer& target) const;
  void read(void* bytes, unsigned int n) const;

 private:
  unsigned int mResultCode = 0;
  unsigned int mUpdateId = 0;
  int mSequenceNr = 0;
};
