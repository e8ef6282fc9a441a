#pragma once

// Header words of the frames that travel on the in-process bus, as little-endian 32-bit
// words in front of the payload.
//   message (service to client): result code, update id, bus sequence number
//   request (client to service): request type, command, update id, bus sequence number
namespace XPBFrame {

constexpr unsigned int MESSAGE_HEADER_SIZE = 12;

struct SMessageHeader {
  unsigned int resultCode = 0;
  unsigned int updateId = 0;
  int sequenceNr = 0;
};

inline void putWord(unsigned char* out, unsigned int value) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
  out[2] = static_cast<unsigned char>(value >> 16);
  out[3] = static_cast<unsigned char>(value >> 24);
}

inline unsigned int getWord(unsigned char const* in) {
  return static_cast<unsigned int>(in[0]) | (static_cast<unsigned int>(in[1]) << 8) |
         (static_cast<unsigned int>(in[2]) << 16) | (static_cast<unsigned int>(in[3]) << 24);
}

// Writes MESSAGE_HEADER_SIZE bytes.
inline void writeMessageHeader(unsigned char* out, SMessageHeader const& header) {
  putWord(out, header.resultCode);
  putWord(out + 4, header.updateId);
  putWord(out + 8, static_cast<unsigned int>(header.sequenceNr));
}

// False when the frame is shorter than the header.
inline bool readMessageHeader(unsigned char const* frame, unsigned int n, SMessageHeader& header) {
  if (frame == nullptr || n < MESSAGE_HEADER_SIZE) return false;
  header.resultCode = getWord(frame);
  header.updateId = getWord(frame + 4);
  header.sequenceNr = static_cast<int>(getWord(frame + 8));
  return true;
}

}  // namespace XPBFrame
