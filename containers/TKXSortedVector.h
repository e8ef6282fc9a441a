#pragma once

#include "containers/KXAlgorithm.h"
#include "containers/TKXBefore.h"
#include "containers/TKXVector.h"

// A vector kept in the order of `Cmp` (no element before its predecessor), searched by
// halving. Entries are read with get(index) and removed with erase(index); insertions go
// through insert(value) only, which puts a new element in front of all elements
// equivalent to it.
template <typename T, typename Cmp = TKXBefore<T>>
class TKXSortedVector : public TKXVector<T> {
  using Base = TKXVector<T>;

 public:
  TKXSortedVector() = default;
  explicit TKXSortedVector(int capacity) : Base(capacity) {}
  TKXSortedVector(int capacity, bool allowDuplicates)
      : Base(capacity), mAllowDuplicates(allowDuplicates ? 1 : 0) {}
  TKXSortedVector(const TKXSortedVector&) = default;
  TKXSortedVector(TKXSortedVector&&) noexcept = default;
  TKXSortedVector& operator=(const TKXSortedVector& other) {
    if (this != &other) {
      Base::operator=(other);
      mAllowDuplicates = other.mAllowDuplicates;
    }
    return *this;
  }
  TKXSortedVector& operator=(TKXSortedVector&&) noexcept = default;

  // Index of the first element not before `value`.
  int lower_bound(const T& value) const { return lowerBoundOf(value, Cmp()); }

  // Index of the first element equivalent to `value`, or -1.
  int find(const T& value) const { return findOf(value, Cmp(), Cmp()); }

  // False and no change when duplicates are not allowed and an equivalent element exists;
  // otherwise inserts `value` at its lower bound.
  bool insert(const T& value) {
    const Cmp cmp;
    const int position = lowerBoundOf(value, cmp);
    if (!mAllowDuplicates && position < count() && !cmp(value, *at(position))) {
      return false;
    }
    Base::insert(position, value);
    return true;
  }

  bool allowsDuplicates() const { return mAllowDuplicates != 0; }

  bool operator==(const TKXSortedVector& other) const {
    return mAllowDuplicates == other.mAllowDuplicates && Base::operator==(other);
  }
  bool operator!=(const TKXSortedVector& other) const { return !(*this == other); }

 protected:
  int count() const { return static_cast<int>(Base::size()); }
  const T* at(int index) const { return Base::data() + index; }
  T* at(int index) { return Base::data() + index; }

  // `elementBeforeKey(element, key)` is the container's order applied to a key.
  template <typename Key, typename ElementBeforeKey>
  int lowerBoundOf(const Key& key, ElementBeforeKey elementBeforeKey) const {
    return KXAlgorithm::lowerBound(count() == 0 ? nullptr : at(0), count(), key, elementBeforeKey);
  }

  // The first element equivalent to `key` (neither before the other), or -1.
  template <typename Key, typename ElementBeforeKey, typename KeyBeforeElement>
  int findOf(const Key& key, ElementBeforeKey elementBeforeKey,
             KeyBeforeElement keyBeforeElement) const {
    const int position = lowerBoundOf(key, elementBeforeKey);
    if (position < count() && !keyBeforeElement(key, *at(position))) {
      return position;
    }
    return -1;
  }

 private:
  // Order-breaking insertions of the plain vector are not offered.
  using Base::emplace;
  using Base::emplace_back;
  using Base::push_back;
  using Base::resize;

  unsigned char mAllowDuplicates = 0;
};
