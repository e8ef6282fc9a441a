#pragma once

#include <math.h>

#include <limits>
#include <type_traits>

// Numbers from a page are doubles of any value; a cast of one outside the target's range is
// undefined behaviour. Every conversion of a page number to an integer goes through here.
namespace NPageNumbers {

// Truncates toward zero; a value beyond the range of T gives the nearest limit (infinities
// included) and NaN gives 0.
//
//   unsigned short const id = NPageNumbers::saturatingCast<unsigned short>(number);
template <typename T>
T saturatingCast(double value) {
  static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value,
                "saturatingCast gives an integer type");
  typedef std::numeric_limits<T> Limits;
  // Both bounds are exact doubles: the lowest value is 0 or a negative power of two, and
  // the value past the highest is a power of two (max / 2 + 1 is half of it).
  constexpr double lowest = static_cast<double>(Limits::min());
  constexpr double pastHighest = 2.0 * static_cast<double>(Limits::max() / 2 + 1);
  if (isnan(value)) {
    return 0;
  }
  if (value <= lowest) {
    return Limits::min();
  }
  if (value >= pastHighest) {
    return Limits::max();
  }
  return static_cast<T>(value);
}

}  // namespace NPageNumbers
