#pragma once

#include <cstdarg>

// Trace lines and where they go. Every line carries its level, scope path, method and
// text. By default lines go to standard error, filtered by the environment variable
// KX_TRACE_LEVEL, read once at the first line:
//   "none" (or "0")     nothing
//   "error" (or "1")    errors
//   "warning" (or "2")  errors and warnings (also the default, and for unknown values)
//   "message" (or "3", "all")  everything
// An installed sink receives every line, unfiltered.
namespace KXTrace {

enum Level { LEVEL_ERROR = 1, LEVEL_WARNING = 2, LEVEL_MESSAGE = 3 };

class ISink {
 public:
  virtual ~ISink() = default;
  // Called on the thread that traces; may be called from several threads at once.
  virtual void write(Level level, char const* scopePath, char const* method, char const* text) = 0;
};

// Whether a line of `level` would reach anyone: a sink is installed, or the standard-error
// filter lets the level pass. Lets a caller skip building text for a line no one sees.
bool isWanted(Level level);

// Installs `sink` (null: standard error) and returns the one it replaces. Waits for lines
// under way in the replaced sink.
ISink* setSink(ISink* sink);

// `text` is taken as it is, never as a format.
void send(Level level, char const* scopePath, char const* method, char const* text);
void sendFormatted(Level level, char const* scopePath, char const* method, char const* fmt,
                   va_list args) __attribute__((format(printf, 4, 0)));

// "E", "W" or "M".
char const* levelName(Level level);

}  // namespace KXTrace
