#pragma once

#include "common/XPB/wire/XPBWireList.h"
#include "containers/TKXMap.h"
#include "platform/xpb/XPBBefore.h"

namespace XPBWire {

// The entry count as a 32-bit signed value, then key and value of each entry in the map's
// order.
template <typename K, typename V, typename C, typename WriteKey, typename WriteValue>
void writeMap(CXPBOStream& stream, TKXMap<K, V, C> const& map, WriteKey writeKey,
              WriteValue writeValue) {
  stream.write(static_cast<int>(map.size()));
  for (TKXPair<K, V> const& entry : map) {
    if (!stream.isGood()) return;
    writeKey(stream, entry.first);
    writeValue(stream, entry.second);
  }
}

template <typename K, typename V, typename C>
struct TMinEncodedSize<TKXMap<K, V, C>> {
  static constexpr unsigned int value = 4;
};

// Empties the map and releases its storage, then reads count entries; of equal keys the
// first wins. A count of 0 or less leaves the map empty. A count above the bytes that
// remain divided by an entry's smallest encoded size sets the stream's error before
// anything is allocated, and reading stops once the stream is in error (an entry read only
// in part is not inserted).
template <typename K, typename V, typename C, typename ReadKey, typename ReadValue>
void readMap(CXPBIStream const& stream, TKXMap<K, V, C>& map, ReadKey readKey,
             ReadValue readValue) {
  map.clear();
  map.shrink_to_fit();
  int count = 0;
  stream.read(count);
  if (!stream.isGood() || count <= 0) return;
  if (!countFits(stream, count, TMinEncodedSize<K>::value + TMinEncodedSize<V>::value)) {
    stream.setError(CXPBStreamBase::ERROR_READ_PAST_END);
    return;
  }
  K key = K();
  V value = V();
  for (int index = 0; index < count; ++index) {
    readKey(stream, key);
    readValue(stream, value);
    if (!stream.isGood()) return;
    map.insert(key, value);
  }
}

}  // namespace XPBWire
