#pragma once

#include <cstdarg>

// The formatting of trace lines (KXTrace::sendFormatted): printf formats, with every
// substituted string ("%s") bounded as KXTrace.h states. Used by the trace only.
namespace KXTraceFormat {

typedef void (*Deliver)(char const* text, void* context);

// Formats `fmt` with `args` as vsnprintf does, except that a string argument longer than
// KXTrace::MAX_STRING_ARGUMENT_BYTES is cut to at most that many bytes, at a character
// boundary, and followed by "... (N bytes)" with its full length; then calls
// `deliver(text, context)` once with the line. A format that fails gives "". A format with
// conversions this formatter does not take apart (positional arguments, wide strings, %m) is
// handed to vsnprintf whole. When memory runs out, the line is cut where it ran out.
void formatLine(char const* fmt, va_list args, Deliver deliver, void* context)
    __attribute__((format(printf, 1, 0)));

}  // namespace KXTraceFormat
