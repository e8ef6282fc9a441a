/*
 * Reads array-like page objects into vectors and writes vectors out as script arrays. Reading
 * first validates the object and its length in readArrayLikeObject, then fetches the elements by
 * index; writing creates the array through the page's window and calls its push for each element.
 * Both directions run page code and stop at the first failure.
 */
#include "common/Framework/CInvokeResult.h"
#include "common/Framework/CObjectMember.h"
#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/TValueConverter.h"

namespace {

// Any object with a "length" that is a whole number up to MAX_ARRAY_LIKE_LENGTH: the target
// is emptied first; the elements read before a failing one stay in it.
template <typename E>
bool readArrayLike(CPluginInstanceProxy const& instance, NPVariant const* from, TKXVector<E>& to) {
  // Done before the source is examined, so a refused source also leaves an empty target rather
  // than old elements.
  TKXVector<E>().swap(to);
  CObjectWrapper object;
  int length = 0;
  if (!readArrayLikeObject(instance, from, object, length)) {
    return false;
  }
  for (int i = 0; i < length; ++i) {
    // A fresh element for each index, so nothing carries over from the one before. The length was
    // read once and is not asked again, even if a getter changes the object meanwhile.
    E element{};
    if (!object.getProperty(i, element)) {
      return false;
    }
    to.push_back(element);
  }
  return true;
}

// A new window.Array() with the elements pushed in order.
template <typename E>
bool writeArray(CPluginInstanceProxy const& instance, TKXVector<E> const& from, NPVariant* to) {
  if (to == nullptr) {
    return false;
  }
  CObjectWrapper array;
  // The object conversion takes Null as an empty wrapper, so a successful result alone does not
  // prove that there is an array to push to.
  if (!instance.getWindowObject()["Array"].invokeSilently().storeResult(array) || array.isNull()) {
    return false;
  }
  CObjectMember push = array["push"];
  for (size_t i = 0; i < from.size(); ++i) {
    // What push returns is of no interest; only whether the call succeeded counts.
    if (!push.invokeSilently(from[i]).discardResult()) {
      return false;
    }
  }
  // `to` is first written here, so a failure above leaves it as it was. The variant gets its own
  // reference, which outlives the local `array`.
  return TValueConverter<CObjectWrapper>::convertValue(instance, array, to);
}

}  // namespace

bool readArrayLikeObject(CPluginInstanceProxy const& instance, NPVariant const* from,
                         CObjectWrapper& object, int& length) {
  if (!TValueConverter<CObjectWrapper>::convertValue(instance, from, object) || object.isNull()) {
    return false;
  }
  // A whole number from 0 to the stated maximum; anything else is no length.
  double claimed = -1;
  // Written as !(claimed >= 0) so that NaN fails too. The upper limit must be tested before the
  // casts, since converting a double outside the range of int is undefined. 3.0 passes; 2.5 fails
  // because it comes back from int as 2.0.
  if (!object.getProperty("length", claimed) || !(claimed >= 0) ||
      claimed > MAX_ARRAY_LIKE_LENGTH ||
      claimed != static_cast<double>(static_cast<int>(claimed))) {
    return false;
  }
  length = static_cast<int>(claimed);
  return true;
}

bool TValueConverter<TKXVector<CKXString> >::convertValue(CPluginInstanceProxy const& instance,
                                                          NPVariant const* from,
                                                          TKXVector<CKXString>& to) {
  return readArrayLike(instance, from, to);
}

bool TValueConverter<TKXVector<CKXString> >::convertValue(CPluginInstanceProxy const& instance,
                                                          TKXVector<CKXString> const& from,
                                                          NPVariant* to) {
  return writeArray(instance, from, to);
}

bool TValueConverter<TKXVector<int> >::convertValue(CPluginInstanceProxy const& instance,
                                                    NPVariant const* from, TKXVector<int>& to) {
  return readArrayLike(instance, from, to);
}

bool TValueConverter<TKXVector<CObjectWrapper> >::convertValue(CPluginInstanceProxy const& instance,
                                                               NPVariant const* from,
                                                               TKXVector<CObjectWrapper>& to) {
  return readArrayLike(instance, from, to);
}

bool TValueConverter<TKXVector<CObjectWrapper> >::convertValue(
    CPluginInstanceProxy const& instance, TKXVector<CObjectWrapper> const& from, NPVariant* to) {
  return writeArray(instance, from, to);
}
