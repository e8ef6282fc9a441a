#pragma once

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/TValueConverter.h"

// A page's array taken as it is, for a method that checks every element itself: the
// conversion accepts what the vector conversions accept (any object with a whole-number
// "length" up to MAX_ARRAY_LIKE_LENGTH) and reads no element; the method reads each one when
// it gets to it, so that an element of any kind reaches the method's own check.
//
//   void setItems(CPageArray const& items);
//   for (int i = 0; i < items.length(); ++i) { CObjectWrapper item = items.objectAt(i); ... }
class CPageArray {
 public:
  int length() const { return mLength; }
  // Element `index` as an object: the empty wrapper when it is null, no object, or cannot be
  // read, so that reading one of its members fails. Runs the page's getter.
  CObjectWrapper objectAt(int index) const;

 private:
  friend struct TValueConverter<CPageArray>;

  CObjectWrapper mArray;
  int mLength = 0;
};

template <>
struct TValueConverter<CPageArray> {
  static bool convertValue(CPluginInstanceProxy const& instance, NPVariant const* from,
                           CPageArray& to);
};
