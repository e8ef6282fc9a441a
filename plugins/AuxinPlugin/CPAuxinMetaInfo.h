#pragma once

#include "containers/TKXMap.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXString.h"

// The error bits that the music plugin reports to the page, and their collector.
class CPAuxinMetaInfo {
 public:
  virtual ~CPAuxinMetaInfo();

  enum eErrorCode {
    NO_ERROR = 0,
    NOT_CONNECTED = 1,      // the service's client was not connected
    PROPERTY_MISSING = 2,   // a property is missing or does not convert
    REQUEST_FAILED = 4,     // the bus failed the request, or it could not be queued
    NO_VALUE_YET = 8,       // no value of the attribute has been received yet
    INVALID_STATE = 16,     // an attribute update carried an invalid data state
    INCORRECT_BITMASK = 32  // an entry of a mask list is not a decimal number
  };

  // The texts of one call's errors, by bit; the page sees only the mask.
  class CErrorCodeHandler {
   public:
    // Code 0 adds nothing.
    void addError(eErrorCode const& code, CKXString const& text);
    int getErrorsMask() const;
    // "Error" when the mask is not 0, else "Ok".
    CKXString getErrotText() const;

   private:
    TKXMap<eErrorCode, TKXVector<CKXString>> mErrors;
  };
};
