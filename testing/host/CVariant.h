// A JavaScript value held by test code or by the host's page objects.
#ifndef FENNICK_TESTING_HOST_CVARIANT_H
#define FENNICK_TESTING_HOST_CVARIANT_H

#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/npapi/npruntime.h"

namespace TestHost {

// Owns its text and one reference to its object (taken and dropped through the current
// CTestBrowser). npVariant() gives a borrowed NPVariant, valid while this value lives and
// unchanged: pass it as an argument; never let the plugin release it.
class CVariant {
 public:
  CVariant() = default;  // undefined (Void)
  CVariant(bool value);
  CVariant(int32_t value);
  CVariant(double value);
  CVariant(char const* text);  // null: JavaScript null
  CVariant(std::string text);
  CVariant(NPObject* object);  // retains; null: JavaScript null
  static CVariant null();

  // Deep copy of a variant that stays with its owner.
  static CVariant copyOf(NPVariant const& value);
  // Takes over a variant the plugin handed to the browser (a result): its text block goes
  // back to the memory ledger, its object reference moves here. `value` becomes Void.
  static CVariant adopt(NPVariant& value);

  CVariant(CVariant const& other);
  CVariant(CVariant&& other) noexcept;
  CVariant& operator=(CVariant other) noexcept;
  ~CVariant();

  NPVariantType type() const { return mType; }
  bool isVoid() const { return mType == NPVariantType_Void; }
  bool isNull() const { return mType == NPVariantType_Null; }
  bool isBool() const { return mType == NPVariantType_Bool; }
  bool isInt() const { return mType == NPVariantType_Int32; }
  bool isDouble() const { return mType == NPVariantType_Double; }
  bool isNumber() const { return isInt() || isDouble(); }
  bool isString() const { return mType == NPVariantType_String; }
  bool isObject() const { return mType == NPVariantType_Object; }

  bool toBool() const { return mBool; }
  // A Double is truncated toward zero and clamped to the int32 range; NaN gives 0.
  int32_t toInt() const;
  double toDouble() const { return mType == NPVariantType_Int32 ? mInt : mDouble; }
  std::string const& toString() const { return mText; }
  NPObject* toObject() const { return mObject; }

  NPVariant npVariant() const;
  // Fills `out` with a copy that the receiver owns: text in a ledger block, object retained.
  void toOwnedNPVariant(NPVariant* out) const;
  // Short log form: 3, 2.5, "abc", true, null, undefined, <object 0x...>.
  std::string describe() const;

 private:
  NPVariantType mType = NPVariantType_Void;
  bool mBool = false;
  int32_t mInt = 0;
  double mDouble = 0.0;
  std::string mText;
  NPObject* mObject = nullptr;
};

bool operator==(CVariant const& a, CVariant const& b);
inline bool operator!=(CVariant const& a, CVariant const& b) {
  return !(a == b);
}

// Writes describe(): GoogleTest prints values, in a failed assertion too, through it, and an
// assertion's message takes a value as it stands (`<< value`).
std::ostream& operator<<(std::ostream& out, CVariant const& value);

}  // namespace TestHost

#endif  // FENNICK_TESTING_HOST_CVARIANT_H
