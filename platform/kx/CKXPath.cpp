/*
 * Edits paths purely as text, without looking at the file system. Questions about the root or the
 * parent are answered on a canonical copy, so the stored path keeps its spelling.
 */
#include "platform/kx/CKXPath.h"

namespace {

// Length of the parent's text within a canonical path.
unsigned int branchLength(CKXString const& canonical) {
  char const* text = canonical.c_str();
  unsigned int i = canonical.getByteLength();
  while (i > 0 && text[i - 1] != '/') {
    --i;
  }
  // For "a/b" the scan stops at i = 2, just after the separator, and the result is 1, which is
  // "a".
  if (i <= 1) {
    return i;  // 0: "a" names no parent; 1: "/a" and "/" have the root.
  }
  return i - 1;
}

}  // namespace

CKXString CKXPath::canonify(CKXString const& path) {
  char const* text = path.c_str();
  unsigned int const length = path.getByteLength();
  // The canonical text is no longer than the input, except that it never needs more than this
  // capacity.
  CKXString result(length);
  bool const absolute = length != 0 && text[0] == '/';
  if (absolute) {
    result.append("/", 1);
  }
  unsigned int i = 0;
  while (i < length) {
    while (i < length && text[i] == '/') {
      ++i;
    }
    unsigned int const start = i;
    while (i < length && text[i] != '/') {
      ++i;
    }
    unsigned int const n = i - start;
    // An empty component comes from a trailing separator. In "/a/./b/" both "." and the end are
    // skipped, which gives "/a/b".
    if (n == 0 || (n == 1 && text[start] == '.')) {
      continue;
    }
    unsigned int const resultLength = result.getByteLength();
    if (resultLength != 0 && result.c_str()[resultLength - 1] != '/') {
      result.append("/", 1);
    }
    result.append(text + start, n);
  }
  // An empty input stays empty instead of becoming ".".
  if (result.isEmpty() && length != 0) {
    result.append(".", 1);  // Only "." components: the current directory.
  }
  return result;
}

void CKXPath::canonify() {
  mPath = canonify(mPath);
}

CKXPath& CKXPath::operator/=(CKXPath const& other) {
  char const* text = other.mPath.c_str();
  unsigned int length = other.mPath.getByteLength();
  // All leading separators go, so "/a" joined with "//b" gives "/a/b".
  while (length != 0 && text[0] == '/') {
    ++text;
    --length;
  }
  if (length == 0) {
    return *this;
  }
  unsigned int const own = mPath.getByteLength();
  if (own != 0 && mPath.c_str()[own - 1] != '/') {
    mPath.append("/", 1);
  }
  mPath.append(text, length);
  return *this;
}

bool CKXPath::isRoot() const {
  return canonify(mPath) == "/";
}

CKXPath CKXPath::getBranch() const {
  CKXString const canonical = canonify(mPath);
  CKXString branch;
  branch.charConstruct(canonical.c_str(), branchLength(canonical), 0);
  return CKXPath(branch);
}
