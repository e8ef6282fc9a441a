// The browser's NPN functions. Each finds the current CTestBrowser, which counts the call and
// checks its thread and poison, then checks the instance and objects it is given.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "testing/host/CTestBrowser.h"

namespace TestHost {
namespace {

char const kUserAgent[] = "Mozilla/5.0 (test browser)";

// The current browser, or null when there is none (the running test fails then) or when enter()
// turns the call away. `entryOffset` is the byte offset of the function's entry in NPNetscapeFuncs
// and tells enter() which one was called.
CTestBrowser* enterBrowser(size_t entryOffset, char const* function) {
  CTestBrowser* browser = CTestBrowser::current();
  if (!browser) {
    ADD_FAILURE() << function << " called without a test browser";
    return nullptr;
  }
  return browser->enter(entryOffset, function) ? browser : nullptr;
}

// Declares `browser` and may return from the function that uses it, so it stands once, at the top
// of the body and not under an `if`. Functions returning void leave `fallback` empty, which makes
// a plain `return`.
#define ENTER(entry, name, fallback)                                            \
  CTestBrowser* browser = enterBrowser(offsetof(NPNetscapeFuncs, entry), name); \
  if (!browser) return fallback

// The object is checked only after the instance has passed, and both before the body reads
// `object->_class`.
#define ENTER_WITH_OBJECT(entry, name, npp, object, fallback)                      \
  ENTER(entry, name, fallback);                                                    \
  if (!browser->checkInstance(npp, name) || !browser->checkObject(object, name)) { \
    return fallback;                                                               \
  }

// --- Memory ---------------------------------------------------------------------------------

void* memAlloc(uint32_t size) {
  ENTER(memalloc, "NPN_MemAlloc", nullptr);
  return browser->memory().allocate(size);
}

void memFree(void* block) {
  ENTER(memfree, "NPN_MemFree", );
  // The ledger decides what the block was; here its two bad answers become violations that name
  // the fault. Other results pass silently.
  switch (browser->memory().release(block)) {
    case CMemoryLedger::EFreeResult::DoubleFree:
      browser->violation("NPN_MemFree: double free of a block");
      break;
    case CMemoryLedger::EFreeResult::Unknown:
      browser->violation("NPN_MemFree of a block that NPN_MemAlloc did not allocate");
      break;
    default:
      break;
  }
}

// Reports that no bytes were freed.
uint32_t memFlush(uint32_t) {
  ENTER(memflush, "NPN_MemFlush", 0);
  return 0;
}

// --- Identifiers ----------------------------------------------------------------------------

NPIdentifier getStringIdentifier(NPUTF8 const* name) {
  ENTER(getstringidentifier, "NPN_GetStringIdentifier", nullptr);
  return browser->stringIdentifier(name);
}

void getStringIdentifiers(NPUTF8 const** names, int32_t count, NPIdentifier* identifiers) {
  ENTER(getstringidentifiers, "NPN_GetStringIdentifiers", );
  // With a null array nothing is written, and the same holds for a count of zero or less.
  if (!names || !identifiers) return;
  for (int32_t i = 0; i < count; ++i) identifiers[i] = browser->stringIdentifier(names[i]);
}

NPIdentifier getIntIdentifier(int32_t value) {
  ENTER(getintidentifier, "NPN_GetIntIdentifier", nullptr);
  return browser->intIdentifier(value);
}

// Looks the identifier up before anything reads through it, since a plugin can pass an arbitrary
// pointer. An unknown one is recorded as a violation under the calling function's name and gives
// null, which the callers turn into their own fallback.
SHostIdentifier const* findIdentifier(CTestBrowser* browser, NPIdentifier id,
                                      char const* function) {
  SHostIdentifier const* entry = browser->identifiers().find(id);
  if (!entry) browser->violation(std::string(function) + " called with an unknown identifier");
  return entry;
}

bool identifierIsString(NPIdentifier id) {
  ENTER(identifierisstring, "NPN_IdentifierIsString", false);
  SHostIdentifier const* entry = findIdentifier(browser, id, "NPN_IdentifierIsString");
  // False stands for an integer identifier and for an unknown one; only the latter also records a
  // violation.
  return entry && entry->isString;
}

// A string identifier's text in a new block (with a terminating zero) that the plugin frees
// with NPN_MemFree; null for an integer identifier.
NPUTF8* utf8FromIdentifier(NPIdentifier id) {
  ENTER(utf8fromidentifier, "NPN_UTF8FromIdentifier", nullptr);
  SHostIdentifier const* entry = findIdentifier(browser, id, "NPN_UTF8FromIdentifier");
  if (!entry || !entry->isString) return nullptr;
  // The text "abc" takes 4 bytes, the last being the zero that c_str() supplies to the copy.
  size_t const bytes = entry->text.size() + 1;
  // Taken from the browser's ledger because memFree asks that same ledger about the block when the
  // plugin gives it back.
  auto* text = static_cast<NPUTF8*>(browser->memory().allocateForHost(uint32_t(bytes)));
  std::memcpy(text, entry->text.c_str(), bytes);
  return text;
}

// An integer identifier's value; INT32_MIN for a string identifier.
int32_t intFromIdentifier(NPIdentifier id) {
  ENTER(intfromidentifier, "NPN_IntFromIdentifier", INT32_MIN);
  SHostIdentifier const* entry = findIdentifier(browser, id, "NPN_IntFromIdentifier");
  // An integer identifier whose value is INT32_MIN gives the same answer as a string, so the
  // result alone does not tell the kinds apart.
  return entry && !entry->isString ? entry->value : INT32_MIN;
}

// --- Objects --------------------------------------------------------------------------------

NPObject* createObject(NPP npp, NPClass* npClass) {
  // Checks the instance and the class, obtains the storage, fills in the header and only then
  // hands the object to the browser. A failure on the way returns null with nothing adopted.
  ENTER(createobject, "NPN_CreateObject", nullptr);
  if (!browser->checkInstance(npp, "NPN_CreateObject")) return nullptr;
  if (!npClass) {
    browser->violation("NPN_CreateObject called with a null class");
    return nullptr;
  }
  // A class with its own `allocate` can return a larger object that begins with an NPObject.
  // Without one, the object is a bare NPObject from malloc, whose fields are unset until the lines
  // below.
  NPObject* object = npClass->allocate ? npClass->allocate(npp, npClass)
                                       : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
  if (!object) return nullptr;
  // Both fields are written after `allocate`, replacing whatever it put there. The count of 1 is
  // the reference the caller receives and must release.
  object->_class = npClass;
  object->referenceCount = 1;
  browser->adoptNewObject(object);
  return object;
}

NPObject* retainObject(NPObject* object) {
  // If the call is turned away, the plugin still gets its own pointer back, but this call has
  // added no reference.
  ENTER(retainobject, "NPN_RetainObject", object);
  return browser->retainObject(object);
}

void releaseObject(NPObject* object) {
  ENTER(releaseobject, "NPN_ReleaseObject", );
  browser->releaseObject(object);
}

void releaseVariantValue(NPVariant* value) {
  ENTER(releasevariantvalue, "NPN_ReleaseVariantValue", );
  browser->releaseVariantValue(value);
}

void setException(NPObject* object, NPUTF8 const* message) {
  ENTER(setexception, "NPN_SetException", );
  browser->setException(object, message);
}

// --- Calls and properties -------------------------------------------------------------------
// As in a browser, the object's own NPClass answers; a missing class entry fails the call.

bool invoke(NPP npp, NPObject* object, NPIdentifier name, NPVariant const* args, uint32_t count,
            NPVariant* result) {
  ENTER_WITH_OBJECT(invoke, "NPN_Invoke", npp, object, false);
  // Set before the class is asked, so a missing or failing method leaves a void variant and not an
  // undefined one. `result` may be null and is then passed on as null.
  if (result) VOID_TO_NPVARIANT(*result);
  // A class without `invoke` gives false and records no violation here.
  return object->_class->invoke && object->_class->invoke(object, name, args, count, result);
}

bool invokeDefault(NPP npp, NPObject* object, NPVariant const* args, uint32_t count,
                   NPVariant* result) {
  ENTER_WITH_OBJECT(invokeDefault, "NPN_InvokeDefault", npp, object, false);
  if (result) VOID_TO_NPVARIANT(*result);
  return object->_class->invokeDefault &&
         object->_class->invokeDefault(object, args, count, result);
}

bool construct(NPP npp, NPObject* object, NPVariant const* args, uint32_t count,
               NPVariant* result) {
  ENTER_WITH_OBJECT(construct, "NPN_Construct", npp, object, false);
  if (result) VOID_TO_NPVARIANT(*result);
  // The version test must come first: a class of struct version 2 ends before `construct`, and
  // reading that member would go past its end.
  return NP_CLASS_STRUCT_VERSION_HAS_CTOR(object->_class) && object->_class->construct &&
         object->_class->construct(object, args, count, result);
}

bool evaluate(NPP npp, NPObject* object, NPString*, NPVariant* result) {
  ENTER_WITH_OBJECT(evaluate, "NPN_Evaluate", npp, object, false);
  // The caller finds a void result even though the call fails.
  if (result) VOID_TO_NPVARIANT(*result);
  return false;  // the test browser runs no script text
}

bool getProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result) {
  ENTER_WITH_OBJECT(getproperty, "NPN_GetProperty", npp, object, false);
  if (result) VOID_TO_NPVARIANT(*result);
  // The property's value is written by the class itself; the void set above remains when there is
  // no `getProperty`.
  return object->_class->getProperty && object->_class->getProperty(object, name, result);
}

bool setProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant const* value) {
  ENTER_WITH_OBJECT(setproperty, "NPN_SetProperty", npp, object, false);
  return object->_class->setProperty && object->_class->setProperty(object, name, value);
}

bool removeProperty(NPP npp, NPObject* object, NPIdentifier name) {
  ENTER_WITH_OBJECT(removeproperty, "NPN_RemoveProperty", npp, object, false);
  return object->_class->removeProperty && object->_class->removeProperty(object, name);
}

bool hasProperty(NPP npp, NPObject* object, NPIdentifier name) {
  ENTER_WITH_OBJECT(hasproperty, "NPN_HasProperty", npp, object, false);
  // Only the class is asked, with no search elsewhere, so a class without this entry has no
  // properties as far as the plugin can tell.
  return object->_class->hasProperty && object->_class->hasProperty(object, name);
}

bool hasMethod(NPP npp, NPObject* object, NPIdentifier name) {
  ENTER_WITH_OBJECT(hasmethod, "NPN_HasMethod", npp, object, false);
  return object->_class->hasMethod && object->_class->hasMethod(object, name);
}

bool enumerate(NPP npp, NPObject* object, NPIdentifier** names, uint32_t* count) {
  ENTER_WITH_OBJECT(enumerate, "NPN_Enumerate", npp, object, false);
  // As with `construct`, the version is tested before the member is read, here because a class of
  // struct version 1 has no `enumerate`. `names` and `count` are not preset, so they hold a
  // meaningful answer only after true.
  return NP_CLASS_STRUCT_VERSION_HAS_ENUM(object->_class) && object->_class->enumerate &&
         object->_class->enumerate(object, names, count);
}

// --- Instance services ----------------------------------------------------------------------

NPError getValue(NPP npp, NPNVariable variable, void* value) {
  ENTER(getvalue, "NPN_GetValue", NPERR_GENERIC_ERROR);
  // The instance is not checked at this level; it goes to the browser together with the variable.
  return browser->getValue(npp, variable, value);
}

// Accepts each variable for a valid instance and stores nothing, so success here does not mean
// that a setting took effect.
NPError setValue(NPP npp, NPPVariable, void*) {
  ENTER(setvalue, "NPN_SetValue", NPERR_GENERIC_ERROR);
  return browser->checkInstance(npp, "NPN_SetValue") ? NPERR_NO_ERROR
                                                     : NPERR_INVALID_INSTANCE_ERROR;
}

char const* userAgent(NPP) {
  // The fallback is the same text as the normal answer, so the plugin gets a readable string even
  // when the call is turned away.
  ENTER(uagent, "NPN_UserAgent", kUserAgent);
  return kUserAgent;
}

// Shows nothing: entering the browser, with its count and checks, is the whole effect. The two
// popup functions below work the same way.
void status(NPP, char const*) {
  ENTER(status, "NPN_Status", );
}

void pushPopupsEnabledState(NPP, NPBool) {
  ENTER(pushpopupsenabledstate, "NPN_PushPopupsEnabledState", );
}

void popPopupsEnabledState(NPP) {
  ENTER(poppopupsenabledstate, "NPN_PopPopupsEnabledState", );
}

// Any thread may post; the call runs on the plugin thread in pump().
void pluginThreadAsyncCall(NPP npp, void (*function)(void*), void* data) {
  // Written out because ENTER has no way to pass `anyThread`, without which a post from a worker
  // thread would be held to the plugin thread's rule.
  CTestBrowser* browser = CTestBrowser::current();
  if (!browser) {
    ADD_FAILURE() << "NPN_PluginThreadAsyncCall called without a test browser";
    return;
  }
  browser->enter(offsetof(NPNetscapeFuncs, pluginthreadasynccall), "NPN_PluginThreadAsyncCall",
                 /*anyThread=*/true);
  browser->postAsyncCall(npp, function, data);
}

}  // namespace

// Connects the functions above to the table handed to the plugin. A new function needs its line
// here and the same entry name in its ENTER, or its calls are counted under another entry. Entries
// not named here, and the table's size and version, keep what the caller put there.
void fillBrowserFunctions(NPNetscapeFuncs& table) {
  table.status = status;
  table.uagent = userAgent;
  table.memalloc = memAlloc;
  table.memfree = memFree;
  table.memflush = memFlush;
  table.getvalue = getValue;
  table.setvalue = setValue;
  table.getstringidentifier = getStringIdentifier;
  table.getstringidentifiers = getStringIdentifiers;
  table.getintidentifier = getIntIdentifier;
  table.identifierisstring = identifierIsString;
  table.utf8fromidentifier = utf8FromIdentifier;
  table.intfromidentifier = intFromIdentifier;
  table.createobject = createObject;
  table.retainobject = retainObject;
  table.releaseobject = releaseObject;
  table.invoke = invoke;
  table.invokeDefault = invokeDefault;
  table.evaluate = evaluate;
  table.getproperty = getProperty;
  table.setproperty = setProperty;
  table.removeproperty = removeProperty;
  table.hasproperty = hasProperty;
  table.hasmethod = hasMethod;
  table.releasevariantvalue = releaseVariantValue;
  table.setexception = setException;
  table.pushpopupsenabledstate = pushPopupsEnabledState;
  table.poppopupsenabledstate = popPopupsEnabledState;
  table.enumerate = enumerate;
  table.pluginthreadasynccall = pluginThreadAsyncCall;
  table.construct = construct;
}

}  // namespace TestHost

// The head unit browser's private export, called by the library directly.
extern "C" int NPN_GetView_private(NPP instance, int* windowId) {
  // ENTER does not fit, as this function has no entry in NPNetscapeFuncs.
  TestHost::CTestBrowser* browser = TestHost::CTestBrowser::current();
  if (!browser) {
    ADD_FAILURE() << "NPN_GetView_private called without a test browser";
    return -1;
  }
  // The largest size_t cannot be an offset in the table and so marks a call from outside it. A
  // call turned away gives -1, like one without a browser.
  if (!browser->enter(size_t(-1), "NPN_GetView_private")) return -1;
  return browser->getView(instance, windowId);
}
