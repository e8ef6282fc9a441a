#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "common/Plugin/TBrowserFocusStatus.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"

// Key forwarding: the page asks the browser to pass hard keys, steering-wheel (MFL) keys
// and controller shifts to it (forwardHardKeys, forwardMFLKeys, forwardDriveShifts: arrays
// of {<key field>, forward}); tells it the paging position, whether the start page is shown
// and whether the browser is active; and reads the browser's focus (getBrowserFocusStatus,
// with deprecated focus callbacks). The focus state is asked for once, when the peer
// connects or at the first read, and followed from the peer's focus informations.
class CPPagingButtonScriptablePlugin
    : public TScriptableObjectWithVersion<CPPagingButtonScriptablePlugin>,
      public IXPBComponentConnectionListener {
 public:
  explicit CPPagingButtonScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPPagingButtonScriptablePlugin() override;

  bool setName(CKXString const& name);
  CKXString getName() const;
  // False when the request did not leave: no peer, or the post was refused.
  bool setPagingPosition(int currentPage, int totalPages);
  bool setStartPageDisplayed(bool isStartPageDisplayed);
  bool setBrowserActivity(bool browserActive);
  bool getBrowserFocusStatus();
  int addNotificationOnBrowserFocusStatusUpdate(CObjectWrapper const& callback);
  void removeNotificationOnBrowserFocusStatusUpdate(int handle);
  bool forwardHardKeys(CPageArray const& events);
  bool forwardMFLKeys(CPageArray const& events);
  bool forwardDriveShifts(CPageArray const& events);

  // The BrowserPluginControls peer connected (plugin thread).
  void componentConnected() override;
  // Bus thread.
  void informationFocusChanged(bool focused, int windowId);
  // Plugin thread.
  void onBrowserFocusStatusChanged(bool focused);

 private:
  template <class Event, class Key>
  bool forwardKeyEvents(CPageArray const& items, char const* field,
                        int (CBrowserPluginControlsXPBProxy::*request)(TKXVector<Event> const&,
                                                                       int));
  template <class Event>
  bool doRequestSetKeyEventNotification(
      TKXVector<Event> const& events,
      int (CBrowserPluginControlsXPBProxy::*request)(TKXVector<Event> const&, int));

  CKXString mName;
  // Declared before the invokers, which it uses and outlives.
  TBrowserFocusStatus<CPPagingButtonScriptablePlugin> mFocus;
  // Declared before the bus invokers, so it outlives them: the BrowserPluginControls
  // invoker goes first and waits for a focus information under way, which posts here.
  TPluginAsyncInvoker<CPPagingButtonScriptablePlugin> mPluginThreadInvoker;
  TXPBAsyncInvoker<CSPMainBrowserPresCtrlXPBProxy, CPPagingButtonScriptablePlugin> mPresCtrlInvoker;
  TXPBAsyncInvoker<CBrowserPluginControlsXPBProxy, CPPagingButtonScriptablePlugin> mControlsInvoker;
};
