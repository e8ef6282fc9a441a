/*
 * Formats a line once and sends the same text to syslog and then to the trace. Short lines stay in
 * a stack buffer and longer ones move to the heap.
 */
#include "platform/kx/KXSyslog.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <syslog.h>

#include "platform/kx/KXTrace.h"

namespace {

KXTrace::Level traceLevelOf(KXSyslog::Severity severity) {
  if (severity <= KXSyslog::ERR) {
    return KXTrace::LEVEL_ERROR;
  }
  return severity == KXSyslog::WARNING ? KXTrace::LEVEL_WARNING : KXTrace::LEVEL_MESSAGE;
}

}  // namespace

namespace KXSyslog {

void logMsg(int facility, Severity severity, char const* fmt, ...) {
  if (fmt == nullptr) {
    return;
  }
  char local[1024];
  char* text = local;
  va_list args;
  va_start(args, fmt);
  int const n = vsnprintf(local, sizeof local, fmt, args);
  va_end(args);
  if (n < 0) {
    local[0] = '\0';
  } else if (static_cast<size_t>(n) >= sizeof local) {
    // If this allocation fails, the line goes out cut to the 1023 characters in `local`.
    char* longer = static_cast<char*>(malloc(static_cast<size_t>(n) + 1u));
    if (longer != nullptr) {
      // The first pass used up the argument list, so it has to be started afresh.
      va_start(args, fmt);
      vsnprintf(longer, static_cast<size_t>(n) + 1u, fmt, args);
      va_end(args);
      text = longer;
    }
  }
  int const priority =
      (facility == 0 ? LOG_USER : (facility & LOG_FACMASK)) | (static_cast<int>(severity) & 7);
  // Passed as an argument, so percent signs in the text are not read as a format.
  syslog(priority, "%s", text);
  KXTrace::send(traceLevelOf(severity), "syslog", severityName(severity), text);
  if (text != local) {
    free(text);
  }
}

char const* severityName(Severity severity) {
  static char const* const names[] = {"emerg",   "alert",  "crit", "err",
                                      "warning", "notice", "info", "debug"};
  // A negative severity turns into a large index and yields "unknown".
  unsigned int const index = static_cast<unsigned int>(severity);
  return index < 8 ? names[index] : "unknown";
}

}  // namespace KXSyslog
