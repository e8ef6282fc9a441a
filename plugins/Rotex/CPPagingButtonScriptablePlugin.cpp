/*
 * Gives an embedded page a scriptable object and turns its calls into requests to two bus peers:
 * paging position, start page and activity go through mPresCtrlInvoker, key forwarding through
 * mControlsInvoker. Such a call first ensures the connection and then posts, and returns false
 * when either step fails; true means the request was posted, not that the peer acted on it. Focus
 * takes a separate path: the peer's information arrives on the bus thread, goes to mFocus and
 * comes back on the plugin thread, where page callbacks may run.
 */
#include "plugins/Rotex/CPPagingButtonScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_Rotex_CPPagingButtonScriptablePlugin

// KX_SCOPE is used below with names from this list, so a newly traced method needs its name added
// here first.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, onBrowserFocusStatusChanged, getName,
                       setName, setStartPageDisplayed, setPagingPosition, setBrowserActivity,
                       getBrowserFocusStatus, addNotificationOnBrowserFocusStatusUpdate,
                       removeNotificationOnBrowserFocusStatusUpdate,
                       doRequestSetKeyEventNotification, forwardKeyEvents, forwardHardKeys,
                       forwardMFLKeys, forwardDriveShifts, informationFocusChanged,
                       sendRequestBrowserFocusStatus);

// Pages embed the plugin by this exact MIME type; changing the string cuts them off from the
// class.
FENNICK_REGISTER_PLUGIN(CPPagingButtonScriptablePlugin, "application/x-trv-rotexcontrol", true);

namespace {

char const* boolText(bool value) {
  return value ? "true" : "false";
}

// Filled by position, so the entries must keep the order of the struct's members. The scopes
// belong to this plugin, which puts the lines mFocus writes under this plugin's trace path.
SBrowserFocusTraces const kFocusTraces = {
    "Vor_FK_Rotex",
    "This function is deprecated. Use corresponding function from BPC plugin instead.",
    "This function is deprecated. Use corresponding function from BPC plugin instead.",
    KX_SCOPE(sendRequestBrowserFocusStatus),
    KX_SCOPE(informationFocusChanged),
    KX_SCOPE(onBrowserFocusStatusChanged),
    KX_SCOPE(getBrowserFocusStatus),
    KX_SCOPE(addNotificationOnBrowserFocusStatusUpdate),
    KX_SCOPE(removeNotificationOnBrowserFocusStatusUpdate)};

}  // namespace

// Members are built in declaration order, so mFocus receives both invokers before they are
// constructed and must not call them until later. Only mControlsInvoker is given the connection
// listener, so componentConnected reports that peer and not the main presentation.
CPPagingButtonScriptablePlugin::CPPagingButtonScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPPagingButtonScriptablePlugin",
                                   CKXVersion(1, 1, 0)),
      mFocus(kFocusTraces, getInstance(), mControlsInvoker, mPluginThreadInvoker),
      mPluginThreadInvoker(this, instance),
      mPresCtrlInvoker(instance, *this),
      mControlsInvoker(instance, *this, this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  // Subscribed in the body, when every member exists, because the handler runs on the bus thread
  // and uses mFocus.
  mControlsInvoker.on<&CBrowserPluginControlsXPBProxy::informationFocusChanged>(
      &CPPagingButtonScriptablePlugin::informationFocusChanged, false);
  // The strings are what a page calls. A C++ method can be renamed freely, but a changed string
  // breaks the pages that use it.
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

// The body runs before the members are destroyed, so this line can appear while a focus
// information is still being handled; the wait for it comes afterwards, in the invoker's
// destruction.
CPPagingButtonScriptablePlugin::~CPPagingButtonScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_Rotex Destructor Adress: %p", static_cast<void*>(this));
}

// The name stays in this object and is sent to no peer, so this works without a connection and
// accepts an empty string too.
bool CPPagingButtonScriptablePlugin::setName(CKXString const& name) {
  CKXTraceScope trace(KX_SCOPE(setName));
  mName = name;
  trace.sendFormattedMessage("Vor_FK_Rotex setName: New instance-name is: %s", mName.c_str());
  return true;
}

CKXString CPPagingButtonScriptablePlugin::getName() const {
  CKXTraceScope trace(KX_SCOPE(getName));
  trace.sendFormattedMessage("Vor_FK_Rotex getName called. Name=%s", mName.c_str());
  return mName;
}

// The numbers are passed on without a range check: (2, 9) is sent as plugin id, 2, 9, and a zero
// or negative page would go out just the same.
bool CPPagingButtonScriptablePlugin::setPagingPosition(int currentPage, int totalPages) {
  CKXTraceScope trace(KX_SCOPE(setPagingPosition));
  // Checked before the plugin id is fetched, because getPluginID can wait for the registration and
  // a call without a peer need not do so.
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex setPagingPosition: MainBrowserPresCtrl interface cannot be called (XPB "
        "not connected). Function has no effect.");
    return false;
  }
  unsigned int const pluginId = getInstance().getPluginID();
  // A refused post comes back as -1. Returning here keeps the "was sent" line out of the trace.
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
  CKXTraceScope trace(KX_SCOPE(setStartPageDisplayed));
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex setStartPageDisplayed: MainBrowserPresCtrl interface cannot be called (XPB "
        "not connected). Function has no effect.");
    return false;
  }
  unsigned int const pluginId = getInstance().getPluginID();
  // This request takes the flag first and the plugin id second, while requestSetPagingPosition
  // starts with the id.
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
  CKXTraceScope trace(KX_SCOPE(setBrowserActivity));
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex setBrowserActivity: MainBrowserPresCtrl interface cannot be called (XPB "
        "not connected). Function has no effect.");
    return false;
  }
  unsigned int const pluginId = getInstance().getPluginID();
  // The trace text below calls the request setBrowserActivity; on the bus it is
  // requestSetBrowserActivityStatus.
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

// Key occurs in no parameter of forwardKeyEvents, so the types are spelled out. The compiler
// checks that the request fits the event type, but not that the field name does.
bool CPPagingButtonScriptablePlugin::forwardHardKeys(CPageArray const& events) {
  CKXTraceScope trace(KX_SCOPE(forwardHardKeys));
  bool const result =
      forwardKeyEvents<FennickTypes::HardKeysForwardsEvent_t, FennickTypes::BrowserHardKeys_t>(
          events, "hardKey", &CBrowserPluginControlsXPBProxy::requestForwardHardKeys);
  trace.sendFormattedMessage("Vor_FK_Rotex forwardHardKeys result is %s", boolText(result));
  return result;
}

// Items must carry mflKey: a list written for forwardHardKeys fails at item 0 and nothing is sent.
bool CPPagingButtonScriptablePlugin::forwardMFLKeys(CPageArray const& events) {
  CKXTraceScope trace(KX_SCOPE(forwardMFLKeys));
  bool const result =
      forwardKeyEvents<FennickTypes::MFLKeysForwardEvent_t, FennickTypes::BrowserMFLKeys_t>(
          events, "mflKey", &CBrowserPluginControlsXPBProxy::requestForwardMFLKeys);
  trace.sendFormattedMessage("Vor_FK_Rotex forwardMFLKeys result is %s", boolText(result));
  return result;
}

bool CPPagingButtonScriptablePlugin::forwardDriveShifts(CPageArray const& events) {
  CKXTraceScope trace(KX_SCOPE(forwardDriveShifts));
  bool const result =
      forwardKeyEvents<FennickTypes::RotexShiftsForwardEvent_t, FennickTypes::BrowserRotexShifts_t>(
          events, "rotexShift", &CBrowserPluginControlsXPBProxy::requestForwadRotexShifts);
  trace.sendFormattedMessage("Vor_FK_Rotex forwardDriveShifts result is %s", boolText(result));
  return result;
}

// Sends the whole list or nothing. Items are converted until the first bad one, then the number
// converted is compared with the array's length: with two items and no forward in the second, 1 <
// 2 gives false. An empty array passes as 0 of 0 and is sent as an empty list.
template <class Event, class Key>
bool CPPagingButtonScriptablePlugin::forwardKeyEvents(
    CPageArray const& items, char const* field,
    int (CBrowserPluginControlsXPBProxy::*request)(TKXVector<Event> const&, int)) {
  CKXTraceScope trace(KX_SCOPE(forwardKeyEvents));
  if (!mControlsInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_Rotex BrowserPluginControls interface cannot be called (XPB is not connected). "
        "Function has no effect.");
    return false;
  }
  int const count = items.length();
  // The count is a capacity here, not a size: the vector starts empty and grows by push_back. The
  // size comparison after the loop depends on this; a std::vector built this way would start with
  // count elements.
  TKXVector<Event> events(count);
  for (int i = 0; i < count; ++i) {
    // An element that is no object has no key field: the walk stops at it.
    CObjectWrapper const item = items.objectAt(i);
    int key = 0;
    // Fails for a missing member and for text such as "3". A number with a fraction is accepted
    // and cut, 3.9 giving 3.
    if (!item.getProperty(field, key)) {
      trace.sendFormattedWarning(
          "Vor_FK_Rotex EventForwardInfoArray item #%d missing valid field '%s'. Processing "
          "aborted",
          i, field);
      // Leaves the loop instead of returning, so the summary below still reports how many items
      // were good.
      break;
    }
    bool forward = false;
    // The flag has no default: leaving it out counts as an error, not as false.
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
  // Items behind the first bad one are not looked at, so a bad item #1 in a list of five is
  // reported as 1 of 5.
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
  CKXTraceScope trace(KX_SCOPE(doRequestSetKeyEventNotification));
  // Waits for the registration with the browser plugin controller; the window id is sent.
  getInstance().getPluginID();
  if (mControlsInvoker.callRequest(request, events, getInstance().getWindowID()) == -1) {
    trace.sendFormattedWarning("Vor_FK_Rotex Request to set key event notification failed");
    return false;
  }
  // The text says HardKeysForwardsEvents for all three kinds of event; the result line of the
  // calling method tells which kind it was.
  trace.sendFormattedMessage(
      "Vor_FK_Rotex Request to set key event notification successfully send to BPC (amount of "
      "HardKeysForwardsEvents = %d)",
      static_cast<int>(events.size()));
  return true;
}

// Runs again after a reconnect. Nothing here prevents a second request; mFocus keeps the asking to
// one time.
void CPPagingButtonScriptablePlugin::componentConnected() {
  mFocus.sendRequestBrowserFocusStatus();
}

// Bus thread: no page object may be touched here. Information for another window changes nothing.
void CPPagingButtonScriptablePlugin::informationFocusChanged(bool focused, int windowId) {
  mFocus.informationFocusChanged(focused, windowId);
}

// A page callback may end the instance during this call, so nothing that uses a member should be
// added after it.
void CPPagingButtonScriptablePlugin::onBrowserFocusStatusChanged(bool focused) {
  mFocus.onBrowserFocusStatusChanged(focused);
}

// Can block the plugin thread for a limited time while the focus is unknown. False means either no
// focus or that it could not be determined; the trace tells which.
bool CPPagingButtonScriptablePlugin::getBrowserFocusStatus() {
  return mFocus.getBrowserFocusStatus();
}

// Handles count up from 1, and a null callback gives -1. If the focus is already known, the
// callback is called during this call.
int CPPagingButtonScriptablePlugin::addNotificationOnBrowserFocusStatusUpdate(
    CObjectWrapper const& callback) {
  return mFocus.addNotification(callback);
}

void CPPagingButtonScriptablePlugin::removeNotificationOnBrowserFocusStatusUpdate(int handle) {
  mFocus.removeNotification(handle);
}
