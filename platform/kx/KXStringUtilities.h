#pragma once

#include "platform/kx/CKXString.h"

namespace KXStringUtilities {

// Lower-cases the ASCII letters of `text` in place; other bytes stay as they are.
void toLower(CKXString& text);

}  // namespace KXStringUtilities
