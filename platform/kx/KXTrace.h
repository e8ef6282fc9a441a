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
//
// A formatted line carries each string it substitutes ("%s") up to
// MAX_STRING_ARGUMENT_BYTES: a longer one, such as a page's 10 MB URL, is cut to at most that
// many bytes, never inside a UTF-8 character, and followed by "... (N bytes)" with its full
// length. The bound keeps every path the head unit can name (at most 4096 bytes) whole. The
// format's own text and the other conversions are written whole, so a text stays as written
// up to the value it carries. Lines given as they are (send) are not cut.
namespace KXTrace {

enum Level { LEVEL_ERROR = 1, LEVEL_WARNING = 2, LEVEL_MESSAGE = 3 };

constexpr unsigned int MAX_STRING_ARGUMENT_BYTES = 4096;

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

// `text` is taken as it is, never as a format, and whole.
void send(Level level, char const* scopePath, char const* method, char const* text);
void sendFormatted(Level level, char const* scopePath, char const* method, char const* fmt,
                   va_list args) __attribute__((format(printf, 4, 0)));

// "E", "W" or "M".
char const* levelName(Level level);

}  // namespace KXTrace
