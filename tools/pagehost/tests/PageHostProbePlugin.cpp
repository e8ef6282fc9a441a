// A plugin module written straight on NPAPI that probes the page host's bridge from the
// plugin's side. Its MIME type is application/x-fennick-pagehost-probe; its object answers:
//   echo(v) v back; kind(v) the variant type ("int32", "string:5" with the byte count...);
//   isSelf(o) whether o is this very NPObject; call(f, ...) NPN_InvokeDefault;
//   invoke(o, name, ...), construct(f, ...), get(o, key), set(o, key, v), has(o, key),
//   hasMethod(o, name), removeKey(o, key), keys(o) (NPN_Enumerate, joined by ",");
//   window() the page's window; fail(text) NPN_SetException; failPlain() false;
//   later(f, n) and laterFromThread(f, n) post n calls f(i, postedInsideTheCall);
//   newObject(), liveObjects(); windowId(); serial() the instance's creation order;
//   parameters() "name=value;..." of NPP_New;
//   created(), destroyed(); threads() the web process's thread count; crash(); properties
//   "value" (read and write) and "readOnly".
// A call that fails answers the string "failed".
#include <dirent.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/npapi/npapi.h"
#include "platform/npapi/npfunctions.h"
#include "platform/npapi/npruntime.h"

// Weak, so the module loads in a host that doesn't define it; the address is then null, and
// newInstance tests for that before it calls.
extern "C" int NPN_GetView_private(NPP instance, int* windowId) __attribute__((weak));

namespace {

// The browser's function table, copied by NP_Initialize. As a static it starts zeroed, so entries
// beyond the size the browser gave stay null.
NPNetscapeFuncs sBrowser;
int sCreated = 0;
int sDestroyed = 0;
int sLiveObjects = 0;
// True while post is handing over its calls. runHandOff passes it on to the page function, which
// thereby learns whether its call ran before post returned.
bool sInsideCall = false;

struct SInstance {
  // Shared with the hand-offs: it has to outlive this struct, which destroyInstance deletes while
  // calls may still be queued.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  int windowId = -1;
  int serial = 0;  // the order of creation, from 1
  std::string parameters;
  NPObject* object = nullptr;
};

struct SProbe {
  // Must stay the first member: the browser holds a pointer to it, and the methods cast that
  // pointer back to SProbe.
  NPObject header;
  NPP npp;
  NPVariant value;
};

// One queued call. post allocates it; runHandOff deletes it and releases the reference to function
// that it holds.
struct SHandOff {
  std::shared_ptr<std::atomic<bool>> alive;
  NPP npp;
  NPObject* function;
  int index;
  bool postedInside;
};

// Called by createobject, which fills in the header's class and reference count afterwards. The
// value begins as the integer 0, so deallocate and setProperty can release it even if it was never
// set.
NPObject* allocate(NPP npp, NPClass*) {
  ++sLiveObjects;
  SProbe* probe = new SProbe;
  probe->npp = npp;
  INT32_TO_NPVARIANT(0, probe->value);
  return &probe->header;
}

void deallocate(NPObject* object) {
  --sLiveObjects;
  SProbe* probe = reinterpret_cast<SProbe*>(object);
  sBrowser.releasevariantvalue(&probe->value);
  delete probe;
}

// An integer identifier gives its decimal digits, 7 giving "7". The text of a string identifier is
// a buffer from the browser, copied into name before memfree gives it back.
std::string nameOf(NPIdentifier identifier) {
  if (!sBrowser.identifierisstring(identifier)) {
    return std::to_string(sBrowser.intfromidentifier(identifier));
  }
  NPUTF8* text = sBrowser.utf8fromidentifier(identifier);
  std::string name = text != nullptr ? text : "";
  sBrowser.memfree(text);
  return name;
}

// The plain assignment is enough for numbers, booleans, null and void. A string needs its own
// buffer and an object one more reference, because the two variants are released separately. What
// the target held before is overwritten, not released.
void copyVariant(NPVariant const& from, NPVariant& to) {
  to = from;
  if (NPVARIANT_IS_STRING(from)) {
    uint32_t const length = from.value.stringValue.UTF8Length;
    char* text = static_cast<char*>(sBrowser.memalloc(length));
    memcpy(text, from.value.stringValue.UTF8Characters, length);
    STRINGN_TO_NPVARIANT(text, length, to);
  } else if (NPVARIANT_IS_OBJECT(from)) {
    sBrowser.retainobject(from.value.objectValue);
  }
}

// The buffer comes from memalloc because whoever releases the result frees it with the browser's
// allocator. The length travels with it, so no NUL is added.
void setText(NPVariant& result, std::string const& text) {
  char* copy = static_cast<char*>(sBrowser.memalloc(static_cast<uint32_t>(text.size())));
  memcpy(copy, text.data(), text.size());
  STRINGN_TO_NPVARIANT(copy, static_cast<uint32_t>(text.size()), result);
}

// Goes by the stored length, as an NPString need not end in NUL. A value that isn't a string gives
// an empty text.
std::string textOf(NPVariant const& value) {
  if (!NPVARIANT_IS_STRING(value)) return std::string();
  return std::string(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length);
}

// A key argument: a number is an integer identifier, anything else a string identifier.
NPIdentifier keyOf(NPVariant const& value) {
  if (NPVARIANT_IS_INT32(value)) return sBrowser.getintidentifier(value.value.intValue);
  return sBrowser.getstringidentifier(textOf(value).c_str());
}

void runHandOff(void* data) {
  SHandOff* handOff = static_cast<SHandOff*>(data);
  // After destroyInstance the npp must not be used, so the call is skipped; the release and the
  // delete below still take place.
  if (handOff->alive->load()) {
    NPVariant args[2];
    INT32_TO_NPVARIANT(handOff->index, args[0]);
    BOOLEAN_TO_NPVARIANT(handOff->postedInside || sInsideCall, args[1]);
    NPVariant result;
    if (sBrowser.invokeDefault(handOff->npp, handOff->function, args, 2, &result)) {
      sBrowser.releasevariantvalue(&result);
    }
  }
  sBrowser.releaseobject(handOff->function);
  delete handOff;
}

bool post(NPP npp, NPVariant const* args, uint32_t count, bool fromThread) {
  if (count != 2 || !NPVARIANT_IS_OBJECT(args[0]) || !NPVARIANT_IS_INT32(args[1])) return false;
  SInstance* instance = static_cast<SInstance*>(npp->pdata);
  int const n = args[1].value.intValue;
  std::vector<SHandOff*> handOffs;
  for (int i = 0; i < n; ++i) {
    // The references are taken on the calling thread, even for laterFromThread, so the posting
    // thread touches no reference count. Each hand-off owns one, which runHandOff releases. With n
    // = 3 the indexes are 0, 1 and 2; zero or less posts nothing and still succeeds.
    handOffs.push_back(new SHandOff{instance->alive, npp,
                                    sBrowser.retainobject(args[0].value.objectValue), i, false});
  }
  sInsideCall = true;
  if (fromThread) {
    std::thread poster([&] {
      for (SHandOff* handOff : handOffs) sBrowser.pluginthreadasynccall(npp, runHandOff, handOff);
    });
    // Waiting here keeps handOffs, which the thread reads by reference, in place and leaves
    // sInsideCall true until the last call is posted.
    poster.join();
  } else {
    for (SHandOff* handOff : handOffs) sBrowser.pluginthreadasynccall(npp, runHandOff, handOff);
  }
  sInsideCall = false;
  return true;
}

// Declared ahead because of a circle: newObject needs the class, and the class table names invoke,
// which leads back to invokeByName.
NPClass* probeClass();

// The threads of this process: the entries of /proc/self/task.
int threadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

// Many branches test the arguments along with the name, so a known name with unfitting arguments
// can end in the last else. Returning false reports the probe's own failure, while the text
// "failed" reports that a browser function it called has failed.
bool invokeByName(NPObject* object, std::string const& name, NPVariant const* args, uint32_t count,
                  NPVariant* result) {
  NPP npp = reinterpret_cast<SProbe*>(object)->npp;
  auto isObject = [&](uint32_t i) { return count > i && NPVARIANT_IS_OBJECT(args[i]); };
  auto target = [&](uint32_t i) { return args[i].value.objectValue; };
  if (name == "echo" && count == 1) {
    copyVariant(args[0], *result);
  } else if (name == "kind" && count == 1) {
    // Indexed by the variant's type, so the order must be that of NPVariantType, from void = 0 to
    // object = 6.
    static char const* const kKinds[] = {"void",   "null",   "bool",  "int32",
                                         "double", "string", "object"};
    std::string kind = kKinds[args[0].type];
    // Counts UTF-8 bytes, not characters: a single é gives "string:2".
    if (NPVARIANT_IS_STRING(args[0])) kind += ":" + std::to_string(textOf(args[0]).size());
    setText(*result, kind);
  } else if (name == "isSelf" && count == 1) {
    BOOLEAN_TO_NPVARIANT(isObject(0) && target(0) == object, *result);
  } else if (name == "call" && isObject(0)) {
    // isObject(0) has already shown that count is at least 1, so count - 1 can't wrap round.
    if (!sBrowser.invokeDefault(npp, target(0), args + 1, count - 1, result)) {
      setText(*result, "failed");
    }
  } else if (name == "construct" && isObject(0)) {
    if (!sBrowser.construct(npp, target(0), args + 1, count - 1, result))
      setText(*result, "failed");
  } else if (name == "invoke" && isObject(0) && count >= 2) {
    NPIdentifier method = sBrowser.getstringidentifier(textOf(args[1]).c_str());
    if (!sBrowser.invoke(npp, target(0), method, args + 2, count - 2, result)) {
      setText(*result, "failed");
    }
  } else if (name == "get" && isObject(0) && count == 2) {
    if (!sBrowser.getproperty(npp, target(0), keyOf(args[1]), result)) setText(*result, "failed");
  } else if (name == "set" && isObject(0) && count == 3) {
    BOOLEAN_TO_NPVARIANT(sBrowser.setproperty(npp, target(0), keyOf(args[1]), &args[2]), *result);
  } else if (name == "has" && isObject(0) && count == 2) {
    BOOLEAN_TO_NPVARIANT(sBrowser.hasproperty(npp, target(0), keyOf(args[1])), *result);
  } else if (name == "hasMethod" && isObject(0) && count == 2) {
    BOOLEAN_TO_NPVARIANT(sBrowser.hasmethod(npp, target(0), keyOf(args[1])), *result);
  } else if (name == "removeKey" && isObject(0) && count == 2) {
    BOOLEAN_TO_NPVARIANT(sBrowser.removeproperty(npp, target(0), keyOf(args[1])), *result);
  } else if (name == "keys" && isObject(0)) {
    NPIdentifier* identifiers = nullptr;
    uint32_t length = 0;
    if (!sBrowser.enumerate(npp, target(0), &identifiers, &length)) {
      setText(*result, "failed");
      return true;
    }
    std::string keys;
    for (uint32_t i = 0; i < length; ++i) keys += (i > 0 ? "," : "") + nameOf(identifiers[i]);
    sBrowser.memfree(identifiers);
    setText(*result, keys);
  } else if (name == "window") {
    NPObject* window = nullptr;
    if (sBrowser.getvalue(npp, NPNVWindowNPObject, &window) != NPERR_NO_ERROR) return false;
    // getvalue hands out a retained object; that reference passes to the result, so nothing is
    // released here.
    OBJECT_TO_NPVARIANT(window, *result);
  } else if (name == "fail") {
    sBrowser.setexception(object, count == 1 ? textOf(args[0]).c_str() : "probe failure");
    return false;
  } else if (name == "failPlain") {
    return false;
  } else if (name == "later" || name == "laterFromThread") {
    return post(npp, args, count, name == "laterFromThread");
  } else if (name == "newObject") {
    OBJECT_TO_NPVARIANT(sBrowser.createobject(npp, probeClass()), *result);
  } else if (name == "liveObjects") {
    INT32_TO_NPVARIANT(sLiveObjects, *result);
  } else if (name == "windowId") {
    INT32_TO_NPVARIANT(static_cast<SInstance*>(npp->pdata)->windowId, *result);
  } else if (name == "serial") {
    INT32_TO_NPVARIANT(static_cast<SInstance*>(npp->pdata)->serial, *result);
  } else if (name == "parameters") {
    setText(*result, static_cast<SInstance*>(npp->pdata)->parameters);
  } else if (name == "created") {
    INT32_TO_NPVARIANT(sCreated, *result);
  } else if (name == "destroyed") {
    INT32_TO_NPVARIANT(sDestroyed, *result);
  } else if (name == "threads") {
    INT32_TO_NPVARIANT(threadCount(), *result);
  } else if (name == "crash") {
    abort();
  } else {
    return false;
  }
  return true;
}

// Must be kept in step with invokeByName: hasMethod denies a name that is missing here, even if a
// branch would answer it.
char const* const kMethods[] = {
    "echo",       "kind",    "isSelf",          "call",      "construct",   "invoke",   "get",
    "set",        "has",     "hasMethod",       "removeKey", "keys",        "window",   "fail",
    "failPlain",  "later",   "laterFromThread", "newObject", "liveObjects", "windowId", "serial",
    "parameters", "created", "destroyed",       "threads",   "crash"};

bool hasMethod(NPObject*, NPIdentifier name) {
  std::string const text = nameOf(name);
  for (char const* method : kMethods) {
    if (text == method) return true;
  }
  return false;
}

bool invoke(NPObject* object, NPIdentifier name, NPVariant const* args, uint32_t count,
            NPVariant* result) {
  return invokeByName(object, nameOf(name), args, count, result);
}

bool hasProperty(NPObject*, NPIdentifier name) {
  std::string const text = nameOf(name);
  return text == "value" || text == "readOnly";
}

bool getProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
  std::string const text = nameOf(name);
  if (text == "readOnly") {
    setText(*result, "fixed");
    return true;
  }
  if (text != "value") return false;
  copyVariant(reinterpret_cast<SProbe*>(object)->value, *result);
  return true;
}

bool setProperty(NPObject* object, NPIdentifier name, NPVariant const* value) {
  if (nameOf(name) != "value") return false;
  SProbe* probe = reinterpret_cast<SProbe*>(object);
  sBrowser.releasevariantvalue(&probe->value);
  copyVariant(*value, probe->value);
  return true;
}

// The list is allocated with memalloc because the caller frees it with memfree, as the keys branch
// does with the lists it receives.
bool enumerate(NPObject*, NPIdentifier** identifiers, uint32_t* count) {
  NPIdentifier* list = static_cast<NPIdentifier*>(sBrowser.memalloc(2 * sizeof(NPIdentifier)));
  list[0] = sBrowser.getstringidentifier("value");
  list[1] = sBrowser.getstringidentifier("readOnly");
  *identifiers = list;
  *count = 2;
  return true;
}

// The null entries are invalidate, invokeDefault, removeProperty and construct: a probe object
// can't be called as a function or constructed, and its properties can't be removed.
NPClass sClass = {NP_CLASS_STRUCT_VERSION,
                  allocate,
                  deallocate,
                  nullptr,
                  hasMethod,
                  invoke,
                  nullptr,
                  hasProperty,
                  getProperty,
                  setProperty,
                  nullptr,
                  enumerate,
                  nullptr};

NPClass* probeClass() {
  return &sClass;
}

NPError newInstance(NPMIMEType, NPP npp, uint16_t, int16_t argc, char* argn[], char* argv[],
                    NPSavedData*) {
  SInstance* instance = new SInstance;
  for (int16_t i = 0; i < argc; ++i) {
    // Parameters src and id with the values a and b give "src=a;id=b;", in the order the browser
    // passed them.
    instance->parameters += std::string(argn[i]) + "=" + argv[i] + ";";
  }
  if (NPN_GetView_private != nullptr) NPN_GetView_private(npp, &instance->windowId);
  npp->pdata = instance;
  instance->serial = ++sCreated;
  return NPERR_NO_ERROR;
}

NPError destroyInstance(NPP npp, NPSavedData**) {
  SInstance* instance = static_cast<SInstance*>(npp->pdata);
  // Comes first, so that hand-offs still queued find false and leave npp alone. The flag itself
  // lives on in their shared pointers after the delete.
  instance->alive->store(false);
  if (instance->object != nullptr) sBrowser.releaseobject(instance->object);
  delete instance;
  npp->pdata = nullptr;
  ++sDestroyed;
  return NPERR_NO_ERROR;
}

// Creates the object once and hands out the same one afterwards, which isSelf relies on. Each
// caller receives a reference of its own, apart from the one the instance keeps until
// destroyInstance.
NPError getValue(NPP npp, NPPVariable variable, void* value) {
  if (variable != NPPVpluginScriptableNPObject) return NPERR_GENERIC_ERROR;
  SInstance* instance = static_cast<SInstance*>(npp->pdata);
  if (instance->object == nullptr) instance->object = sBrowser.createobject(npp, &sClass);
  *static_cast<NPObject**>(value) = sBrowser.retainobject(instance->object);
  return NPERR_NO_ERROR;
}

}  // namespace

extern "C" {

NP_VISIBLE NPError NP_Initialize(NPNetscapeFuncs* browser, NPPluginFuncs* plugin) {
  // Copies no more than the smaller of the two sizes: the browser's table may be shorter or longer
  // than the one this module was built with.
  memcpy(&sBrowser, browser, browser->size < sizeof(sBrowser) ? browser->size : sizeof(sBrowser));
  plugin->newp = newInstance;
  plugin->destroy = destroyInstance;
  plugin->getvalue = getValue;
  return NPERR_NO_ERROR;
}

NP_VISIBLE NPError NP_Shutdown(void) {
  return NPERR_NO_ERROR;
}

NP_VISIBLE const char* NP_GetMIMEDescription(void) {
  return "application/x-fennick-pagehost-probe:probe:Page host probe";
}

NP_VISIBLE NPError NP_GetValue(void*, NPPVariable variable, void* value) {
  if (variable != NPPVpluginNameString) return NPERR_GENERIC_ERROR;
  *static_cast<char const**>(value) = "Page host probe";
  return NPERR_NO_ERROR;
}

}  // extern "C"
