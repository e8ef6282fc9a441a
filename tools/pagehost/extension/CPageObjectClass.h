#pragma once

#include <jsc/jsc.h>

#include "tools/pagehost/extension/CNPRuntime.h"

namespace PageHost {

class CPageContext;

// A page object as a plugin sees it: an NPObject whose calls go to the page's object. It keeps
// the page context (and the value) alive until the plugin releases it; once the document is
// gone every call fails.
NPObject* newPageObject(CPageContext* page, JSCValue* value);
// The page value behind an NPObject of this class, or null for any other object.
JSCValue* pageObjectValue(NPObject* object, CPageContext** page = nullptr);

}  // namespace PageHost
