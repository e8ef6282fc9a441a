/*
 * Reports a failed assertion first to the installed capture, if there is one, and then to the
 * trace as an error.
 */
#include "platform/kx/KXCheapAssert.h"

#include "platform/kx/CKXTraceScope.h"

static const CKXTraceScopeDef
    gsTraceServerScopeDef_online_Fennick_platform_kx_KXCheapAssert_doCheapAssert(
        "online_Fennick_platform_kx_KXCheapAssert", "doCheapAssert", 255);

void doCheapAssert(unsigned int line, const char* file) {
  const char* name = file != nullptr ? file : "";
  // The report keeps the pointer and not a copy, so the file name must outlive the capture's
  // reports.
  CKXCheapAssertCapture::record(SKXCheapAssertReport{line, name});
  CKXTraceScope scope(gsTraceServerScopeDef_online_Fennick_platform_kx_KXCheapAssert_doCheapAssert);
  scope.sendFormattedError("Vor_FK_KX Assertion failed in %s, line %u", name, line);
}
