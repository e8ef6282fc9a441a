#pragma once

#include "platform/npapi/npruntime.h"

// An NPAPI identifier as a native value: the browser decides whether it names a string or
// an integer. Pages pass either ("count" or 3) where a property is named.
struct SIdentifierWrapper {
  NPIdentifier identifier = nullptr;
};
