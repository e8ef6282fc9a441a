/*
 * Turns native values and NPVariants into text for traces. The NPVariant form looks at the
 * variant's type and passes the content to the form for the matching native type; the list forms
 * apply one form to each element and join the results. The JSON forms run the page's own
 * JSON.stringify, while the plain forms stay in native code, and getCallArgumentsText() chooses
 * between the two.
 */
#include "common/Framework/CValueStringRepresentation.h"

#include <string.h>

#include "common/Framework/CInvokeResult.h"
#include "common/Framework/CObjectMember.h"
#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "containers/TKXFormatString.h"
#include "platform/kx/KXTrace.h"

namespace {

// The text forms of a list joined by ", "; a null list with a count is "<Invalid value list>".
template <typename Form>
CKXString joinedList(NPVariant const* values, unsigned int count, Form form) {
  CKXString text;
  if (values == nullptr) {
    if (count != 0) {
      text = "<Invalid value list>";
    }
    return text;
  }
  for (unsigned int i = 0; i < count; ++i) {
    // The separator goes before each element except the first: the values 1, true and null give 1,
    // true, <null> in the plain form. A count of 0 leaves the text empty.
    if (i != 0) {
      text.append(", ", 2);
    }
    text.append(form(values[i]));
  }
  return text;
}

// A failing JSON.stringify reports its arguments as JSON text again: stop at one level.
thread_local bool tInsideStringify = false;

CKXString formatted(TKXFormatString<256> const& text) {
  return CKXString(text);
}

}  // namespace

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<bool>(bool const& value) {
  return CKXString(value ? "true" : "false");
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<int>(int const& value) {
  return formatted(TKXFormatString<256>("%d", value));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<unsigned int>(
    unsigned int const& value) {
  return formatted(TKXFormatString<256>("%u", value));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<short>(short const& value) {
  return formatted(TKXFormatString<256>("%d", value));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<unsigned short>(
    unsigned short const& value) {
  return formatted(TKXFormatString<256>("%u", value));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<signed char>(
    signed char const& value) {
  // Printed as a number, not as a character: 65 gives 65, not A.
  return formatted(TKXFormatString<256>("%d", value));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<unsigned char>(
    unsigned char const& value) {
  return formatted(TKXFormatString<256>("%u", value));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<double>(double const& value) {
  // Fixed notation with six decimals: 0.5 gives 0.500000, and 0.0000001 shows as 0.000000.
  return formatted(TKXFormatString<256>("%lf", value));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<CKXString>(
    CKXString const& value) {
  // The quotes tell the string "1" from the number 1 and make an empty string visible.
  return formatted(TKXFormatString<256>("\"%s\"", value.c_str()));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<CObjectWrapper>(
    CObjectWrapper const& value) {
  // Only the address is printed; the object itself is not asked for anything.
  return formatted(TKXFormatString<256>("<NPObject %p>", static_cast<void*>(value.getNPObject())));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<NPObject*>(
    NPObject* const& value) {
  return formatted(TKXFormatString<256>("<NPObject %p>", static_cast<void*>(value)));
}

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<NPVariant>(
    NPVariant const& value) {
  unsigned int const typeNumber = NPVARIANT_TYPE_WORD(&value);
  switch (typeNumber) {
    case NPVariantType_Void:
      return CKXString("<void>");
    case NPVariantType_Null:
      return CKXString("<null>");
    case NPVariantType_Bool:
      return getValueStringRepresentation(NPVARIANT_TO_BOOLEAN(value));
    case NPVariantType_Int32: {
      // The copy into a plain int selects the int form even where the variant's 32-bit type is a
      // different one.
      int const number = NPVARIANT_TO_INT32(value);
      return getValueStringRepresentation(number);
    }
    case NPVariantType_Double:
      return getValueStringRepresentation(NPVARIANT_TO_DOUBLE(value));
    case NPVariantType_String: {
      NPString const& string = NPVARIANT_TO_STRING(value);
      CKXString text;
      // An NPString carries its length and need not end in a zero byte, so it is copied by length
      // before the %s form sees it. Null characters leave the text empty, which prints as "".
      if (string.UTF8Characters != nullptr) {
        text.charConstruct(string.UTF8Characters, string.UTF8Length, 0);
      }
      return getValueStringRepresentation(text);
    }
    case NPVariantType_Object:
      return getValueStringRepresentation(NPVARIANT_TO_OBJECT(value));
  }
  // Reached only by a type word without a case above; a 9, for example, gives <unknown variant
  // type 9>.
  return formatted(TKXFormatString<256>("<unknown variant type %u>", typeNumber));
}

template <>
CKXString CValueStringRepresentation::getNumberHexStringRepresentation<unsigned int>(
    unsigned int const& value) {
  // Padded with zeros to two digits for each byte of the type: 255 gives 0x000000ff here, 0x00ff
  // as unsigned short and 0xff as unsigned char.
  return formatted(TKXFormatString<256>("0x%08x", value));
}

template <>
CKXString CValueStringRepresentation::getNumberHexStringRepresentation<unsigned short>(
    unsigned short const& value) {
  return formatted(TKXFormatString<256>("0x%04x", value));
}

template <>
CKXString CValueStringRepresentation::getNumberHexStringRepresentation<unsigned char>(
    unsigned char const& value) {
  return formatted(TKXFormatString<256>("0x%02x", value));
}

CKXString CValueStringRepresentation::getVariantListStringRepresentation(NPVariant const* values,
                                                                         unsigned int count) {
  return joinedList(values, count,
                    [](NPVariant const& value) { return getValueStringRepresentation(value); });
}

CKXString CValueStringRepresentation::getVariantJSONStringRepresentation(
    CPluginInstanceProxy const& instance, NPVariant const& value) {
  CKXString text;
  bool stored = false;
  if (!tInsideStringify) {
    // Set before the lookup of JSON, which already enters the page. If the call fails and its
    // report asks for JSON text again, that inner request skips the block and gets the fixed text.
    // The flag belongs to the thread, so other threads are not held back.
    tInsideStringify = true;
    CObjectMember const stringify = instance.getWindowObject()["JSON"]["stringify"];
    stored = stringify.invokeSilently(value).storeResult(text);
    // Reset by hand: a return added between the two assignments would leave JSON text switched off
    // for this thread.
    tInsideStringify = false;
  }
  // Both a refused inner request and a failed call end here, and the fixed text replaces whatever
  // was in the result.
  if (!stored) {
    text = "<JSON.stringify failed>";
  }
  return text;
}

CKXString CValueStringRepresentation::getVariantListJSONStringRepresentation(
    CPluginInstanceProxy const& instance, NPVariant const* values, unsigned int count) {
  // Each element is a separate call into the page, so one that fails shows its own placeholder and
  // the others still appear, as in 1, <JSON.stringify failed>, 3.
  return joinedList(values, count, [&instance](NPVariant const& value) {
    return getVariantJSONStringRepresentation(instance, value);
  });
}

CKXString CValueStringRepresentation::getCallArgumentsText(CPluginInstanceProxy const& instance,
                                                           int level, NPVariant const* values,
                                                           unsigned int count) {
  // Checked first, because the JSON form runs page script: a trace that nobody wants must not
  // enter the page, and gets an empty text.
  if (!KXTrace::isWanted(static_cast<KXTrace::Level>(level))) return CKXString();
  // Without a live instance there is no window to take JSON from, so the arguments are shown in
  // their plain native form.
  if (!instance.isValid()) return getVariantListStringRepresentation(values, count);
  return getVariantListJSONStringRepresentation(instance, values, count);
}
