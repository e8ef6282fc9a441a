#include "tools/pagehost/extension/CPageBridge.h"

#include <string>
#include <vector>

#include "tools/pagehost/extension/BridgeScript.h"
#include "tools/pagehost/extension/CPageContext.h"
#include "tools/pagehost/extension/CPluginHost.h"

namespace pagehost {
namespace {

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

JSCValue* argument(GPtrArray* args, guint index) {
  return index < args->len ? static_cast<JSCValue*>(g_ptr_array_index(args, index)) : nullptr;
}

int idArgument(GPtrArray* args) {
  JSCValue* id = argument(args, 0);
  return id != nullptr && jsc_value_is_number(id) ? jsc_value_to_int32(id) : 0;
}

JSCValue* create(GPtrArray* args, CPageContext* page) {
  JSCValue* type = argument(args, 0);
  int id = 0;
  if (type != nullptr && jsc_value_is_string(type) && !page->closed()) {
    char* text = jsc_value_to_string(type);
    id = CPluginHost::get().newInstance(page, text, stringList(argument(args, 1)),
                                        stringList(argument(args, 2)));
    g_free(text);
  }
  return jsc_value_new_number(page->context(), id);
}

JSCValue* scriptable(GPtrArray* args, CPageContext* page) {
  JSCValue* object = CPluginHost::get().scriptableObject(idArgument(args));
  return object != nullptr ? object : jsc_value_new_null(page->context());
}

JSCValue* destroy(GPtrArray* args, CPageContext* page) {
  CPluginHost::get().destroyInstance(idArgument(args));
  return jsc_value_new_undefined(page->context());
}

void unrefPage(gpointer page) {
  static_cast<CPageContext*>(page)->unref();
}

void addFunction(JSCValue* object, CPageContext* page, char const* name, GCallback callback) {
  page->ref();
  JSCValue* function = jsc_value_new_function_variadic(page->context(), name, callback, page,
                                                       unrefPage, JSC_TYPE_VALUE);
  jsc_value_object_set_property(object, name, function);
  g_object_unref(function);
}

// {name, filename, mimeTypes: [{type, suffixes, description}], handle} for the bridge.
JSCValue* pluginDescription(CPageContext* page) {
  JSCContext* context = page->context();
  CPluginHost const& host = CPluginHost::get();
  JSCValue* description = jsc_value_new_object(context, nullptr, nullptr);
  JSCValue* handle = jsc_value_new_string(context, page->handleName().c_str());
  jsc_value_object_set_property(description, "handle", handle);
  g_object_unref(handle);
  JSCValue* name = jsc_value_new_string(context, host.pluginName().c_str());
  jsc_value_object_set_property(description, "name", name);
  jsc_value_object_set_property(description, "filename", name);
  g_object_unref(name);
  GPtrArray* types = g_ptr_array_new_with_free_func(g_object_unref);
  for (SMimeType const& mime : host.mimeTypes()) {
    JSCValue* entry = jsc_value_new_object(context, nullptr, nullptr);
    char const* const fields[][2] = {{"type", mime.type.c_str()},
                                     {"suffixes", mime.suffixes.c_str()},
                                     {"description", mime.description.c_str()}};
    for (auto const& field : fields) {
      JSCValue* text = jsc_value_new_string(context, field[1]);
      jsc_value_object_set_property(entry, field[0], text);
      g_object_unref(text);
    }
    g_ptr_array_add(types, entry);
  }
  JSCValue* list = jsc_value_new_array_from_garray(context, types);
  g_ptr_array_unref(types);
  jsc_value_object_set_property(description, "mimeTypes", list);
  g_object_unref(list);
  return description;
}

}  // namespace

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
  JSCException* exception = jsc_context_get_exception(context);
  if (exception != nullptr) {
    g_warning("pagehost bridge: %s (line %u)", jsc_exception_get_message(exception),
              jsc_exception_get_line_number(exception));
    jsc_context_clear_exception(context);
  }
  bool const installed = trampolines != nullptr && jsc_value_is_object(trampolines);
  if (installed) page->setTrampolines(trampolines);
  if (trampolines != nullptr) g_object_unref(trampolines);
  if (bridge != nullptr) g_object_unref(bridge);
  g_object_unref(description);
  g_object_unref(host);
  return installed;
}

}  // namespace pagehost
