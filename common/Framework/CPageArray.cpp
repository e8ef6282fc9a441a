/*
 * Keeps a page's array together with the length read at conversion, and fetches an element only
 * when asked for it.
 */
#include "common/Framework/CPageArray.h"

CObjectWrapper CPageArray::objectAt(int index) const {
  CObjectWrapper element;
  if (index < 0 || index >= mLength || !mArray.getProperty(index, element)) {
    return CObjectWrapper();
  }
  return element;
}

bool TValueConverter<CPageArray>::convertValue(CPluginInstanceProxy const& instance,
                                               NPVariant const* from, CPageArray& to) {
  CObjectWrapper array;
  int length = 0;
  if (!readArrayLikeObject(instance, from, array, length)) {
    return false;
  }
  // Set only after the check has passed, so a refused value leaves the target unchanged.
  to.mArray = array;
  to.mLength = length;
  return true;
}
