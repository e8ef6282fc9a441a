/*
 * Numbers creations and releases with two running counters: add() and remove() move an address
 * between the live and the released map, and state() and live() read them.
 */
#include "testing/host/CObjectRegistry.h"

#include <algorithm>

namespace testhost {

void CObjectRegistry::add(NPObject* object) {
  mLive[object] = ++mCreated;
  mReleased.erase(object);  // the allocator reused the address of a dead object
}

void CObjectRegistry::remove(NPObject* object) {
  mLive.erase(object);
  mReleased[object] = ++mReleases;
  mReleaseOrder.emplace_back(object, mReleases);
  while (mReleaseOrder.size() > RELEASED_KEPT) {
    auto const oldest = mReleaseOrder.front();
    mReleaseOrder.pop_front();
    auto const it = mReleased.find(oldest.first);
    // If A is released as 1, reused and released again as 5, the list entry (A, 1) goes but A
    // stays remembered, as the map holds 5.
    if (it != mReleased.end() && it->second == oldest.second) mReleased.erase(it);
  }
}

CObjectRegistry::EState CObjectRegistry::state(NPObject const* object) const {
  if (mLive.count(object)) return EState::Live;
  return mReleased.count(object) ? EState::Released : EState::Unknown;
}

std::vector<NPObject*> CObjectRegistry::live() const {
  std::vector<std::pair<size_t, NPObject*>> ordered;
  ordered.reserve(mLive.size());
  for (auto const& entry : mLive) {
    ordered.emplace_back(entry.second, const_cast<NPObject*>(entry.first));
  }
  // Pairs compare by creation number first, an order the hash map does not give.
  std::sort(ordered.begin(), ordered.end());
  std::vector<NPObject*> objects;
  objects.reserve(ordered.size());
  for (auto const& entry : ordered) objects.push_back(entry.second);
  return objects;
}

}  // namespace testhost
