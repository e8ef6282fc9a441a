#pragma once

#include <cstring>
#include <functional>

#include "platform/kx/CKXString.h"

// Key order of the sorted containers: true when `a` stands before `b`. Numbers and
// enumerations ascend, pointers ascend by address.
template <typename T>
struct TKXBefore {
  bool operator()(const T& a, const T& b) const { return std::less<T>()(a, b); }
};

// Texts descend in byte order of their C strings: "b" before "a", "ab" before "a", the
// empty text last.
template <>
struct TKXBefore<CKXString> {
  bool operator()(const CKXString& a, const CKXString& b) const {
    return std::strcmp(a.c_str(), b.c_str()) > 0;
  }
};
