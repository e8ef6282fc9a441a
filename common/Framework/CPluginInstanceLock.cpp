/*
 * Creates an instance's lock with one reference and deletes it when the last holder releases it.
 */
#include "common/Framework/CPluginInstanceLock.h"

#include <new>

CPluginInstanceLock::CPluginInstanceLock()
    : mMutex(false, CKXMutex::NONRECURSIVE), mReferences(1) {}

CPluginInstanceLock* CPluginInstanceLock::create() {
  return new (std::nothrow) CPluginInstanceLock();
}

void CPluginInstanceLock::release() {
  // fetch_sub returns the count before the subtraction, so 1 marks the last holder.
  if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}
