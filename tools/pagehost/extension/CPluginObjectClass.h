#pragma once

#include <jsc/jsc.h>

#include <map>
#include <string>

#include "tools/pagehost/extension/CNPRuntime.h"

namespace PageHost {

class CPageContext;

// A plugin NPObject as the page sees it: one JavaScript object of the registered class per
// NPObject and page. It holds one reference on the NPObject until the page's collector drops
// it (or the plugins shut down). Methods are functions cached by name, so a method read twice
// is the same function; each keeps the wrapper's record alive.
struct SWrapper {
  int references = 1;
  CPageContext* page = nullptr;
  NPObject* object = nullptr;
  int id = 0;
  JSCWeakValue* weak = nullptr;
  std::map<std::string, JSCValue*> methods;
};

JSCClass* registerPluginClass(JSCContext* context);
// The page's object for a new wrapper record (a new reference).
JSCValue* newPluginObjectValue(CPageContext* page, SWrapper* wrapper);
// Lets go of the NPObject and the cached methods; later page calls throw.
void releaseWrapperObject(SWrapper* wrapper);
void unrefWrapper(SWrapper* wrapper);

}  // namespace PageHost
