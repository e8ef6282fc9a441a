#include "common/Framework/TParameterWrapper.h"
#include "platform/kx/CKXTraceScopeDef.h"

KX_DEFINE_TRACE_SCOPE(online_Fennick_common_Framework_TParameterWrapper, constructor);

void reportInvalidParameter(unsigned int index, NPVariant const* args, unsigned int argc) {
  CKXTraceScope trace(
      gsTraceServerScopeDef_online_Fennick_common_Framework_TParameterWrapper_constructor);
  trace.sendFormattedError("Vor_FK_Framework Parameter %u (Args=%p) is %s", index + 1,
                           static_cast<void const*>(args), argc != 0 ? "invalid" : "missing");
}
