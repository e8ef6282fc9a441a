#pragma once

#include <cstdarg>

namespace KXFormatStringHelper {

// Formats like vsnprintf into `buffer` of `size` bytes (at most size - 1 characters and a
// NUL). Gives the length the full text would have, or -1 when formatting fails, `buffer`
// or `format` is null, or `size` is 0.
int doVsnprintf(char* buffer, unsigned int size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

}  // namespace KXFormatStringHelper
