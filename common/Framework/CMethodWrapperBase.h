#pragma once

#include "common/Framework/CPluginInstanceProxy.h"
#include "platform/kx/CKXString.h"
#include "platform/npapi/npruntime.h"

// One entry of a plugin object's method table: a JavaScript name bound to a native method.
class CMethodWrapperBase {
 public:
  CMethodWrapperBase(CPluginInstanceProxy const& instance, CKXString const& methodName)
      : mInstance(instance), mMethodName(methodName) {}
  virtual ~CMethodWrapperBase() = default;
  CMethodWrapperBase(CMethodWrapperBase const&) = delete;
  CMethodWrapperBase& operator=(CMethodWrapperBase const&) = delete;

  // Converts the arguments, calls the method and converts its result. False, without
  // calling, when the arguments do not fit the signature exactly (traced only with
  // `reportErrors`); false after the call when the result cannot be converted.
  virtual bool invoke(NPVariant const* args, unsigned int argc, NPVariant* result,
                      bool reportErrors) = 0;

  CKXString const& getMethodName() const { return mMethodName; }
  CPluginInstanceProxy const& getInstance() const { return mInstance; }

 private:
  CPluginInstanceProxy mInstance;
  CKXString mMethodName;
};
