/*
 * Presents a plugin's NPObject to page script as an instance of a registered class whose property
 * hooks forward to the object's NPClass. Reading a method name yields a cached function, and
 * calling that function converts the arguments, invokes the plugin and converts the result back.
 * The shared state is the wrapper: a null `object` in it means the plugin side is gone. Its
 * reference count covers the script object, each method function and any call in progress, and the
 * last unrefWrapper deletes it.
 */
#include "tools/pagehost/extension/CPluginObjectClass.h"

#include <string.h>

#include <vector>

#include "tools/pagehost/extension/CPageContext.h"

namespace PageHost {
namespace {

char const kGone[] = "The plugin object is gone";

// The data behind one method function. It owns a wrapper reference, which freeMethod drops when
// the engine discards the function.
struct SMethod {
  SWrapper* wrapper;
  NPIdentifier name;
};

// Converts the page's arguments; false (with a page exception) when one cannot be.
bool convertArguments(CPageContext* page, GPtrArray* args, std::vector<NPVariant>& out) {
  out.resize(args->len);
  for (guint i = 0; i < args->len; ++i) {
    if (!page->toNP(static_cast<JSCValue*>(g_ptr_array_index(args, i)), out[i])) {
      // Only the entries before the failing one were filled: a failure at index 2 releases 0 and
      // 1.
      for (guint j = 0; j < i; ++j) NPRuntime::releaseVariantValue(&out[j]);
      out.clear();
      return false;
    }
  }
  return true;
}

JSCValue* callMethod(GPtrArray* args, SMethod* method) {
  SWrapper* wrapper = method->wrapper;
  JSCContext* context = jsc_context_get_current();
  NPObject* object = wrapper->object;
  // A function the page kept can outlive the plugin object, so this is tested at every call.
  if (object == nullptr || object->_class->invoke == nullptr) {
    jsc_context_throw(context, kGone);
    return nullptr;
  }
  std::vector<NPVariant> arguments;
  if (!convertArguments(wrapper->page, args, arguments)) {
    jsc_context_throw(context, "An argument could not be passed to the plugin");
    return nullptr;
  }
  // The call may release the page's last hold on this wrapper: keep the record meanwhile.
  ++wrapper->references;
  // Copied out because unrefWrapper below may delete the wrapper, and referenced because the
  // wrapper's own page reference would go with it.
  CPageContext* page = wrapper->page;
  page->ref();
  // If the document closes during the call, the wrapper lets go of the object; this reference
  // keeps it alive until invoke has returned.
  NPRuntime::retainObject(object);
  NPVariant result;
  // A void result can be released below even if the plugin failed without writing one.
  VOID_TO_NPVARIANT(result);
  bool const ok = object->_class->invoke(object, method->name, arguments.data(),
                                         static_cast<uint32_t>(arguments.size()), &result);
  for (NPVariant& argument : arguments) NPRuntime::releaseVariantValue(&argument);
  JSCValue* value = nullptr;
  if (ok) {
    // Converted before the result is released, since that may be the last reference to an object
    // it holds.
    value = page->toJS(result);
  } else {
    throwPendingException(context, "Error calling method on NPObject");
  }
  NPRuntime::releaseVariantValue(&result);
  NPRuntime::releaseObject(object);
  unrefWrapper(wrapper);
  page->unref();
  return value;
}

void freeMethod(gpointer data) {
  SMethod* method = static_cast<SMethod*>(data);
  unrefWrapper(method->wrapper);
  delete method;
}

// Reading the same method twice gives the same function, so `a.play === a.play` holds in the page.
// The cache and the function refer to each other through the wrapper; releaseWrapperObject breaks
// that cycle by emptying the cache.
JSCValue* methodFunction(JSCContext* context, SWrapper* wrapper, char const* name) {
  auto found = wrapper->methods.find(name);
  if (found != wrapper->methods.end()) return JSC_VALUE(g_object_ref(found->second));
  ++wrapper->references;
  SMethod* method = new SMethod{wrapper, NPRuntime::stringIdentifier(name)};
  JSCValue* function = jsc_value_new_function_variadic(context, name, G_CALLBACK(callMethod),
                                                       method, freeMethod, JSC_TYPE_VALUE);
  // The cache takes a second reference; the first goes to the caller.
  wrapper->methods[name] = JSC_VALUE(g_object_ref(function));
  return function;
}

JSCValue* getProperty(JSCClass*, JSCContext* context, gpointer instance, char const* name) {
  SWrapper* wrapper = static_cast<SWrapper*>(instance);
  // Answered before the object is looked at, so the id can be read even after the plugin object is
  // gone.
  if (wrapper->page->handleName() == name) return jsc_value_new_number(context, wrapper->id);
  NPObject* object = wrapper->object;
  if (object == nullptr) return nullptr;
  NPClass* npClass = object->_class;
  NPIdentifier const identifier = NPRuntime::propertyIdentifier(name);
  // Methods win over properties of the same name, and an integer identifier is not asked about as
  // a method.
  if (NPRuntime::isStringIdentifier(identifier) && npClass->hasMethod != nullptr &&
      npClass->hasMethod(object, identifier)) {
    return methodFunction(context, wrapper, name);
  }
  if (npClass->hasProperty == nullptr || npClass->getProperty == nullptr ||
      !npClass->hasProperty(object, identifier)) {
    return nullptr;
  }
  NPVariant result;
  VOID_TO_NPVARIANT(result);
  CPageContext* page = wrapper->page;
  // Plugin code in the getter may drop other holds on the page, which is still needed for toJS
  // afterwards.
  page->ref();
  JSCValue* value = nullptr;
  if (npClass->getProperty(object, identifier, &result)) {
    value = page->toJS(result);
  } else {
    throwPendingException(context, "Error getting property on NPObject");
  }
  NPRuntime::releaseVariantValue(&result);
  page->unref();
  return value;
}

gboolean setProperty(JSCClass*, JSCContext* context, gpointer instance, char const* name,
                     JSCValue* value) {
  SWrapper* wrapper = static_cast<SWrapper*>(instance);
  NPObject* object = wrapper->object;
  // FALSE means not handled and leaves the assignment to the engine; TRUE means handled, which
  // includes the cases below where an exception was thrown.
  if (object == nullptr) return FALSE;
  NPClass* npClass = object->_class;
  NPIdentifier const identifier = NPRuntime::propertyIdentifier(name);
  if (npClass->hasProperty == nullptr || npClass->setProperty == nullptr ||
      !npClass->hasProperty(object, identifier)) {
    return FALSE;
  }
  NPVariant variant;
  if (!wrapper->page->toNP(value, variant)) {
    jsc_context_throw(context, "The value could not be passed to the plugin");
    return TRUE;
  }
  if (!npClass->setProperty(object, identifier, &variant)) {
    throwPendingException(context, "Error setting property on NPObject");
  }
  NPRuntime::releaseVariantValue(&variant);
  return TRUE;
}

// The engine asks this before it reads a property, the hidden handle included.
gboolean hasProperty(JSCClass*, JSCContext*, gpointer instance, char const* name) {
  SWrapper* wrapper = static_cast<SWrapper*>(instance);
  // The checks here have to agree with getProperty: a name denied here would not be read there.
  if (wrapper->page->handleName() == name) return TRUE;
  NPObject* object = wrapper->object;
  if (object == nullptr) return FALSE;
  NPClass* npClass = object->_class;
  NPIdentifier const identifier = NPRuntime::propertyIdentifier(name);
  bool const method = NPRuntime::isStringIdentifier(identifier) && npClass->hasMethod != nullptr &&
                      npClass->hasMethod(object, identifier);
  return method || (npClass->hasProperty != nullptr && npClass->hasProperty(object, identifier));
}

// A property the plugin does not remove stays, as a non-configurable one would.
gboolean deleteProperty(JSCClass*, JSCContext*, gpointer instance, char const* name) {
  SWrapper* wrapper = static_cast<SWrapper*>(instance);
  NPObject* object = wrapper->object;
  if (object == nullptr) return FALSE;
  NPClass* npClass = object->_class;
  NPIdentifier const identifier = NPRuntime::propertyIdentifier(name);
  // The plugin is asked to remove only what it says it has; other names give FALSE.
  if (npClass->hasProperty == nullptr || !npClass->hasProperty(object, identifier)) return FALSE;
  return npClass->removeProperty != nullptr && npClass->removeProperty(object, identifier);
}

gchar** enumerateProperties(JSCClass*, JSCContext*, gpointer instance) {
  SWrapper* wrapper = static_cast<SWrapper*>(instance);
  NPObject* object = wrapper->object;
  // The version is tested before `enumerate` is read, because older class tables end before that
  // field.
  if (object == nullptr || !NP_CLASS_STRUCT_VERSION_HAS_ENUM(object->_class) ||
      object->_class->enumerate == nullptr) {
    return nullptr;
  }
  NPIdentifier* identifiers = nullptr;
  uint32_t count = 0;
  if (!object->_class->enumerate(object, &identifiers, &count) || identifiers == nullptr) {
    return nullptr;
  }
  // One extra zeroed slot ends the list: two names take three slots, the last one null. The engine
  // frees the vector and its strings.
  gchar** names = g_new0(gchar*, count + 1);
  for (uint32_t i = 0; i < count; ++i) {
    names[i] = g_strdup(NPRuntime::identifierText(identifiers[i]));
  }
  // The plugin allocated only the array with the NPAPI allocator; the identifiers in it are not
  // freed.
  NPRuntime::memFree(identifiers);
  return names;
}

// Slots are matched by position, and the four nulls fill the reserved ones at the end.
JSCClassVTable sVTable = {
    getProperty, setProperty, hasProperty, deleteProperty, enumerateProperties,
    nullptr,     nullptr,     nullptr,     nullptr};

// The collector dropped the page's object. Plugin code must not run inside a collection:
// the release waits for the main loop.
void collected(gpointer instance) {
  SWrapper* wrapper = static_cast<SWrapper*>(instance);
  // The wrapper stays valid until this runs, because the script object's reference is dropped only
  // in its last step. It is forgotten first, so that the page no longer finds it while plugin code
  // runs in the release.
  NPRuntime::post([wrapper] {
    wrapper->page->forget(wrapper);
    releaseWrapperObject(wrapper);
    unrefWrapper(wrapper);
  });
}

}  // namespace

// There is no parent class. `collected` is the destroy notification and receives the wrapper given
// to newPluginObjectValue.
JSCClass* registerPluginClass(JSCContext* context) {
  return jsc_context_register_class(context, "FennickPluginObject", nullptr, &sVTable, collected);
}

// The page must be open, since a closed one has no context. The wrapper must already count a
// reference for the new script object, the one `collected` gives back.
JSCValue* newPluginObjectValue(CPageContext* page, SWrapper* wrapper) {
  return jsc_value_new_object(page->context(), wrapper, page->pluginClass());
}

// Can run more than once: afterwards the cache is empty and `object` is null. Method functions
// still held by the page then throw instead of reaching the plugin.
void releaseWrapperObject(SWrapper* wrapper) {
  for (auto& method : wrapper->methods) g_object_unref(method.second);
  wrapper->methods.clear();
  NPObject* object = wrapper->object;
  // Cleared before the release, so that script or plugin code entered from it sees the object as
  // gone.
  wrapper->object = nullptr;
  NPRuntime::releaseObject(object);
}

void unrefWrapper(SWrapper* wrapper) {
  if (--wrapper->references > 0) return;
  releaseWrapperObject(wrapper);
  if (wrapper->weak != nullptr) g_object_unref(wrapper->weak);
  // The wrapper owns a page reference. It goes after everything else, since the page may be
  // destroyed with it.
  wrapper->page->unref();
  delete wrapper;
}

}  // namespace PageHost
