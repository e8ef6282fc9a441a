#pragma once

#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/kx/KXVectorAssertions.h"

// Growable array: the standard vector with bounds-checked index members. A bad index is
// reported to KXVectorAssertions and the member returns without touching the vector.
//
// Growth: an insertion of n elements that does not fit allocates capacity + capacity / 2,
// raised to size + n when that is still too small (1, 2, 3, 4, 6, 9, 13, ... when
// appending one at a time). reserve(n) allocates exactly n; only shrink_to_fit reduces
// the capacity.
template <typename T>
class TKXVector : public std::vector<T> {
  using Base = std::vector<T>;

 public:
  using typename Base::const_iterator;
  using typename Base::iterator;
  using typename Base::size_type;

  TKXVector() = default;
  // Empty, with storage for exactly `capacity` elements (none for 0 or less).
  explicit TKXVector(int capacity) {
    if (capacity > 0) {
      Base::reserve(static_cast<size_type>(capacity));
    }
  }
  TKXVector(const TKXVector&) = default;
  TKXVector(TKXVector&&) noexcept = default;
  TKXVector& operator=(const TKXVector&) = default;
  TKXVector& operator=(TKXVector&&) noexcept = default;
  ~TKXVector() = default;

  const T* get(int index) const {
    if (index < 0 || index >= count()) {
      KXVectorAssertions::checkGet(index, count(), 1276);
      return nullptr;
    }
    return Base::data() + index;
  }
  T* get(int index) {
    if (index < 0 || index >= count()) {
      KXVectorAssertions::checkGet(index, count(), 1250);
      return nullptr;
    }
    return Base::data() + index;
  }

  // A copy of `value` becomes element `index`; `index` equal to the size appends. `value`
  // may be an element of this vector.
  void insert(int index, const T& value) {
    const void* address = std::addressof(value);
    if (index < 0 || index > count() || address == nullptr) {
      KXVectorAssertions::checkInsert(index, address, count(), 1105);
      return;
    }
    insert(Base::cbegin() + index, value);
  }

  // Removes the elements `from` to `to`, both included.
  void erase(int from, int to) {
    if (from < 0 || to >= count() || from > to) {
      KXVectorAssertions::checkErase(from, to, count(), 1171);
      return;
    }
    Base::erase(Base::cbegin() + from, Base::cbegin() + to + 1);
  }
  void erase(int index) { erase(index, index); }

  void resize(int newSize, const T& fill) {
    if (newSize < 0) {
      KXVectorAssertions::checkResize(newSize, 1228);
      return;
    }
    const size_type target = static_cast<size_type>(newSize);
    if (target > Base::size()) {
      if (target > Base::capacity()) {
        // `fill` may be an element of this vector.
        T copy(fill);
        growFor(target - Base::size());
        Base::resize(target, copy);
        return;
      }
    }
    Base::resize(target, fill);
  }

  // Capacity becomes the size; an empty vector releases its storage.
  void shrink_to_fit() {
    if (Base::size() == Base::capacity()) {
      return;
    }
    Base shrunk(std::make_move_iterator(Base::begin()), std::make_move_iterator(Base::end()));
    Base::swap(shrunk);
  }

  // Index of the first element equal to `value`, or -1.
  int find(const T& value) const {
    const int size = count();
    const T* elements = Base::data();
    for (int index = 0; index < size; ++index) {
      if (elements[index] == value) {
        return index;
      }
    }
    return -1;
  }

  // Removes the first element equal to `value`, if any.
  void remove(const T& value) {
    const int index = find(value);
    if (index >= 0) {
      Base::erase(Base::cbegin() + index);
    }
  }

  bool operator==(const TKXVector& other) const {
    const int size = count();
    if (size != other.count()) {
      return false;
    }
    for (int index = 0; index < size; ++index) {
      if (!((*this)[index] == other[index])) {
        return false;
      }
    }
    return true;
  }
  bool operator!=(const TKXVector& other) const { return !(*this == other); }

  // The standard insertions, with the growth rule above. A value inserted from this
  // vector itself is copied before the storage moves.
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (Base::size() == Base::capacity()) {
      T made(std::forward<Args>(args)...);
      growFor(1);
      return Base::emplace_back(std::move(made));
    }
    return Base::emplace_back(std::forward<Args>(args)...);
  }

  iterator insert(const_iterator position, const T& value) { return emplace(position, value); }
  iterator insert(const_iterator position, T&& value) {
    return emplace(position, std::move(value));
  }

  template <typename ForwardIt,
            typename = std::enable_if_t<std::is_base_of<
                std::forward_iterator_tag,
                typename std::iterator_traits<ForwardIt>::iterator_category>::value>>
  iterator insert(const_iterator position, ForwardIt first, ForwardIt last) {
    const size_type count = static_cast<size_type>(std::distance(first, last));
    if (Base::size() + count > Base::capacity()) {
      // Copy first: the range may lie in this vector.
      Base copies(first, last);
      const auto offset = position - Base::cbegin();
      growFor(count);
      return Base::insert(Base::cbegin() + offset, std::make_move_iterator(copies.begin()),
                          std::make_move_iterator(copies.end()));
    }
    return Base::insert(position, first, last);
  }

  template <typename... Args>
  iterator emplace(const_iterator position, Args&&... args) {
    if (Base::size() == Base::capacity()) {
      T made(std::forward<Args>(args)...);
      const auto offset = position - Base::cbegin();
      growFor(1);
      return Base::emplace(Base::cbegin() + offset, std::move(made));
    }
    return Base::emplace(position, std::forward<Args>(args)...);
  }

  using Base::erase;

 private:
  int count() const { return static_cast<int>(Base::size()); }

  void growFor(size_type added) {
    const size_type needed = Base::size() + added;
    if (needed <= Base::capacity()) {
      return;
    }
    size_type grown = Base::capacity() + Base::capacity() / 2;
    if (grown < needed) {
      grown = needed;
    }
    Base::reserve(grown);
  }
};
