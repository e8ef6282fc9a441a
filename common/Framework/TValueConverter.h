#pragma once

#include <type_traits>

#include "common/Framework/SIdentifierWrapper.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXString.h"
#include "platform/npapi/npruntime.h"

class CObjectWrapper;
class CPluginInstanceProxy;

// Conversion of one native type to and from an NPVariant.
//
//   convertValue(instance, NPVariant const* from, T& to)   JavaScript to native
//   convertValue(instance, T const& from, NPVariant* to)   native to JavaScript
//
// Both return true when the target was set; a null source or target gives false. A variant
// filled from native belongs to the caller (strings in browser memory, objects retained);
// a conversion to native never takes the source over. The primary template serves
// enumerations, which travel as 32-bit integers without a range check; one whose type is
// unsigned reaches JavaScript as its unsigned value.
template <typename T>
struct TValueConverter;

template <>
struct TValueConverter<bool> {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from, bool& to);
  static bool convertValue(CPluginInstanceProxy const& instance, bool const& from, NPVariant* to);
};

// Int32 as is; Double truncated toward zero, beyond the range the nearest limit, NaN 0.
template <>
struct TValueConverter<int> {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from, int& to);
  static bool convertValue(CPluginInstanceProxy const& instance, int const& from, NPVariant* to);
};

// The other integer types: a Number (Int32, or Double saturated as
// NPageNumbers::saturatingCast gives it) into the range of T; to JavaScript an Int32 when the
// value fits one, else a Double, so unsigned values above 2^31-1 stay positive.
template <typename T>
struct TIntegerValueConverter {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from, T& to);
  static bool convertValue(CPluginInstanceProxy const& instance, T const& from, NPVariant* to);
};

template <>
struct TValueConverter<unsigned int> : TIntegerValueConverter<unsigned int> {};
template <>
struct TValueConverter<short> : TIntegerValueConverter<short> {};
template <>
struct TValueConverter<unsigned short> : TIntegerValueConverter<unsigned short> {};
template <>
struct TValueConverter<long long> : TIntegerValueConverter<long long> {};
template <>
struct TValueConverter<unsigned long long> : TIntegerValueConverter<unsigned long long> {};

template <>
struct TValueConverter<double> {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from, double& to);
  static bool convertValue(CPluginInstanceProxy const& instance, double const& from, NPVariant* to);
};

// Only String. {null, 0} is the empty string (the form copies of "" take); a null pointer
// with a length is refused. To JavaScript: exactly the byte length from NPN_MemAlloc, no
// terminator; a failed allocation leaves Null and gives false, except for "" where a null
// block is the empty string.
template <>
struct TValueConverter<CKXString> {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from,
                           CKXString& to);
  static bool convertValue(CPluginInstanceProxy const& instance, CKXString const& from,
                           NPVariant* to);
};

// Object (retained by the wrapper) or Null (the empty wrapper); Void is refused.
template <>
struct TValueConverter<CObjectWrapper> {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from,
                           CObjectWrapper& to);
  static bool convertValue(CPluginInstanceProxy const& instance, CObjectWrapper const& from,
                           NPVariant* to);
};

// A String gives a string identifier, else a Number an integer identifier.
template <>
struct TValueConverter<SIdentifierWrapper> {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from,
                           SIdentifierWrapper& to);
  static bool convertValue(CPluginInstanceProxy const& instance, SIdentifierWrapper const& from,
                           NPVariant* to);
};

// A deep copy either way.
template <>
struct TValueConverter<NPVariant> {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from,
                           NPVariant& to);
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const& from,
                           NPVariant* to);
};

// The most elements an array-like page value may claim: a larger "length", or one that is
// no whole number from 0, fails the conversion before any element is read.
constexpr int MAX_ARRAY_LIKE_LENGTH = 1000000;

// The array-like page object `from` holds and its "length" by that rule; false for anything
// but an object with such a length. Runs the page's getter.
bool readArrayLikeObject(CPluginInstanceProxy const& instance, NPVariant const* from,
                         CObjectWrapper& object, int& length);

// Vectors read any object with a numeric "length" (the target is emptied first; elements
// read before a failing one stay) and are written as a new window.Array().
template <>
struct TValueConverter<TKXVector<CKXString> > {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from,
                           TKXVector<CKXString>& to);
  static bool convertValue(CPluginInstanceProxy const& instance, TKXVector<CKXString> const& from,
                           NPVariant* to);
};

template <>
struct TValueConverter<TKXVector<int> > {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from,
                           TKXVector<int>& to);
};

template <>
struct TValueConverter<TKXVector<CObjectWrapper> > {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from,
                           TKXVector<CObjectWrapper>& to);
  static bool convertValue(CPluginInstanceProxy const& instance,
                           TKXVector<CObjectWrapper> const& from, NPVariant* to);
};

template <typename T>
struct TValueConverter {
  static_assert(std::is_enum<T>::value, "no TValueConverter for this type");

  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from, T& to) {
    int value = -1;
    if (!TValueConverter<int>::convertValue(instance, from, value)) {
      return false;
    }
    to = static_cast<T>(value);
    return true;
  }
  static bool convertValue(CPluginInstanceProxy const& instance, T const& from, NPVariant* to) {
    typedef std::underlying_type_t<T> Underlying;
    static_assert(sizeof(Underlying) <= sizeof(int), "enumerations travel as 32-bit integers");
    typedef std::conditional_t<std::is_unsigned<Underlying>::value, unsigned int, int> Number;
    Number const value = static_cast<Number>(from);
    return TValueConverter<Number>::convertValue(instance, value, to);
  }
};
