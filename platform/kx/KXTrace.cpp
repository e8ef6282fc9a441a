/*
 * Routes trace lines to an installed sink or, without one, to stderr. sendFormatted asks isWanted
 * first, then has formatLine deliver the text through sendLine, which ends in send. The level
 * filter applies to stderr alone, so a sink receives lines of every level. The sink pointer is
 * read and used under the read lock and replaced under the write lock.
 */
#include "platform/kx/KXTrace.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/kx/KXTraceFormat.h"

namespace {

// Lines in flight hold the lock for reading, so setSink can wait for them.
pthread_rwlock_t gSinkLock = PTHREAD_RWLOCK_INITIALIZER;
KXTrace::ISink* gSink = nullptr;

pthread_once_t gLevelOnce = PTHREAD_ONCE_INIT;
// Stays at warning when the variable is unset or holds an unknown word.
int gStderrLevel = KXTrace::LEVEL_WARNING;

void readLevelFromEnvironment() {
  char const* value = getenv("KX_TRACE_LEVEL");
  if (value == nullptr) {
    return;
  }
  struct {
    char const* name;
    int level;
  } const names[] = {{"none", 0},
                     {"0", 0},
                     {"error", KXTrace::LEVEL_ERROR},
                     {"1", KXTrace::LEVEL_ERROR},
                     {"warning", KXTrace::LEVEL_WARNING},
                     {"2", KXTrace::LEVEL_WARNING},
                     {"message", KXTrace::LEVEL_MESSAGE},
                     {"3", KXTrace::LEVEL_MESSAGE},
                     {"all", KXTrace::LEVEL_MESSAGE}};
  // Case is ignored, so "Error" and "ERROR" both select the error level.
  for (auto const& entry : names) {
    if (strcasecmp(value, entry.name) == 0) {
      gStderrLevel = entry.level;
      return;
    }
  }
}

bool passesStderrFilter(KXTrace::Level level) {
  // The environment is read once, on the first filtered line; later changes to the variable have
  // no effect.
  pthread_once(&gLevelOnce, readLevelFromEnvironment);
  // Relies on graver levels having smaller numbers: a limit of LEVEL_WARNING lets errors and
  // warnings through and drops messages.
  return static_cast<int>(level) <= gStderrLevel;
}

void writeToStderr(KXTrace::Level level, char const* scopePath, char const* method,
                   char const* text) {
  if (!passesStderrFilter(level)) {
    return;
  }
  // One fprintf per line: stdio locks the stream, so lines of threads do not interleave.
  fprintf(stderr, "[%s] %s::%s %s\n", KXTrace::levelName(level), scopePath, method, text);
}

// Where a formatted line goes.
struct SLineTarget {
  KXTrace::Level level;
  char const* scopePath;
  char const* method;
};

void sendLine(char const* text, void* context) {
  SLineTarget const& target = *static_cast<SLineTarget const*>(context);
  KXTrace::send(target.level, target.scopePath, target.method, text);
}

}  // namespace

namespace KXTrace {

bool isWanted(Level level) {
  pthread_rwlock_rdlock(&gSinkLock);
  bool const wanted = gSink != nullptr || passesStderrFilter(level);
  pthread_rwlock_unlock(&gSinkLock);
  return wanted;
}

ISink* setSink(ISink* sink) {
  // Waits for writes under way, so no send is still using the previous sink when it is returned.
  pthread_rwlock_wrlock(&gSinkLock);
  ISink* const previous = gSink;
  gSink = sink;
  pthread_rwlock_unlock(&gSinkLock);
  return previous;
}

void send(Level level, char const* scopePath, char const* method, char const* text) {
  if (scopePath == nullptr) {
    scopePath = "";
  }
  if (method == nullptr) {
    method = "";
  }
  if (text == nullptr) {
    text = "";
  }
  pthread_rwlock_rdlock(&gSinkLock);
  if (gSink != nullptr) {
    // Read locks are shared, so several threads can be in write at once and the sink must do its
    // own locking. It must not call setSink from here, as the write lock would wait for this read
    // lock.
    gSink->write(level, scopePath, method, text);
  } else {
    writeToStderr(level, scopePath, method, text);
  }
  pthread_rwlock_unlock(&gSinkLock);
}

void sendFormatted(Level level, char const* scopePath, char const* method, char const* fmt,
                   va_list args) {
  // A line that no one would see is not formatted at all.
  if (!isWanted(level)) {
    return;
  }
  if (fmt == nullptr) {
    send(level, scopePath, method, "");
    return;
  }
  // Lives on this stack frame, so the callback's context pointer is good only until sendFormatted
  // returns.
  SLineTarget target = {level, scopePath, method};
  KXTraceFormat::formatLine(fmt, args, &sendLine, &target);
}

char const* levelName(Level level) {
  switch (level) {
    case LEVEL_ERROR:
      return "E";
    case LEVEL_WARNING:
      return "W";
    case LEVEL_MESSAGE:
      return "M";
  }
  // Reached only by a value outside the enumeration that was cast to Level.
  return "?";
}

}  // namespace KXTrace
