/*
 * Writes the warning for a scriptable method call that is refused before it reaches the native
 * object. Being an ordinary function, it gives the instantiations of TMethodWrapper one shared
 * trace scope.
 */
#include "common/Framework/TMethodWrapper.h"
#include "platform/kx/CKXTraceScopeDef.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_TMethodWrapper

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, invoke);

void reportMethodWrapperFailure(CKXString const& methodName, bool invalidResultPointer) {
  CKXTraceScope trace(KX_SCOPE(invoke));
  trace.sendFormattedWarning(invalidResultPointer
                                 ? "Vor_FK_Framework Invoke(%s): Invalid result pointer"
                                 : "Vor_FK_Framework Invoke(%s): Invalid arguments",
                             methodName.c_str());
}
