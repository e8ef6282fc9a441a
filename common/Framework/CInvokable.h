#pragma once

#include <stdint.h>

#include <type_traits>

#include "common/Framework/CInvokeResult.h"
#include "common/Framework/TValueConverter.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/npapi/npruntime.h"

class CPluginInstanceProxy;

KX_DECLARE_TRACE_SCOPES(online_Fennick_common_Framework_CInvokable, MethodCallOperator);

// Base of everything callable in JavaScript: a held function (CObjectWrapper) or a member
// of an object (CObjectMember). The call operators convert native arguments with
// TValueConverter, call, and give the outcome as a CInvokeResult; operator() traces the
// call, invokeSilently() only its failure.
class CInvokable {
 public:
  virtual ~CInvokable() = default;

  virtual bool invoke(NPVariant const* args, uint32_t count, NPVariant* result,
                      bool verbose) const = 0;
  virtual CPluginInstanceProxy const* getPluginInstance() const = 0;

  CInvokeResult operator()() const { return callInvoke(true); }
  CInvokeResult invokeSilently() const { return callInvoke(false); }

  template <typename... A>
  CInvokeResult operator()(A const&... args) const {
    return callInvoke(true, args...);
  }
  template <typename... A>
  CInvokeResult invokeSilently(A const&... args) const {
    return callInvoke(false, args...);
  }

 protected:
  CInvokeResult callInvoke(bool verbose) const;

  template <typename... A>
  CInvokeResult callInvoke(bool verbose, A const&... args) const;

 private:
  // The call's own copy of the instance handle: the call may destroy the object that
  // holds this invokable, so nothing after it touches `this`.
  CPluginInstanceProxy* copyInstance(CKXTraceScope const& trace) const;
  CInvokeResult finishCall(CKXTraceScope const& trace, CPluginInstanceProxy* instance,
                           NPVariant* args, uint32_t count, unsigned int failedPosition,
                           bool verbose) const;
};

template <typename... A>
CInvokeResult CInvokable::callInvoke(bool verbose, A const&... args) const {
  CKXTraceScope trace(
      KX_TRACE_SCOPE(online_Fennick_common_Framework_CInvokable, MethodCallOperator));
  CPluginInstanceProxy* instance = copyInstance(trace);
  if (instance == nullptr) {
    return CInvokeResult();
  }
  constexpr uint32_t count = sizeof...(A);
  NPVariant variants[count];
  for (NPVariant& variant : variants) {
    VOID_TO_NPVARIANT(variant);
  }
  unsigned int position = 0;
  unsigned int failedPosition = 0;
  auto convert = [&](auto const& arg) {
    using Arg = std::decay_t<decltype(arg)>;
    if (failedPosition == 0 &&
        !TValueConverter<Arg>::convertValue(*instance, arg, &variants[position])) {
      failedPosition = position + 1;
    }
    ++position;
  };
  (convert(args), ...);
  return finishCall(trace, instance, variants, count, failedPosition, verbose);
}
