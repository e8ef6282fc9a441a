/*
 * Lower-cases 'A' to 'Z' byte by byte in the string's own buffer, so the length never changes; a
 * null buffer leaves the text alone.
 */
#include "platform/kx/KXStringUtilities.h"

namespace KXStringUtilities {

void toLower(CKXString& text) {
  unsigned int const length = text.getByteLength();
  if (length == 0) {
    return;
  }
  char* bytes = text.getBuffer();
  if (bytes == nullptr) {
    return;
  }
  for (unsigned int i = 0; i < length; ++i) {
    if (bytes[i] >= 'A' && bytes[i] <= 'Z') {
      bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
    }
  }
}

}  // namespace KXStringUtilities
