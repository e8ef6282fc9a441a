#include "testing/host/CObjectRegistry.h"

#include <algorithm>

namespace testhost {

void CObjectRegistry::add(NPObject* object) {
  mLive.push_back(object);
  mReleased.erase(object);  // the allocator reused the address of a dead object
  ++mCreated;
}

void CObjectRegistry::remove(NPObject* object) {
  auto it = std::find(mLive.begin(), mLive.end(), object);
  if (it != mLive.end()) mLive.erase(it);
  mReleased.insert(object);
}

CObjectRegistry::EState CObjectRegistry::state(NPObject const* object) const {
  if (std::find(mLive.begin(), mLive.end(), object) != mLive.end()) return EState::Live;
  return mReleased.count(object) ? EState::Released : EState::Unknown;
}

std::vector<NPObject*> CObjectRegistry::live() const {
  return mLive;
}

}  // namespace testhost
