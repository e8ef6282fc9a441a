#include "common/Framework/TMethodWrapper.h"
#include "platform/kx/CKXTraceScopeDef.h"

KX_DEFINE_TRACE_SCOPE(online_Fennick_common_Framework_TMethodWrapper, invoke);

void reportMethodWrapperFailure(CKXString const& methodName, bool invalidResultPointer) {
  CKXTraceScope trace(gsTraceServerScopeDef_online_Fennick_common_Framework_TMethodWrapper_invoke);
  trace.sendFormattedWarning(invalidResultPointer
                                 ? "Vor_FK_Framework Invoke(%s): Invalid result pointer"
                                 : "Vor_FK_Framework Invoke(%s): Invalid arguments",
                             methodName.c_str());
}
