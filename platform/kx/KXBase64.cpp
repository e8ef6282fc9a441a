/*
 * Converts between bytes and Base64 text in caller-owned buffers, without allocating. The encoder
 * sizes its output through encodedSize and refuses the job before it writes, while the decoder
 * takes what it can and stops at the first obstacle. The decoder and isWellFormed share the same
 * helpers for classifying characters, so they agree on the alphabet and on white space.
 */
#include "platform/kx/KXBase64.h"

namespace {

char const kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a Base64 character; -1 outside the alphabet.
int valueOf(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  if (c == '+') {
    return 62;
  }
  if (c == '/') {
    return 63;
  }
  return -1;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

namespace KXBase64 {

unsigned int encodedSize(unsigned int inputLength) {
  // Computed in 64 bits, as adding 2 to the largest length would wrap in 32. For 5 bytes: (5 + 2)
  // / 3 = 2 groups, so 8 characters and the NUL make 9.
  unsigned long long const size =
      (static_cast<unsigned long long>(inputLength) + 2u) / 3u * 4u + 1u;
  return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned int>(size);
}

int encode(void const* input, unsigned int inputLength, char* output, unsigned int outputSize) {
  unsigned int const needed = encodedSize(inputLength);
  // The text length must also fit the int result; a size capped by encodedSize fails this test
  // too.
  if (output == nullptr || outputSize < needed || needed - 1u > 0x7FFFFFFFu ||
      (input == nullptr && inputLength != 0)) {
    return -1;
  }
  unsigned char const* in = static_cast<unsigned char const*>(input);
  char* out = output;
  unsigned int i = 0;
  for (; i + 3u <= inputLength; i += 3u) {
    unsigned int const word = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    *out++ = kAlphabet[(word >> 18) & 63];
    *out++ = kAlphabet[(word >> 12) & 63];
    *out++ = kAlphabet[(word >> 6) & 63];
    *out++ = kAlphabet[word & 63];
  }
  unsigned int const rest = inputLength - i;
  if (rest != 0) {
    // The absent bytes count as zero bits. The single byte 'M' (0x4D) gives the values 19 and 16,
    // so the text is "TQ==".
    unsigned int const word = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
    *out++ = kAlphabet[(word >> 18) & 63];
    *out++ = kAlphabet[(word >> 12) & 63];
    *out++ = rest == 2 ? kAlphabet[(word >> 6) & 63] : '=';
    *out++ = '=';
  }
  *out = '\0';
  return static_cast<int>(out - output);
}

unsigned int decode(char const* text, void* output, unsigned int outputSize) {
  if (text == nullptr || output == nullptr) {
    return 0;
  }
  unsigned char* out = static_cast<unsigned char*>(output);
  unsigned int written = 0;
  unsigned int bits = 0;
  int pending = 0;  // Bits collected in `bits`.
  for (; *text != '\0' && *text != '='; ++text) {
    if (isSpace(*text)) {
      continue;
    }
    int const value = valueOf(*text);
    if (value < 0) {
      break;
    }
    bits = ((bits << 6) | static_cast<unsigned int>(value)) & 0xFFFFFFu;
    pending += 6;
    // At most 12 bits are ever pending, so one byte per character is enough. Two or four bits left
    // over at the end are dropped.
    if (pending >= 8) {
      if (written == outputSize) {
        break;
      }
      pending -= 8;
      out[written++] = static_cast<unsigned char>(bits >> pending);
    }
  }
  return written;
}

bool isWellFormed(char const* text, unsigned int length) {
  if (text == nullptr) {
    return length == 0;
  }
  unsigned int characters = 0;  // Of the alphabet.
  unsigned int padding = 0;
  for (unsigned int i = 0; i < length; ++i) {
    char const c = text[i];
    if (isSpace(c)) {
      continue;
    }
    if (c == '=') {
      ++padding;
    } else if (padding != 0 || valueOf(c) < 0) {
      return false;
    } else {
      ++characters;
    }
  }
  if (characters % 4u == 1u) {
    return false;
  }
  // Padding must fill up the group: "TQ==" passes with 2 + 2, "TQ=" fails with 2 + 1.
  return padding == 0 || (padding <= 2u && (characters + padding) % 4u == 0u);
}

}  // namespace KXBase64
