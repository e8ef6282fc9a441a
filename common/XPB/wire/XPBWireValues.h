#pragma once

#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"

// Scalars, texts and enumerations as the generated serialisers read and write them. The
// encoding itself is the streams'; these give every value one reader and one writer shape,
// (CXPBIStream const&, T&) and (CXPBOStream&, T const&), so lists, maps and structures can
// take any of them as an element function.
namespace XPBWire {

template <typename T>
inline void readBasic(CXPBIStream const& stream, T& target) {
  stream.read(target);
}

template <typename T>
inline void writeBasic(CXPBOStream& stream, T const& value) {
  stream.write(value);
}

// One 32-bit unsigned value. A failed read leaves the target as it was.
template <typename E>
inline void readEnum(CXPBIStream const& stream, E& target) {
  unsigned int value = static_cast<unsigned int>(target);
  stream.read(value);
  target = static_cast<E>(value);
}

template <typename E>
inline void writeEnum(CXPBOStream& stream, E value) {
  stream.write(static_cast<unsigned int>(value));
}

}  // namespace XPBWire
