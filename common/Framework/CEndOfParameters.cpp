#include "common/Framework/CEndOfParameters.h"

#include "platform/kx/CKXTraceScope.h"

KX_DEFINE_TRACE_SCOPE(online_Fennick_common_Framework_CEndOfParameters, constructor);

CEndOfParameters::CEndOfParameters(CPluginInstanceProxy const&, NPVariant const* args,
                                   unsigned int argc, bool reportErrors, unsigned int index)
    : mValid(argc == 0 && args == nullptr) {
  if (mValid || !reportErrors) {
    return;
  }
  CKXTraceScope trace(
      gsTraceServerScopeDef_online_Fennick_common_Framework_CEndOfParameters_constructor);
  if (argc != 0) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework Unexpected argument (expected %u arguments, received %u)", index,
        index + argc);
  } else {
    trace.sendFormattedError("Vor_FK_Framework Invalid value passed to CEndOfParameters (Args=%p)",
                             static_cast<void const*>(args));
  }
}
