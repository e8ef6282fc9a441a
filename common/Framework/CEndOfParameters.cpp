/*
 * Ends a parameter chain by checking that no arguments remain, and traces a warning or error for a
 * failed check only if reportErrors is set.
 */
#include "common/Framework/CEndOfParameters.h"

#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CEndOfParameters

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor);

CEndOfParameters::CEndOfParameters(CPluginInstanceProxy const&, NPVariant const* args,
                                   unsigned int argc, bool reportErrors, unsigned int index)
    : mValid(argc == 0 && args == nullptr) {
  if (mValid || !reportErrors) {
    return;
  }
  CKXTraceScope trace(KX_SCOPE(constructor));
  if (argc != 0) {
    // index is the number of parameters already consumed: with index 2 and one argument left, it
    // reports 2 expected and 3 received.
    trace.sendFormattedWarning(
        "Vor_FK_Framework Unexpected argument (expected %u arguments, received %u)", index,
        index + argc);
  } else {
    trace.sendFormattedError("Vor_FK_Framework Invalid value passed to CEndOfParameters (Args=%p)",
                             static_cast<void const*>(args));
  }
}
