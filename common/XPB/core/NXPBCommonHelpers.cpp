/*
 * Sorts update ids into callback kinds by fixed ranges and names those kinds for traces.
 */
#include "common/XPB/core/NXPBCommonHelpers.h"

namespace NXPBCommonHelpers {

eXPBCallbackType getCallbackType(unsigned int updateId) {
  if (updateId <= 0x7FFFFFFEu) return REQUEST_FAILED_CALLBACK;
  if (updateId >= 0x80000000u && updateId <= 0xBFFFFFFEu) return RESPONSE_CALLBACK;
  if (updateId >= 0xC0000000u && updateId <= 0xFFFFFFFEu) return ATTRIBUTE_UPDATE_CALLBACK;
  // Reached only by the last value of each range: 0x7FFFFFFF, 0xBFFFFFFF and 0xFFFFFFFF. Id 0 is
  // not invalid; it falls in the failed-request range.
  return INVALID_CALLBACK_TYPE;
}

// Returns string literals, so the pointer stays valid and needs no freeing.
char const* callbackTypeName(eXPBCallbackType type) {
  switch (type) {
    case REQUEST_FAILED_CALLBACK:
      return "REQUEST_FAILED_CALLBACK";
    case RESPONSE_CALLBACK:
      return "RESPONSE_CALLBACK";
    case ATTRIBUTE_UPDATE_CALLBACK:
      return "ATTRIBUTE_UPDATE_CALLBACK";
    case INFORMATION_CALLBACK:
      return "INFORMATION_CALLBACK";
    default:
      return "INVALID_CALLBACK_TYPE";
  }
}

CKXString getStringRepresentationCallbackType(eXPBCallbackType type) {
  return CKXString(callbackTypeName(type));
}

CKXString getStringRepresentationCallbackType(unsigned int updateId) {
  return CKXString(callbackTypeName(getCallbackType(updateId)));
}

}  // namespace NXPBCommonHelpers
