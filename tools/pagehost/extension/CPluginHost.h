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

// The plugin module as the browser loads it (its four NP_ exports) and its instances. All of
// it runs on the web process main thread, the plugin thread.
class CPluginHost {
 public:
  static CPluginHost& get();

  // dlopen, NP_Initialize, the MIME types; false with the reason.
  bool load(std::string const& path, std::string& error);
  bool loaded() const { return mShutdown != nullptr; }
  std::string const& mimeDescription() const { return mMimeDescription; }
  std::vector<SMimeType> const& mimeTypes() const { return mMimeTypes; }
  std::string pluginName() const;

  // A new document of the page: the instances of its previous one are destroyed.
  void openPage(CPageContext* page);
  // NPP_New with the element's attributes; the instance id, 0 when refused.
  int newInstance(CPageContext* page, std::string const& type,
                  std::vector<std::string> const& names, std::vector<std::string> const& values);
  // The instance's scriptable object for its page (a new reference), or null.
  JSCValue* scriptableObject(int id);
  void destroyInstance(int id);
  // Every instance destroyed, every page's hold on plugin objects released, the queued calls
  // run, then NP_Shutdown; its result.
  NPError shutdown();

  // The page of a live instance, or null.
  CPageContext* pageOf(NPP npp) const;

 private:
  struct SInstance {
    NPP_t npp{nullptr, nullptr};
    int id = 0;
    CPageContext* page = nullptr;
    NPObject* scriptable = nullptr;
  };

  void closePage(CPageContext* page);

  void* mLibrary = nullptr;
  NPPluginFuncs mPluginFuncs{};
  NPError (*mShutdown)() = nullptr;
  NPError (*mGetValue)(void*, NPPVariable, void*) = nullptr;
  std::string mMimeDescription;
  std::vector<SMimeType> mMimeTypes;
  int mNextInstanceId = 1;
  std::map<int, std::unique_ptr<SInstance>> mInstances;
  std::vector<CPageContext*> mPages;
};

// The browser's function table given to NP_Initialize.
NPNetscapeFuncs* browserFunctions();

}  // namespace pagehost
