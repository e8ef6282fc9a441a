#pragma once

#include <cstring>
#include <type_traits>

#include "platform/xpb/CXPBStreamBase.h"
#include "platform/xpb/XPBChannel.h"
#include "platform/xpb/XPBTypes.h"

class CKXString;
class CKXBuffer;

// A message under construction. A request stream is built by a proxy for one request and
// sent with send(-1); a payload stream (default constructor) only collects bytes, for the
// service side and for tests.
//
// Encoding, little-endian on the target: a scalar of 2, 4 or 8 bytes is aligned to its own
// size (skipped bytes are zero), single bytes and raw bytes are not aligned; bool is an int
// 0 or 1; a string is the unsigned int length + 1 and the bytes with their NUL (the empty
// string is the unsigned int 0 alone); a buffer is the unsigned int count and the bytes.
// A write that cannot grow the stream sets ERROR_NO_MEMORY; a stream in error takes no
// further value and is never sent.
class CXPBOStream : public CXPBStreamBase {
 public:
  CXPBOStream();
  // A request of `updateId` (the method id) from the client that owns `channel`. `socket`,
  // `streamArg`, the parties and `flags` are carried for the bus; the in-process bus routes
  // by the channel alone.
  CXPBOStream(CXPBChannel& channel, CXPBTCPSocket* socket, int streamArg,
              XPB::RequestType requestType, XPB::Command command, unsigned int updateId,
              SPartyID const& source, SPartyID const& target, int flags);
  CXPBOStream(CXPBOStream&& other) = default;
  CXPBOStream& operator=(CXPBOStream&& other) = default;
  ~CXPBOStream() = default;

  template <typename T,
            typename std::enable_if<(std::is_arithmetic<T>::value || std::is_enum<T>::value) &&
                                        !std::is_same<T, bool>::value,
                                    int>::type = 0>
  void write(T const& value) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                  "bus scalars have 1, 2, 4 or 8 bytes");
    unsigned int const n = sizeof(T);
    if (mError != ERROR_NONE || !ensureRoom(n == 1 ? 2u : 2u * n)) return;
    unsigned int const position = static_cast<unsigned int>(alignUp(mSize, n));
    for (unsigned int gap = mSize; gap < position; ++gap) mBuffer[gap] = 0;
    std::memcpy(mBuffer + position, &value, n);
    mSize = position + n;
  }
  void write(bool value) { write<int>(value ? 1 : 0); }
  void write(CKXString const& value);
  void write(CKXBuffer const& value);
  void write(void const* bytes, unsigned int n);

  // Sends the request: `sequenceNr` -1 draws a new bus sequence number (never 0). Returns
  // that number, also kept in getSequenceNr(), or -1 when nothing was sent: a payload
  // stream, a stream in error, a client that is not added or whose service is not up.
  int send(int sequenceNr);

  int getSequenceNr() const { return mSequenceNr; }
  unsigned int getUpdateId() const { return mUpdateId; }
  XPB::RequestType getRequestType() const { return mRequestType; }
  XPB::Command getCommand() const { return mCommand; }

 private:
  // True when `extra` more bytes fit below the capacity, growing the stream if needed;
  // otherwise sets ERROR_NO_MEMORY.
  bool ensureRoom(unsigned int extra) {
    unsigned long long const needed = static_cast<unsigned long long>(mSize) + extra;
    if (needed < mCapacity) return true;
    return grow(needed);
  }
  bool grow(unsigned long long needed);

  CXPBChannel* mChannel = nullptr;
  XPB::RequestType mRequestType = XPB::REQUEST_TYPE_REQUEST;
  XPB::Command mCommand = XPB::COMMAND_INVOKE;
  unsigned int mUpdateId = 0;
  int mSequenceNr = -1;
};
