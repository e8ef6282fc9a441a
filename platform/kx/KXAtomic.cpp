#include "platform/kx/KXAtomic.h"

namespace KXAtomic {

void add(unsigned int* value, unsigned int amount) {
  __atomic_fetch_add(value, amount, __ATOMIC_RELAXED);
}

unsigned int subValue(unsigned int* value, unsigned int amount) {
  // Release so that earlier writes are seen by whoever drops the count to 0.
  return __atomic_fetch_sub(value, amount, __ATOMIC_ACQ_REL);
}

bool testDecrement(unsigned int* value) {
  return subValue(value, 1) > 1;
}

unsigned int load(const unsigned int* value) {
  return __atomic_load_n(value, __ATOMIC_ACQUIRE);
}

}  // namespace KXAtomic
