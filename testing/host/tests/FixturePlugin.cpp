// A minimal plugin module for the loader tests. Its scriptable object answers "echo(x)"
// (returns x) and "windowId()" (the id NPN_GetView_private gave during NPP_New).
#include <cstring>

#include "platform/npapi/npapi.h"
#include "platform/npapi/npfunctions.h"
#include "platform/npapi/npruntime.h"

namespace {

// Static storage starts zeroed and NP_Initialize copies only the required part, so entries beyond
// that part stay null and must not be called.
NPNetscapeFuncs sBrowser;

// The header must come first: the casts between NPObject* and SFixtureObject* rely on both having
// the same address.
struct SFixtureObject {
  NPObject header;
  int windowId;
};

// Class and count are left empty here; the browser's createobject fills them in after this
// returns.
NPObject* allocate(NPP, NPClass*) {
  return &(new SFixtureObject{{nullptr, 0}, 0})->header;
}
void deallocate(NPObject* object) {
  delete reinterpret_cast<SFixtureObject*>(object);
}

// Identifiers are interned, so the same name gives the same pointer and comparing pointers is
// enough.
bool isMethod(NPIdentifier name, char const* method) {
  return name == sBrowser.getstringidentifier(method);
}

bool hasMethod(NPObject*, NPIdentifier name) {
  return isMethod(name, "echo") || isMethod(name, "windowId");
}

// The result belongs to the caller, who releases it separately from the arguments. An unknown
// name, or echo with other than one argument, returns false and leaves the result unwritten.
bool invoke(NPObject* object, NPIdentifier name, NPVariant const* args, uint32_t count,
            NPVariant* result) {
  if (isMethod(name, "windowId")) {
    INT32_TO_NPVARIANT(reinterpret_cast<SFixtureObject*>(object)->windowId, *result);
    return true;
  }
  if (!isMethod(name, "echo") || count != 1) return false;
  *result = args[0];
  // The plain copy above shares the argument's text or object. Text needs its own memalloc block
  // and an object one more reference, or releasing the result would take away what the argument's
  // owner still holds.
  if (NPVARIANT_IS_STRING(args[0])) {
    uint32_t const length = args[0].value.stringValue.UTF8Length;
    char* text = static_cast<char*>(sBrowser.memalloc(length));
    std::memcpy(text, args[0].value.stringValue.UTF8Characters, length);
    STRINGN_TO_NPVARIANT(text, length, *result);
  } else if (NPVARIANT_IS_OBJECT(args[0])) {
    sBrowser.retainobject(args[0].value.objectValue);
  }
  return true;
}

// Only creation, destruction, hasMethod and invoke are provided; the null entries mean the object
// has no properties, default call or enumeration.
NPClass sClass = {NP_CLASS_STRUCT_VERSION,
                  allocate,
                  deallocate,
                  nullptr,
                  hasMethod,
                  invoke,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr};

NPError newInstance(NPMIMEType type, NPP npp, uint16_t, int16_t, char*[], char*[], NPSavedData*) {
  if (std::strcmp(type, "application/x-fixture") != 0) return NPERR_INVALID_PARAM;
  NPObject* object = sBrowser.createobject(npp, &sClass);
  if (!object) return NPERR_OUT_OF_MEMORY_ERROR;
  // Writes straight into the object; a failed view leaves the 0 that allocate stored.
  NPN_GetView_private(npp, &reinterpret_cast<SFixtureObject*>(object)->windowId);
  // Keeps the reference from createobject, which destroyInstance gives back.
  npp->pdata = object;
  return NPERR_NO_ERROR;
}

NPError destroyInstance(NPP npp, NPSavedData** saved) {
  if (saved) *saved = nullptr;
  sBrowser.releaseobject(static_cast<NPObject*>(npp->pdata));
  npp->pdata = nullptr;
  return NPERR_NO_ERROR;
}

// Retains for the caller, who must release it; the instance's own reference in pdata is not
// affected.
NPError getInstanceValue(NPP npp, NPPVariable variable, void* value) {
  if (variable != NPPVpluginScriptableNPObject) return NPERR_INVALID_PARAM;
  *static_cast<NPObject**>(value) = sBrowser.retainobject(static_cast<NPObject*>(npp->pdata));
  return NPERR_NO_ERROR;
}

}  // namespace

extern "C" {

NPError NP_Initialize(NPNetscapeFuncs* browser, NPPluginFuncs* plugin) {
  // The size is checked before the copy, which would otherwise read past the end of a shorter
  // table.
  if (!browser || !plugin || browser->size < NP_BROWSER_FUNCS_REQUIRED_SIZE) {
    return NPERR_INVALID_FUNCTABLE_ERROR;
  }
  std::memcpy(&sBrowser, browser, NP_BROWSER_FUNCS_REQUIRED_SIZE);
  plugin->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
  plugin->newp = newInstance;
  plugin->destroy = destroyInstance;
  plugin->getvalue = getInstanceValue;
  return NPERR_NO_ERROR;
}

NPError NP_Shutdown() {
  return NPERR_NO_ERROR;
}

char const* NP_GetMIMEDescription() {
  // The format is type, extensions and description separated by colons, here with no extensions.
  // newInstance accepts only this same type.
  return "application/x-fixture::Fixture plugin";
}

NPError NP_GetValue(void*, NPPVariable, void*) {
  return NPERR_INVALID_PARAM;
}
}
