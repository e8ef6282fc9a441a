#pragma once

namespace KXAlgorithm {

// Index in [0, count] of the first element of the sorted `data` that is not before `key`
// (`cmp(element, key)` false); among equivalent elements the lowest. `data` may be null
// when `count` is 0.
template <typename T, typename Key, typename Cmp>
int lowerBound(const T* data, int count, const Key& key, Cmp cmp) {
  int first = 0;
  int n = count;
  while (n > 0) {
    const int half = n / 2;
    const int mid = first + half;
    if (cmp(data[mid], key)) {
      first = mid + 1;
      n = n - half - 1;
    } else {
      n = half;
    }
  }
  return first;
}

}  // namespace KXAlgorithm
