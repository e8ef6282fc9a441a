#pragma once

#include <new>
#include <type_traits>

#include "platform/kx/CKXListBase.h"
#include "platform/kx/KXCheapAssert.h"
#include "platform/kx/KXListAssertions.h"

template <typename T, bool StoresCount = false, typename TSize = unsigned int>
class TKXList;

namespace KXPrivate {

// One heap node: the links, then the value.
template <typename T>
struct TKXListNode : CKXListNodeBase {
  explicit TKXListNode(const T& initial) : value(initial) {}
  T value;
};

// What an iterator gives: T or T const.
template <typename T>
struct TKXListValueTraits {
  using value_type = std::remove_const_t<T>;
  using reference = T&;
  using pointer = T*;
  using node_type = TKXListNode<value_type>;
};

// The element count of a list that keeps none: the nodes are counted.
template <typename TSize>
struct TKXSizeCalculatingPolicy {
  static TSize size(const CKXListNodeBase* sentinel);
};

}  // namespace KXPrivate

// Iterator over a TKXList; the end iterator holds the list's sentinel. Each step and
// each read is checked first (KXListAssertions::checkNode, lines 237 and 219).
template <typename Traits>
class TKXBasicListIterator {
 public:
  using value_type = typename Traits::value_type;
  using reference = typename Traits::reference;
  using pointer = typename Traits::pointer;

  explicit TKXBasicListIterator(CKXListNodeBase* node) : mNode(node) {}
  // A mutable iterator converts to a read-only one.
  template <typename Other, typename = std::enable_if_t<
                                std::is_same<typename Other::value_type, value_type>::value &&
                                !std::is_same<Other, Traits>::value &&
                                std::is_const<std::remove_reference_t<reference>>::value>>
  TKXBasicListIterator(const TKXBasicListIterator<Other>& other)  // NOLINT: like pointers.
      : mNode(other.node()) {}

  TKXBasicListIterator& operator++() {
    KXListAssertions::checkNode(mNode, 237);
    mNode = mNode->getNext();
    return *this;
  }
  TKXBasicListIterator operator++(int) {
    TKXBasicListIterator before(*this);
    ++*this;
    return before;
  }

  reference operator*() const {
    KXListAssertions::checkNode(mNode, 219);
    return static_cast<typename Traits::node_type*>(mNode)->value;
  }
  pointer operator->() const { return &**this; }

  bool operator==(const TKXBasicListIterator& other) const { return mNode == other.mNode; }
  bool operator!=(const TKXBasicListIterator& other) const { return mNode != other.mNode; }

  CKXListNodeBase* node() const { return mNode; }

 private:
  CKXListNodeBase* mNode;
};

template <typename T>
using TKXListIterator = TKXBasicListIterator<KXPrivate::TKXListValueTraits<T>>;
template <typename T>
using TKXConstListIterator = TKXBasicListIterator<KXPrivate::TKXListValueTraits<T const>>;

// Doubly linked list; the list object is the end sentinel. One heap node per element; no
// count is kept, so size() walks the nodes.
template <typename T, bool StoresCount, typename TSize>
class TKXList : public CKXListBase {
  static_assert(!StoresCount, "only the counting-free list is provided");
  using Node = KXPrivate::TKXListNode<T>;

 public:
  using iterator = TKXListIterator<T>;
  using const_iterator = TKXConstListIterator<T>;
  using value_type = T;

  TKXList() = default;
  TKXList(const TKXList& other) { append(other.begin(), other.end()); }
  TKXList(TKXList&& other) noexcept { takeNodes(other); }
  TKXList& operator=(const TKXList& other);
  TKXList& operator=(TKXList&& other) noexcept {
    if (this != &other) {
      clear();
      takeNodes(other);
    }
    return *this;
  }
  ~TKXList() { clear(); }

  iterator begin() { return iterator(sentinel()->getNext()); }
  iterator end() { return iterator(sentinel()); }
  const_iterator begin() const { return const_iterator(sentinel()->getNext()); }
  const_iterator end() const { return const_iterator(mutableSentinel()); }
  bool empty() const { return sentinel()->getNext() == sentinel(); }

  void push_back(const T& value) {
    Node* node = new (std::nothrow) Node(value);
    if (node == nullptr) {
      doCheapAssert(__LINE__, __FILE__);
      return;
    }
    node->hook(sentinel());
  }

  // Removes the element at `position` and gives the iterator after it. The end position
  // is reported and removes nothing.
  iterator erase(iterator position) {
    checkNode(position.node(), 1010);
    iterator next = position;
    ++next;
    CKXListNodeBase* node = position.node();
    if (node != sentinel() && node != nullptr) {
      node->unhook();
      delete static_cast<Node*>(node);
    }
    return next;
  }

  // Removes the elements from `first` up to `last`, `last` excluded; gives `last`.
  iterator erase(iterator first, iterator last) {
    while (first != last) {
      checkNode(first.node(), 1025);
      first = erase(first);
    }
    return last;
  }

  void clear() {
    CKXListNodeBase* node = sentinel()->getNext();
    while (node != sentinel()) {
      CKXListNodeBase* next = node->getNext();
      delete static_cast<Node*>(node);
      node = next;
    }
    resetLinks();
  }

  TSize size() const { return KXPrivate::TKXSizeCalculatingPolicy<TSize>::size(sentinel()); }

 private:
  CKXListNodeBase* mutableSentinel() const { return const_cast<TKXList*>(this)->sentinel(); }

  void append(const_iterator from, const_iterator to) {
    for (; from != to; ++from) {
      push_back(*from);
    }
  }
};

template <typename TSize>
TSize KXPrivate::TKXSizeCalculatingPolicy<TSize>::size(const CKXListNodeBase* sentinel) {
  TSize count = 0;
  for (const CKXListNodeBase* node = sentinel->getNext(); node != sentinel;
       node = node->getNext()) {
    KXListAssertions::checkNode(node, 237);
    ++count;
  }
  return count;
}

// Reuses the existing nodes: values are assigned, surplus nodes removed, missing ones
// appended.
template <typename T, bool StoresCount, typename TSize>
TKXList<T, StoresCount, TSize>& TKXList<T, StoresCount, TSize>::operator=(const TKXList& other) {
  if (this == &other) {
    return *this;
  }
  iterator destination = begin();
  const_iterator source = other.begin();
  while (destination != end() && source != other.end()) {
    *destination = *source;
    ++destination;
    ++source;
  }
  if (source == other.end()) {
    erase(destination, end());
  } else {
    append(source, other.end());
  }
  return *this;
}
