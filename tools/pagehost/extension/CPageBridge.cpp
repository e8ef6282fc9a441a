/*
 * Connects a document's script with the plugin host. installBridge builds an object with the
 * functions create, scriptable and destroy and a description of the loaded plugins, then evaluates
 * the bridge script, which must yield a function. Calling that function with both objects returns
 * the trampolines, which the page keeps for its later calls into script. Instances are known to
 * the script by number. JSC values made here are owned references, and each helper either drops
 * its own or hands it to its caller.
 */
#include "tools/pagehost/extension/CPageBridge.h"

#include <string>
#include <vector>

#include "tools/pagehost/extension/BridgeScript.h"
#include "tools/pagehost/extension/CPageContext.h"
#include "tools/pagehost/extension/CPluginHost.h"

namespace pagehost {
namespace {

// Anything but an array gives an empty list. Items are converted to text as JavaScript would do
// it, so the number 3 becomes "3"; one that cannot be converted becomes an empty string, which
// keeps the later positions in step.
std::vector<std::string> stringList(JSCValue* array) {
  std::vector<std::string> list;
  if (!jsc_value_is_array(array)) return list;
  JSCValue* length = jsc_value_object_get_property(array, "length");
  int const count = jsc_value_to_int32(length);
  g_object_unref(length);
  for (int i = 0; i < count; ++i) {
    JSCValue* item = jsc_value_object_get_property_at_index(array, static_cast<guint>(i));
    char* text = jsc_value_to_string(item);
    list.push_back(text != nullptr ? text : "");
    g_free(text);
    g_object_unref(item);
  }
  return list;
}

// Null when the script passed fewer arguments. The reference is borrowed from the argument array
// and must not be dropped.
JSCValue* argument(GPtrArray* args, guint index) {
  return index < args->len ? static_cast<JSCValue*>(g_ptr_array_index(args, index)) : nullptr;
}

// A missing or non-numeric id is read as 0.
int idArgument(GPtrArray* args) {
  JSCValue* id = argument(args, 0);
  return id != nullptr && jsc_value_is_number(id) ? jsc_value_to_int32(id) : 0;
}

// Arguments are the MIME type and two lists of strings. The script gets the new instance's id, or
// 0 if the type is no string or the page is closed.
JSCValue* create(GPtrArray* args, CPageContext* page) {
  JSCValue* type = argument(args, 0);
  int id = 0;
  if (type != nullptr && jsc_value_is_string(type) && !page->closed()) {
    char* text = jsc_value_to_string(type);
    id = CPluginHost::get().newInstance(page, text, stringList(argument(args, 1)),
                                        stringList(argument(args, 2)));
    g_free(text);
  }
  return jsc_value_new_number(jsc_context_get_current(), id);
}

JSCValue* scriptable(GPtrArray* args, CPageContext*) {
  JSCValue* object = CPluginHost::get().scriptableObject(idArgument(args));
  // The object's reference passes to the script engine; a missing object becomes null there.
  return object != nullptr ? object : jsc_value_new_null(jsc_context_get_current());
}

JSCValue* destroy(GPtrArray* args, CPageContext*) {
  CPluginHost::get().destroyInstance(idArgument(args));
  return jsc_value_new_undefined(jsc_context_get_current());
}

void unrefPage(gpointer page) {
  static_cast<CPageContext*>(page)->unref();
}

// Each function holds one reference to the page, because the script can keep and call it for as
// long as it likes. unrefPage gives that reference back when the engine destroys the function.
void addFunction(JSCValue* object, CPageContext* page, char const* name, GCallback callback) {
  page->ref();
  JSCValue* function = jsc_value_new_function_variadic(page->context(), name, callback, page,
                                                       unrefPage, JSC_TYPE_VALUE);
  jsc_value_object_set_property(object, name, function);
  // The property keeps its own reference, so only the local one ends here.
  g_object_unref(function);
}

JSCValue* textValue(JSCContext* context, std::string const& text) {
  return jsc_value_new_string(context, text.c_str());
}

// Takes over the caller's reference to `value`, so a freshly made value can be passed in directly;
// one that is still needed afterwards must be given an extra reference first.
void setMember(JSCValue* object, char const* name, JSCValue* value) {
  jsc_value_object_set_property(object, name, value);
  g_object_unref(value);
}

// {handle, plugins: [{name, filename, mimeTypes: [{type, suffixes, description}]}]}.
JSCValue* pluginDescription(CPageContext* page) {
  JSCContext* context = page->context();
  JSCValue* description = jsc_value_new_object(context, nullptr, nullptr);
  setMember(description, "handle", textValue(context, page->handleName()));
  // The array owns its entries: each plugin object is added without being released here, and goes
  // when the array does. The JavaScript array made from it keeps its own references.
  GPtrArray* plugins = g_ptr_array_new_with_free_func(g_object_unref);
  for (auto const& module : CPluginHost::get().modules()) {
    JSCValue* plugin = jsc_value_new_object(context, nullptr, nullptr);
    setMember(plugin, "name", textValue(context, module->name));
    // Only the last part of the path is shown to the page: "/opt/x/libfoo.so" becomes "libfoo.so".
    // The returned string is a copy and has to be freed.
    char* file = g_path_get_basename(module->path.c_str());
    setMember(plugin, "filename", textValue(context, file));
    g_free(file);
    GPtrArray* types = g_ptr_array_new_with_free_func(g_object_unref);
    for (SMimeType const& mime : module->mimeTypes) {
      JSCValue* entry = jsc_value_new_object(context, nullptr, nullptr);
      setMember(entry, "type", textValue(context, mime.type));
      setMember(entry, "suffixes", textValue(context, mime.suffixes));
      setMember(entry, "description", textValue(context, mime.description));
      g_ptr_array_add(types, entry);
    }
    setMember(plugin, "mimeTypes", jsc_value_new_array_from_garray(context, types));
    g_ptr_array_unref(types);
    g_ptr_array_add(plugins, plugin);
  }
  setMember(description, "plugins", jsc_value_new_array_from_garray(context, plugins));
  g_ptr_array_unref(plugins);
  return description;
}

}  // namespace

// The page must still be open, since everything here is created in its script context.
bool installBridge(CPageContext* page) {
  JSCContext* context = page->context();
  JSCValue* host = jsc_value_new_object(context, nullptr, nullptr);
  addFunction(host, page, "create", G_CALLBACK(create));
  addFunction(host, page, "scriptable", G_CALLBACK(scriptable));
  addFunction(host, page, "destroy", G_CALLBACK(destroy));
  JSCValue* description = pluginDescription(page);
  JSCValue* bridge =
      jsc_context_evaluate_with_source_uri(context, kBridgeScript, -1, "pagehost:bridge.js", 1);
  JSCValue* trampolines = nullptr;
  if (bridge != nullptr && jsc_value_is_function(bridge)) {
    JSCValue* parameters[] = {host, description};
    trampolines = jsc_value_function_callv(bridge, 2, parameters);
  }
  // One check covers both the evaluation and the call above, as a failed evaluation leaves nothing
  // to call. The exception is cleared so that it does not surface in later, unrelated use of the
  // context.
  JSCException* exception = jsc_context_get_exception(context);
  if (exception != nullptr) {
    g_warning("pagehost bridge: %s (line %u)", jsc_exception_get_message(exception),
              jsc_exception_get_line_number(exception));
    jsc_context_clear_exception(context);
  }
  // A bridge that ran but returned something other than an object counts as not installed, because
  // calls into the page look up their functions on it.
  bool const installed = trampolines != nullptr && jsc_value_is_object(trampolines);
  // The page takes its own reference, so the local one is dropped below in either case.
  if (installed) page->setTrampolines(trampolines);
  if (trampolines != nullptr) g_object_unref(trampolines);
  if (bridge != nullptr) g_object_unref(bridge);
  g_object_unref(description);
  g_object_unref(host);
  return installed;
}

}  // namespace pagehost
