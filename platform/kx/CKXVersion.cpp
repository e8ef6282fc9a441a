/*
 * Orders versions by their first differing number: 1.2.9 against 1.3.0 gives -1 at the minor.
 */
#include "platform/kx/CKXVersion.h"

namespace {

// Compares rather than subtracts, since a difference of ints can overflow.
int order(int a, int b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int CKXVersion::compare(CKXVersion const& other) const {
  if (mMajor != other.mMajor) {
    return order(mMajor, other.mMajor);
  }
  if (mMinor != other.mMinor) {
    return order(mMinor, other.mMinor);
  }
  return order(mPatch, other.mPatch);
}
