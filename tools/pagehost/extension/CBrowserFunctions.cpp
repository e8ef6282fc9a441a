// The NPN_ functions: every object call goes through the object's own class, so page objects
// (CPageObjectClass) and plugin objects are handled alike.
#include <string.h>

#include "tools/pagehost/extension/CPageContext.h"
#include "tools/pagehost/extension/CPluginHost.h"

namespace PageHost {
namespace {

// `value` is untyped, so each case must write exactly the type that belongs to its variable: an
// NPObject pointer for the window, an NPBool for the flags. On an error nothing is written.
NPError getValue(NPP npp, NPNVariable variable, void* value) {
  if (value == nullptr) return NPERR_INVALID_PARAM;
  switch (variable) {
    case NPNVWindowNPObject: {
      CPageContext* page = CPluginHost::get().pageOf(npp);
      // A closed page has let go of its script context, which windowObject() needs to reach the
      // global object.
      if (page == nullptr || page->closed()) return NPERR_INVALID_INSTANCE_ERROR;
      *static_cast<NPObject**>(value) = page->windowObject();
      return NPERR_NO_ERROR;
    }
    case NPNVjavascriptEnabledBool:
      *static_cast<NPBool*>(value) = true;
      return NPERR_NO_ERROR;
    case NPNVprivateModeBool:
    case NPNVSupportsXEmbedBool:
      *static_cast<NPBool*>(value) = false;
      return NPERR_NO_ERROR;
    default:
      return NPERR_GENERIC_ERROR;
  }
}

// Accepts whatever the plugin sets and keeps none of it, so setting a value has no effect on the
// page.
NPError setValue(NPP, NPPVariable, void*) {
  return NPERR_NO_ERROR;
}

char const* userAgent(NPP) {
  return "fennick-pagehost";
}

void status(NPP, char const*) {}

// Nothing is cached here that could be given back, so zero bytes are reported as freed.
uint32_t memFlush(uint32_t) {
  return 0;
}

// The caller's array must have room for `count` entries. A null name yields a null identifier in
// its place, and a count of zero or less writes nothing.
void getStringIdentifiers(NPUTF8 const** names, int32_t count, NPIdentifier* identifiers) {
  for (int32_t i = 0; i < count; ++i) identifiers[i] = NPRuntime::stringIdentifier(names[i]);
}

// The plugin owns the copy and gives it back through memfree. Integer identifiers yield null,
// although they have a decimal text too.
NPUTF8* utf8FromIdentifier(NPIdentifier identifier) {
  if (!NPRuntime::isStringIdentifier(identifier)) return nullptr;
  char const* text = NPRuntime::identifierText(identifier);
  // One more for the terminator, which memcpy then takes along: "play" needs 5 bytes.
  size_t const length = strlen(text) + 1;
  NPUTF8* copy = static_cast<NPUTF8*>(NPRuntime::memAlloc(static_cast<uint32_t>(length)));
  if (copy != nullptr) memcpy(copy, text, length);
  return copy;
}

// Returns false without touching `result` when there is no object, no place for the result or no
// such hook in the class. The other object calls below follow the same pattern.
bool invoke(NPP, NPObject* object, NPIdentifier name, NPVariant const* args, uint32_t count,
            NPVariant* result) {
  if (object == nullptr || result == nullptr || object->_class->invoke == nullptr) return false;
  // Set before the hook runs, so that a hook which fails without writing a result still leaves a
  // variant that can be released.
  VOID_TO_NPVARIANT(*result);
  return object->_class->invoke(object, name, args, count, result);
}

bool invokeDefault(NPP, NPObject* object, NPVariant const* args, uint32_t count,
                   NPVariant* result) {
  if (object == nullptr || result == nullptr || object->_class->invokeDefault == nullptr) {
    return false;
  }
  VOID_TO_NPVARIANT(*result);
  return object->_class->invokeDefault(object, args, count, result);
}

// Running script text for a plugin is not offered: the call fails and the result is left as it
// was.
bool evaluate(NPP, NPObject*, NPString*, NPVariant*) {
  return false;
}

bool getProperty(NPP, NPObject* object, NPIdentifier name, NPVariant* result) {
  if (object == nullptr || result == nullptr || object->_class->getProperty == nullptr) {
    return false;
  }
  VOID_TO_NPVARIANT(*result);
  return object->_class->getProperty(object, name, result);
}

bool setProperty(NPP, NPObject* object, NPIdentifier name, NPVariant const* value) {
  if (object == nullptr || value == nullptr || object->_class->setProperty == nullptr) return false;
  return object->_class->setProperty(object, name, value);
}

bool removeProperty(NPP, NPObject* object, NPIdentifier name) {
  if (object == nullptr || object->_class->removeProperty == nullptr) return false;
  return object->_class->removeProperty(object, name);
}

bool hasProperty(NPP, NPObject* object, NPIdentifier name) {
  if (object == nullptr || object->_class->hasProperty == nullptr) return false;
  return object->_class->hasProperty(object, name);
}

bool hasMethod(NPP, NPObject* object, NPIdentifier name) {
  if (object == nullptr || object->_class->hasMethod == nullptr) return false;
  return object->_class->hasMethod(object, name);
}

bool enumerate(NPP, NPObject* object, NPIdentifier** identifiers, uint32_t* count) {
  // The version test must come before the hook is read: a class built against an older NPClass
  // ends before this member, and reading it would go past the end of the struct.
  if (object == nullptr || identifiers == nullptr || count == nullptr ||
      !NP_CLASS_STRUCT_VERSION_HAS_ENUM(object->_class) || object->_class->enumerate == nullptr) {
    return false;
  }
  return object->_class->enumerate(object, identifiers, count);
}

bool construct(NPP, NPObject* object, NPVariant const* args, uint32_t count, NPVariant* result) {
  // As in enumerate, but the constructor hook came in a later struct version, so a class may have
  // enumerate and still lack this one.
  if (object == nullptr || result == nullptr || !NP_CLASS_STRUCT_VERSION_HAS_CTOR(object->_class) ||
      object->_class->construct == nullptr) {
    return false;
  }
  VOID_TO_NPVARIANT(*result);
  return object->_class->construct(object, args, count, result);
}

// The object is not used: there is one pending message for the whole process, and
// throwPendingException raises it in the script once control is back there.
void setException(NPObject*, NPUTF8 const* message) {
  setPendingException(message);
}

// May be called from any thread; the function runs later on the main loop. The instance is not
// consulted, so `data` must stay valid until then.
void pluginThreadAsyncCall(NPP, void (*function)(void*), void* data) {
  if (function == nullptr) return;
  NPRuntime::post([function, data] { function(data); });
}

void pushPopupsEnabledState(NPP, NPBool) {}
void popPopupsEnabledState(NPP) {}

NPNetscapeFuncs makeTable() {
  NPNetscapeFuncs table;
  // Functions that are not assigned below stay null, which tells a plugin that they are not
  // provided.
  memset(&table, 0, sizeof(table));
  // A plugin compares this size with a member's offset to learn whether the table reaches that
  // far.
  table.size = sizeof(table);
  // The major version is in the high byte and the minor in the low one; 1 and 2 would give 258.
  table.version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
  table.status = status;
  table.uagent = userAgent;
  table.memalloc = NPRuntime::memAlloc;
  table.memfree = NPRuntime::memFree;
  table.memflush = memFlush;
  table.getvalue = getValue;
  table.setvalue = setValue;
  table.getstringidentifier = NPRuntime::stringIdentifier;
  table.getstringidentifiers = getStringIdentifiers;
  table.getintidentifier = NPRuntime::intIdentifier;
  table.identifierisstring = NPRuntime::isStringIdentifier;
  table.utf8fromidentifier = utf8FromIdentifier;
  table.intfromidentifier = NPRuntime::identifierInt;
  table.createobject = NPRuntime::createObject;
  table.retainobject = NPRuntime::retainObject;
  table.releaseobject = NPRuntime::releaseObject;
  table.invoke = invoke;
  table.invokeDefault = invokeDefault;
  table.evaluate = evaluate;
  table.getproperty = getProperty;
  table.setproperty = setProperty;
  table.removeproperty = removeProperty;
  table.hasproperty = hasProperty;
  table.hasmethod = hasMethod;
  table.releasevariantvalue = NPRuntime::releaseVariantValue;
  table.setexception = setException;
  table.pushpopupsenabledstate = pushPopupsEnabledState;
  table.poppopupsenabledstate = popPopupsEnabledState;
  table.enumerate = enumerate;
  table.pluginthreadasynccall = pluginThreadAsyncCall;
  table.construct = construct;
  return table;
}

}  // namespace

// The table is built on the first call, and every caller gets the same one. It lives until the
// process ends, so a plugin may keep the pointer.
NPNetscapeFuncs* browserFunctions() {
  static NPNetscapeFuncs table = makeTable();
  return &table;
}

}  // namespace PageHost
