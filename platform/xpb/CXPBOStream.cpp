/*
 * Appends strings, buffers and raw bytes to a growing message and hands the finished request to
 * the bus. Counted values go out as a scalar count and then raw bytes; if the count fails, the
 * sticky error turns the second write into a no-op. Sending comes last and refuses a stream in
 * error.
 */
#include "platform/xpb/CXPBOStream.h"

#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBBus.h"

CXPBOStream::CXPBOStream() = default;

CXPBOStream::CXPBOStream(CXPBChannel& channel, CXPBTCPSocket* /*socket*/, int /*streamArg*/,
                         XPB::RequestType requestType, XPB::Command command, unsigned int updateId,
                         SPartyID const& /*source*/, SPartyID const& /*target*/, int /*flags*/)
    : mChannel(&channel), mRequestType(requestType), mCommand(command), mUpdateId(updateId) {}

bool CXPBOStream::grow(unsigned long long needed) {
  // Without the range test the cast would cut 0x100000010 down to 16 and report room that is not
  // there.
  if (needed > 0xFFFFFFFFull || setCapacity(static_cast<unsigned int>(needed)) == 0) {
    mError = ERROR_NO_MEMORY;
    return false;
  }
  return true;
}

void CXPBOStream::write(void const* bytes, unsigned int n) {
  if (mError != ERROR_NONE || n == 0) return;
  if (bytes == nullptr) {
    mError = ERROR_INVALID_ARGUMENT;
    return;
  }
  if (!ensureRoom(n)) return;
  std::memcpy(mBuffer + mSize, bytes, n);
  mSize += n;
}

void CXPBOStream::write(CKXString const& value) {
  unsigned int const length = value.getByteLength();
  if (length == 0) {
    write<int>(0);
    return;
  }
  // length + 1 would wrap to 0, the encoding of an empty string.
  if (length == 0xFFFFFFFFu) {
    setError(ERROR_NO_MEMORY);
    return;
  }
  write<unsigned int>(length + 1);
  write(value.c_str(), length + 1);
}

void CXPBOStream::write(CKXBuffer const& value) {
  unsigned int const count = value.getSize();
  write<unsigned int>(count);
  if (count != 0) write(value.getData(), count);
}

int CXPBOStream::send(int /*sequenceNr*/) {
  // Reset first, so a failed send does not leave an earlier number behind.
  mSequenceNr = -1;
  if (mChannel == nullptr || mError != ERROR_NONE) return -1;
  mSequenceNr = CXPBBus::sendRequest(mChannel->getClient(), *this);
  return mSequenceNr;
}
