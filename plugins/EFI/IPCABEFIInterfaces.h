#pragma once

#include "interfaces/vehicle/DTeleAppCAB.h"
#include "platform/kx/CKXString.h"

class CObjectWrapper;

// Answer parser of one EFI call: fills the page's result object from the answer URL and
// gives the acknowledge value.
class IPCABEFIResponseParser {
 public:
  virtual ~IPCABEFIResponseParser() = default;
  virtual bool parseCABEFIResponse(CKXString const& answerUrl, DTeleAppCAB::eEFIResult result,
                                   CObjectWrapper& resultObject) const = 0;
};

// Sends a built request URL; true when the request went out. The pending call keeps
// `callback`, `responseName` and `parser` until the answer.
class IPCABEFIFunctionCaller {
 public:
  virtual ~IPCABEFIFunctionCaller() = default;
  virtual bool requestCABEFIFunction(CKXString const& url, CKXString const& responseName,
                                     CObjectWrapper& callback,
                                     IPCABEFIResponseParser const* parser) = 0;
};

// The download id of the file-download answer being handled.
class IPCABEFIDownloadIDContainer {
 public:
  virtual ~IPCABEFIDownloadIDContainer() = default;
  virtual bool setDownloadID() = 0;
  virtual unsigned short getDownloadID() = 0;
};
