// Registry of the NPObjects that the browser created: which are alive, which were released.
#ifndef FENNICK_TESTING_HOST_COBJECTREGISTRY_H
#define FENNICK_TESTING_HOST_COBJECTREGISTRY_H

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "platform/npapi/npruntime.h"

namespace testhost {

class CObjectRegistry {
 public:
  enum class EState { Live, Released, Unknown };

  void add(NPObject* object);     // a new object with its first reference
  void remove(NPObject* object);  // its count reached zero
  EState state(NPObject const* object) const;
  // Live objects in order of creation.
  std::vector<NPObject*> live() const;
  size_t liveCount() const { return mLive.size(); }
  size_t createdCount() const { return mCreated; }

 private:
  std::vector<NPObject*> mLive;
  std::unordered_set<NPObject const*> mReleased;
  size_t mCreated = 0;
};

}  // namespace testhost

#endif  // FENNICK_TESTING_HOST_COBJECTREGISTRY_H
