/*
 * Lets plugin code work on a page's script object through the NPClass function table.
 * newPageObject ties a script value and its page context to a fresh NPObject. The table's
 * functions that touch the script value first check that the page is still open, then go to the
 * script engine directly or, for calls and construction, through the page context. Property access
 * clears whatever the script threw and reports it as plain failure. Both references taken at
 * creation are held until deallocate runs.
 */
#include "tools/pagehost/extension/CPageObjectClass.h"

#include <string>

#include "tools/pagehost/extension/CPageContext.h"

namespace PageHost {
namespace {

// The header must stay the first member: the plugin holds only its address, and pageObject casts
// that address back to the whole record.
struct SPageObject {
  NPObject header;
  CPageContext* page;
  JSCValue* value;
};

SPageObject* pageObject(NPObject* object) {
  return reinterpret_cast<SPageObject*>(object);
}

// The page value, or null once the document is gone.
JSCValue* liveValue(NPObject* object) {
  // The closed flag belongs to the page context, so one close() makes all of its page objects fail
  // at once, without visiting them.
  SPageObject* self = pageObject(object);
  return self->page->closed() ? nullptr : self->value;
}

// A property access that threw leaves no exception parked in the context.
bool clearException(CPageContext* page) {
  if (jsc_context_get_exception(page->context()) == nullptr) return false;
  jsc_context_clear_exception(page->context());
  return true;
}

NPObject* allocate(NPP, NPClass*) {
  // Page and value stay null until newPageObject fills them, which is why deallocate checks both.
  return &(new SPageObject{{nullptr, 0}, nullptr, nullptr})->header;
}

void deallocate(NPObject* object) {
  SPageObject* self = pageObject(object);
  // The value goes before the page, because the unref below may drop the last reference to the
  // page context.
  if (self->value != nullptr) g_object_unref(self->value);
  if (self->page != nullptr) self->page->unref();
  delete self;
}

bool hasMethod(NPObject* object, NPIdentifier name) {
  JSCValue* value = liveValue(object);
  if (value == nullptr || !NPRuntime::isStringIdentifier(name)) return false;
  JSCValue* member = jsc_value_object_get_property(value, NPRuntime::identifierText(name));
  // The exception test comes first: after a getter that threw, the member is not examined and the
  // answer is no. The member is released either way.
  bool const function = !clearException(pageObject(object)->page) && jsc_value_is_function(member);
  g_object_unref(member);
  return function;
}

bool invoke(NPObject* object, NPIdentifier name, NPVariant const* args, uint32_t count,
            NPVariant* result) {
  JSCValue* value = liveValue(object);
  if (value == nullptr) return false;
  return pageObject(object)->page->invokeMethod(value, NPRuntime::identifierText(name), args, count,
                                                result);
}

bool invokeDefault(NPObject* object, NPVariant const* args, uint32_t count, NPVariant* result) {
  JSCValue* value = liveValue(object);
  // A value that is not a function fails here, before any script runs. The null `self` passed
  // below makes the window the receiver.
  if (value == nullptr || !jsc_value_is_function(value)) return false;
  return pageObject(object)->page->callFunction(value, nullptr, args, count, result);
}

bool hasProperty(NPObject* object, NPIdentifier name) {
  JSCValue* value = liveValue(object);
  if (value == nullptr) return false;
  bool const has = jsc_value_object_has_property(value, NPRuntime::identifierText(name));
  // clearException must stand first: with `has` in front, a false answer would skip it and leave
  // the exception in the context.
  return !clearException(pageObject(object)->page) && has;
}

bool getProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
  JSCValue* value = liveValue(object);
  if (value == nullptr) return false;
  CPageContext* page = pageObject(object)->page;
  // An integer identifier such as 3 reads element 3 by index, a string one reads by name.
  JSCValue* member =
      NPRuntime::isStringIdentifier(name)
          ? jsc_value_object_get_property(value, NPRuntime::identifierText(name))
          : jsc_value_object_get_property_at_index(value, NPRuntime::identifierInt(name));
  // After an exception toNP is not reached, so the result stays unwritten.
  bool const ok = !clearException(page) && page->toNP(member, *result);
  g_object_unref(member);
  return ok;
}

bool setProperty(NPObject* object, NPIdentifier name, NPVariant const* variant) {
  JSCValue* value = liveValue(object);
  if (value == nullptr) return false;
  CPageContext* page = pageObject(object)->page;
  JSCValue* member = page->toJS(*variant);
  if (NPRuntime::isStringIdentifier(name)) {
    jsc_value_object_set_property(value, NPRuntime::identifierText(name), member);
  } else {
    jsc_value_object_set_property_at_index(value, NPRuntime::identifierInt(name), member);
  }
  g_object_unref(member);
  // A setter in the page may throw during the store, so success is known only after it.
  return !clearException(page);
}

bool removeProperty(NPObject* object, NPIdentifier name) {
  JSCValue* value = liveValue(object);
  if (value == nullptr) return false;
  bool const removed = jsc_value_object_delete_property(value, NPRuntime::identifierText(name));
  return !clearException(pageObject(object)->page) && removed;
}

bool enumerate(NPObject* object, NPIdentifier** identifiers, uint32_t* count) {
  JSCValue* value = liveValue(object);
  if (value == nullptr) return false;
  gchar** names = jsc_value_object_enumerate_properties(value);
  if (clearException(pageObject(object)->page)) {
    g_strfreev(names);
    return false;
  }
  uint32_t const length = names == nullptr ? 0 : g_strv_length(names);
  // The plugin frees this list with the NPAPI allocator, so it has to come from memAlloc and not
  // from new or GLib.
  NPIdentifier* list =
      static_cast<NPIdentifier*>(NPRuntime::memAlloc(length * sizeof(NPIdentifier)));
  if (list == nullptr) {
    g_strfreev(names);
    return false;
  }
  for (uint32_t i = 0; i < length; ++i) list[i] = NPRuntime::propertyIdentifier(names[i]);
  g_strfreev(names);
  *identifiers = list;
  *count = length;
  return true;
}

bool construct(NPObject* object, NPVariant const* args, uint32_t count, NPVariant* result) {
  JSCValue* value = liveValue(object);
  if (value == nullptr || !jsc_value_is_constructor(value)) return false;
  return pageObject(object)->page->construct(value, args, count, result);
}

// Entries are matched by position. The table's address is also the type mark that pageObjectValue
// tests.
NPClass sPageObjectClass = {NP_CLASS_STRUCT_VERSION,
                            allocate,
                            deallocate,
                            nullptr,
                            hasMethod,
                            invoke,
                            invokeDefault,
                            hasProperty,
                            getProperty,
                            setProperty,
                            removeProperty,
                            enumerate,
                            construct};

}  // namespace

NPObject* newPageObject(CPageContext* page, JSCValue* value) {
  NPObject* object = NPRuntime::createObject(nullptr, &sPageObjectClass);
  SPageObject* self = pageObject(object);
  // This reference and the one on the value below are the pair that deallocate gives back.
  page->ref();
  self->page = page;
  self->value = JSC_VALUE(g_object_ref(value));
  return object;
}

// The value is borrowed: a caller that keeps it must take its own reference. It is returned even
// after the page has closed, and `*page` is left untouched when the object is of another class.
JSCValue* pageObjectValue(NPObject* object, CPageContext** page) {
  if (object == nullptr || object->_class != &sPageObjectClass) return nullptr;
  if (page != nullptr) *page = pageObject(object)->page;
  return pageObject(object)->value;
}

}  // namespace PageHost
