/*
 * Sets the soft descriptor limit but keeps the hard one, so that the destructor can restore the
 * saved pair unprivileged.
 */
#include "platform/kx/testing/CKXDescriptorLimit.h"

CKXDescriptorLimit::CKXDescriptorLimit(rlim_t count) : mSaved(), mSet(false) {
  if (getrlimit(RLIMIT_NOFILE, &mSaved) != 0) {
    return;
  }
  rlimit const lowered = {count, mSaved.rlim_max};
  mSet = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
}

CKXDescriptorLimit::~CKXDescriptorLimit() {
  if (mSet) {
    setrlimit(RLIMIT_NOFILE, &mSaved);
  }
}
