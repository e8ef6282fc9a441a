#pragma once

#include <type_traits>

#include "common/XPB/wire/XPBWireValues.h"
#include "containers/TKXVector.h"

namespace XPBWire {

// The fewest bytes one value of T takes on the bus: scalars and enumerations their size
// (a bool a 32-bit word), texts, buffers, lists and maps their 32-bit count; any other type
// (a structure) at least one byte.
template <typename T, typename = void>
struct TMinEncodedSize {
  static constexpr unsigned int value = 1;
};
template <typename T>
struct TMinEncodedSize<T,
                       std::enable_if_t<std::is_arithmetic<T>::value || std::is_enum<T>::value>> {
  static constexpr unsigned int value = std::is_same<T, bool>::value ? 4u : sizeof(T);
};
template <>
struct TMinEncodedSize<CKXString> {
  static constexpr unsigned int value = 4;
};
template <>
struct TMinEncodedSize<CKXBuffer> {
  static constexpr unsigned int value = 4;
};
template <typename E>
struct TMinEncodedSize<TKXVector<E>> {
  static constexpr unsigned int value = 4;
};

// Whether `count` elements of at least `minSize` bytes each fit in the bytes that remain.
inline bool countFits(CXPBIStream const& stream, int count, unsigned int minSize) {
  return static_cast<unsigned int>(count) <= stream.getRemaining() / minSize;
}

// The count as a 32-bit signed value, then the elements from index 0.
template <typename T, typename WriteElement>
void writeList(CXPBOStream& stream, TKXVector<T> const& list, WriteElement writeElement) {
  stream.write(static_cast<int>(list.size()));
  for (T const& element : list) {
    if (!stream.isGood()) return;
    writeElement(stream, element);
  }
}

// Reads over the list in place: existing elements are read into their place, new ones are
// added as they are read (so memory follows the bytes really read), surplus ones are
// destroyed, and the spare capacity is released when the count is below half the old size.
// Reading stops once the stream is in error. A count that could not be read is 0 and
// empties the list. A negative count, or one above the bytes that remain divided by the
// element's smallest encoded size, leaves the list as it was and sets the stream's error
// before anything is allocated.
template <typename T, typename ReadElement>
void readList(CXPBIStream const& stream, TKXVector<T>& list, ReadElement readElement) {
  int const oldSize = static_cast<int>(list.size());
  int count = 0;
  stream.read(count);
  if (!stream.isGood()) {
    count = 0;
  } else if (count < 0 || !countFits(stream, count, TMinEncodedSize<T>::value)) {
    stream.setError(CXPBStreamBase::ERROR_READ_PAST_END);
    return;
  }
  if (count < oldSize) {
    list.resize(count, T());
    if (count < oldSize / 2) list.shrink_to_fit();
  }
  typedef typename TKXVector<T>::size_type Index;
  for (int index = 0; index < count && stream.isGood(); ++index) {
    if (index >= static_cast<int>(list.size())) list.push_back(T());
    readElement(stream, list[static_cast<Index>(index)]);
  }
}

}  // namespace XPBWire
