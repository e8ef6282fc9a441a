#include "tools/pagehost/extension/CPluginHost.h"

#include <dlfcn.h>

#include <algorithm>

#include "tools/pagehost/extension/CPageContext.h"

extern "C" NP_VISIBLE int NPN_GetView_private(NPP instance, int* windowId);

namespace pagehost {
namespace {

std::vector<SMimeType> parseMimeDescription(std::string const& description) {
  std::vector<SMimeType> types;
  size_t start = 0;
  while (start < description.size()) {
    size_t end = description.find(';', start);
    if (end == std::string::npos) end = description.size();
    std::string const entry = description.substr(start, end - start);
    start = end + 1;
    size_t const first = entry.find(':');
    size_t const second = first == std::string::npos ? first : entry.find(':', first + 1);
    SMimeType type;
    type.type = entry.substr(0, first);
    if (first != std::string::npos) {
      type.suffixes =
          entry.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    }
    if (second != std::string::npos) type.description = entry.substr(second + 1);
    std::transform(type.type.begin(), type.type.end(), type.type.begin(),
                   [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
    if (!type.type.empty()) types.push_back(type);
  }
  return types;
}

// The library finds NPN_GetView_private in the process's global scope, where an extension
// loaded with local binding is not: this object's symbols are made global first.
void exportOwnSymbols() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&NPN_GetView_private), &info) == 0) return;
  void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
  if (self != nullptr) dlclose(self);
}

}  // namespace

CPluginHost& CPluginHost::get() {
  static CPluginHost host;
  return host;
}

bool CPluginHost::load(std::string const& path, std::string& error) {
  exportOwnSymbols();
  mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (mLibrary == nullptr) {
    error = dlerror();
    return false;
  }
  auto initialize = reinterpret_cast<NPError (*)(NPNetscapeFuncs*, NPPluginFuncs*)>(
      dlsym(mLibrary, "NP_Initialize"));
  auto shutdown = reinterpret_cast<NPError (*)()>(dlsym(mLibrary, "NP_Shutdown"));
  auto description = reinterpret_cast<char const* (*)()>(dlsym(mLibrary, "NP_GetMIMEDescription"));
  mGetValue =
      reinterpret_cast<NPError (*)(void*, NPPVariable, void*)>(dlsym(mLibrary, "NP_GetValue"));
  if (initialize == nullptr || shutdown == nullptr || description == nullptr ||
      mGetValue == nullptr) {
    error = path + " does not export the four NP_ entry points";
    return false;
  }
  mPluginFuncs.size = sizeof(mPluginFuncs);
  NPError const result = initialize(browserFunctions(), &mPluginFuncs);
  if (result != NPERR_NO_ERROR) {
    error = "NP_Initialize returned " + std::to_string(result);
    return false;
  }
  mShutdown = shutdown;
  char const* text = description();
  mMimeDescription = text != nullptr ? text : "";
  mMimeTypes = parseMimeDescription(mMimeDescription);
  return true;
}

std::string CPluginHost::pluginName() const {
  char const* name = nullptr;
  if (mGetValue != nullptr) mGetValue(nullptr, NPPVpluginNameString, &name);
  return name != nullptr ? name : "";
}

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
  std::vector<int> ids;
  for (auto const& entry : mInstances) {
    if (entry.second->page == page) ids.push_back(entry.first);
  }
  for (int id : ids) destroyInstance(id);
  page->close();
}

int CPluginHost::newInstance(CPageContext* page, std::string const& type,
                             std::vector<std::string> const& names,
                             std::vector<std::string> const& values) {
  if (!loaded() || mPluginFuncs.newp == nullptr || names.size() != values.size()) return 0;
  std::unique_ptr<SInstance> instance(new SInstance);
  instance->id = mNextInstanceId++;
  instance->page = page;
  instance->npp.ndata = instance.get();
  std::vector<char*> argn, argv;
  for (size_t i = 0; i < names.size(); ++i) {
    argn.push_back(const_cast<char*>(names[i].c_str()));
    argv.push_back(const_cast<char*>(values[i].c_str()));
  }
  SInstance* raw = instance.get();
  mInstances[raw->id] = std::move(instance);
  NPError const result =
      mPluginFuncs.newp(const_cast<char*>(type.c_str()), &raw->npp, NP_EMBED,
                        static_cast<int16_t>(argn.size()), argn.data(), argv.data(), nullptr);
  if (result != NPERR_NO_ERROR) {
    mInstances.erase(raw->id);
    return 0;
  }
  if (mPluginFuncs.getvalue != nullptr) {
    NPObject* object = nullptr;
    if (mPluginFuncs.getvalue(&raw->npp, NPPVpluginScriptableNPObject, &object) == NPERR_NO_ERROR) {
      raw->scriptable = object;
    }
  }
  return raw->id;
}

JSCValue* CPluginHost::scriptableObject(int id) {
  auto found = mInstances.find(id);
  if (found == mInstances.end() || found->second->scriptable == nullptr) return nullptr;
  NPVariant variant;
  OBJECT_TO_NPVARIANT(found->second->scriptable, variant);
  return found->second->page->toJS(variant);
}

void CPluginHost::destroyInstance(int id) {
  auto found = mInstances.find(id);
  if (found == mInstances.end()) return;
  std::unique_ptr<SInstance> instance = std::move(found->second);
  mInstances.erase(found);
  NPObject* scriptable = instance->scriptable;
  instance->scriptable = nullptr;
  NPRuntime::releaseObject(scriptable);
  NPSavedData* saved = nullptr;
  if (mPluginFuncs.destroy != nullptr) mPluginFuncs.destroy(&instance->npp, &saved);
  if (saved != nullptr) {
    NPRuntime::memFree(saved->buf);
    NPRuntime::memFree(saved);
  }
}

NPError CPluginHost::shutdown() {
  if (!loaded()) return NPERR_NO_ERROR;
  for (CPageContext* page : mPages) closePage(page);
  for (CPageContext* page : mPages) page->releasePluginObjects();
  // Hand-offs still queued for destroyed instances are run: the library frees them there.
  NPRuntime::runQueued();
  NPError const result = mShutdown();
  mShutdown = nullptr;
  return result;
}

CPageContext* CPluginHost::pageOf(NPP npp) const {
  if (npp == nullptr || npp->ndata == nullptr) return nullptr;
  for (auto const& entry : mInstances) {
    if (&entry.second->npp == npp) return entry.second->page;
  }
  return nullptr;
}

}  // namespace pagehost

extern "C" NP_VISIBLE int NPN_GetView_private(NPP instance, int* windowId) {
  pagehost::CPageContext* page = pagehost::CPluginHost::get().pageOf(instance);
  if (page == nullptr || windowId == nullptr) return -1;
  *windowId = static_cast<int>(page->pageId());
  return 0;
}
