#pragma once

// One printf-formatted line to the system log (syslog(3)). The same line also goes to the
// trace (KXTrace.h) with the scope path "syslog" and the severity's name as the method
// ("crit", "err", "notice", ...); severities up to ERR trace as errors, WARNING as a
// warning, the others as messages.
namespace KXSyslog {

enum Severity {
  EMERG = 0,
  ALERT = 1,
  CRIT = 2,
  ERR = 3,
  WARNING = 4,
  NOTICE = 5,
  INFO = 6,
  DEBUG = 7
};

// `facility` 0 is the library's default (user); other values are syslog(3) facilities.
void logMsg(int facility, Severity severity, char const* fmt, ...)
    __attribute__((format(printf, 3, 4)));

char const* severityName(Severity severity);

}  // namespace KXSyslog
