#pragma once

#include <cstring>
#include <vector>

#include "common/XPB/wire/tests/XPBWireTestStreams.h"

// Hand-written payload pieces beyond the 32-bit words of XPBWireTestStreams.h.
inline std::vector<unsigned char> byte(unsigned char value) {
  return {value};
}

inline std::vector<unsigned char> zeros(unsigned int n) {
  return std::vector<unsigned char>(n, 0);
}

inline std::vector<unsigned char> le16(unsigned short value) {
  return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
}

inline std::vector<unsigned char> le64(unsigned long long value) {
  std::vector<unsigned char> bytes;
  for (int shift = 0; shift < 64; shift += 8)
    bytes.push_back(static_cast<unsigned char>(value >> shift));
  return bytes;
}

inline std::vector<unsigned char> f32(float value) {
  unsigned int bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return le32(bits);
}

inline std::vector<unsigned char> f64(double value) {
  unsigned long long bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return le64(bits);
}

// A string as the bus carries it: its length with the NUL, the characters, the NUL, and the
// `padding` zero bytes that the caller knows will follow before the next aligned value.
inline std::vector<unsigned char> text(char const* characters, unsigned int padding) {
  unsigned int const n = static_cast<unsigned int>(std::strlen(characters));
  std::vector<unsigned char> bytes = le32(n == 0 ? 0 : n + 1);
  bytes.reserve(bytes.size() + n + 1 + padding);
  if (n != 0) bytes.insert(bytes.end(), characters, characters + n + 1);
  bytes.insert(bytes.end(), padding, 0);
  return bytes;
}
