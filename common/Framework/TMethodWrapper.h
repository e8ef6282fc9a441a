#pragma once

#include <new>

#include "common/Framework/CMethodWrapperBase.h"
#include "common/Framework/TMethodCaller.h"
#include "common/Framework/TResultWrapper.h"
#include "platform/kx/CKXTraceScope.h"

KX_DECLARE_TRACE_SCOPES(online_Fennick_common_Framework_TMethodWrapper, invoke);

// Writes "Invoke(%s): Invalid result pointer" or "Invoke(%s): Invalid arguments".
void reportMethodWrapperFailure(CKXString const& methodName, bool invalidResultPointer);

// A method-table entry for one member function of T: converts exactly as many arguments as
// the function has parameters, calls it, and converts its result.
template <typename Caller>
class TMethodWrapper;

template <typename T, bool IsConst, typename R, typename... A>
class TMethodWrapper<TMethodCaller<T, IsConst, R, A...> > : public CMethodWrapperBase {
 public:
  typedef TMethodCaller<T, IsConst, R, A...> Caller;

  TMethodWrapper(CPluginInstanceProxy const& instance, CKXString const& methodName, T& object,
                 typename Caller::Method method)
      : CMethodWrapperBase(instance, methodName), mObject(&object), mMethod(method) {}

  bool invoke(NPVariant const* args, unsigned int argc, NPVariant* result,
              bool reportErrors) override {
    typename Caller::Parameters const parameters(getInstance(), args, argc, reportErrors, 0);
    TResultWrapper<Caller, R> resultWrapper(getInstance(), result);
    if (!parameters.isValid()) {
      if (reportErrors) {
        reportMethodWrapperFailure(getMethodName(), false);
      }
      return false;
    }
    if (result == nullptr) {
      reportMethodWrapperFailure(getMethodName(), true);
      return false;
    }
    // A conversion may run the page's getters, which may destroy the instance.
    if (!getInstance().isValid()) return false;
    // Nothing after the call touches this wrapper: the method may destroy its object.
    return resultWrapper.callCaller(*mObject, mMethod, parameters);
  }

 private:
  T* mObject;
  typename Caller::Method mMethod;
};

// A new method-table entry binding `method` of `object` under `name`; null when memory is
// short (the table keeps it and never calls it).
template <typename T, typename R, typename... A>
CMethodWrapperBase* newMethodWrapper(CPluginInstanceProxy const& instance, char const* name,
                                     T& object, R (T::*method)(A...)) {
  return new (std::nothrow)
      TMethodWrapper<TMethodCaller<T, false, R, A...> >(instance, CKXString(name), object, method);
}
template <typename T, typename R, typename... A>
CMethodWrapperBase* newMethodWrapper(CPluginInstanceProxy const& instance, char const* name,
                                     T& object, R (T::*method)(A...) const) {
  return new (std::nothrow)
      TMethodWrapper<TMethodCaller<T, true, R, A...> >(instance, CKXString(name), object, method);
}
