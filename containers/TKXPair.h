#pragma once

#include <utility>

// The entry of every map. Pairs are equal when their `first` members are equal.
template <typename A, typename B>
struct TKXPair {
  A first;
  B second;

  TKXPair() : first(), second() {}
  TKXPair(const A& firstValue, const B& secondValue) : first(firstValue), second(secondValue) {}
  TKXPair(const TKXPair&) = default;
  TKXPair(TKXPair&&) = default;
  TKXPair& operator=(const TKXPair& other) {
    if (this != &other) {
      first = other.first;
      second = other.second;
    }
    return *this;
  }
  TKXPair& operator=(TKXPair&&) = default;
  ~TKXPair() = default;

  bool operator==(const TKXPair& other) const { return first == other.first; }
  bool operator!=(const TKXPair& other) const { return !(*this == other); }
};
