#pragma once

#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/TValueConverter.h"
#include "platform/npapi/npruntime.h"

// Presets the browser's result variant (Void for void methods, else Null) and converts the
// returned value into it.
template <typename Caller, typename R>
class TResultWrapper {
 public:
  TResultWrapper(CPluginInstanceProxy const& instance, NPVariant* result)
      : mInstance(instance), mResult(result) {
    if (mResult != nullptr) {
      NULL_TO_NPVARIANT(*mResult);
    }
  }

  bool callCaller(typename Caller::Object& object, typename Caller::Method method,
                  typename Caller::Parameters const& parameters) {
    R const value = Caller::callMethod(object, method, parameters);
    return TValueConverter<R>::convertValue(mInstance, value, mResult);
  }

 private:
  // Own copy: the method may destroy the object and its wrappers.
  CPluginInstanceProxy mInstance;
  NPVariant* mResult;
};

template <typename Caller>
class TResultWrapper<Caller, void> {
 public:
  TResultWrapper(CPluginInstanceProxy const&, NPVariant* result) {
    if (result != nullptr) {
      VOID_TO_NPVARIANT(*result);
    }
  }

  bool callCaller(typename Caller::Object& object, typename Caller::Method method,
                  typename Caller::Parameters const& parameters) {
    Caller::callMethod(object, method, parameters);
    return true;
  }
};
