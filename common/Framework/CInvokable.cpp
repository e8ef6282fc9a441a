/*
 * Carries out calls into JavaScript for both the variadic templates and the call without
 * arguments. Each call first copies the instance handle, then converts its arguments, and
 * finishCall() invokes, releases the arguments and packs the outcome. From there the handle copy
 * belongs to finishCall(), which deletes it or passes it to the result.
 */
#include "common/Framework/CInvokable.h"
#include "platform/kx/CKXTraceScopeDef.h"

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CInvokable

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, MethodCallOperator);

CInvokeResult CInvokable::callInvoke(bool verbose) const {
  CKXTraceScope trace(KX_SCOPE(MethodCallOperator));
  CPluginInstanceProxy const* instance = getPluginInstance();
  if (instance == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework PluginInstance is null");
    return CInvokeResult();
  }
  return finishCall(trace, new CPluginInstanceProxy(*instance), nullptr, 0, 0, verbose);
}

CPluginInstanceProxy* CInvokable::copyInstance(CKXTraceScope const& trace) const {
  CPluginInstanceProxy const* instance = getPluginInstance();
  if (instance == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework Plugin instance is null");
    return nullptr;
  }
  return new CPluginInstanceProxy(*instance);
}

CInvokeResult CInvokable::finishCall(CKXTraceScope const& trace, CPluginInstanceProxy* instance,
                                     NPVariant* args, uint32_t count, unsigned int failedPosition,
                                     bool verbose) const {
  NPVariant value;
  VOID_TO_NPVARIANT(value);
  bool called = false;
  // Positions count from 1, so 0 means that every conversion succeeded. After a failed conversion
  // nothing is invoked, but the clean-up below still runs.
  if (failedPosition != 0) {
    trace.sendFormattedWarning("Vor_FK_Framework Conversion of parameter %u failed",
                               failedPosition);
  } else {
    // `this` may be gone once this returns.
    called = invoke(args, count, &value, verbose);
    if (!called) {
      trace.sendFormattedWarning("Vor_FK_Framework invoke() failed");
    }
  }
  CPlugin const* plugin = instance->getPlugin();
  // Releases the arguments on success and failure alike. If parameter 2 of 3 failed, the third is
  // still the Void it was initialised to.
  for (uint32_t i = 0; i < count; ++i) {
    plugin->releaseVariantValue(&args[i]);
  }
  if (!called) {
    if (!NPVARIANT_IS_VOID(value)) {
      plugin->releaseVariantValue(&value);
    }
    delete instance;
    return CInvokeResult();
  }
  // The result adopts the handle and the value, so neither may be released here.
  return CInvokeResult(CInvokeResult::SAdopt(), instance, value);
}
