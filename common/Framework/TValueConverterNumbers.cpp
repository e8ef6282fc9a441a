/*
 * Converts the integer types other than int by reading each incoming number as a double and
 * choosing Int32 or Double for outgoing ones by their value. The template bodies are defined here,
 * so a further type needs its own explicit instantiation at the end.
 */
#include <stdint.h>

#include <limits>

#include "common/Framework/NPageNumbers.h"
#include "common/Framework/TValueConverter.h"

namespace {

template <typename T>
bool fitsInt32(T value) {
  // Signed and unsigned are kept apart because comparing an unsigned value with INT32_MIN would
  // convert that limit to a huge positive number.
  if constexpr (std::numeric_limits<T>::is_signed) {
    long long const wide = value;
    return wide >= INT32_MIN && wide <= INT32_MAX;
  } else {
    unsigned long long const wide = value;
    return wide <= INT32_MAX;
  }
}

}  // namespace

template <typename T>
bool TIntegerValueConverter<T>::convertValue(CPluginInstanceProxy const& instance,
                                             NPVariant const* from, T& to) {
  double number = 0.0;
  if (!TValueConverter<double>::convertValue(instance, from, number)) {
    return false;
  }
  to = NPageNumbers::saturatingCast<T>(number);
  return true;
}

template <typename T>
bool TIntegerValueConverter<T>::convertValue(CPluginInstanceProxy const&, T const& from,
                                             NPVariant* to) {
  if (to == nullptr) {
    return false;
  }
  // 2147483647u goes out as Int32, 2147483648u as Double. 64-bit values beyond 2^53 may be rounded
  // on the way.
  if (fitsInt32(from)) {
    INT32_TO_NPVARIANT(static_cast<int32_t>(from), *to);
  } else {
    DOUBLE_TO_NPVARIANT(static_cast<double>(from), *to);
  }
  return true;
}

template struct TIntegerValueConverter<unsigned int>;
template struct TIntegerValueConverter<short>;
template struct TIntegerValueConverter<unsigned short>;
template struct TIntegerValueConverter<long long>;
template struct TIntegerValueConverter<unsigned long long>;
