#pragma once

#include <initializer_list>
#include <vector>

#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"

// Bytes written by hand, as a loaded input stream, and the bytes of an output stream.
inline void loadBytes(CXPBIStream& stream, std::vector<unsigned char> const& bytes) {
  stream.load(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

inline std::vector<unsigned char> bytesOf(CXPBOStream const& stream) {
  unsigned char const* data = stream.getData();
  return data == nullptr ? std::vector<unsigned char>()
                         : std::vector<unsigned char>(data, data + stream.getSize());
}

// The little-endian bytes of a 32-bit value.
inline std::vector<unsigned char> le32(unsigned int value) {
  return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

inline std::vector<unsigned char> concat(std::initializer_list<std::vector<unsigned char>> parts) {
  std::vector<unsigned char> all;
  for (auto const& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
