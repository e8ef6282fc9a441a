#include "plugins/Rotex/CPPagingButtonScriptablePlugin.h"

KX_DEFINE_TRACE_SCOPES(online_Fennick_Rotex_CPPagingButtonScriptablePlugin, constructor, destructor,
                       onBrowserFocusStatusChanged, getName, setName, setStartPageDisplayed,
                       setPagingPosition, setBrowserActivity, getBrowserFocusStatus,
                       addNotificationOnBrowserFocusStatusUpdate,
                       removeNotificationOnBrowserFocusStatusUpdate,
                       doRequestSetKeyEventNotification, forwardKeyEvents, forwardHardKeys,
                       forwardMFLKeys, forwardDriveShifts, informationFocusChanged,
                       sendRequestBrowserFocusStatus);

FENNICK_REGISTER_PLUGIN(CPPagingButtonScriptablePlugin, "application/x-trv-rotexcontrol", true);

#define SCOPE(method) KX_TRACE_SCOPE(online_Fennick_Rotex_CPPagingButtonScriptablePlugin, method)

namespace {

char const* boolText(bool value) {
  return value ? "true" : "false";
}

// The focus wait of getBrowserFocusStatus: polls with a sleep after each miss.
int const kFocusPolls = 5;
unsigned int const kFocusPollMs = 100;

}  // namespace

CPPagingButtonScriptablePlugin::CPPagingButtonScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPPagingButtonScriptablePlugin",
                                   CKXVersion(1, 1, 0)),
      mWindowId(instance.getWindowID()),
      mPluginThreadInvoker(this, instance),
      mPresCtrlInvoker(instance, *this),
      mControlsInvoker(instance, *this, this) {
  CKXTraceScope trace(SCOPE(constructor));
  mControlsInvoker.registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK,
                                    BrowserPluginControls::UPD_ID_informationFocusChanged,
                                    &CBrowserPluginControlsXPBProxy::informationFocusChanged,
                                    &CPPagingButtonScriptablePlugin::informationFocusChanged,
                                    false);
  registerScriptableMethod("setName", &CPPagingButtonScriptablePlugin::setName);
  registerScriptableMethod("getName", &CPPagingButtonScriptablePlugin::getName);
  registerScriptableMethod("setPagingPosition", &CPPagingButtonScriptablePlugin::setPagingPosition);
  registerScriptableMethod("setStartPageDisplayed",
                           &CPPagingButtonScriptablePlugin::setStartPageDisplayed);
  registerScriptableMethod("setBrowserActivity",
                           &CPPagingButtonScriptablePlugin::setBrowserActivity);
  registerScriptableMethod("getBrowserFocusStatus",
                           &CPPagingButtonScriptablePlugin::getBrowserFocusStatus);
  registerScriptableMethod(
      "addNotificationOnBrowserFocusStatusUpdate",
      &CPPagingButtonScriptablePlugin::addNotificationOnBrowserFocusStatusUpdate);
  registerScriptableMethod(
      "removeNotificationOnBrowserFocusStatusUpdate",
      &CPPagingButtonScriptablePlugin::removeNotificationOnBrowserFocusStatusUpdate);
  registerScriptableMethod("forwardHardKeys", &CPPagingButtonScriptablePlugin::forwardHardKeys);
  registerScriptableMethod("forwardMFLKeys", &CPPagingButtonScriptablePlugin::forwardMFLKeys);
  registerScriptableMethod("forwardDriveShifts",
                           &CPPagingButtonScriptablePlugin::forwardDriveShifts);
  trace.sendFormattedMessage("Vor_FK_Rotex Constructor Adress: %p completed",
                             static_cast<void*>(this));
}

CPPagingButtonScriptablePlugin::~CPPagingButtonScriptablePlugin() {
  CKXTraceScope trace(SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_Rotex Destructor Adress: %p", static_cast<void*>(this));
}

bool CPPagingButtonScriptablePlugin::setName(CKXString const& name) {
  CKXTraceScope trace(SCOPE(setName));
  mName = name;
  trace.sendFormattedMessage("Vor_FK_Rotex setName: New instance-name is: %s", mName.c_str());
  return true;
}

CKXString CPPagingButtonScriptablePlugin::getName() const {
  CKXTraceScope trace(SCOPE(getName));
  trace.sendFormattedMessage("Vor_FK_Rotex getName called. Name=%s", mName.c_str());
  return mName;
}

bool CPPagingButtonScriptablePlugin::setPagingPosition(int currentPage, int totalPages) {
  CKXTraceScope trace(SCOPE(setPagingPosition));
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex setPagingPosition: MainBrowserPresCtrl interface cannot be called (XPB "
        "not connected). Function has no effect.");
    return false;
  }
  unsigned int const pluginId = getInstance().getPluginID();
  if (mPresCtrlInvoker.callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestSetPagingPosition,
                                   pluginId, currentPage, totalPages) == -1) {
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_Rotex setPagingPosition: Request (requestSetPagingPosition) was sent to Browser. "
      "Parameters pluginID = %u currentPage = %i totalPages = %i",
      pluginId, currentPage, totalPages);
  return true;
}

bool CPPagingButtonScriptablePlugin::setStartPageDisplayed(bool isStartPageDisplayed) {
  CKXTraceScope trace(SCOPE(setStartPageDisplayed));
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex setStartPageDisplayed: MainBrowserPresCtrl interface cannot be called (XPB "
        "not connected). Function has no effect.");
    return false;
  }
  unsigned int const pluginId = getInstance().getPluginID();
  if (mPresCtrlInvoker.callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestSetStartPageDisplayed,
                                   isStartPageDisplayed, pluginId) == -1) {
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_Rotex setStartPageDisplayed: Request (requestSetStartPageDisplayed) was sent to "
      "Browser. Parameters pluginID = %u isStartPageDisplayed = %s",
      pluginId, boolText(isStartPageDisplayed));
  return true;
}

bool CPPagingButtonScriptablePlugin::setBrowserActivity(bool browserActive) {
  CKXTraceScope trace(SCOPE(setBrowserActivity));
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex setBrowserActivity: MainBrowserPresCtrl interface cannot be called (XPB "
        "not connected). Function has no effect.");
    return false;
  }
  unsigned int const pluginId = getInstance().getPluginID();
  if (mPresCtrlInvoker.callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestSetBrowserActivityStatus,
                                   browserActive, pluginId) == -1) {
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_Rotex setBrowserActivity: Request (setBrowserActivity) was sent to Browser. "
      "Parameter BrowserActive=%s, PluginID = %u",
      boolText(browserActive), pluginId);
  return true;
}

bool CPPagingButtonScriptablePlugin::forwardHardKeys(TKXVector<CObjectWrapper> const& events) {
  CKXTraceScope trace(SCOPE(forwardHardKeys));
  bool const result =
      forwardKeyEvents<FennickTypes::HardKeysForwardsEvent_t, FennickTypes::BrowserHardKeys_t>(
          events, "hardKey", &CBrowserPluginControlsXPBProxy::requestForwardHardKeys);
  trace.sendFormattedMessage("Vor_FK_Rotex forwardHardKeys result is %s", boolText(result));
  return result;
}

bool CPPagingButtonScriptablePlugin::forwardMFLKeys(TKXVector<CObjectWrapper> const& events) {
  CKXTraceScope trace(SCOPE(forwardMFLKeys));
  bool const result =
      forwardKeyEvents<FennickTypes::MFLKeysForwardEvent_t, FennickTypes::BrowserMFLKeys_t>(
          events, "mflKey", &CBrowserPluginControlsXPBProxy::requestForwardMFLKeys);
  trace.sendFormattedMessage("Vor_FK_Rotex forwardMFLKeys result is %s", boolText(result));
  return result;
}

bool CPPagingButtonScriptablePlugin::forwardDriveShifts(TKXVector<CObjectWrapper> const& events) {
  CKXTraceScope trace(SCOPE(forwardDriveShifts));
  bool const result =
      forwardKeyEvents<FennickTypes::RotexShiftsForwardEvent_t, FennickTypes::BrowserRotexShifts_t>(
          events, "rotexShift", &CBrowserPluginControlsXPBProxy::requestForwadRotexShifts);
  trace.sendFormattedMessage("Vor_FK_Rotex forwardDriveShifts result is %s", boolText(result));
  return result;
}

template <class Event, class Key>
bool CPPagingButtonScriptablePlugin::forwardKeyEvents(
    TKXVector<CObjectWrapper> const& items, char const* field,
    int (CBrowserPluginControlsXPBProxy::*request)(TKXVector<Event> const&, int)) {
  CKXTraceScope trace(SCOPE(forwardKeyEvents));
  if (!mControlsInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex BrowserPluginControls interface cannot be called (XPB is not connected). "
        "Function has no effect.");
    return false;
  }
  int const count = static_cast<int>(items.size());
  TKXVector<Event> events(count);
  for (int i = 0; i < count; ++i) {
    CObjectWrapper const& item = items[i];
    int key = 0;
    if (!item.getProperty(field, key)) {
      trace.sendFormattedWarning(
          "Vor_FK_Rotex EventForwardInfoArray item #%d missing valid field '%s'. Processing "
          "aborted",
          i, field);
      break;
    }
    bool forward = false;
    if (!item.getProperty("forward", forward)) {
      trace.sendFormattedWarning(
          "Vor_FK_Rotex EventForwardInfoArray item #%d missing valid field 'forward'. "
          "Processing aborted",
          i);
      break;
    }
    // The page's number as it is: a negative one keeps its bit pattern.
    events.push_back(Event(static_cast<Key>(key), forward));
    trace.sendFormattedMessage(
        "Vor_FK_Rotex EventForwardInfoArray item #%d successfully processed (%s = %d, forward = "
        "%s)",
        i, field, key, boolText(forward));
  }
  if (static_cast<int>(events.size()) < count) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex Some of EventForwardInfoArray input paramters was invalid. Only %d of %d "
        "items are valid",
        static_cast<int>(events.size()), count);
    return false;
  }
  return doRequestSetKeyEventNotification(events, request);
}

template <class Event>
bool CPPagingButtonScriptablePlugin::doRequestSetKeyEventNotification(
    TKXVector<Event> const& events,
    int (CBrowserPluginControlsXPBProxy::*request)(TKXVector<Event> const&, int)) {
  CKXTraceScope trace(SCOPE(doRequestSetKeyEventNotification));
  // Waits for the registration with the browser plugin controller; the window id is sent.
  getInstance().getPluginID();
  if (mControlsInvoker.callRequest(request, events, getInstance().getWindowID()) == -1) {
    trace.sendFormattedWarning("Vor_FK_Rotex Request to set key event notification failed");
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_Rotex Request to set key event notification successfully send to BPC (amount of "
      "HardKeysForwardsEvents = %d)",
      static_cast<int>(events.size()));
  return true;
}

void CPPagingButtonScriptablePlugin::componentConnected() {
  sendRequestBrowserFocusStatus();
}

void CPPagingButtonScriptablePlugin::sendRequestBrowserFocusStatus() {
  CKXTraceScope trace(SCOPE(sendRequestBrowserFocusStatus));
  if (mFocusRequestSent) return;
  if (mControlsInvoker.ensureXPBConnected() &&
      mControlsInvoker.callRequest(&CBrowserPluginControlsXPBProxy::requestFocusState,
                                   getInstance().getWindowID()) == -1) {
    trace.sendFormattedWarning("Vor_FK_Rotex Sending requestFocusState has failed");
  }
  // One attempt, whatever happened.
  mFocusRequestSent = true;
}

void CPPagingButtonScriptablePlugin::informationFocusChanged(bool focused, int windowId) {
  CKXTraceScope trace(SCOPE(informationFocusChanged));
  if (windowId != mWindowId) return;
  trace.sendFormattedMessage(
      "Vor_FK_Rotex Browser focus state changed for window %d. New state is %s", windowId,
      boolText(focused));
  mBrowserFocused.store(focused, std::memory_order_relaxed);
  mFocusInfoReceived.store(true, std::memory_order_release);
  mPluginThreadInvoker.callRequest(&CPPagingButtonScriptablePlugin::onBrowserFocusStatusChanged,
                                   focused);
}

void CPPagingButtonScriptablePlugin::onBrowserFocusStatusChanged(bool focused) {
  CKXTraceScope trace(SCOPE(onBrowserFocusStatusChanged));
  trace.sendFormattedMessage("Vor_FK_Rotex Browser focus status updated. New value is %s",
                             boolText(focused));
  NRegistrationWalk::forEachRegistered(
      getInstance(), mFocusCallbacks.entries(), [&](int handle, CObjectWrapper const& callback) {
        trace.sendFormattedMessage(
            "Vor_FK_Rotex Calling browser focus status callback notification %p (handle = %d)",
            static_cast<void*>(callback.getNPObject()), handle);
        if (!callback(focused).discardResult()) {
          trace.sendFormattedWarning("Vor_FK_Rotex JS callback failed");
        }
      });
}

bool CPPagingButtonScriptablePlugin::getBrowserFocusStatus() {
  CKXTraceScope trace(SCOPE(getBrowserFocusStatus));
  if (!mControlsInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex Browser focus status can't be determined because XPB is not connected");
    return false;
  }
  if (!mFocusInfoReceived.load(std::memory_order_acquire) && !mFocusWaitGivenUp) {
    sendRequestBrowserFocusStatus();
    trace.sendFormattedMessage(
        "Vor_FK_Rotex XPB is connected, but informationFocusChanged has not yet been received. "
        "Waiting for informationFocusChanged");
    for (int poll = 0; poll < kFocusPolls && !mFocusInfoReceived.load(std::memory_order_acquire);
         ++poll) {
      KXOperatingSystem::sleepMs(kFocusPollMs);
    }
  }
  if (mFocusInfoReceived.load(std::memory_order_acquire)) {
    bool const focused = mBrowserFocused.load(std::memory_order_relaxed);
    trace.sendFormattedMessage("Vor_FK_Rotex Browser focus status is %s",
                               focused ? "true (foreground)" : "false (background)");
    return focused;
  }
  trace.sendFormattedWarning(
      "Vor_FK_Rotex Browser focus status can't be determined because informationFocusChanged "
      "was not received");
  mFocusWaitGivenUp = true;
  return false;
}

int CPPagingButtonScriptablePlugin::addNotificationOnBrowserFocusStatusUpdate(
    CObjectWrapper const& callback) {
  CKXTraceScope trace(SCOPE(addNotificationOnBrowserFocusStatusUpdate));
  trace.sendFormattedWarning(
      "Vor_FK_Rotex This function is deprecated. Use corresponding function from BPC plugin "
      "instead.");
  int handle = -1;
  switch (mFocusCallbacks.add(callback, handle)) {
    case CPageCallbackMap::NULL_CALLBACK:
      trace.sendFormattedWarning("Vor_FK_Rotex Callback parameter is null");
      return -1;
    case CPageCallbackMap::HANDLE_TAKEN:
      trace.sendFormattedError("Vor_FK_Rotex Callback with handle %d is already registered",
                               handle);
      return -1;
    case CPageCallbackMap::ADDED:
      break;
  }
  trace.sendFormattedMessage("Vor_FK_Rotex Callback %p added",
                             static_cast<void*>(callback.getNPObject()));
  if (mFocusInfoReceived.load(std::memory_order_acquire) &&
      !callback(mBrowserFocused.load(std::memory_order_relaxed)).discardResult()) {
    trace.sendFormattedWarning("Vor_FK_Rotex JS callback failed");
  }
  return handle;
}

void CPPagingButtonScriptablePlugin::removeNotificationOnBrowserFocusStatusUpdate(int handle) {
  CKXTraceScope trace(SCOPE(removeNotificationOnBrowserFocusStatusUpdate));
  trace.sendFormattedWarning(
      "Vor_FK_Rotex This function is deprecated. Use corresponding function from BPC plugin "
      "instead.");
  if (mFocusCallbacks.remove(handle)) {
    trace.sendFormattedMessage("Vor_FK_Rotex Callback with handle %d was successfully removed",
                               handle);
  } else {
    trace.sendFormattedWarning("Vor_FK_Rotex Callback handle %d is not registered", handle);
  }
}
