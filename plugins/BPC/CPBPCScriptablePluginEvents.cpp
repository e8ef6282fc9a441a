// Focus status (forwarded to the shared focus code), properties and events of
// CPBPCScriptablePlugin.
#include "plugins/BPC/BPCTraceScopes.h"
#include "plugins/BPC/CPBPCScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_BPC_CPBPCScriptablePlugin

using BPCTexts::boolText;

// Runs on the bus thread, so it touches nothing but mFocus. The page property is set in
// onBrowserFocusStatusChanged, on the plugin thread.
void CPBPCScriptablePlugin::informationFocusChanged(bool focused, int windowId) {
  mFocus.informationFocusChanged(focused, windowId);
}

// mFocus decides whether the new status is to be published. When it returns false, the property
// keeps its value.
void CPBPCScriptablePlugin::onBrowserFocusStatusChanged(bool focused) {
  if (!mFocus.onBrowserFocusStatusChanged(focused)) return;
  setProperty("browserFocusStatus", focused);
}

bool CPBPCScriptablePlugin::getBrowserFocusStatus() {
  return mFocus.getBrowserFocusStatus();
}

// The handle returned here is what removeNotificationOnBrowserFocusStatusUpdate takes to end the
// notification.
int CPBPCScriptablePlugin::addNotificationOnBrowserFocusStatusUpdate(
    CObjectWrapper const& callback) {
  return mFocus.addNotification(callback);
}

void CPBPCScriptablePlugin::removeNotificationOnBrowserFocusStatusUpdate(int handle) {
  mFocus.removeNotification(handle);
}

void CPBPCScriptablePlugin::onAppCodeUpdate(unsigned char appCode, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onAppCodeUpdate));
  // An app code that comes with any other state is only traced, so the property keeps the last
  // valid code.
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_BPC onAppCodeUpdate: State=%d", static_cast<int>(state));
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BPC onAppCodeUpdate: AppCode=%u. browserAppCode will be updated",
      static_cast<unsigned int>(appCode));
  setProperty("browserAppCode", static_cast<int>(appCode));
}

// Publishes one object per list entry that belongs to this browser instance. With own instance 2
// and entries for 1, 2 and 2, the property becomes an array of two objects in list order.
void CPBPCScriptablePlugin::onCurrentlyDisplayedUpdate(
    TKXVector<FennickTypes::BrowserCurrentlyDisplayed_t> const& list, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onCurrentlyDisplayedUpdate));
  trace.sendFormattedMessage("Vor_FK_BPC onCurrentlyDisplayedUpdate. List size: %d",
                             static_cast<int>(list.size()));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedError(
        "Vor_FK_BPC onCurrentlyDisplayedUpdate attribute value is invalid (%d)",
        static_cast<int>(state));
    return;
  }
  // Building the page's objects runs page script, which may end the instance.
  CPluginInstanceProxy const guard(getInstance());
  int const ownKind = static_cast<int>(CBrowserId::sBrowserId.instance);
  TKXVector<CObjectWrapper> tabs;
  // The guard is asked again before each entry because the object made in the previous pass may
  // have ended the instance. It is a local copy of the proxy, so the test does not go through this
  // object.
  for (int i = 0; i < static_cast<int>(list.size()) && guard.isValid(); ++i) {
    FennickTypes::BrowserCurrentlyDisplayed_t const& entry = *list.get(i);
    trace.sendFormattedMessage(
        "Vor_FK_BPC onCurrentlyDisplayedUpdate item[%d]. currentlyDisplayed.BrowserInstanceID: "
        "%d, plugin.BrowserInstanceID: %d",
        i, entry.browserInstance, ownKind);
    if (entry.browserInstance != ownKind) continue;
    CObjectWrapper tab = guard.createJSReturnObject();
    tab["tabID"] = entry.tabId;
    tab["currentlyDisplayed"] = entry.currentlyDisplayed;
    tab["focusOn"] = entry.hasFocus;
    tabs.push_back(tab);
  }
  // Validity is tested first, since setProperty is a call on this object. A list without an entry
  // for this instance leaves the former array in place instead of replacing it with an empty one.
  if (!guard.isValid() || tabs.size() == 0) return;
  setProperty("browserCurrentlyDisplayed", tabs);
}

bool CPBPCScriptablePlugin::isSameBrowserInstance(FennickTypes::BrowserInstances_t instance,
                                                  CBrowserId::EInstance kind) {
  // The cast to unsigned lets one comparison reject negative numbers too: -1 becomes 4294967295,
  // far above INSTANCE_MAIN. The kind needs only a lower bound of its own, because equality with
  // the checked number gives it the upper one. So 3 and 3 match, while 6 and 6 do not.
  unsigned int const number = static_cast<unsigned int>(instance);
  return number <= CBrowserId::INSTANCE_MAIN && kind >= CBrowserId::INSTANCE_UNKNOWN &&
         static_cast<int>(number) == static_cast<int>(kind);
}

// Walks the whole list and fires an event for each change of this instance's state, not for each
// entry. Entries true, true, false give "Online" once and then "Offline". The first entry ever
// seen is a change whatever its value, because mOnlineState starts out as not set.
void CPBPCScriptablePlugin::onOnlineStateUpdate(
    TKXVector<FennickTypes::BrowserOnlineState_t> const& list, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onOnlineStateUpdate));
  trace.sendFormattedMessage("Vor_FK_BPC onOnlineStateUpdate. List size: %d",
                             static_cast<int>(list.size()));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedError("Vor_FK_BPC onOnlineStateUpdate attribute value is invalid (%d)",
                             static_cast<int>(state));
    return;
  }
  // The page's handlers may end the instance.
  TKXVector<FennickTypes::BrowserOnlineState_t> const& states = list;
  CPluginInstanceProxy const guard(getInstance());
  for (int i = 0; i < static_cast<int>(states.size()) && guard.isValid(); ++i) {
    FennickTypes::BrowserOnlineState_t const& entry = *states.get(i);
    if (!isSameBrowserInstance(entry.browserInstance, CBrowserId::sBrowserId.instance)) {
      trace.sendFormattedMessage("Vor_FK_BPC onOnlineStateUpdate. Skipping instance: %d",
                                 static_cast<int>(entry.browserInstance));
      continue;
    }
    // The state is stored before the event goes out, so a later update with the same value is
    // recognised and fires nothing.
    if (!mOnlineState.set(entry.online)) {
      trace.sendFormattedMessage(
          "Vor_FK_BPC onOnlineStateUpdate. The same online value for instance: %d",
          static_cast<int>(entry.browserInstance));
      continue;
    }
    if (entry.online) {
      trace.sendFormattedMessage("Vor_FK_BPC onOnlineStateUpdate. Online.");
      getCustomNotificationInvoker("Online")();
    } else {
      trace.sendFormattedMessage("Vor_FK_BPC onOnlineStateUpdate. Offline.");
      getCustomNotificationInvoker("Offline")();
    }
  }
}

// Copies the two figures as they come, without converting units. The instance and the limit state
// are not passed to the page.
CObjectWrapper CPBPCScriptablePlugin::createMemoryStateObject(
    FennickTypes::CriticalMemoryState_t const& state) const {
  CObjectWrapper object = createJSReturnObject();
  object["total"] = state.memoryTotal;
  object["used"] = state.memoryUsed;
  return object;
}

// Only the first entry for this browser instance counts: once it is found, each path returns. This
// differs from onOnlineStateUpdate, which goes on to later entries.
void CPBPCScriptablePlugin::onCriticalMemoryStateUpdate(
    TKXVector<FennickTypes::CriticalMemoryState_t> const& list, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onCriticalMemoryStateUpdate));
  trace.sendFormattedMessage("Vor_FK_BPC onCriticalMemoryStateUpdate. List size: %d",
                             static_cast<int>(list.size()));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedError(
        "Vor_FK_BPC onCriticalMemoryStateUpdate attribute value is invalid (%d)",
        static_cast<int>(state));
    return;
  }
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    FennickTypes::CriticalMemoryState_t const& entry = *list.get(i);
    if (!isSameBrowserInstance(entry.browserInstance, CBrowserId::sBrowserId.instance)) {
      trace.sendFormattedMessage("Vor_FK_BPC onCriticalMemoryStateUpdate. Skipping instance: %d",
                                 static_cast<int>(entry.browserInstance));
      continue;
    }
    // Stored before the limit is tested, so a state within the limit also replaces the last
    // critical one. If critical state A is followed by a differing state within the limit and then
    // by A again, the page gets "CriticalMemory" twice; A followed directly by A gives it once.
    if (!mCriticalMemoryState.set(entry)) {
      trace.sendFormattedMessage(
          "Vor_FK_BPC onCriticalMemoryStateUpdate. The same critical memory state for instance: %d",
          static_cast<int>(entry.browserInstance));
      return;
    }
    // Zero means that no limit is reached. The state has been remembered above, but the page is
    // not told.
    if (entry.limitState == 0) {
      trace.sendFormattedMessage(
          "Vor_FK_BPC onCriticalMemoryStateUpdate. Limit is OK. Not sending notification.");
      return;
    }
    CObjectWrapper const object = createMemoryStateObject(entry);
    trace.sendFormattedMessage(
        "Vor_FK_BPC onCriticalMemoryStateUpdate. CriticalMemory(used=%d, total=%d)",
        static_cast<int>(entry.memoryUsed), static_cast<int>(entry.memoryTotal));
    // The page's handlers may end the instance here, so nothing of this object or of the list is
    // used after the call.
    getCustomNotificationInvoker("CriticalMemory")(object);
    return;
  }
}

// The message names the browser instance it is meant for, and a shutdown of another instance is
// ignored. The check comes before the trace, so ignored messages leave no text there.
void CPBPCScriptablePlugin::onShutdown(FennickTypes::BrowserInstances_t instance) {
  CKXTraceScope trace(KX_SCOPE(onShutdown));
  if (!isSameBrowserInstance(instance, CBrowserId::sBrowserId.instance)) return;
  trace.sendFormattedMessage("Vor_FK_BPC Sending Shutdown notification. Browser instance=%d.",
                             static_cast<int>(instance));
  getCustomNotificationInvoker("Shutdown")();
}

// Filtered like onShutdown: only a request naming this browser instance reaches the page. Nothing
// is deleted here; the page gets the event and acts on it.
void CPBPCScriptablePlugin::onDeleteLocalData(FennickTypes::BrowserInstances_t instance) {
  CKXTraceScope trace(KX_SCOPE(onDeleteLocalData));
  if (!isSameBrowserInstance(instance, CBrowserId::sBrowserId.instance)) return;
  trace.sendFormattedMessage(
      "Vor_FK_BPC Sending DeleteLocalData notification. Browser instance=%d.",
      static_cast<int>(instance));
  getCustomNotificationInvoker("DeleteLocalData")();
}

// Filtered by plugin ID rather than by browser instance, so of several plugins in one browser only
// the one addressed tells its page.
void CPBPCScriptablePlugin::onCertificateStatus(int pluginId, unsigned int errorCode,
                                                CKXString const& certSubject,
                                                CKXString const& certIssuer,
                                                CKXString const& certName, CKXString const& url) {
  CKXTraceScope trace(KX_SCOPE(onCertificateStatus));
  int const ownId = static_cast<int>(getInstance().getPluginID());
  if (pluginId != ownId) {
    trace.sendFormattedMessage(
        "Vor_FK_BPC CertificateStatus notification for plugin ID %d. This plugin id is %d. "
        "Information ignored.",
        pluginId, ownId);
    return;
  }
  CObjectWrapper status = createJSReturnObject();
  // The page gets the code unsigned, while the trace below prints it as int: 4294967295 appears
  // there as -1.
  status["errorCode"] = errorCode;
  status["certSubject"] = certSubject;
  status["certIssuer"] = certIssuer;
  status["certName"] = certName;
  status["url"] = url;
  trace.sendFormattedMessage(
      "Vor_FK_BPC Sending CertificateStatus notification. Plugin id=%d, ErrorCode=%d, "
      "certSubject=%s, certIssuer=%s, certName=%s, url=%s",
      pluginId, static_cast<int>(errorCode), certSubject.c_str(), certIssuer.c_str(),
      certName.c_str(), url.c_str());
  getCustomNotificationInvoker("CertificateStatus")(status);
}

// Reached from the CPU monitor through CPCPUConsumptionMonitor::pluginThreadCriticalCPU, which has
// checked this object's liveness token first. The monitor calls once when the load rises above its
// threshold, not for each sample above it, so the page gets one event per rise.
void CPBPCScriptablePlugin::onCriticalCPU(double used) {
  CKXTraceScope trace(KX_SCOPE(onCriticalCPU));
  trace.sendFormattedMessage("Vor_FK_BPC Critical CPU consumption %lf", used);
  CObjectWrapper load = createJSReturnObject();
  // The total comes from the member, not from the monitor, which hands over only the load.
  load["total"] = mCpuTotal;
  load["used"] = used;
  getCustomNotificationInvoker("CriticalCPU")(load);
}
