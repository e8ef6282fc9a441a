// Registry of the NPObjects that the browser created: which are alive, which were released.
#ifndef FENNICK_TESTING_HOST_COBJECTREGISTRY_H
#define FENNICK_TESTING_HOST_COBJECTREGISTRY_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/npapi/npruntime.h"

namespace testhost {

// Live objects are looked up at once. A released object is remembered as released for the
// latest RELEASED_KEPT releases, so that a use soon after its last release is told apart from
// an unknown object; older ones leave the books, so a long run keeps its size.
class CObjectRegistry {
 public:
  enum class EState { Live, Released, Unknown };
  static constexpr size_t RELEASED_KEPT = 1024;

  void add(NPObject* object);     // a new object with its first reference
  void remove(NPObject* object);  // its count reached zero
  EState state(NPObject const* object) const;
  // Live objects in order of creation.
  std::vector<NPObject*> live() const;
  size_t liveCount() const { return mLive.size(); }
  size_t createdCount() const { return mCreated; }
  // The released objects still remembered.
  size_t releasedCount() const { return mReleased.size(); }

 private:
  std::unordered_map<NPObject const*, size_t> mLive;  // object -> its creation number
  // Object -> the number of its release; the order list may name an address again after
  // its reuse, and only the entry with the matching number is forgotten.
  std::unordered_map<NPObject const*, uint64_t> mReleased;
  std::deque<std::pair<NPObject const*, uint64_t>> mReleaseOrder;
  size_t mCreated = 0;
  uint64_t mReleases = 0;
};

}  // namespace testhost

#endif  // FENNICK_TESTING_HOST_COBJECTREGISTRY_H
