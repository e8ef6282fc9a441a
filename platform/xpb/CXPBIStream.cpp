/*
 * Splits a received frame into header words and payload, then decodes strings, buffers and raw
 * bytes from it. Counted values take two steps: the count through the scalar read, then that many
 * bytes behind it. The read position stays at or below the size, so the subtraction that gives the
 * remaining bytes cannot wrap.
 */
#include "platform/xpb/CXPBIStream.h"

#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/XPBFrame.h"

bool CXPBIStream::loadFrame(void const* frame, unsigned int n) {
  XPBFrame::SMessageHeader header;
  if (!XPBFrame::readMessageHeader(static_cast<unsigned char const*>(frame), n, header)) {
    setHeader(0, 0, 0);
    load(nullptr, 0);
    return false;
  }
  setHeader(header.resultCode, header.updateId, header.sequenceNr);
  unsigned int const payloadSize = n - XPBFrame::MESSAGE_HEADER_SIZE;
  if (payloadSize == 0) {
    load(nullptr, 0);
    return true;
  }
  return load(static_cast<unsigned char const*>(frame) + XPBFrame::MESSAGE_HEADER_SIZE,
              payloadSize) == payloadSize;
}

void CXPBIStream::read(void* bytes, unsigned int n) const {
  if (mError != ERROR_NONE) return;
  // With 10 bytes and position 6, n = 5 exceeds the 4 left: the error is set, target and position
  // stay unchanged.
  if (n > mSize - mReadPosition) {
    mError = ERROR_READ_PAST_END;
    return;
  }
  if (n == 0) return;
  std::memcpy(bytes, mBuffer + mReadPosition, n);
  mReadPosition += n;
}

void CXPBIStream::read(CKXString& target) const {
  if (mError != ERROR_NONE) return;
  unsigned int count = 0;
  // A failed read leaves count at 0, so the branch below also clears the target when the count
  // itself is cut off.
  read<unsigned int>(count);
  if (count == 0) {
    target.clear();
    return;
  }
  // The count is checked before anything is allocated.
  if (count > mSize - mReadPosition) {
    mError = ERROR_READ_PAST_END;
    target.clear();
    return;
  }
  // The last byte is the terminator and is not taken.
  if (!target.charConstruct(reinterpret_cast<char const*>(mBuffer + mReadPosition), count - 1, 0)) {
    setError(ERROR_NO_MEMORY);
    target.clear();
    return;
  }
  // "abc" arrives as count 4: three characters are taken, the position moves by four.
  mReadPosition += count;
}

void CXPBIStream::read(CKXBuffer& target) const {
  if (mError != ERROR_NONE) return;
  int count = 0;
  read<int>(count);
  if (count <= 0) {
    target.resize(0);
    return;
  }
  unsigned int const n = static_cast<unsigned int>(count);
  if (n > mSize - mReadPosition) {
    mError = ERROR_READ_PAST_END;
    target.resize(0);
    return;
  }
  // Built aside, so the target is replaced only after the size check.
  CKXBuffer bytes(mBuffer + mReadPosition, n);
  if (bytes.getSize() != n) {
    setError(ERROR_NO_MEMORY);
    target.resize(0);
    return;
  }
  target = static_cast<CKXBuffer&&>(bytes);
  mReadPosition += n;
}
