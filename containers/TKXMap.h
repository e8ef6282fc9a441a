#pragma once

#include "containers/TKXBefore.h"
#include "containers/TKXPair.h"
#include "containers/TKXSortedVector.h"

// Orders map entries by applying `Cmp` to their keys.
template <typename K, typename V, typename Cmp>
struct TKXMapCmp {
  bool operator()(const TKXPair<K, V>& a, const TKXPair<K, V>& b) const {
    return Cmp()(a.first, b.first);
  }
};

namespace KXPrivate {

// Searches of a map by key alone, without building an entry.
template <typename K, typename V, typename Cmp>
struct TKXEntryBeforeKey {
  bool operator()(const TKXPair<K, V>& entry, const K& key) const {
    return Cmp()(entry.first, key);
  }
};
template <typename K, typename V, typename Cmp>
struct TKXKeyBeforeEntry {
  bool operator()(const K& key, const TKXPair<K, V>& entry) const {
    return Cmp()(key, entry.first);
  }
};

// The sorted vector of entries that TKXMap and TKXMultiMap share.
template <typename K, typename V, typename Cmp>
class TKXMapBase : public TKXSortedVector<TKXPair<K, V>, TKXMapCmp<K, V, Cmp>> {
  using Base = TKXSortedVector<TKXPair<K, V>, TKXMapCmp<K, V, Cmp>>;

 public:
  // Index of the first entry with `key`, or -1.
  int find(const K& key) const {
    return Base::findOf(key, TKXEntryBeforeKey<K, V, Cmp>(), TKXKeyBeforeEntry<K, V, Cmp>());
  }

  // Equal keys index by index, then equal values (compared from the last index down).
  bool operator==(const TKXMapBase& other) const {
    if (!Base::operator==(other)) {
      return false;
    }
    for (int index = Base::count() - 1; index >= 0; --index) {
      if (!(Base::at(index)->second == other.at(index)->second)) {
        return false;
      }
    }
    return true;
  }
  bool operator!=(const TKXMapBase& other) const { return !(*this == other); }

 protected:
  TKXMapBase(int capacity, bool allowDuplicates) : Base(capacity, allowDuplicates) {}

  int lowerBoundOfKey(const K& key) const {
    return Base::lowerBoundOf(key, TKXEntryBeforeKey<K, V, Cmp>());
  }
};

}  // namespace KXPrivate

// Sorted map without duplicate keys, walked by index from 0 in the order of `Cmp`:
// numeric keys ascend, CKXString keys descend in byte order.
template <typename K, typename V, typename Cmp = TKXBefore<K>>
class TKXMap : public KXPrivate::TKXMapBase<K, V, Cmp> {
  using Base = KXPrivate::TKXMapBase<K, V, Cmp>;
  using Entry = TKXPair<K, V>;

 public:
  TKXMap() : Base(0, false) {}
  explicit TKXMap(int capacity) : Base(capacity, false) {}

  // Adds the entry at its ordered place; false and no change when `key` is present.
  bool insert(const K& key, const V& value) {
    const int position = Base::lowerBoundOfKey(key);
    if (position < Base::count() && !Cmp()(key, Base::at(position)->first)) {
      return false;
    }
    TKXVector<Entry>::insert(position, Entry(key, value));
    return true;
  }

  // Overwrites the entry with `key` (key and value), or adds it at its ordered place.
  void set(const K& key, const V& value) {
    const int position = Base::lowerBoundOfKey(key);
    if (position < Base::count() && !Cmp()(key, Base::at(position)->first)) {
      Entry& stored = *Base::at(position);
      stored.first = key;
      stored.second = value;
      return;
    }
    TKXVector<Entry>::insert(position, Entry(key, value));
  }
};

// Sorted map with duplicate keys: the entries of one key stand newest first, and find
// gives the newest.
template <typename K, typename V, typename Cmp = TKXBefore<K>>
class TKXMultiMap : public KXPrivate::TKXMapBase<K, V, Cmp> {
  using Base = KXPrivate::TKXMapBase<K, V, Cmp>;
  using Entry = TKXPair<K, V>;

 public:
  TKXMultiMap() : Base(0, true) {}

  // Always inserts, in front of the entries with an equivalent key.
  bool insert(const K& key, const V& value) {
    TKXVector<Entry>::insert(Base::lowerBoundOfKey(key), Entry(key, value));
    return true;
  }
};
