#pragma once

#include "common/Framework/CPluginInstanceProxy.h"
#include "common/XPB/core/CXPBMethodWrapperBase.h"

// A call wrapper made for one plugin instance: it keeps its own handle on the instance.
class CXPBInstanceMethodWrapper : public CXPBMethodWrapperBase {
 public:
  explicit CXPBInstanceMethodWrapper(CPluginInstanceProxy const& instance) : mInstance(instance) {}

 protected:
  CPluginInstanceProxy const& getPluginInstanceProxy() const { return mInstance; }

 private:
  CPluginInstanceProxy mInstance;
};
