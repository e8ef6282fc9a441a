#pragma once

#include <cstdarg>

#include "platform/kx/KXFormatStringHelper.h"

// A text of at most N - 1 characters, formatted printf-style by the constructor, on the
// caller's stack. A null format or a formatting failure gives ""; a longer result is cut
// off at the end.
template <unsigned int N>
class TKXFormatString {
  static_assert(N > 0, "TKXFormatString needs room for the NUL");

 public:
  explicit TKXFormatString(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    mText[0] = '\0';
    if (format == nullptr) {
      return;
    }
    va_list arguments;
    va_start(arguments, format);
    const int result = KXFormatStringHelper::doVsnprintf(mText, N, format, arguments);
    va_end(arguments);
    if (result == -1) {
      mText[0] = '\0';
    }
  }

  operator const char*() const { return mText; }  // NOLINT: used as a C string.

 private:
  char mText[N];
};
