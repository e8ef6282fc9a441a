#pragma once

#include "platform/kx/CKXString.h"

// Conversions that come with the data-communication type set.
namespace DCDataComTypesImpl {

// True when the whole text is one decimal number (leading white space and a sign allowed);
// the number is then stored in `value`. Otherwise `value` is left as it was.
template <typename T>
bool stringToNumber(CKXString const& text, T& value);

// Out of the int range the value is clamped to INT_MIN or INT_MAX, whatever the size of long.
template <>
bool stringToNumber<int>(CKXString const& text, int& value);

}  // namespace DCDataComTypesImpl
