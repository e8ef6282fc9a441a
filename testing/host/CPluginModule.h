// Drives a plugin module through its four exports, as the browser does: initialise, embed
// objects, reach their scriptable objects, destroy them, shut down.
#ifndef FENNICK_TESTING_HOST_CPLUGINMODULE_H
#define FENNICK_TESTING_HOST_CPLUGINMODULE_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/npapi/npfunctions.h"
#include "testing/host/CVariant.h"

namespace TestHost {

class CTestBrowser;
class CPluginModule;

// One embedded object of the page (one NPP). Owned by its module.
class CTestInstance {
 public:
  NPP npp() const { return mNpp; }
  // The result of NPP_New.
  NPError newResult() const { return mNewResult; }
  bool isAlive() const { return mAlive; }

  // NPP_GetValue.
  NPError getValue(NPPVariable variable, void* value);
  // NPP_GetValue(NPPVpluginScriptableNPObject): the object with the reference the plugin
  // gave, or undefined when the call failed. Null when the plugin gave a null object.
  CVariant scriptableObject();
  // NPP_Destroy; the NPP is dead afterwards. Destroying twice is a test error.
  NPError destroy();

 private:
  friend class CPluginModule;
  CTestInstance(CPluginModule& module, NPP npp) : mModule(module), mNpp(npp) {}

  CPluginModule& mModule;
  NPP mNpp;
  NPError mNewResult = NPERR_GENERIC_ERROR;
  bool mAlive = false;
};

class CPluginModule {
 public:
  struct SEntryPoints {
    NP_InitializeFunc initialize;
    NP_ShutdownFunc shutdown;
    NP_GetMIMEDescriptionFunc getMIMEDescription;
    NP_GetValueFunc getValue;
  };
  using Parameters = std::vector<std::pair<std::string, std::string>>;

  // A module linked into the test.
  CPluginModule(CTestBrowser& browser, SEntryPoints const& entryPoints);
  // dlopen()s a shared library and finds its exports; null with `error` set on failure.
  static std::unique_ptr<CPluginModule> load(CTestBrowser& browser, std::string const& path,
                                             std::string* error = nullptr);
  CPluginModule(CPluginModule const&) = delete;
  CPluginModule& operator=(CPluginModule const&) = delete;
  // Shuts down if still initialised (destroying live instances first), then unloads.
  ~CPluginModule();

  // Size of the plugin table handed to NP_Initialize: a block of exactly this many bytes
  // (at least 4), 0-filled except `size`. Default: the whole table.
  void setPluginTableSize(uint16_t size) { mPluginTableSize = size; }
  // NP_Initialize with the browser's current function table.
  NPError initialize();
  // Destroys the live instances, drops the page's references to plugin objects, then
  // NP_Shutdown.
  NPError shutdown();
  char const* mimeDescription();
  NPError getValue(NPPVariable variable, void* value);

  // The plugin table as NP_Initialize filled it (valid after initialize()).
  NPPluginFuncs const& pluginFuncs() const { return *mPluginFuncs; }

  // NPP_New in mode NP_EMBED with the embed parameters as argn/argv. The instance exists
  // even when NPP_New failed (see newResult()); it is then not alive.
  CTestInstance* newInstance(char const* mimeType, Parameters const& parameters = {});
  // The same with raw arguments, for null or malformed parameter lists.
  CTestInstance* newInstance(char const* mimeType, int16_t argc, char** argn, char** argv);

 private:
  friend class CTestInstance;
  void closeLibrary();

  CTestBrowser& mBrowser;
  SEntryPoints mEntryPoints;
  void* mLibrary = nullptr;
  bool mInitialized = false;
  uint16_t mPluginTableSize = sizeof(NPPluginFuncs);
  std::unique_ptr<unsigned char[]> mPluginTableBlock;
  NPPluginFuncs* mPluginFuncs = nullptr;
  std::vector<std::unique_ptr<CTestInstance>> mInstances;
};

}  // namespace TestHost

#endif  // FENNICK_TESTING_HOST_CPLUGINMODULE_H
