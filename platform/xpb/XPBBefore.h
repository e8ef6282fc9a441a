#pragma once

#include "platform/kx/CKXString.h"

// Key order of the maps that travel on the bus: numbers ascending, texts ascending in byte
// order (a prefix first). Used as the comparator of TKXMap; `before(a, b)` and the call
// operator say whether a is before b.
template <typename K>
struct XPBBefore {
  static bool before(K const& a, K const& b) { return a < b; }
  bool operator()(K const& a, K const& b) const { return before(a, b); }
};

template <>
struct XPBBefore<CKXString> {
  static bool before(CKXString const& a, CKXString const& b) { return a.compare(b) < 0; }
  bool operator()(CKXString const& a, CKXString const& b) const { return before(a, b); }
};
