#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// One traced call: open on a static CKXTraceScopeDef for the length of the call and send
// printf-formatted lines. Pass outside text only as an argument ("%s"), never as the
// format: each string argument is cut to KXTrace::MAX_STRING_ARGUMENT_BYTES (KXTrace.h).
class CKXTraceScope {
 public:
  explicit CKXTraceScope(CKXTraceScopeDef const& definition) : mDefinition(definition) {}
  CKXTraceScope(CKXTraceScope const&) = delete;
  CKXTraceScope& operator=(CKXTraceScope const&) = delete;

  void sendFormattedMessage(char const* fmt, ...) const __attribute__((format(printf, 2, 3)));
  void sendFormattedWarning(char const* fmt, ...) const __attribute__((format(printf, 2, 3)));
  void sendFormattedError(char const* fmt, ...) const __attribute__((format(printf, 2, 3)));

  CKXTraceScopeDef const& getDefinition() const { return mDefinition; }

 private:
  CKXTraceScopeDef const& mDefinition;
};
