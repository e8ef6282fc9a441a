/*
 * Loads a plugin library, or takes entry points linked into the test, and drives them in the order
 * a browser would. initialize() has to come before newInstance(), because instances reach the
 * plugin through the table that it fills. The module keeps its instances until its destructor,
 * dead ones included, so a CTestInstance pointer stays usable after destroy(). CTestBrowser is
 * told when each NPP begins and ends, so that its checks of the plugin's calls agree with the
 * instance's state.
 */
#include "testing/host/CPluginModule.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "testing/host/CTestBrowser.h"

namespace TestHost {

// --- CTestInstance --------------------------------------------------------------------------

NPError CTestInstance::getValue(NPPVariable variable, void* value) {
  NPP_GetValueProcPtr getvalue = mModule.mPluginFuncs ? mModule.mPluginFuncs->getvalue : nullptr;
  if (!getvalue) {
    ADD_FAILURE() << "the plugin table has no getvalue entry";
    return NPERR_INVALID_FUNCTABLE_ERROR;
  }
  return getvalue(mNpp, variable, value);
}

CVariant CTestInstance::scriptableObject() {
  NPObject* object = nullptr;
  if (getValue(NPPVpluginScriptableNPObject, &object) != NPERR_NO_ERROR) return CVariant();
  CVariant result(object);                             // a reference of its own ...
  if (object) mModule.mBrowser.releaseObject(object);  // ... replaces the plugin's
  return result;
}

NPError CTestInstance::destroy() {
  if (!mAlive) {
    ADD_FAILURE() << "NPP_Destroy of an instance that is not alive";
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  NPP_DestroyProcPtr destroyEntry = mModule.mPluginFuncs ? mModule.mPluginFuncs->destroy : nullptr;
  NPSavedData* saved = nullptr;
  NPError const result = destroyEntry ? destroyEntry(mNpp, &saved) : NPERR_INVALID_FUNCTABLE_ERROR;
  // The NPP counts as alive while NPP_Destroy runs, since the plugin may still call the browser
  // with it; afterwards it is dead whatever the result was.
  mAlive = false;
  mModule.mBrowser.markDestroyed(mNpp);
  return result;
}

// --- CPluginModule --------------------------------------------------------------------------

CPluginModule::CPluginModule(CTestBrowser& browser, SEntryPoints const& entryPoints)
    : mBrowser(browser), mEntryPoints(entryPoints) {}

std::unique_ptr<CPluginModule> CPluginModule::load(CTestBrowser& browser, std::string const& path,
                                                   std::string* error) {
  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps the
  // NP_ names out of symbol lookup for libraries loaded later.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    if (error) *error = dlerror();
    return nullptr;
  }
  SEntryPoints entries;
  entries.initialize = reinterpret_cast<NP_InitializeFunc>(dlsym(library, "NP_Initialize"));
  entries.shutdown = reinterpret_cast<NP_ShutdownFunc>(dlsym(library, "NP_Shutdown"));
  entries.getMIMEDescription =
      reinterpret_cast<NP_GetMIMEDescriptionFunc>(dlsym(library, "NP_GetMIMEDescription"));
  entries.getValue = reinterpret_cast<NP_GetValueFunc>(dlsym(library, "NP_GetValue"));
  if (!entries.initialize || !entries.shutdown || !entries.getMIMEDescription ||
      !entries.getValue) {
    if (error) *error = path + " lacks one of the four NP_ exports";
    dlclose(library);
    return nullptr;
  }
  std::unique_ptr<CPluginModule> module(new CPluginModule(browser, entries));
  // Stays null for a module built from linked-in entry points, for which closeLibrary() then does
  // nothing.
  module->mLibrary = library;
  return module;
}

CPluginModule::~CPluginModule() {
  if (mInitialized) shutdown();
  mInstances.clear();
  // Last, because NP_Shutdown and the rest of the plugin's code live in the library.
  closeLibrary();
}

void CPluginModule::closeLibrary() {
  if (mLibrary) dlclose(mLibrary);
  mLibrary = nullptr;
}

NPError CPluginModule::initialize() {
  // A size of 2 still gives 4 bytes, room for the size and version fields.
  size_t const bytes = std::max<size_t>(mPluginTableSize, 2 * sizeof(uint16_t));
  // The kept block has room for a full table and starts zeroed, so an entry beyond a short table
  // reads as null and is caught by the checks in getValue(), destroy() and newInstance().
  mPluginTableBlock.reset(new unsigned char[std::max(bytes, sizeof(NPPluginFuncs))]());
  mPluginFuncs = reinterpret_cast<NPPluginFuncs*>(mPluginTableBlock.get());
  mPluginFuncs->size = mPluginTableSize;
  NPPluginFuncs* handed = mPluginFuncs;
  std::unique_ptr<unsigned char[]> shortBlock;
  if (bytes < sizeof(NPPluginFuncs)) {
    // A short table is handed over in a block of its own size, so that writing past it is an
    // ASan error; what the plugin wrote is copied back.
    shortBlock.reset(new unsigned char[bytes]());
    std::memcpy(shortBlock.get(), mPluginFuncs, bytes);
    handed = reinterpret_cast<NPPluginFuncs*>(shortBlock.get());
  }
  NPError const result = mEntryPoints.initialize(mBrowser.functionTable(), handed);
  if (shortBlock) std::memcpy(mPluginFuncs, shortBlock.get(), bytes);
  // After a failed NP_Initialize the destructor does not call NP_Shutdown.
  mInitialized = result == NPERR_NO_ERROR;
  return result;
}

NPError CPluginModule::shutdown() {
  // The order matters: NPP_Destroy needs a plugin that is still initialised, and the page's
  // references are dropped while the plugin can still free its objects.
  for (auto& instance : mInstances) {
    if (instance->isAlive()) instance->destroy();
  }
  mBrowser.releasePluginObjectReferences();
  mInitialized = false;
  return mEntryPoints.shutdown();
}

char const* CPluginModule::mimeDescription() {
  return mEntryPoints.getMIMEDescription();
}

NPError CPluginModule::getValue(NPPVariable variable, void* value) {
  return mEntryPoints.getValue(nullptr, variable, value);
}

CTestInstance* CPluginModule::newInstance(char const* mimeType, Parameters const& parameters) {
  std::vector<char*> names;
  std::vector<char*> values;
  for (auto const& parameter : parameters) {
    names.push_back(const_cast<char*>(parameter.first.c_str()));
    values.push_back(const_cast<char*>(parameter.second.c_str()));
  }
  // The pointers lead into the strings of parameters, which outlive the call; an empty list
  // becomes argc 0 with null arrays.
  return newInstance(mimeType, int16_t(parameters.size()), names.empty() ? nullptr : names.data(),
                     values.empty() ? nullptr : values.data());
}

CTestInstance* CPluginModule::newInstance(char const* mimeType, int16_t argc, char** argn,
                                          char** argv) {
  mInstances.emplace_back(new CTestInstance(*this, mBrowser.newInstance()));
  CTestInstance* instance = mInstances.back().get();
  NPP_NewProcPtr newp = mPluginFuncs ? mPluginFuncs->newp : nullptr;
  if (!newp) {
    ADD_FAILURE() << "the plugin table has no newp entry (was initialize() called?)";
    mBrowser.markDestroyed(instance->mNpp);
    return instance;
  }
  // NPP_New takes a writable char*, so it gets a copy; a null type stays null.
  std::string type = mimeType ? mimeType : "";
  instance->mAlive = true;  // NPP functions may be called back while NPP_New runs
  instance->mNewResult =
      newp(mimeType ? &type[0] : nullptr, instance->mNpp, NP_EMBED, argc, argn, argv, nullptr);
  if (instance->mNewResult != NPERR_NO_ERROR) {
    instance->mAlive = false;  // a browser forgets an instance whose NPP_New failed
    mBrowser.markDestroyed(instance->mNpp);
  }
  return instance;
}

}  // namespace TestHost
