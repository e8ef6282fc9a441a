/*
 * Guards vsnprintf against null or empty buffers and turns its negative results into -1; a result
 * of `size` or more means the text was cut.
 */
#include "platform/kx/KXFormatStringHelper.h"

#include <cstdio>

namespace KXFormatStringHelper {

int doVsnprintf(char* buffer, unsigned int size, const char* format, va_list arguments) {
  if (buffer == nullptr || format == nullptr || size == 0) {
    return -1;
  }
  const int length = std::vsnprintf(buffer, size, format, arguments);
  return length < 0 ? -1 : length;
}

}  // namespace KXFormatStringHelper
