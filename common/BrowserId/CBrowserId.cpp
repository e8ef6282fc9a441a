/*
 * Turns the KX_BROWSER_ID environment variable into a platform and an instance, once, while the
 * static object sBrowserId is constructed. The constructor parses the text as a decimal number,
 * rejects what is not a valid id and looks the rest up in a table. The members start as 0 and
 * unknown, so an early return still leaves a usable object. The two string functions give the
 * names that the closing trace message prints.
 */
#include "common/BrowserId/CBrowserId.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CBrowserId

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, initializeBrowserId);

// After the trace-scope definition: both are built by this file's static initialiser, in order.
CBrowserId CBrowserId::sBrowserId;

namespace {

struct SBrowserKind {
  CBrowserId::EPlatform platform;
  CBrowserId::EInstance instance;
};

// Indexed by browser id - 1.
SBrowserKind const kBrowserKinds[] = {
    {CBrowserId::PLATFORM_HU, CBrowserId::INSTANCE_GAV},
    {CBrowserId::PLATFORM_HU, CBrowserId::INSTANCE_FEL},
    {CBrowserId::PLATFORM_HU, CBrowserId::INSTANCE_WID},
    {CBrowserId::PLATFORM_RSE_RIGHT, CBrowserId::INSTANCE_GAV},
    {CBrowserId::PLATFORM_RSE_RIGHT, CBrowserId::INSTANCE_FEL},
    {CBrowserId::PLATFORM_RSE_LEFT, CBrowserId::INSTANCE_GAV},
    {CBrowserId::PLATFORM_RSE_LEFT, CBrowserId::INSTANCE_FEL},
    {CBrowserId::PLATFORM_HU, CBrowserId::INSTANCE_ENT},
    {CBrowserId::PLATFORM_RSE_RIGHT, CBrowserId::INSTANCE_ENT},
    {CBrowserId::PLATFORM_RSE_LEFT, CBrowserId::INSTANCE_ENT},
    {CBrowserId::PLATFORM_HU, CBrowserId::INSTANCE_MAIN},
    {CBrowserId::PLATFORM_RSE_RIGHT, CBrowserId::INSTANCE_MAIN},
    {CBrowserId::PLATFORM_RSE_LEFT, CBrowserId::INSTANCE_MAIN},
};
// Taken from the table, so a new row extends the accepted range without another change. With the
// present 13 rows the ids 1 to 13 are known.
unsigned long const kBrowserKindCount = sizeof(kBrowserKinds) / sizeof(kBrowserKinds[0]);

}  // namespace

CBrowserId::CBrowserId() : browserId(0), platform(PLATFORM_UNKNOWN), instance(INSTANCE_UNKNOWN) {
  CKXTraceScope trace(KX_SCOPE(initializeBrowserId));
  char const* text = getenv("KX_BROWSER_ID");
  if (text == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework KX_BROWSER_ID environment variable is not set");
    return;
  }
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would make
  // a good value look too large.
  errno = 0;
  unsigned long long value = strtoull(text, &end, 10);
  // Parsing stops at the first character that is not a digit, so "7x" leaves end at the x and is
  // rejected. Text without any characters passes this test with value 0 and is reported below as
  // an unknown id.
  if (end == nullptr || *end != '\0') {
    trace.sendFormattedError("Vor_FK_Framework Invalid value of KX_BROWSER_ID=\"%s\"", text);
    return;
  }
  // A sign or a value beyond 32 bits would wrap onto a real id: such a value is no id.
  if (errno == ERANGE || value > 0xFFFFFFFFull || strpbrk(text, "+-") != nullptr) value = 0;
  // The number is kept even if the table has no row for it: "42" gives browserId 42 with platform
  // and instance unknown.
  browserId = static_cast<uint32_t>(value);
  if (value >= 1 && value <= kBrowserKindCount) {
    // Ids count from 1 and rows from 0: id 5 reads row 4, which is PLATFORM_RSE_RIGHT with
    // INSTANCE_FEL.
    platform = kBrowserKinds[value - 1].platform;
    instance = kBrowserKinds[value - 1].instance;
  } else {
    trace.sendFormattedError("Vor_FK_Framework Unknown browser id: %u", browserId);
  }
  // Also sent after an unknown id. The temporary strings live until the call ends, so their
  // c_str() pointers stay valid for it.
  trace.sendFormattedMessage("Vor_FK_Framework BrowserId=%u, PlatformId=%s, InstanceId=%s",
                             browserId, getPlatformStringRepresentation().c_str(),
                             getInstanceStringRepresentation().c_str());
}

CKXString CBrowserId::getPlatformStringRepresentation() const {
  // There is no default label, so a compiler that checks switches over enums can warn when a new
  // enumerator has no name here.
  switch (platform) {
    case PLATFORM_UNKNOWN:
      return "UNKNOWN";
    case PLATFORM_HU:
      return "HU";
    case PLATFORM_RSE_RIGHT:
      return "RSE RIGHT";
    case PLATFORM_RSE_LEFT:
      return "RSE LEFT";
  }
  return "INVALID";
}

CKXString CBrowserId::getInstanceStringRepresentation() const {
  switch (instance) {
    case INSTANCE_UNKNOWN:
      return "UNKNOWN";
    case INSTANCE_GAV:
      return "GAV";
    case INSTANCE_FEL:
      return "FEL";
    case INSTANCE_WID:
      return "WID";
    case INSTANCE_ENT:
      return "ENT";
    case INSTANCE_MAIN:
      return "MAIN";
  }
  return "INVALID";
}
