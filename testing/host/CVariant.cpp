/*
 * Holds a JavaScript value on the host's side and converts it to and from the plugin interface's
 * NPVariant. A variant comes in through copyOf, which leaves the source with its owner, or adopt,
 * which also releases the source. It goes out through npVariant as a borrowed view or through
 * toOwnedNPVariant as a copy the receiver must release. Object references are taken and dropped
 * through the current CTestBrowser, so its checks see each one. Numbers, booleans and text held in
 * a CVariant need no browser, but object values do, up to their destruction.
 */
#include "testing/host/CVariant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <utility>

#include "testing/host/CTestBrowser.h"

namespace TestHost {
namespace {

// Aborts instead of returning null, because the callers go on to use the reference at once and
// some of them are noexcept or destructors, where an exception could not be passed on.
CTestBrowser& browser() {
  CTestBrowser* current = CTestBrowser::current();
  if (!current) {
    std::fprintf(stderr, "testhost: an object value needs a live CTestBrowser\n");
    std::abort();
  }
  return *current;
}

}  // namespace

CVariant::CVariant(bool value) : mType(NPVariantType_Bool), mBool(value) {}
CVariant::CVariant(int32_t value) : mType(NPVariantType_Int32), mInt(value) {}
CVariant::CVariant(double value) : mType(NPVariantType_Double), mDouble(value) {}
// A std::string must not be built from a null pointer, so both initializers test the pointer.
CVariant::CVariant(char const* text)
    : mType(text ? NPVariantType_String : NPVariantType_Null), mText(text ? text : "") {}
CVariant::CVariant(std::string text) : mType(NPVariantType_String), mText(std::move(text)) {}
// Null becomes JavaScript null without asking for a browser, so type Object implies a non-null
// mObject when built here.
CVariant::CVariant(NPObject* object) : mType(object ? NPVariantType_Object : NPVariantType_Null) {
  if (object) mObject = browser().retainObject(object);
}

CVariant CVariant::null() {
  CVariant value;
  value.mType = NPVariantType_Null;
  return value;
}

// Text is copied by its length, since an NPString need not end in a zero. An object goes through
// the retaining constructor, so the source keeps its own reference. Void and unknown types both
// give undefined.
CVariant CVariant::copyOf(NPVariant const& value) {
  switch (value.type) {
    case NPVariantType_Null:
      return null();
    case NPVariantType_Bool:
      return CVariant(value.value.boolValue);
    case NPVariantType_Int32:
      return CVariant(value.value.intValue);
    case NPVariantType_Double:
      return CVariant(value.value.doubleValue);
    case NPVariantType_String: {
      NPString const& s = value.value.stringValue;
      return CVariant(s.UTF8Characters ? std::string(s.UTF8Characters, s.UTF8Length)
                                       : std::string());
    }
    case NPVariantType_Object:
      return CVariant(value.value.objectValue);
    default:
      return CVariant();
  }
}

// The copy must come before the release. An object arriving with a count of 1 goes to 2 in copyOf
// and back to 1 here; released first, it would be deallocated before it could be retained.
CVariant CVariant::adopt(NPVariant& value) {
  CVariant result = copyOf(value);
  browser().releaseVariantValue(&value);
  return result;
}

CVariant::CVariant(CVariant const& other)
    : mType(other.mType),
      mBool(other.mBool),
      mInt(other.mInt),
      mDouble(other.mDouble),
      mText(other.mText),
      mObject(other.mObject ? browser().retainObject(other.mObject) : nullptr) {}

// The reference changes hands without a retain, so the count stays the same. The source must lose
// its pointer, or its destructor would release the reference a second time.
CVariant::CVariant(CVariant&& other) noexcept
    : mType(other.mType),
      mBool(other.mBool),
      mInt(other.mInt),
      mDouble(other.mDouble),
      mText(std::move(other.mText)),
      mObject(other.mObject) {
  other.mType = NPVariantType_Void;
  other.mObject = nullptr;
}

// The parameter is already a separate copy or a moved value, so self-assignment needs no check.
// After the swaps it carries the old contents, and its destructor drops the old object reference.
CVariant& CVariant::operator=(CVariant other) noexcept {
  std::swap(mType, other.mType);
  std::swap(mBool, other.mBool);
  std::swap(mInt, other.mInt);
  std::swap(mDouble, other.mDouble);
  std::swap(mText, other.mText);
  std::swap(mObject, other.mObject);
  return *this;
}

// A value that still holds an object must die before the browser does; with no current browser
// this call ends in abort().
CVariant::~CVariant() {
  if (mObject) browser().releaseObject(mObject);
}

// NaN is tested first because it fails both range comparisons, and the range is tested before the
// cast because converting an out-of-range double is undefined. So 2.9 gives 2, -2.9 gives -2 and
// 3e9 gives INT32_MAX. Types other than Double return mInt, which is 0 unless an Int32 was stored.
int32_t CVariant::toInt() const {
  if (mType != NPVariantType_Double) return mInt;
  if (std::isnan(mDouble)) return 0;
  if (mDouble <= double(INT32_MIN)) return INT32_MIN;
  if (mDouble >= double(INT32_MAX)) return INT32_MAX;
  return int32_t(mDouble);
}

NPVariant CVariant::npVariant() const {
  NPVariant v;
  v.type = mType;
  // Void and Null set nothing further below, so this keeps their union from holding an
  // indeterminate pointer.
  v.value.objectValue = nullptr;
  switch (mType) {
    case NPVariantType_Bool:
      v.value.boolValue = mBool;
      break;
    case NPVariantType_Int32:
      v.value.intValue = mInt;
      break;
    case NPVariantType_Double:
      v.value.doubleValue = mDouble;
      break;
    case NPVariantType_String:
      // Points into mText without copying: assigning to or destroying this value leaves the
      // variant dangling.
      v.value.stringValue.UTF8Characters = mText.data();
      v.value.stringValue.UTF8Length = uint32_t(mText.size());
      break;
    case NPVariantType_Object:
      v.value.objectValue = mObject;
      break;
    default:
      break;
  }
  return v;
}

// Starts from the borrowed form and then replaces what is borrowed: text gets its own block and an
// object gets one more reference. The other types carry no ownership and are complete after the
// first assignment.
void CVariant::toOwnedNPVariant(NPVariant* out) const {
  *out = npVariant();
  if (mType == NPVariantType_String) {
    // Exactly the text's bytes, no terminating zero, as a browser hands strings over.
    char* block = static_cast<char*>(browser().memory().allocateForHost(uint32_t(mText.size())));
    if (!mText.empty()) std::memcpy(block, mText.data(), mText.size());
    out->value.stringValue.UTF8Characters = block;
  } else if (mType == NPVariantType_Object) {
    browser().retainObject(mObject);
  }
}

std::string CVariant::describe() const {
  char text[64];
  switch (mType) {
    case NPVariantType_Void:
      return "undefined";
    case NPVariantType_Null:
      return "null";
    case NPVariantType_Bool:
      return mBool ? "true" : "false";
    case NPVariantType_Int32:
      return std::to_string(mInt);
    case NPVariantType_Double:
      // %g keeps six significant digits, so 0.1234567 prints as 0.123457, and a Double of 3.0
      // prints as 3, just like an Int32.
      std::snprintf(text, sizeof text, "%g", mDouble);
      return text;
    case NPVariantType_String:
      return "\"" + mText + "\"";
    case NPVariantType_Object:
      std::snprintf(text, sizeof text, "<object %p>", static_cast<void*>(mObject));
      return text;
    default:
      return "<bad variant>";
  }
}

std::ostream& operator<<(std::ostream& out, CVariant const& value) {
  return out << value.describe();
}

// Numbers compare by value across both types, so Int32 3 equals Double 3.0, and NaN differs even
// from itself. Otherwise the types must match: undefined differs from null, and true differs from
// 1. Objects are equal only when they are the same object.
bool operator==(CVariant const& a, CVariant const& b) {
  if (a.isNumber() && b.isNumber()) return a.toDouble() == b.toDouble();
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case NPVariantType_Bool:
      return a.toBool() == b.toBool();
    case NPVariantType_String:
      return a.toString() == b.toString();
    case NPVariantType_Object:
      return a.toObject() == b.toObject();
    default:
      // Both sides have the same type here, and Void and Null carry no value that could differ.
      return true;
  }
}

}  // namespace TestHost
