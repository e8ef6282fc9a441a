/*
 * Stores array elements as integer-keyed members of the base object and keeps "length" beside them
 * in mLength, never in the member store. Reads, writes and erasures first test for "length" and
 * otherwise go to CJSObject; "push" is answered in invoke without any stored function.
 */
#include "testing/host/CJSArray.h"

#include <cstring>

#include "testing/host/CTestBrowser.h"

namespace TestHost {

CJSArray::CJSArray(CTestBrowser& browser) : CJSObject(browser) {}

bool CJSArray::isLength(NPIdentifier key) const {
  return key == mBrowser.stringIdentifier("length");
}

bool CJSArray::isPush(NPIdentifier key) const {
  return key == mBrowser.stringIdentifier("push");
}

void CJSArray::push(CVariant value) {
  writeMember(mBrowser.intIdentifier(mLength), std::move(value));
}

bool CJSArray::readMember(NPIdentifier key, CVariant& value) const {
  if (isLength(key)) {
    value = CVariant(mLength);
    return true;
  }
  return CJSObject::readMember(key, value);
}

void CJSArray::writeMember(NPIdentifier key, CVariant value) {
  if (isLength(key)) {
    // A negative, NaN or non-numeric length keeps the old one. Going from 5 to 2 erases indices 2,
    // 3 and 4; growing only moves mLength, so new slots read as undefined.
    int32_t const newLength = value.isNumber() && value.toDouble() >= 0 ? value.toInt() : mLength;
    for (int32_t i = newLength; i < mLength; ++i) CJSObject::eraseMember(mBrowser.intIdentifier(i));
    mLength = newLength;
    return;
  }
  int32_t index = 0;
  // Writing index 7 at length 3 makes the length 8; a negative index is stored without changing
  // it.
  if (indexOf(key, index) && index >= mLength) mLength = index + 1;
  CJSObject::writeMember(key, std::move(value));
}

bool CJSArray::eraseMember(NPIdentifier key) {
  return !isLength(key) && CJSObject::eraseMember(key);
}

bool CJSArray::hasMethod(NPIdentifier name) {
  return isPush(name) ? !mFailing : CJSObject::hasMethod(name);
}

bool CJSArray::invoke(NPIdentifier name, NPVariant const* args, uint32_t count, NPVariant* result) {
  if (!isPush(name)) return CJSObject::invoke(name, args, count, result);
  if (mFailing || mPushFails) return false;
  for (uint32_t i = 0; args && i < count; ++i) push(CVariant::copyOf(args[i]));
  if (result) INT32_TO_NPVARIANT(mLength, *result);
  return true;
}

}  // namespace TestHost
