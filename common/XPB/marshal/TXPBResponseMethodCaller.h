#pragma once

#include <type_traits>
#include <utility>

#include "common/Framework/CPluginInstanceProxy.h"
#include "common/XPB/core/NXPBCommonHelpers.h"
#include "common/XPB/core/XPBTraceScopes.h"
#include "common/XPB/invokers/TPluginAsyncInvoker.h"
#include "common/XPB/marshal/TXPBResponseParameterWrapper.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/XPBTypes.h"

// The last step of a delivery: calls a handler with decoded values, either at once on the
// delivering thread or posted to the plugin thread with copies of the values, as the
// handler's registration asked (parameters.callInPluginThread). A handler's parameter
// list selects its form:
//   generic         any other list            every value from the payload
//   attribute       (X, XPB::DataStateType)   X from the payload, the data state after it
//   request failed  (unsigned int, XPB::ResultType)  nothing from the payload: the failed
//                                             request's update id and the result code
// Chain is the parameter chain each form decodes.
namespace NXPBResponseForms {

inline void traceCallFailed(char const* text) {
  CKXTraceScope scope(
      KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBResponseMethodCaller, callMethod));
  scope.sendFormattedWarning(text, KXOperatingSystem::getCurrentPID(),
                             KXOperatingSystem::getCurrentTID());
}

inline void traceMethodIsNull() {
  CKXTraceScope scope(
      KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBResponseMethodCaller, callMethod));
  scope.sendFormattedError(
      "Vor_FK_XPB TXPBResponseMethodCaller::callMethod() method is null, pid=%d, tid=%d",
      KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
}

char const* const kGenericFailed =
    "Vor_FK_XPB TXPBResponseMethodCaller::callMethod() failed to call method in plugin thread, "
    "pid=%d, tid=%d";
char const* const kRequestFailedFailed =
    "Vor_FK_XPB TXPBResponseMethodCaller::callMethod<UInt32, XPB::ResultType>() failed to call "
    "method in plugin thread, pid=%d, tid=%d";
char const* const kAttributeFailed =
    "Vor_FK_XPB TXPBResponseMethodCaller::callMethod() failed to call method in plugin thread, "
    "pid = %d, tid=%d";

// Calls or posts `handler` with `values...`; `failedText` is the form's warning.
template <class T, class R, class... A, class... V>
void deliver(CPluginInstanceProxy const& instance, T& object, R (T::*handler)(A...),
             NXPBCommonHelpers::COptionalXPBResponseParameters const& parameters,
             TPluginAsyncInvoker<T>& invoker, char const* failedText, V const&... values) {
  if (parameters.callInPluginThread) {
    if (!instance.isValid()) {
      traceCallFailed(failedText);
      return;
    }
    invoker.callRequest(handler, values...);
    return;
  }
  if (handler == nullptr) {
    traceMethodIsNull();
    return;
  }
  (object.*handler)(values...);
}

}  // namespace NXPBResponseForms

// Generic form.
template <class T, class R, class... A>
struct TXPBResponseMethodCaller {
  typedef typename TXPBResponseChain<A...>::type Chain;

  static void callMethod(CPluginInstanceProxy const& instance, T& object, R (T::*handler)(A...),
                         Chain const& chain,
                         NXPBCommonHelpers::COptionalXPBResponseParameters& parameters,
                         TPluginAsyncInvoker<T>& invoker) {
    call(instance, object, handler, chain, parameters, invoker,
         std::make_index_sequence<sizeof...(A)>());
  }

 private:
  template <std::size_t... I>
  static void call(CPluginInstanceProxy const& instance, T& object, R (T::*handler)(A...),
                   Chain const& chain,
                   NXPBCommonHelpers::COptionalXPBResponseParameters const& parameters,
                   TPluginAsyncInvoker<T>& invoker, std::index_sequence<I...>) {
    (void)chain;  // unused by a handler without parameters
    NXPBResponseForms::deliver(instance, object, handler, parameters, invoker,
                               NXPBResponseForms::kGenericFailed,
                               TXPBChainValue<int(I)>::get(chain)...);
  }
};

// Attribute form.
template <class T, class R, class X>
struct TXPBResponseMethodCaller<T, R, X, XPB::DataStateType> {
  typedef typename TXPBResponseChain<X>::type Chain;

  static void callMethod(CPluginInstanceProxy const& instance, T& object,
                         R (T::*handler)(X, XPB::DataStateType), Chain const& chain,
                         NXPBCommonHelpers::COptionalXPBResponseParameters& parameters,
                         TPluginAsyncInvoker<T>& invoker) {
    NXPBResponseForms::deliver(instance, object, handler, parameters, invoker,
                               NXPBResponseForms::kAttributeFailed, chain.getValue(),
                               parameters.dataState);
  }
};

// Request-failed form.
template <class T, class R>
struct TXPBResponseMethodCaller<T, R, unsigned int, XPB::ResultType> {
  typedef CXPBEndOfParameters Chain;

  static void callMethod(CPluginInstanceProxy const& instance, T& object,
                         R (T::*handler)(unsigned int, XPB::ResultType), Chain const&,
                         NXPBCommonHelpers::COptionalXPBResponseParameters& parameters,
                         TPluginAsyncInvoker<T>& invoker) {
    unsigned int const updateId = parameters.updateId;
    XPB::ResultType const result = static_cast<XPB::ResultType>(parameters.resultCode);
    NXPBResponseForms::deliver(instance, object, handler, parameters, invoker,
                               NXPBResponseForms::kRequestFailedFailed, updateId, result);
  }
};
