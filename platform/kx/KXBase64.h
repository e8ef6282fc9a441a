#pragma once

// Base64 (RFC 4648, with '=' padding).
namespace KXBase64 {

// Output size encode needs for `inputLength` bytes, the NUL included.
unsigned int encodedSize(unsigned int inputLength);

// Writes the Base64 text of the input and a NUL. Returns the text's length, or -1 (and
// writes nothing) when `outputSize` is below encodedSize(inputLength).
int encode(void const* input, unsigned int inputLength, char* output, unsigned int outputSize);

// Decodes a NUL-terminated Base64 text and returns the number of bytes written, never more
// than `outputSize`. White space is skipped; decoding stops at the padding, at the first
// character outside the alphabet, or when the output is full.
unsigned int decode(char const* text, void* output, unsigned int outputSize);

// True when the `length` bytes at `text` are Base64 that decode reads to their end: only
// characters of the alphabet and white space (skipped), then at most two '=' that complete
// the last group of four. Without padding a last group of two or three characters is
// accepted; one alone never is (it holds no whole byte). The empty text is well formed.
bool isWellFormed(char const* text, unsigned int length);

}  // namespace KXBase64
