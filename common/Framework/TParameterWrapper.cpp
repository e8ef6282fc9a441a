#include "common/Framework/TParameterWrapper.h"

CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_Framework_TParameterWrapper_constructor(
        "online_Fennick_common_Framework_TParameterWrapper", "constructor", 255);

void reportInvalidParameter(unsigned int index, NPVariant const* args, unsigned int argc) {
  CKXTraceScope trace(
      gsTraceServerScopeDef_online_Fennick_common_Framework_TParameterWrapper_constructor);
  trace.sendFormattedError("Vor_FK_Framework Parameter %u (Args=%p) is %s", index + 1,
                           static_cast<void const*>(args), argc != 0 ? "invalid" : "missing");
}
