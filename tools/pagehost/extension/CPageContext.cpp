/*
 * Carries values and calls between plugins and one document. toJS and toNP convert in each
 * direction; a plugin object reaches script through a wrapper record, found by object when it goes
 * out and by number when it comes back, so it keeps its identity. Calls into the page turn their
 * arguments into a JavaScript array, go through a trampoline and end in finishCall. The page is
 * reference counted, and close() ends its use of the script context while other holders may still
 * keep the page itself alive.
 */
#include "tools/pagehost/extension/CPageContext.h"

#include <math.h>

#include "tools/pagehost/extension/CPageObjectClass.h"
#include "tools/pagehost/extension/CPluginObjectClass.h"

namespace pagehost {
namespace {

// One slot for the process, with no lock: it is to be used on the plugin thread only. A second
// message before the first is thrown replaces it.
bool sHasException = false;
std::string sException;

}  // namespace

void setPendingException(char const* message) {
  sHasException = true;
  sException = message != nullptr ? message : "";
}

// Call this with control on its way back to script. An exception the context already has wins, and
// the plugin's message is dropped then, so that it cannot turn up at a later, unrelated failure.
// `fallback` is used when the plugin gave no message.
void throwPendingException(JSCContext* context, char const* fallback) {
  if (jsc_context_get_exception(context) != nullptr) {
    sHasException = false;
    return;
  }
  jsc_context_throw(context, sHasException ? sException.c_str() : fallback);
  sHasException = false;
}

// Takes its own reference to the context, which close() or the destructor gives back.
CPageContext::CPageContext(JSCContext* context, guint64 pageId)
    : mContext(JSC_CONTEXT(g_object_ref(context))), mPageId(pageId) {
  mPluginClass = registerPluginClass(mContext);
  // A name no page uses: it unwraps plugin objects passed back to the plugin.
  mHandleName =
      "__fennick_handle_" + std::to_string(g_random_int()) + std::to_string(g_random_int());
}

CPageContext::~CPageContext() {
  if (mTrampolines != nullptr) g_object_unref(mTrampolines);
  // Still set only if the page was never closed, as close() clears both pointers.
  if (mContext != nullptr) g_object_unref(mContext);
}

// The context keeps the document's global object alive, the global keeps the bridge's host
// functions and the plugin objects' page faces, and those keep this page: the page breaks
// the ring by letting go of its script context here.
void CPageContext::close() {
  if (mClosed) return;
  // Set before anything is released: releasing can run plugin code, which may call back in here. A
  // nested close() then returns at once, and calls into the page are refused.
  mClosed = true;
  ref();  // a released plugin object may release the last page object of this page
  // Must come while the context still exists, since plugin objects may need it as they go.
  releasePluginObjects();
  if (mTrampolines != nullptr) g_object_unref(mTrampolines);
  mTrampolines = nullptr;
  g_object_unref(mContext);
  mContext = nullptr;
  mPluginClass = nullptr;
  unref();
}

// May delete the page, so a caller must not touch it afterwards unless it holds another reference.
void CPageContext::unref() {
  if (--mReferences == 0) delete this;
}

void CPageContext::setTrampolines(JSCValue* trampolines) {
  if (mTrampolines != nullptr) g_object_unref(mTrampolines);
  // The new reference is taken after the old object is dropped, so passing the trampolines already
  // held needs a reference of the caller's own.
  mTrampolines = JSC_VALUE(g_object_ref(trampolines));
}

// The caller owns the returned value. It is null only without a context, that is after close(); a
// variant of unknown type becomes undefined.
JSCValue* CPageContext::toJS(NPVariant const& variant) {
  if (mContext == nullptr) return nullptr;
  switch (variant.type) {
    case NPVariantType_Void:
      return jsc_value_new_undefined(mContext);
    case NPVariantType_Null:
      return jsc_value_new_null(mContext);
    case NPVariantType_Bool:
      return jsc_value_new_boolean(mContext, variant.value.boolValue);
    case NPVariantType_Int32:
      return jsc_value_new_number(mContext, variant.value.intValue);
    case NPVariantType_Double:
      return jsc_value_new_number(mContext, variant.value.doubleValue);
    case NPVariantType_String: {
      NPString const& text = variant.value.stringValue;
      // NPString has a length and no terminator, so the text is passed as counted bytes.
      GBytes* bytes = g_bytes_new(text.UTF8Characters, text.UTF8Length);
      JSCValue* value = jsc_value_new_string_from_bytes(mContext, bytes);
      g_bytes_unref(bytes);
      return value;
    }
    case NPVariantType_Object: {
      NPObject* object = variant.value.objectValue;
      CPageContext* owner = nullptr;
      // An object that came from a page goes back as the very same JavaScript object, not as a
      // wrapper around a wrapper. `owner` tells which page it belongs to; to any other page it is
      // shown as null, so that documents do not share objects.
      JSCValue* value = pageObjectValue(object, &owner);
      if (value != nullptr) {
        return owner == this ? JSC_VALUE(g_object_ref(value)) : jsc_value_new_null(mContext);
      }
      return object == nullptr ? jsc_value_new_null(mContext) : wrap(object);
    }
  }
  return jsc_value_new_undefined(mContext);
}

// The variant is always set, and on true it must be released by whoever receives it. False means
// only that a string could not be copied.
bool CPageContext::toNP(JSCValue* value, NPVariant& variant) {
  VOID_TO_NPVARIANT(variant);
  if (value == nullptr || jsc_value_is_undefined(value)) return true;
  if (jsc_value_is_null(value)) {
    NULL_TO_NPVARIANT(variant);
  } else if (jsc_value_is_boolean(value)) {
    BOOLEAN_TO_NPVARIANT(jsc_value_to_boolean(value), variant);
  } else if (jsc_value_is_number(value)) {
    double const number = jsc_value_to_double(value);
    // Whole numbers in range become int32, so 3.0 arrives as 3, while 2.5 and 2147483648 stay
    // doubles. NaN fails the comparisons and stays a double as well, and so does -0, whose sign an
    // integer would lose.
    bool const integral = number >= INT32_MIN && number <= INT32_MAX && number == floor(number) &&
                          !(number == 0 && signbit(number));
    if (integral) {
      INT32_TO_NPVARIANT(static_cast<int32_t>(number), variant);
    } else {
      DOUBLE_TO_NPVARIANT(number, variant);
    }
  } else if (jsc_value_is_string(value)) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize length = 0;
    char const* data = static_cast<char const*>(g_bytes_get_data(bytes, &length));
    bool const copied = NPRuntime::setString(variant, data, length);
    g_bytes_unref(bytes);
    return copied;
  } else if (jsc_value_is_object(value)) {
    SWrapper* wrapper = wrapperOf(value);
    // One of the plugin's own objects comes back as itself with a new reference. If its wrapper
    // has already let the object go, the variant stays void.
    if (wrapper != nullptr) {
      if (wrapper->object != nullptr) {
        OBJECT_TO_NPVARIANT(NPRuntime::retainObject(wrapper->object), variant);
      }
    } else {
      OBJECT_TO_NPVARIANT(newPageObject(this, value), variant);
    }
  }
  return true;
}

// Needs an open page; getValue checks that before it asks.
NPObject* CPageContext::windowObject() {
  JSCValue* global = jsc_context_get_global_object(mContext);
  NPObject* object = newPageObject(this, global);
  g_object_unref(global);
  return object;
}

JSCValue* CPageContext::wrap(NPObject* object) {
  auto found = mWrappers.find(object);
  if (found != mWrappers.end()) {
    // The record does not keep its JavaScript value alive. If the collector has taken the value
    // but the record is still listed, a new record is made below and takes its place in mWrappers.
    JSCValue* value = jsc_weak_value_get_value(found->second->weak);
    if (value != nullptr) return value;
  }
  SWrapper* wrapper = new SWrapper;
  // Each record holds one reference to the page and one to the plugin object.
  ref();
  wrapper->page = this;
  wrapper->object = NPRuntime::retainObject(object);
  wrapper->id = mNextWrapperId++;
  JSCValue* value = newPluginObjectValue(this, wrapper);
  wrapper->weak = jsc_weak_value_new(value);
  mWrappers[object] = wrapper;
  // Listed under its number as well, which is how wrapperOf finds it again.
  mWrapperIds[wrapper->id] = wrapper;
  return value;
}

// Reads the secret property whose number identifies the record. An ordinary page object has no
// such property and gives null. The result is borrowed.
SWrapper* CPageContext::wrapperOf(JSCValue* value) {
  JSCValue* handle = jsc_value_object_get_property(value, mHandleName.c_str());
  // Reading a property can run a getter of the page that throws; that exception is not the
  // caller's concern.
  if (jsc_context_get_exception(mContext) != nullptr) jsc_context_clear_exception(mContext);
  SWrapper* wrapper = nullptr;
  if (handle != nullptr && jsc_value_is_number(handle)) {
    auto found = mWrapperIds.find(static_cast<int>(jsc_value_to_int32(handle)));
    if (found != mWrapperIds.end()) wrapper = found->second;
  }
  if (handle != nullptr) g_object_unref(handle);
  return wrapper;
}

void CPageContext::forget(SWrapper* wrapper) {
  mWrapperIds.erase(wrapper->id);
  // After wrap() has replaced a record, the object's entry belongs to the newer one. The
  // comparison keeps a late call for the old record from removing it.
  auto found = mWrappers.find(wrapper->object);
  if (found != mWrappers.end() && found->second == wrapper) mWrappers.erase(found);
}

// The records stay until the collector drops their page objects (forget), which then throw.
void CPageContext::releasePluginObjects() {
  // Collected first, because a release can run plugin code that changes the map while it would be
  // walked.
  std::vector<SWrapper*> wrappers;
  for (auto& entry : mWrapperIds) wrappers.push_back(entry.second);
  mWrappers.clear();
  for (SWrapper* wrapper : wrappers) releaseWrapperObject(wrapper);
}

// toJS returns owned values, which the pointer array releases once the JavaScript array holds its
// own references. The caller owns the result, and the page must be open.
JSCValue* CPageContext::argumentArray(NPVariant const* args, uint32_t count) {
  GPtrArray* values = g_ptr_array_new_with_free_func(g_object_unref);
  for (uint32_t i = 0; i < count; ++i) g_ptr_array_add(values, toJS(args[i]));
  JSCValue* array = jsc_value_new_array_from_garray(mContext, values);
  g_ptr_array_unref(values);
  return array;
}

// The trampolines answer [true, value] or [false] after reporting the page's exception.
bool CPageContext::finishCall(JSCValue* outcome, NPVariant* result) {
  bool ok = false;
  if (outcome != nullptr && jsc_value_is_array(outcome)) {
    JSCValue* flag = jsc_value_object_get_property_at_index(outcome, 0);
    ok = jsc_value_to_boolean(flag);
    g_object_unref(flag);
    if (ok) {
      JSCValue* value = jsc_value_object_get_property_at_index(outcome, 1);
      ok = result == nullptr || toNP(value, *result);
      g_object_unref(value);
    }
  }
  if (jsc_context_get_exception(mContext) != nullptr) jsc_context_clear_exception(mContext);
  if (outcome != nullptr) g_object_unref(outcome);
  return ok;
}

bool CPageContext::callFunction(JSCValue* function, JSCValue* self, NPVariant const* args,
                                uint32_t count, NPVariant* result) {
  if (mClosed || mTrampolines == nullptr) return false;
  // The script may destroy the last other holder of this page; the reference keeps it alive until
  // the members are no longer needed. The two calls below do the same.
  ref();
  // Without a `self` the function gets the global object as `this`. Only that one is owned here
  // and released below.
  JSCValue* global = self == nullptr ? jsc_context_get_global_object(mContext) : nullptr;
  JSCValue* array = argumentArray(args, count);
  JSCValue* parameters[] = {function, self != nullptr ? self : global, array};
  bool const ok =
      finishCall(jsc_value_object_invoke_methodv(mTrampolines, "call", 3, parameters), result);
  g_object_unref(array);
  if (global != nullptr) g_object_unref(global);
  unref();
  return ok;
}

// Leaves looking up the method by name to the trampoline, so a getter that throws is caught there
// along with errors from the call.
bool CPageContext::invokeMethod(JSCValue* object, char const* name, NPVariant const* args,
                                uint32_t count, NPVariant* result) {
  if (mClosed || mTrampolines == nullptr) return false;
  ref();
  JSCValue* method = jsc_value_new_string(mContext, name);
  JSCValue* array = argumentArray(args, count);
  JSCValue* parameters[] = {object, method, array};
  bool const ok =
      finishCall(jsc_value_object_invoke_methodv(mTrampolines, "invoke", 3, parameters), result);
  g_object_unref(array);
  g_object_unref(method);
  unref();
  return ok;
}

// Has no `this` to pass, so the trampoline takes just the function and the argument array.
bool CPageContext::construct(JSCValue* function, NPVariant const* args, uint32_t count,
                             NPVariant* result) {
  if (mClosed || mTrampolines == nullptr) return false;
  ref();
  JSCValue* array = argumentArray(args, count);
  JSCValue* parameters[] = {function, array};
  bool const ok =
      finishCall(jsc_value_object_invoke_methodv(mTrampolines, "construct", 2, parameters), result);
  g_object_unref(array);
  unref();
  return ok;
}

}  // namespace pagehost
