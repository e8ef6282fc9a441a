// CPlugin's wrappers of the browser's memory, object, variant and identifier functions.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "common/Framework/CPlugin.h"
#include "containers/TKXFormatString.h"
#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CPlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, getIdentifier, getIdentifierStringRepresentation,
                       isIdentifierString, getIdentifierAlternativeName, getIdentifierString,
                       getIdentifierInt, retainObject, releaseObject, releaseVariantValue, memAlloc,
                       memFree, copyVariant);

// Null means either that the table entry is missing, which is reported here, or that the browser
// had no memory, which is not. Callers must test the result, as copyVariant does.
void* CPlugin::memAlloc(uint32 size) const {
  CKXTraceScope trace(KX_SCOPE(memAlloc));
  if (mBrowserFuncs.memalloc == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_MemAlloc is null");
    return nullptr;
  }
  return mBrowserFuncs.memalloc(size);
}

void CPlugin::memFree(void* memory) const {
  CKXTraceScope trace(KX_SCOPE(memFree));
  if (mBrowserFuncs.memfree == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_MemFree is null");
    return;
  }
  mBrowserFuncs.memfree(memory);
}

NPObject* CPlugin::retainObject(NPObject* object) const {
  CKXTraceScope trace(KX_SCOPE(retainObject));
  if (mBrowserFuncs.retainobject == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_RetainObject is null");
    return nullptr;
  }
  return mBrowserFuncs.retainobject(object);
}

void CPlugin::releaseObject(NPObject* object) const {
  CKXTraceScope trace(KX_SCOPE(releaseObject));
  if (mBrowserFuncs.releaseobject == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_ReleaseObject is null");
    return;
  }
  mBrowserFuncs.releaseobject(object);
}

void CPlugin::releaseVariantValue(NPVariant* variant) const {
  CKXTraceScope trace(KX_SCOPE(releaseVariantValue));
  if (mBrowserFuncs.releasevariantvalue == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_ReleaseVariantValue is null");
    return;
  }
  mBrowserFuncs.releasevariantvalue(variant);
}

NPIdentifier CPlugin::getIdentifier(char const* name) const {
  CKXTraceScope trace(KX_SCOPE(getIdentifier));
  if (name == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework Identifier name is null");
    return nullptr;
  }
  if (mBrowserFuncs.getstringidentifier == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_GetStringIdentifier is null");
    return nullptr;
  }
  return mBrowserFuncs.getstringidentifier(name);
}

NPIdentifier CPlugin::getIdentifier(int value) const {
  CKXTraceScope trace(KX_SCOPE(getIdentifier));
  if (mBrowserFuncs.getintidentifier == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_GetIntIdentifier is null");
    return nullptr;
  }
  return mBrowserFuncs.getintidentifier(value);
}

// A missing entry also gives false, so callers in this file then treat the identifier as an
// integer and go on to getIdentifierInt.
bool CPlugin::isIdentifierString(NPIdentifier identifier) const {
  CKXTraceScope trace(KX_SCOPE(isIdentifierString));
  if (mBrowserFuncs.identifierisstring == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_IdentifierIsString is null");
    return false;
  }
  return mBrowserFuncs.identifierisstring(identifier);
}

// The -1 of a missing entry is also a possible integer identifier, so a caller cannot tell the two
// apart by the value.
int CPlugin::getIdentifierInt(NPIdentifier identifier) const {
  CKXTraceScope trace(KX_SCOPE(getIdentifierInt));
  if (mBrowserFuncs.intfromidentifier == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_IntFromIdentifier is null");
    return -1;
  }
  return mBrowserFuncs.intfromidentifier(identifier);
}

CKXString CPlugin::getIdentifierString(NPIdentifier identifier) const {
  CKXTraceScope trace(KX_SCOPE(getIdentifierString));
  CKXString result;
  if (mBrowserFuncs.utf8fromidentifier == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework NPN_UTF8FromIdentifier is null");
    return result;
  }
  NPUTF8* text = mBrowserFuncs.utf8fromidentifier(identifier);
  if (text == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework NPN_UTF8FromIdentifier returned null");
    return result;
  }
  // Copied before the block is freed. The block was allocated by the browser, so it goes back
  // through NPN_MemFree and not through free().
  result = text;
  memFree(text);
  return result;
}

CKXString CPlugin::getIdentifierStringRepresentation(NPIdentifier identifier, bool quoted) const {
  CKXTraceScope trace(KX_SCOPE(getIdentifierStringRepresentation));
  if (isIdentifierString(identifier)) {
    CKXString text = getIdentifierString(identifier);
    // Unquoted text is returned whole; only the quoted form passes through the 256-byte buffer. A
    // quoted name of 300 characters keeps its opening quote and 254 characters and loses the
    // closing quote.
    if (!quoted) return text;
    return CKXString(TKXFormatString<256>("\"%s\"", text.c_str()));
  }
  return CKXString(TKXFormatString<256>("%d", getIdentifierInt(identifier)));
}

NPIdentifier CPlugin::getIdentifierAlternativeName(NPIdentifier identifier) const {
  CKXTraceScope trace(KX_SCOPE(getIdentifierAlternativeName));
  if (!isIdentifierString(identifier)) {
    // The cast picks the overload that takes a name. The temporary buffer lives until the end of
    // the full expression, so the pointer stays valid throughout the call.
    return getIdentifier(
        static_cast<char const*>(TKXFormatString<256>("%d", getIdentifierInt(identifier))));
  }
  CKXString text = getIdentifierString(identifier);
  char const* begin = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number. Where long has 32 bits, an overflow yields INT_MAX or INT_MIN, which the range
  // test alone would accept.
  errno = 0;
  long const value = strtol(begin, &end, 10);
  // Parsing must have used up the whole text. For "12" the end is at offset 2, equal to the
  // length; for "12px" it is also 2 but the length is 4, so there is no twin.
  if (end != begin + text.getByteLength()) return nullptr;
  // Only a name that is an int has an integer twin.
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return nullptr;
  return getIdentifier(static_cast<int>(value));
}

// Writes the type tag first, then the payload for that type. The old content of `to` is
// overwritten without being released, so the caller must release it beforehand. `to` and `from`
// must be different variants: for a string, the pointer in `to` is cleared before the one in
// `from` is read.
bool CPlugin::copyVariant(NPVariant& to, NPVariant const& from) const {
  CKXTraceScope trace(KX_SCOPE(copyVariant));
  // The tag is handled as a 32-bit word, so a value outside the known types can be carried to the
  // default case and refused there.
  uint32_t const type = NPVARIANT_TYPE_WORD(&from);
  memcpy(&to.type, &type, sizeof type);
  switch (type) {
    case NPVariantType_Void:
    case NPVariantType_Null:
      to.value.objectValue = nullptr;
      return true;
    case NPVariantType_Bool:
      to.value.boolValue = from.value.boolValue;
      return true;
    case NPVariantType_Int32:
      to.value.intValue = from.value.intValue;
      return true;
    case NPVariantType_Double:
      to.value.doubleValue = from.value.doubleValue;
      return true;
    case NPVariantType_String: {
      // The length counts bytes, and the copy gets no terminator: "abc" takes a block of 3 bytes,
      // not 4. Readers must go by UTF8Length.
      uint32_t const length = from.value.stringValue.UTF8Length;
      to.value.stringValue.UTF8Length = length;
      to.value.stringValue.UTF8Characters = nullptr;
      // An empty string is a successful copy with a null pointer and no allocation, whatever
      // pointer the source holds.
      if (length == 0) return true;
      if (from.value.stringValue.UTF8Characters == nullptr) {
        trace.sendFormattedError("Vor_FK_Framework String characters are null");
        break;
      }
      // The block must come from NPN_MemAlloc because releasing the variant frees it with the
      // browser's allocator.
      char* copy = static_cast<char*>(memAlloc(length));
      if (copy == nullptr) {
        trace.sendFormattedError("Vor_FK_Framework memAlloc failed");
        break;
      }
      memcpy(copy, from.value.stringValue.UTF8Characters, length);
      to.value.stringValue.UTF8Characters = copy;
      return true;
    }
    case NPVariantType_Object:
      if (from.value.objectValue == nullptr) {
        trace.sendFormattedError("Vor_FK_Framework Object is null");
        break;
      }
      // The copy holds a reference of its own, so both variants can be released independently.
      to.value.objectValue = retainObject(from.value.objectValue);
      return true;
    default:
      trace.sendFormattedError("Vor_FK_Framework Unknown variant type");
      break;
  }
  // Each failing case breaks to this point. The tag was already written above, so without this
  // reset a later release of `to` would act on a string or object that was never copied.
  VOID_TO_NPVARIANT(to);
  return false;
}
