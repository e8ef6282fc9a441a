#pragma once

#include "common/XPB/wire/XPBWireValues.h"
#include "containers/TKXVector.h"

namespace XPBWire {

// Every element of a list or map takes at least one byte, so a count above the bytes that
// remain cannot be real.
inline bool countFits(CXPBIStream const& stream, int count) {
  return static_cast<unsigned int>(count) <= stream.getRemaining();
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

// Reads over the list in place: it takes the count's size (new elements default-built,
// surplus ones destroyed), releases its spare capacity when the count is below half the
// old size, and reads each element into its place, stopping once the stream is in error.
// A count that could not be read is 0 and empties the list. A negative count, or one above
// the bytes that remain, leaves the list as it was and sets the stream's error before
// anything is allocated.
template <typename T, typename ReadElement>
void readList(CXPBIStream const& stream, TKXVector<T>& list, ReadElement readElement) {
  int const oldSize = static_cast<int>(list.size());
  int count = 0;
  stream.read(count);
  if (!stream.isGood()) {
    count = 0;
  } else if (count < 0 || !countFits(stream, count)) {
    stream.setError(CXPBStreamBase::ERROR_READ_PAST_END);
    return;
  }
  list.resize(count, T());
  if (count < oldSize / 2) list.shrink_to_fit();
  for (int index = 0; index < count && stream.isGood(); ++index) {
    readElement(stream, list[static_cast<typename TKXVector<T>::size_type>(index)]);
  }
}

}  // namespace XPBWire
