#pragma once

#include <jsc/jsc.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/pagehost/extension/CNPRuntime.h"

namespace pagehost {

class CPageContext;

struct SMimeType {
  std::string type;  // lower case, as the library compares
  std::string suffixes;
  std::string description;
};

// The plugin modules as the browser loads them (each through its four NP_ exports) and their
// instances. A MIME type belongs to the first module that lists it. All of it runs on the web
// process main thread, the plugin thread.
class CPluginHost {
 public:
  static CPluginHost& get();

  struct SModule {
    std::string path;
    std::string name;
    std::string mimeDescription;
    std::vector<SMimeType> mimeTypes;
    void* library = nullptr;
    NPPluginFuncs funcs{};
    NPError (*shutdown)() = nullptr;
    bool initialized = false;
  };

  // dlopen, NP_Initialize, the MIME types; false with the reason.
  bool load(std::string const& path, std::string& error);
  std::vector<std::unique_ptr<SModule>> const& modules() const { return mModules; }
  // Every module's MIME description, one per line.
  std::string mimeDescriptions() const;

  // A new document of the page: the instances of its previous one are destroyed and that
  // document is closed (CPageContext::close), so it holds none of their plugin objects.
  void openPage(CPageContext* page);
  // NPP_New with the element's attributes; the instance id, 0 when refused.
  int newInstance(CPageContext* page, std::string const& type,
                  std::vector<std::string> const& names, std::vector<std::string> const& values);
  // The instance's scriptable object for its page (a new reference), or null.
  JSCValue* scriptableObject(int id);
  void destroyInstance(int id);
  // Every instance destroyed, every page's hold on plugin objects released, the queued calls
  // run, then NP_Shutdown of every module; the first result that is not success.
  NPError shutdown();

  // The page of a live instance, or null.
  CPageContext* pageOf(NPP npp) const;

 private:
  struct SInstance {
    NPP_t npp{nullptr, nullptr};
    int id = 0;
    CPageContext* page = nullptr;
    NPObject* scriptable = nullptr;
    SModule* module = nullptr;
  };

  void closePage(CPageContext* page);

  SModule* moduleOf(std::string const& type) const;

  std::vector<std::unique_ptr<SModule>> mModules;
  int mNextInstanceId = 1;
  std::map<int, std::unique_ptr<SInstance>> mInstances;
  std::vector<CPageContext*> mPages;
};

// The browser's function table given to NP_Initialize.
NPNetscapeFuncs* browserFunctions();

}  // namespace pagehost
