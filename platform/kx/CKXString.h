#pragma once

// Text of the library: UTF-8 bytes, embedded NULs allowed, always followed by a NUL.
// Copies never share storage, so a copy may be released on any thread.

class CKXString {
 public:
  CKXString();
  // A null pointer gives the empty string.
  CKXString(char const* text);  // NOLINT: implicit on purpose, like a C string literal.
  // Empty string with room for `capacity` bytes of text (plus the NUL) in getBuffer().
  explicit CKXString(unsigned int capacity);
  CKXString(CKXString const& other);
  CKXString(CKXString&& other) noexcept;
  CKXString& operator=(CKXString const& other);
  CKXString& operator=(CKXString&& other) noexcept;
  CKXString& operator=(char const* text);
  ~CKXString();

  // Sets the text to `length` bytes of `text` (may contain NULs, may point into this
  // string's own buffer). `codePage` 0 is UTF-8, taken as is; other code pages are
  // refused. False (and the string unchanged) on a refused code page, a null text with a
  // length, or when memory runs out.
  bool charConstruct(char const* text, unsigned int length, unsigned int codePage);

  unsigned int getByteLength() const { return mLength; }
  // UTF-8 characters; a byte that starts no valid sequence counts as one character.
  unsigned int getCharCount() const;
  bool isEmpty() const { return mLength == 0; }
  // The bytes followed by a NUL; valid while this string lives and is unchanged.
  char const* c_str() const { return mData != nullptr ? mData : ""; }
  // Writable storage of getCapacity() + 1 bytes (null when memory ran out). Writing does
  // not change the length; set it with charConstruct(getBuffer(), n, 0).
  char* getBuffer();
  unsigned int getCapacity() const { return mCapacity; }

  bool append(CKXString const& other);
  bool append(char const* text, unsigned int length);
  // Keeps the first `charCount` characters (no-op when the string is shorter).
  void truncate(unsigned int charCount);
  void clear() { truncate(0); }
  // printf-style; on a format failure the string becomes empty and false is returned.
  bool format(char const* fmt, ...) __attribute__((format(printf, 2, 3)));

  // Byte order as strcmp (unsigned bytes); a prefix sorts first. <0, 0 or >0.
  int compare(CKXString const& other) const;
  int compare(char const* text) const;

  bool operator==(CKXString const& o) const { return compare(o) == 0; }
  bool operator!=(CKXString const& o) const { return compare(o) != 0; }
  bool operator<(CKXString const& o) const { return compare(o) < 0; }
  bool operator>(CKXString const& o) const { return compare(o) > 0; }
  bool operator<=(CKXString const& o) const { return compare(o) <= 0; }
  bool operator>=(CKXString const& o) const { return compare(o) >= 0; }
  bool operator==(char const* o) const { return compare(o) == 0; }
  bool operator!=(char const* o) const { return compare(o) != 0; }

 private:
  bool reserve(unsigned int capacity);
  void release();

  char* mData = nullptr;
  unsigned int mLength = 0;
  unsigned int mCapacity = 0;
};
