#pragma once

#include "common/BrowserId/CBrowserId.h"
#include "common/Plugin/FennickPlugin.h"
#include "common/Plugin/TBrowserFocusStatus.h"
#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserXPBProxy.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"
#include "plugins/BPC/CPCPUConsumptionMonitor.h"

extern char const kBPCPluginMimeType[];

// The page's handle on the browser that shows it: passes the page's settings and questions
// to the browser (paging, activity, cache, apps icon, options menu, garbage collector,
// Vardello, audio, memory, services), reports the platform and the process's CPU load, and
// passes the browser's events back as the properties "browserFocusStatus",
// "browserAppCode" and "browserCurrentlyDisplayed" and the events "CriticalCPU",
// "CriticalMemory", "Online", "Offline", "Shutdown", "DeleteLocalData" and
// "CertificateStatus". Plugin thread, except informationFocusChanged.
class CPBPCScriptablePlugin : public TScriptableObjectWithVersion<CPBPCScriptablePlugin>,
                              public CPCPUConsumptionMonitor::ICriticalCPUListener {
 public:
  // A value and whether it has been set.
  template <typename T>
  struct TValidValue {
    bool valid = false;
    T value = T();
    // False (nothing changes) when the value is set and equal to `v`.
    bool set(T const& v) {
      if (valid && same(value, v)) return false;
      value = v;
      valid = true;
      return true;
    }
  };

  explicit CPBPCScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPBPCScriptablePlugin() override;
  // The instance's destruction, and the browser's call for a live object of an instance that
  // is being destroyed: the CPU monitor stops then, not when the page's collector finalises
  // the object.
  void onInstanceDestroyed() override;
  void invalidate() override;

  virtual void onAppCodeUpdate(unsigned char appCode, XPB::DataStateType state);
  void onCriticalCPU(double used) override;
  virtual void responseMemoryConsumption(int pluginId, unsigned int used, unsigned int total);
  virtual void responseAvailableBrowserServices(int pluginId, bool gavActive, bool felActive,
                                                bool widgetActive);

  // Page methods.
  bool setStartPageDisplayed(bool isStartPageDisplayed);
  bool setPagingPosition(int currentPage, int totalPages);
  bool setBrowserActivity(bool browserActive);
  bool getBrowserFocusStatus();
  int addNotificationOnBrowserFocusStatusUpdate(CObjectWrapper const& callback);
  void removeNotificationOnBrowserFocusStatusUpdate(int handle);
  void deleteBrowserCache(int browserInstance);
  void setBrowserAppsIcon(CKXString const& sandboxPath, bool flag);
  void setBrowserOptionsMenu(CKXString const& title, CPageArray const& items,
                             CObjectWrapper const& callback);
  void startGarbageCollector();
  bool vardelloReady(bool ready, int error);
  bool browserAudioRequired(bool required, int audioType);
  CObjectWrapper getCpuConsumption();
  void getMemoryConsumption(CObjectWrapper const& callback);
  void getAvailableBrowserServices(CObjectWrapper const& callback);
  CKXString getPlatformId();

  // Bus handlers.
  // Bus thread.
  void informationFocusChanged(bool focused, int windowId);
  void onBrowserFocusStatusChanged(bool focused);
  void onBrowserOptionsMenuSelected(int pluginId, unsigned char item);
  void onCurrentlyDisplayedUpdate(TKXVector<FennickTypes::BrowserCurrentlyDisplayed_t> const& list,
                                  XPB::DataStateType state);
  void onOnlineStateUpdate(TKXVector<FennickTypes::BrowserOnlineState_t> const& list,
                           XPB::DataStateType state);
  void onCriticalMemoryStateUpdate(TKXVector<FennickTypes::CriticalMemoryState_t> const& list,
                                   XPB::DataStateType state);
  void onShutdown(FennickTypes::BrowserInstances_t instance);
  void onDeleteLocalData(FennickTypes::BrowserInstances_t instance);
  void onCertificateStatus(int pluginId, unsigned int errorCode, CKXString const& certSubject,
                           CKXString const& certIssuer, CKXString const& certName,
                           CKXString const& url);
  void onBpcPluginContollerXPBRequestFailed(unsigned int requestIndex, XPB::ResultType result);
  void onSPMainBrowserPresCtrlXPBRequestFailed(unsigned int requestIndex, XPB::ResultType result);

  // Equal and both within 0 to 5.
  static bool isSameBrowserInstance(FennickTypes::BrowserInstances_t instance,
                                    CBrowserId::EInstance kind);
  CObjectWrapper createMemoryStateObject(FennickTypes::CriticalMemoryState_t const& state) const;

 private:
  static bool same(bool a, bool b) { return a == b; }
  static bool same(FennickTypes::CriticalMemoryState_t const& a,
                   FennickTypes::CriticalMemoryState_t const& b);

  // The pending list and request of "getMemoryConsumption" or "getAvailableBrowserServices".
  // Joins a request under way, else sends one; `what` names the method in the trace.
  void queryWithCallback(CObjectWrapper const& callback, TKXVector<CObjectWrapper>& waiting,
                         int& requestNr, int (CBpcPluginContollerXPBProxy::*request)(int),
                         CKXTraceScopeDef const& scope, char const* what, char const* requestName);

  // First: every hand-off made for this object checks it; cleared first on destruction.
  CLivenessToken mLiveness;
  TKXVector<CObjectWrapper> mMemoryCallbacks;
  TKXVector<CObjectWrapper> mServicesCallbacks;
  // Client sequence numbers of the pending requests; -1 when none is pending.
  int mMemoryRequestNr = -1;
  int mServicesRequestNr = -1;
  CObjectWrapper mOptionsMenuCallback;
  // Declared before the invokers, which it uses and outlives.
  TBrowserFocusStatus<CPBPCScriptablePlugin> mFocus;
  // Declared before the bus invokers, so it outlives them: the BrowserPluginControls
  // invoker goes first and waits for a focus information under way, which posts here.
  TPluginAsyncInvoker<CPBPCScriptablePlugin> mPluginThreadInvoker;
  TXPBAsyncInvoker<CSPMainBrowserPresCtrlXPBProxy, CPBPCScriptablePlugin> mPresCtrlInvoker;
  TXPBAsyncInvoker<CBrowserPluginControlsXPBProxy, CPBPCScriptablePlugin> mControlsInvoker;
  TXPBAsyncInvoker<CBpcSocialmediaXPBProxy, CPBPCScriptablePlugin> mSocialmediaInvoker;
  TXPBAsyncInvoker<CBpcPluginContollerXPBProxy, CPBPCScriptablePlugin> mPluginControllerInvoker;
  TXPBAsyncInvoker<CDSCPBrowserXPBProxy, CPBPCScriptablePlugin> mBrowserInvoker;
  TValidValue<bool> mOnlineState;
  CPCPUConsumptionMonitor* mCpuMonitor = nullptr;  // owned
  double mCpuTotal = 0.0;
  TValidValue<FennickTypes::CriticalMemoryState_t> mCriticalMemoryState;
};
