/*
 * Loads plugin modules, starts their instances for page elements and takes both down again. A
 * module must be loaded before newInstance can match a MIME type to it, and a page should be
 * opened first, because instances keep a bare page pointer while the reference is held by the page
 * list. Opening a page with an id already listed closes the older document, which destroys its
 * instances before the context itself is closed. Shutdown follows the same path for the listed
 * pages, then runs queued work and finally stops the modules.
 */
#include "tools/pagehost/extension/CPluginHost.h"

#include <dlfcn.h>

#include <algorithm>

#include "tools/pagehost/extension/CPageContext.h"

// Declared ahead of its definition so that exportOwnSymbols can take its address.
extern "C" NP_VISIBLE int NPN_GetView_private(NPP instance, int* windowId);

namespace pagehost {
namespace {

// Entries are split at ';' and their fields at ':'. "Text/X-A:a,b:Player;text/x-c" gives type
// "text/x-a" with suffixes "a,b" and description "Player", then "text/x-c" with both other fields
// empty.
std::vector<SMimeType> parseMimeDescription(std::string const& description) {
  std::vector<SMimeType> types;
  size_t start = 0;
  while (start < description.size()) {
    size_t end = description.find(';', start);
    if (end == std::string::npos) end = description.size();
    std::string const entry = description.substr(start, end - start);
    start = end + 1;
    size_t const first = entry.find(':');
    // Without a first colon the search is skipped: npos + 1 would wrap to 0 and start again at the
    // front.
    size_t const second = first == std::string::npos ? first : entry.find(':', first + 1);
    SMimeType type;
    type.type = entry.substr(0, first);
    if (first != std::string::npos) {
      // For "a:xy:z" first is 1 and second is 4, so 4 - 1 - 1 = 2 characters, "xy", are taken.
      // With no second colon, npos as the length takes the rest.
      type.suffixes =
          entry.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    }
    if (second != std::string::npos) type.description = entry.substr(second + 1);
    // Only the type is lowered, and independently of the locale. moduleOf compares exactly, so the
    // type passed to newInstance has to be lower case as well.
    std::transform(type.type.begin(), type.type.end(), type.type.begin(),
                   [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
    // Empty entries, as from ";;", are dropped.
    if (!type.type.empty()) types.push_back(type);
  }
  return types;
}

// The library finds NPN_GetView_private in the process's global scope, where an extension
// loaded with local binding is not: this object's symbols are made global first.
void exportOwnSymbols() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&NPN_GetView_private), &info) == 0) return;
  // RTLD_NOLOAD opens no second copy; it only adds global visibility to the object already loaded.
  // The dlclose below returns the extra count, and the wider visibility stays.
  void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
  if (self != nullptr) dlclose(self);
}

}  // namespace

CPluginHost& CPluginHost::get() {
  static CPluginHost host;
  return host;
}

bool CPluginHost::load(std::string const& path, std::string& error) {
  // Has to precede the dlopen below: RTLD_NOW binds the library's symbols during that call, so
  // those it takes from the global scope must already be there.
  exportOwnSymbols();
  std::unique_ptr<SModule> module(new SModule);
  module->path = path;
  module->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module->library == nullptr) {
    error = dlerror();
    return false;
  }
  auto initialize = reinterpret_cast<NPError (*)(NPNetscapeFuncs*, NPPluginFuncs*)>(
      dlsym(module->library, "NP_Initialize"));
  module->shutdown = reinterpret_cast<NPError (*)()>(dlsym(module->library, "NP_Shutdown"));
  auto description =
      reinterpret_cast<char const* (*)()>(dlsym(module->library, "NP_GetMIMEDescription"));
  auto getValue = reinterpret_cast<NPError (*)(void*, NPPVariable, void*)>(
      dlsym(module->library, "NP_GetValue"));
  if (initialize == nullptr || module->shutdown == nullptr || description == nullptr ||
      getValue == nullptr) {
    error = path + " does not export the four NP_ entry points";
    return false;
  }
  // The size tells the plugin how much of the table it may fill, so it is set before
  // NP_Initialize.
  module->funcs.size = sizeof(module->funcs);
  NPError const result = initialize(browserFunctions(), &module->funcs);
  if (result != NPERR_NO_ERROR) {
    error = "NP_Initialize returned " + std::to_string(result);
    return false;
  }
  // Set only after NP_Initialize succeeded and cleared by shutdown, so NP_Shutdown is called once
  // and moduleOf then passes over the module.
  module->initialized = true;
  char const* text = description();
  module->mimeDescription = text != nullptr ? text : "";
  module->mimeTypes = parseMimeDescription(module->mimeDescription);
  char const* name = nullptr;
  // The result is not checked: if the plugin leaves `name` null, the path stands in for it.
  getValue(nullptr, NPPVpluginNameString, &name);
  module->name = name != nullptr ? name : path;
  // Modules are held by pointer, so those kept in instances stay valid when the vector grows.
  mModules.push_back(std::move(module));
  return true;
}

std::string CPluginHost::mimeDescriptions() const {
  std::string descriptions;
  for (auto const& module : mModules) {
    if (!descriptions.empty()) descriptions += "\n";
    descriptions += module->path + ": " + module->mimeDescription;
  }
  return descriptions;
}

CPluginHost::SModule* CPluginHost::moduleOf(std::string const& type) const {
  for (auto const& module : mModules) {
    if (!module->initialized) continue;
    for (SMimeType const& mime : module->mimeTypes) {
      if (mime.type == type) return module.get();
    }
  }
  return nullptr;
}

// For a reload of page 7, the listed context with id 7 is closed first, then unreferenced and
// removed, and the new one is added with a reference of its own.
void CPluginHost::openPage(CPageContext* page) {
  for (CPageContext* old : mPages) {
    if (old->pageId() == page->pageId()) closePage(old);
  }
  mPages.erase(std::remove_if(mPages.begin(), mPages.end(),
                              [&](CPageContext* old) {
                                if (old->pageId() != page->pageId()) return false;
                                old->unref();
                                return true;
                              }),
               mPages.end());
  page->ref();
  mPages.push_back(page);
}

void CPluginHost::closePage(CPageContext* page) {
  // The ids are gathered first because destroyInstance erases from mInstances, which would
  // invalidate the loop's iterator.
  std::vector<int> ids;
  for (auto const& entry : mInstances) {
    if (entry.second->page == page) ids.push_back(entry.first);
  }
  for (int id : ids) destroyInstance(id);
  // Closing comes last, so page objects still answer while the plugin's NPP_Destroy runs.
  page->close();
}

int CPluginHost::newInstance(CPageContext* page, std::string const& type,
                             std::vector<std::string> const& names,
                             std::vector<std::string> const& values) {
  SModule* module = moduleOf(type);
  if (module == nullptr || module->funcs.newp == nullptr || names.size() != values.size()) {
    return 0;
  }
  std::unique_ptr<SInstance> instance(new SInstance);
  instance->id = mNextInstanceId++;
  instance->page = page;
  instance->module = module;
  // pageOf rejects a null ndata, so it gets a value before NPP_New; the plugin may replace it with
  // its own pointer.
  instance->npp.ndata = instance.get();
  std::vector<char*> argn, argv;
  for (size_t i = 0; i < names.size(); ++i) {
    // These pointers borrow the caller's strings and are good only while those live.
    argn.push_back(const_cast<char*>(names[i].c_str()));
    argv.push_back(const_cast<char*>(values[i].c_str()));
  }
  SInstance* raw = instance.get();
  // Registered before NPP_New, so that a plugin calling back from inside it can already be traced
  // to its page.
  mInstances[raw->id] = std::move(instance);
  NPError const result =
      module->funcs.newp(const_cast<char*>(type.c_str()), &raw->npp, NP_EMBED,
                         static_cast<int16_t>(argn.size()), argn.data(), argv.data(), nullptr);
  // A refused instance is erased without NPP_Destroy. Ids start at 1, which leaves 0 free to mean
  // failure.
  if (result != NPERR_NO_ERROR) {
    mInstances.erase(raw->id);
    return 0;
  }
  NPObject* object = nullptr;
  if (module->funcs.getvalue != nullptr &&
      module->funcs.getvalue(&raw->npp, NPPVpluginScriptableNPObject, &object) == NPERR_NO_ERROR) {
    raw->scriptable = object;
  }
  return raw->id;
}

JSCValue* CPluginHost::scriptableObject(int id) {
  auto found = mInstances.find(id);
  if (found == mInstances.end() || found->second->scriptable == nullptr) return nullptr;
  NPVariant variant;
  // The variant only borrows the instance's reference, so it is not released here.
  OBJECT_TO_NPVARIANT(found->second->scriptable, variant);
  return found->second->page->toJS(variant);
}

void CPluginHost::destroyInstance(int id) {
  auto found = mInstances.find(id);
  if (found == mInstances.end()) return;
  // Taken off the map before plugin code runs: a nested call for the same id finds nothing, and
  // pageOf answers null during NPP_Destroy.
  std::unique_ptr<SInstance> instance = std::move(found->second);
  mInstances.erase(found);
  NPObject* scriptable = instance->scriptable;
  instance->scriptable = nullptr;
  NPRuntime::releaseObject(scriptable);
  NPSavedData* saved = nullptr;
  if (instance->module->funcs.destroy != nullptr) {
    instance->module->funcs.destroy(&instance->npp, &saved);
  }
  if (saved != nullptr) {
    // Saved data is discarded; the buffer goes first because its pointer lives in the record.
    NPRuntime::memFree(saved->buf);
    NPRuntime::memFree(saved);
  }
}

NPError CPluginHost::shutdown() {
  for (CPageContext* page : mPages) closePage(page);
  // Hand-offs still queued for destroyed instances are run: the library frees them there.
  NPRuntime::runQueued();
  NPError result = NPERR_NO_ERROR;
  for (auto const& module : mModules) {
    if (!module->initialized) continue;
    module->initialized = false;
    NPError const moduleResult = module->shutdown();
    // The first failure is kept while the remaining modules are still shut down: results 0, 5, 3
    // return 5.
    if (result == NPERR_NO_ERROR) result = moduleResult;
  }
  return result;
}

CPageContext* CPluginHost::pageOf(NPP npp) const {
  if (npp == nullptr || npp->ndata == nullptr) return nullptr;
  for (auto const& entry : mInstances) {
    // Matching is by the address of the NPP, so it does not depend on what the plugin stored in
    // ndata, as long as that is not null.
    if (&entry.second->npp == npp) return entry.second->page;
  }
  return nullptr;
}

}  // namespace pagehost

// Works from inside NPP_New onwards and fails with -1 during NPP_Destroy, following pageOf. On
// failure `*windowId` is not written.
extern "C" NP_VISIBLE int NPN_GetView_private(NPP instance, int* windowId) {
  pagehost::CPageContext* page = pagehost::CPluginHost::get().pageOf(instance);
  if (page == nullptr || windowId == nullptr) return -1;
  *windowId = static_cast<int>(page->pageId());
  return 0;
}
