/*
 * Logs one unusable argument for a parameter chain: index 0 is shown as parameter 1, and argc
 * counts the arguments left at that link, so 0 means missing.
 */
#include "common/Framework/TParameterWrapper.h"
#include "platform/kx/CKXTraceScopeDef.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_TParameterWrapper

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor);

void reportInvalidParameter(unsigned int index, NPVariant const* args, unsigned int argc) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  trace.sendFormattedError("Vor_FK_Framework Parameter %u (Args=%p) is %s", index + 1,
                           static_cast<void const*>(args), argc != 0 ? "invalid" : "missing");
}
