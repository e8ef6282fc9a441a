#pragma once

#include "common/Framework/CPluginInstanceProxy.h"
#include "common/XPB/NXPBCommonHelpers.h"

class CXPBIStream;

// Base of every call wrapper: an outbound call with captured arguments, or a handler that
// decodes a received message. Held and deleted only through this type.
class CXPBMethodWrapperBase {
 public:
  explicit CXPBMethodWrapperBase(CPluginInstanceProxy const& instance) : mInstance(instance) {}
  virtual ~CXPBMethodWrapperBase() {}
  CXPBMethodWrapperBase(CXPBMethodWrapperBase const&) = delete;
  CXPBMethodWrapperBase& operator=(CXPBMethodWrapperBase const&) = delete;

  // Runs the wrapped call now.
  virtual int invoke() = 0;
  // Decodes a received message and delivers it with its parameters.
  virtual int invoke(CXPBIStream& stream,
                     NXPBCommonHelpers::COptionalXPBResponseParameters& parameters) = 0;

 protected:
  CPluginInstanceProxy const& getPluginInstanceProxy() const { return mInstance; }

 private:
  CPluginInstanceProxy mInstance;
};
