// Fuzzes the bus stream readers. Input: one byte n, then n operation bytes, then the
// message. Each operation reads one value the way a decoder would; afterwards the stream
// must still stand inside its data. Every public reader of the interfaces then reads the
// message on a stream of its own. The whole input is also taken as a received frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "interfaces/XPBPublicReaders.h"
#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBIStream.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

template <class T>
void readScalar(CXPBIStream const& in) {
  T v = 0;
  in.read(v);
}

void readOne(CXPBIStream const& in, unsigned char op) {
  switch (op % 11) {
    case 0:
      readScalar<unsigned char>(in);
      break;
    case 1:
      readScalar<short>(in);
      break;
    case 2:
      readScalar<unsigned short>(in);
      break;
    case 3:
      readScalar<int>(in);
      break;
    case 4:
      readScalar<unsigned int>(in);
      break;
    case 5:
      readScalar<unsigned long long>(in);
      break;
    case 6:
      readScalar<double>(in);
      break;
    case 7: {
      bool v = true;
      in.read(v);
      if (!in.isGood()) check(!v);
      break;
    }
    case 8: {
      CKXString v;
      unsigned int const before = in.getRemaining();
      in.read(v);
      check(v.getByteLength() <= before);
      break;
    }
    case 9: {
      CKXBuffer v;
      unsigned int const before = in.getRemaining();
      in.read(v);
      check(v.getSize() <= before);
      break;
    }
    default: {
      unsigned char raw[16];
      in.read(raw, op >> 4);
      break;
    }
  }
  check(in.getReadPosition() <= in.getSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size == 0 || size > 0xFFFFu) return 0;
  size_t const ops = data[0] % 32u;
  if (1 + ops > size) return 0;
  unsigned char const* program = data + 1;
  unsigned char const* message = data + 1 + ops;
  unsigned int const messageSize = static_cast<unsigned int>(size - 1 - ops);

  CXPBIStream in;
  in.load(message, messageSize);
  for (size_t i = 0; i < ops; ++i) {
    int const errorBefore = in.getError();
    unsigned int const positionBefore = in.getReadPosition();
    readOne(in, program[i]);
    // Once in error, nothing moves.
    if (errorBefore != 0) check(in.getReadPosition() == positionBefore);
  }

  for (unsigned int k = 0; k < kXPBPublicReaderCount; ++k) {
    CXPBIStream typed;
    typed.load(message, messageSize);
    kXPBPublicReaders[k].readAll(typed);
    check(typed.getReadPosition() <= typed.getSize());
  }

  CXPBIStream frame;
  if (frame.loadFrame(data, static_cast<unsigned int>(size))) {
    for (size_t i = 0; i < ops; ++i) readOne(frame, program[i]);
  }
  return 0;
}
