/*
 * Forwards printf-style trace lines to KXTrace with the scope path and method of the definition;
 * the three senders differ only in level.
 */
#include "platform/kx/CKXTraceScope.h"

#include <cstdarg>

#include "platform/kx/KXTrace.h"

// A macro because va_start must run inside the variadic function itself; it needs that function's
// last named parameter to be called fmt.
#define KX_SEND_FORMATTED(level)                                                                 \
  va_list args;                                                                                  \
  va_start(args, fmt);                                                                           \
  KXTrace::sendFormatted(level, mDefinition.getScopePath(), mDefinition.getMethod(), fmt, args); \
  va_end(args)

void CKXTraceScope::sendFormattedMessage(char const* fmt, ...) const {
  KX_SEND_FORMATTED(KXTrace::LEVEL_MESSAGE);
}

void CKXTraceScope::sendFormattedWarning(char const* fmt, ...) const {
  KX_SEND_FORMATTED(KXTrace::LEVEL_WARNING);
}

void CKXTraceScope::sendFormattedError(char const* fmt, ...) const {
  KX_SEND_FORMATTED(KXTrace::LEVEL_ERROR);
}
