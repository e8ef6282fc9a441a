/*
 * Turns a failed vector check into a report and one trace error. The hooks test nothing
 * themselves: the caller has already found the argument bad, and calling a hook states that
 * result. Each hook first hands its arguments as an SReport to CReportCapture, then opens a trace
 * scope on its own definition and sends the formatted text. The scope definitions share kScopePath
 * and differ in the method name.
 */
#include "platform/kx/KXVectorAssertions.h"

#include "platform/kx/CKXTraceScope.h"

namespace {

const char kScopePath[] = "online_Fennick_platform_kx_KXVectorAssertions";

}  // namespace

static const CKXTraceScopeDef
    gsTraceServerScopeDef_online_Fennick_platform_kx_KXVectorAssertions_checkGet(kScopePath,
                                                                                 "checkGet", 255);
static const CKXTraceScopeDef
    gsTraceServerScopeDef_online_Fennick_platform_kx_KXVectorAssertions_checkInsert(kScopePath,
                                                                                    "checkInsert",
                                                                                    255);
static const CKXTraceScopeDef
    gsTraceServerScopeDef_online_Fennick_platform_kx_KXVectorAssertions_checkErase(kScopePath,
                                                                                   "checkErase",
                                                                                   255);
static const CKXTraceScopeDef
    gsTraceServerScopeDef_online_Fennick_platform_kx_KXVectorAssertions_checkResize(kScopePath,
                                                                                    "checkResize",
                                                                                    255);

namespace KXVectorAssertions {

void checkGet(int index, int size, unsigned int line) {
  CReportCapture::record(SReport{Check::Get, index, 0, nullptr, size, line});
  CKXTraceScope scope(gsTraceServerScopeDef_online_Fennick_platform_kx_KXVectorAssertions_checkGet);
  scope.sendFormattedError("Vor_FK_KX Vector get: bad index %d, size %d, line %u", index, size,
                           line);
}

void checkInsert(int index, const void* value, int size, unsigned int line) {
  CReportCapture::record(SReport{Check::Insert, index, 0, value, size, line});
  CKXTraceScope scope(
      gsTraceServerScopeDef_online_Fennick_platform_kx_KXVectorAssertions_checkInsert);
  // The text gives both index and value because the hook is not told which one was rejected; %p
  // prints the address, and nothing is read through it.
  scope.sendFormattedError("Vor_FK_KX Vector insert: bad index %d or value %p, size %d, line %u",
                           index, value, size, line);
}

void checkErase(int from, int to, int size, unsigned int line) {
  CReportCapture::record(SReport{Check::Erase, from, to, nullptr, size, line});
  CKXTraceScope scope(
      gsTraceServerScopeDef_online_Fennick_platform_kx_KXVectorAssertions_checkErase);
  scope.sendFormattedError("Vor_FK_KX Vector erase: bad range %d..%d, size %d, line %u", from, to,
                           size, line);
}

void checkResize(int size, unsigned int line) {
  // The size asked for travels in the index field: checkResize(-1, 40) records index -1 and size
  // 0.
  CReportCapture::record(SReport{Check::Resize, size, 0, nullptr, 0, line});
  CKXTraceScope scope(
      gsTraceServerScopeDef_online_Fennick_platform_kx_KXVectorAssertions_checkResize);
  scope.sendFormattedError("Vor_FK_KX Vector resize: bad size %d, line %u", size, line);
}

}  // namespace KXVectorAssertions
