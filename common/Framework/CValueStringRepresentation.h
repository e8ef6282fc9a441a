#pragma once

#include "platform/kx/CKXString.h"
#include "platform/npapi/npruntime.h"

class CObjectWrapper;
class CPluginInstanceProxy;

// Text forms of values for the trace. Every form except bool and the fixed texts is
// formatted through a 256-byte buffer, so it holds at most 255 bytes.
//
//   value:  bool "true"/"false"; int, short, signed char "%d"; unsigned "%u"; double "%lf";
//           CKXString "\"%s\""; CObjectWrapper and NPObject* "<NPObject %p>";
//           NPVariant "<void>", "<null>", the forms above, "<unknown variant type %u>"
//   hex:    unsigned int "0x%08x", unsigned short "0x%04x", unsigned char "0x%02x"
//   lists:  the forms joined by ", "; a null list with a count "<Invalid value list>"
//   JSON:   window.JSON.stringify(value), or "<JSON.stringify failed>"
class CValueStringRepresentation {
 public:
  template <typename T>
  static CKXString getValueStringRepresentation(T const& value);
  template <typename T>
  static CKXString getNumberHexStringRepresentation(T const& value);

  static CKXString getVariantListStringRepresentation(NPVariant const* values, unsigned int count);
  // These call into the page, on the plugin thread only.
  static CKXString getVariantJSONStringRepresentation(CPluginInstanceProxy const& instance,
                                                      NPVariant const& value);
  static CKXString getVariantListJSONStringRepresentation(CPluginInstanceProxy const& instance,
                                                          NPVariant const* values,
                                                          unsigned int count);
  // The arguments of a page call for a trace line of `level` (a KXTrace::Level): empty when
  // no one sees such a line, so that no page script runs for it; the JSON text while the
  // instance lives; else the plain list text.
  static CKXString getCallArgumentsText(CPluginInstanceProxy const& instance, int level,
                                        NPVariant const* values, unsigned int count);
};

template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<bool>(bool const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<int>(int const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<unsigned int>(
    unsigned int const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<short>(short const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<unsigned short>(
    unsigned short const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<signed char>(
    signed char const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<unsigned char>(
    unsigned char const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<double>(double const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<CKXString>(
    CKXString const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<CObjectWrapper>(
    CObjectWrapper const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<NPObject*>(
    NPObject* const& value);
template <>
CKXString CValueStringRepresentation::getValueStringRepresentation<NPVariant>(
    NPVariant const& value);

template <>
CKXString CValueStringRepresentation::getNumberHexStringRepresentation<unsigned int>(
    unsigned int const& value);
template <>
CKXString CValueStringRepresentation::getNumberHexStringRepresentation<unsigned short>(
    unsigned short const& value);
template <>
CKXString CValueStringRepresentation::getNumberHexStringRepresentation<unsigned char>(
    unsigned char const& value);
