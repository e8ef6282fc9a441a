#include "interfaces/vehicle/DCDataComTypesImpl.h"

#include <climits>
#include <cstdlib>

namespace DCDataComTypesImpl {

template <>
bool stringToNumber<int>(CKXString const& text, int& value) {
  if (text.isEmpty()) return false;
  char const* const begin = text.c_str();
  char* end = nullptr;
  long const number = std::strtol(begin, &end, 10);
  // The number must run to the end of the text's bytes: trailing characters, a text without
  // digits and an embedded NUL are all refused.
  if (end != begin + text.getByteLength()) return false;
  if (number > INT_MAX) {
    value = INT_MAX;
  } else if (number < INT_MIN) {
    value = INT_MIN;
  } else {
    value = static_cast<int>(number);
  }
  return true;
}

}  // namespace DCDataComTypesImpl
