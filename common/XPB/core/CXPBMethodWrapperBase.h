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
  // Decodes a received message and delivers it with its parameters.
  virtual int invoke(CXPBIStream& stream,
                     NXPBCommonHelpers::COptionalXPBResponseParameters& parameters) = 0;
};
