/*
 * Converts flags, numbers, strings, objects, identifiers and whole variants between NPVariant and
 * native types, with one overload for each direction. Each overload tests its pointer first and
 * then accepts only the variant kinds it names, so nothing is coerced the way script would do it.
 * Identifiers are built on the string and int conversions and inherit their rules. Strings,
 * objects and copies go through the instance's plugin, because their memory and references belong
 * to the browser side; plain numbers and flags ignore the instance.
 */
#include "common/Framework/TValueConverter.h"

#include <string.h>

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/NPageNumbers.h"

bool TValueConverter<bool>::convertValue(CPluginInstanceProxy const&, NPVariant const* from,
                                         bool& to) {
  if (from == nullptr || !NPVARIANT_IS_BOOLEAN(*from)) {
    return false;
  }
  to = NPVARIANT_TO_BOOLEAN(*from);
  return true;
}

bool TValueConverter<bool>::convertValue(CPluginInstanceProxy const&, bool const& from,
                                         NPVariant* to) {
  if (to == nullptr) {
    return false;
  }
  BOOLEAN_TO_NPVARIANT(from, *to);
  return true;
}

bool TValueConverter<int>::convertValue(CPluginInstanceProxy const&, NPVariant const* from,
                                        int& to) {
  if (from == nullptr) {
    return false;
  }
  if (NPVARIANT_IS_INT32(*from)) {
    to = NPVARIANT_TO_INT32(*from);
    return true;
  }
  // The text "5" and the value true are refused here, though script would turn both into numbers.
  if (!NPVARIANT_IS_DOUBLE(*from)) {
    return false;
  }
  // The cast itself cannot fail: 2.9 gives 2, -2.9 gives -2 and 3000000000.0 gives 2147483647.
  to = NPageNumbers::saturatingCast<int>(NPVARIANT_TO_DOUBLE(*from));
  return true;
}

bool TValueConverter<int>::convertValue(CPluginInstanceProxy const&, int const& from,
                                        NPVariant* to) {
  if (to == nullptr) {
    return false;
  }
  INT32_TO_NPVARIANT(from, *to);
  return true;
}

bool TValueConverter<double>::convertValue(CPluginInstanceProxy const&, NPVariant const* from,
                                           double& to) {
  if (from == nullptr) {
    return false;
  }
  if (NPVARIANT_IS_DOUBLE(*from)) {
    to = NPVARIANT_TO_DOUBLE(*from);
    return true;
  }
  // An Int32 widens to double without loss. TIntegerValueConverter reads through this overload, so
  // it relies on both number kinds being accepted here.
  if (NPVARIANT_IS_INT32(*from)) {
    to = NPVARIANT_TO_INT32(*from);
    return true;
  }
  return false;
}

bool TValueConverter<double>::convertValue(CPluginInstanceProxy const&, double const& from,
                                           NPVariant* to) {
  if (to == nullptr) {
    return false;
  }
  // Stays a Double even for whole values: 3.0 is not turned into an Int32.
  DOUBLE_TO_NPVARIANT(from, *to);
  return true;
}

bool TValueConverter<CKXString>::convertValue(CPluginInstanceProxy const&, NPVariant const* from,
                                              CKXString& to) {
  if (from == nullptr || !NPVARIANT_IS_STRING(*from)) {
    return false;
  }
  NPString const& text = NPVARIANT_TO_STRING(*from);
  if (text.UTF8Characters == nullptr) {
    // The empty string as copies of "" carry it; a length without characters is refused.
    if (text.UTF8Length != 0) {
      return false;
    }
    to = CKXString();
    return true;
  }
  // NPString carries no promise of a terminating NUL, so the stated length has to go along with
  // the pointer.
  return to.charConstruct(text.UTF8Characters, text.UTF8Length, 0);
}

bool TValueConverter<CKXString>::convertValue(CPluginInstanceProxy const& instance,
                                              CKXString const& from, NPVariant* to) {
  if (to == nullptr) {
    return false;
  }
  // Has to come before the allocation, or the failure return below would leave the earlier
  // contents in place. Those contents are overwritten without being released, so `to` must not own
  // anything on entry.
  NULL_TO_NPVARIANT(*to);
  uint32_t const length = from.getByteLength();
  char* block = static_cast<char*>(instance.getPlugin()->memAlloc(length));
  if (block == nullptr) {
    if (length != 0) {
      return false;
    }
    // A browser may answer a request for 0 bytes with null: still the empty string.
    STRINGN_TO_NPVARIANT(nullptr, 0, *to);
    return true;
  }
  // As strncpy: a NUL inside the text ends the copy, the rest of the block is zeroed.
  char const* text = from.c_str();
  // For the five bytes "ab", NUL, "cd" this gives 2: two bytes are copied, three are zeroed, and
  // the variant still claims length 5. Without an inner NUL it equals `length` and the memset has
  // nothing to do.
  size_t const copied = strnlen(text, length);
  memcpy(block, text, copied);
  memset(block + copied, 0, length - copied);
  STRINGN_TO_NPVARIANT(block, length, *to);
  return true;
}

bool TValueConverter<CObjectWrapper>::convertValue(CPluginInstanceProxy const& instance,
                                                   NPVariant const* from, CObjectWrapper& to) {
  if (from == nullptr) {
    return false;
  }
  if (NPVARIANT_IS_NULL(*from)) {
    // Null counts as a successful conversion, so callers that need an object must also test
    // isNull().
    to = CObjectWrapper();
    return true;
  }
  if (!NPVARIANT_IS_OBJECT(*from) || NPVARIANT_TO_OBJECT(*from) == nullptr) {
    return false;
  }
  to = CObjectWrapper(instance, NPVARIANT_TO_OBJECT(*from));
  return true;
}

bool TValueConverter<CObjectWrapper>::convertValue(CPluginInstanceProxy const& instance,
                                                   CObjectWrapper const& from, NPVariant* to) {
  if (to == nullptr) {
    return false;
  }
  NPObject* object = from.getNPObject();
  if (object == nullptr) {
    NULL_TO_NPVARIANT(*to);
    return true;
  }
  // The variant needs a reference of its own: the one held by `from` goes away with the wrapper.
  OBJECT_TO_NPVARIANT(instance.getPlugin()->retainObject(object), *to);
  return true;
}

bool TValueConverter<SIdentifierWrapper>::convertValue(CPluginInstanceProxy const& instance,
                                                       NPVariant const* from,
                                                       SIdentifierWrapper& to) {
  if (from == nullptr) {
    return false;
  }
  CPlugin const* plugin = instance.getPlugin();
  CKXString name;
  // The string is tried first and keeps its kind: "7" is looked up as text, while 7 is looked up
  // as an integer. A Double index follows the int rule, so 2.7 looks up 2.
  if (TValueConverter<CKXString>::convertValue(instance, from, name)) {
    to.identifier = plugin->getIdentifier(name.c_str());
    return true;
  }
  int index = 0;
  if (TValueConverter<int>::convertValue(instance, from, index)) {
    to.identifier = plugin->getIdentifier(index);
    return true;
  }
  return false;
}

bool TValueConverter<SIdentifierWrapper>::convertValue(CPluginInstanceProxy const& instance,
                                                       SIdentifierWrapper const& from,
                                                       NPVariant* to) {
  if (to == nullptr) {
    return false;
  }
  CPlugin const* plugin = instance.getPlugin();
  // The kind must be known before the value is fetched, as each kind has its own getter. The
  // result is a String or an Int32, both of which the reading overload accepts again.
  if (plugin->isIdentifierString(from.identifier)) {
    return TValueConverter<CKXString>::convertValue(
        instance, plugin->getIdentifierString(from.identifier), to);
  }
  return TValueConverter<int>::convertValue(instance, plugin->getIdentifierInt(from.identifier),
                                            to);
}

bool TValueConverter<NPVariant>::convertValue(CPluginInstanceProxy const& instance,
                                              NPVariant const* from, NPVariant& to) {
  if (from == nullptr) {
    return false;
  }
  // A plain struct assignment would leave both variants pointing at the same string block or
  // object, and releasing one would spoil the other.
  return instance.getPlugin()->copyVariant(to, *from);
}

bool TValueConverter<NPVariant>::convertValue(CPluginInstanceProxy const& instance,
                                              NPVariant const& from, NPVariant* to) {
  if (to == nullptr) {
    return false;
  }
  return instance.getPlugin()->copyVariant(*to, from);
}
