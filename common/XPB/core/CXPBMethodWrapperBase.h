#pragma once

#include "common/XPB/core/NXPBCommonHelpers.h"

class CXPBIStream;

// Base of every call wrapper: an outbound call with captured arguments, or a handler that
// decodes a received message. Held and deleted only through this type.
class CXPBMethodWrapperBase {
 public:
  CXPBMethodWrapperBase() {}
  virtual ~CXPBMethodWrapperBase() {}
  CXPBMethodWrapperBase(CXPBMethodWrapperBase const&) = delete;
  CXPBMethodWrapperBase& operator=(CXPBMethodWrapperBase const&) = delete;

  // Runs the wrapped call now.
  virtual int invoke() = 0;
  // What invoke(stream, parameters) of a response wrapper returns when the payload did not
  // decode and nothing was delivered; any other value means the message was taken.
  static const int PAYLOAD_NOT_DECODED = -2;

  // Decodes a received message and delivers it with its parameters.
  virtual int invoke(CXPBIStream& stream,
                     NXPBCommonHelpers::COptionalXPBResponseParameters& parameters) = 0;
};
