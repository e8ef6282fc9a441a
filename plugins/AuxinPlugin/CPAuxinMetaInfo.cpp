/*
 * Collects one call's errors by code, so that repeated reports of a code gather their texts in one
 * entry, and derives both the page's number and a short status text from the codes present.
 */
#include "plugins/AuxinPlugin/CPAuxinMetaInfo.h"

#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/CKXTraceScopeDef.h"

#define KX_TRACE_PATH online_Fennick_AuxinPlugin_CErrorCodeHandler

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, method);

CPAuxinMetaInfo::~CPAuxinMetaInfo() {}

void CPAuxinMetaInfo::CErrorCodeHandler::addError(eErrorCode const& code, CKXString const& text) {
  if (code == NO_ERROR) return;
  CKXTraceScope trace(KX_SCOPE(method));
  trace.sendFormattedMessage(
      "Vor_FK_AuxinPlugin CErrorCodeHandler::addError: ErrorCode=0x%.4x, '%s'",
      static_cast<unsigned int>(code), text.c_str());
  int const index = mErrors.find(code);
  if (index >= 0) {
    mErrors[index].second.push_back(text);
    return;
  }
  TKXVector<CKXString> texts(5);
  texts.push_back(text);
  mErrors.insert(code, texts);
}

// ORs the distinct codes: PROPERTY_MISSING (2) and REQUEST_FAILED (4) give 6, however often each
// was added. Without entries it is 0.
int CPAuxinMetaInfo::CErrorCodeHandler::getErrorsMask() const {
  int mask = 0;
  for (size_t i = 0; i < mErrors.size(); ++i) mask |= static_cast<int>(mErrors[i].first);
  return mask;
}

CKXString CPAuxinMetaInfo::CErrorCodeHandler::getErrotText() const {
  return getErrorsMask() != 0 ? "Error" : "Ok";
}
