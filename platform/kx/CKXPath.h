#pragma once

#include "platform/kx/CKXString.h"

// A file-system path held as text with '/' separators.
//
// canonify folds doubled separators and "." components and drops a trailing separator
// ("/a//./b/" -> "/a/b", "./" -> "."). It keeps ".." components and never makes a
// relative path absolute. The root stays "/".
class CKXPath {
 public:
  CKXPath() = default;
  CKXPath(CKXString const& path) : mPath(path) {}  // NOLINT: implicit on purpose.
  CKXPath(char const* path) : mPath(path) {}       // NOLINT: implicit on purpose.

  static CKXString canonify(CKXString const& path);
  void canonify();

  // Appends `other` as further components, with one separator between (a leading
  // separator of `other` does not make the result absolute). Appending an empty path
  // changes nothing; appending to an empty path gives `other`.
  CKXPath& operator/=(CKXPath const& other);

  CKXString const& getString() const { return mPath; }
  char const* c_str() const { return mPath.c_str(); }
  bool isEmpty() const { return mPath.isEmpty(); }
  bool isAbsolute() const { return mPath.getByteLength() != 0 && mPath.c_str()[0] == '/'; }
  // True only for "/" (after canonification).
  bool isRoot() const;
  // The parent directory: "/a/b" -> "/a", "/a" -> "/", "/" -> "/", "a/b" -> "a", "a" -> "".
  CKXPath getBranch() const;

  bool operator==(CKXPath const& other) const { return mPath == other.mPath; }
  bool operator!=(CKXPath const& other) const { return mPath != other.mPath; }

 private:
  CKXString mPath;
};
