#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"

// The head unit's display facts as properties: "displaySize" {xSize, ySize} (the speller
// interface's size for this instance's plugin id) and "currentLanguages" {displayLanguage,
// voiceLanguage}, each null until its first valid value. Pages follow them with the
// framework's notifications; four deprecated methods keep callback lists of their own.
class CPHMIScriptablePlugin : public TScriptableObjectWithVersion<CPHMIScriptablePlugin> {
 public:
  static char const* const sDisplaySize;
  static char const* const sCurrentLanguages;

  explicit CPHMIScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPHMIScriptablePlugin() override;

  // Deprecated: a handle, or -1; the callback is called at once with the current value.
  int addNotificationOnDisplaySize(CObjectWrapper const& callback);
  void removeNotificationOnDisplaySize(int handle);
  int addNotificationOnCurrentLanguages(CObjectWrapper const& callback);
  void removeNotificationOnCurrentLanguages(int handle);

  // Attribute handlers, on the plugin thread.
  void displaySizeUpdate(FennickTypes::BrowserDisplaySize_t const& size, XPB::DataStateType state);
  void currentLanguagesUpdate(DConnTRVFennick::tCurrentLanguagesHmi const& languages,
                              XPB::DataStateType state);

 private:
  TXPBAsyncInvoker<CBpcSearchSpellerXPBProxy, CPHMIScriptablePlugin> mSpellerInvoker;
  TXPBAsyncInvoker<CDConnTRVFennickXPBProxy, CPHMIScriptablePlugin> mFennickInvoker;
  CPageCallbackMap mDisplaySizeCallbacks;
  CPageCallbackMap mCurrentLanguagesCallbacks;
};
