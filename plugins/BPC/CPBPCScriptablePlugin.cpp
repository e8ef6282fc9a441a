/*
 * Connects a web page's script object with the browser's XPB services. The page calls registered
 * script methods, which become XPB requests; the browser's updates and answers come back through
 * handlers that the constructor subscribes. A request method checks the connection, sends with the
 * plugin id where the request takes one, and treats a returned -1 as not sent. The memory and
 * services queries also park the page's callbacks in a waiting list, which the matching response
 * or failure handler later empties. Calling back into the page runs its script, which can re-enter
 * these methods, so member state is settled before such calls.
 */
#include "plugins/BPC/CPBPCScriptablePlugin.h"

#include "common/SandboxPath/CVardelloSandboxPath.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/BPC/BPCTraceScopes.h"

// Has to stay the same path that BPCTraceScopes.h passes to KX_DECLARE_TRACE_SCOPES, since the
// scopes declared there are defined under this one.
#define KX_TRACE_PATH online_Fennick_BPC_CPBPCScriptablePlugin

// The eight scopes declared in BPCTraceScopes.h must stay in this list although no method below
// opens them; the events file relies on their definition here.
KX_DEFINE_TRACE_SCOPES(
    KX_TRACE_PATH, constructor, destructor, setStartPageDisplayed, setPagingPosition,
    setBrowserActivity, addNotificationOnBrowserFocusStatusUpdate,
    removeNotificationOnBrowserFocusStatusUpdate, deleteBrowserCache, getBrowserFocusStatus,
    setBrowserAppsIcon, setBrowserOptionsMenu, startGarbageCollector, vardelloReady,
    browserAudioRequired, onAppCodeUpdate, informationFocusChanged, onBrowserFocusStatusChanged,
    onBrowserOptionsMenuSelected, onCriticalCPU, sendRequestBrowserFocusStatus,
    onCurrentlyDisplayedUpdate, onOnlineStateUpdate, onDeleteLocalData, onShutdown,
    onCertificateStatus, getCpuConsumption, onCriticalMemoryStateUpdate, getMemoryConsumption,
    responseMemoryConsumption, getAvailableBrowserServices, responseAvailableBrowserServices,
    getPlatformId, onBpcPluginContollerXPBRequestFailed, onSPMainBrowserPresCtrlXPBRequestFailed);

// Pages select the plugin by this type, so changing the text cuts off pages that embed it.
char const kBPCPluginMimeType[] = "application/x-trv-bpcplugin";

FENNICK_REGISTER_PLUGIN(CPBPCScriptablePlugin, kBPCPluginMimeType, true);

using BPCTexts::boolText;

namespace {

// The values are matched by position. The six scopes look alike to the compiler, so swapping two
// of them would still build and would only show up as focus traces under the wrong name.
SBrowserFocusTraces const kFocusTraces = {
    "Vor_FK_BPC",
    "This function is deprecated. Use Property Update Notifications mechanism of this plugin for "
    "property 'browserFocusStatus' instead.",
    "This function is deprecated. Use Property Update Notifications mechanism of this plugin "
    "instead.",
    KX_SCOPE(sendRequestBrowserFocusStatus),
    KX_SCOPE(informationFocusChanged),
    KX_SCOPE(onBrowserFocusStatusChanged),
    KX_SCOPE(getBrowserFocusStatus),
    KX_SCOPE(addNotificationOnBrowserFocusStatusUpdate),
    KX_SCOPE(removeNotificationOnBrowserFocusStatusUpdate)};

}  // namespace

// Wires up three things: XPB updates to member functions, script names to member functions, and
// the properties the page can read. getInstance() can already be used in the initializer list
// because the base class is constructed before the members. The members themselves are constructed
// in the order the class declares them, whatever the order written here, which matters for mFocus
// since it is handed two of the invokers.
CPBPCScriptablePlugin::CPBPCScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPBPCScriptablePlugin", CKXVersion(1, 5, 0)),
      mFocus(kFocusTraces, getInstance(), mControlsInvoker, mPluginThreadInvoker),
      mPluginThreadInvoker(this, instance, mLiveness),
      mPresCtrlInvoker(instance, *this),
      mControlsInvoker(instance, *this),
      mSocialmediaInvoker(instance, *this),
      mPluginControllerInvoker(instance, *this),
      mBrowserInvoker(instance, *this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  // The page receives this as "total" from getCpuConsumption(); four online processors give 4.0.
  mCpuTotal = static_cast<double>(KXOperatingSystem::getOnlineProcessorCount());
  // Owned through a raw pointer: onInstanceDestroyed() and invalidate() only stop the monitor, and
  // the destructor deletes it.
  mCpuMonitor = new CPCPUConsumptionMonitor(instance, this, mLiveness);

  typedef CPBPCScriptablePlugin C;
  mPresCtrlInvoker.on<&CSPMainBrowserPresCtrlXPBProxy::onAppCodeUpdate>(&C::onAppCodeUpdate);
  // One handler receives the failures of all requests to this service, so it has to tell them
  // apart by request index.
  mPresCtrlInvoker.registerAllRequestMethodsFailed(&C::onSPMainBrowserPresCtrlXPBRequestFailed);
  mControlsInvoker.on<&CBrowserPluginControlsXPBProxy::informationFocusChanged>(
      &C::informationFocusChanged, false);
  typedef CBpcPluginContollerXPBProxy Controller;
  mPluginControllerInvoker.on<&Controller::informationOptionsMenuSelection>(
      &C::onBrowserOptionsMenuSelected);
  mPluginControllerInvoker.on<&Controller::onCurrentlyDisplayedUpdate>(
      &C::onCurrentlyDisplayedUpdate);
  mPluginControllerInvoker.on<&Controller::onOnlineStateUpdate>(&C::onOnlineStateUpdate);
  mPluginControllerInvoker.on<&Controller::onCriticalMemoryStateUpdate>(
      &C::onCriticalMemoryStateUpdate);
  mPluginControllerInvoker.on<&Controller::informationDeleteLocalData>(&C::onDeleteLocalData);
  mPluginControllerInvoker.on<&Controller::informationShutdown>(&C::onShutdown);
  mPluginControllerInvoker.on<&Controller::informationCertificateStatus>(&C::onCertificateStatus);
  // The two response handlers and the failure handler registered below are what empties the
  // waiting lists of the queries. Without them a parked callback would stay in its list, and
  // because a filled list suppresses sending, later queries would wait with it.
  mPluginControllerInvoker.on<&Controller::responseMemoryConsumption>(
      &C::responseMemoryConsumption);
  mPluginControllerInvoker.on<&Controller::responseAvailableBrowserServices>(
      &C::responseAvailableBrowserServices);
  mPluginControllerInvoker.registerAllRequestMethodsFailed(
      &C::onBpcPluginContollerXPBRequestFailed);

  // The strings are the names page script uses. A C++ method can be renamed freely, but changing
  // its string breaks the pages that call it.
  registerScriptableMethod("setStartPageDisplayed", &C::setStartPageDisplayed);
  registerScriptableMethod("setPagingPosition", &C::setPagingPosition);
  registerScriptableMethod("setBrowserActivity", &C::setBrowserActivity);
  registerScriptableMethod("getBrowserFocusStatus", &C::getBrowserFocusStatus);
  registerScriptableMethod("addNotificationOnBrowserFocusStatusUpdate",
                           &C::addNotificationOnBrowserFocusStatusUpdate);
  registerScriptableMethod("removeNotificationOnBrowserFocusStatusUpdate",
                           &C::removeNotificationOnBrowserFocusStatusUpdate);
  registerScriptableMethod("deleteBrowserCache", &C::deleteBrowserCache);
  registerScriptableMethod("setBrowserAppsIcon", &C::setBrowserAppsIcon);
  registerScriptableMethod("setBrowserOptionsMenu", &C::setBrowserOptionsMenu);
  registerScriptableMethod("startGarbageCollector", &C::startGarbageCollector);
  registerScriptableMethod("vardelloReady", &C::vardelloReady);
  registerScriptableMethod("browserAudioRequired", &C::browserAudioRequired);
  registerScriptableMethod("getCpuConsumption", &C::getCpuConsumption);
  registerScriptableMethod("getMemoryConsumption", &C::getMemoryConsumption);
  registerScriptableMethod("getAvailableBrowserServices", &C::getAvailableBrowserServices);
  registerScriptableMethod("getPlatformId", &C::getPlatformId);

  // Set up front so that the page finds the properties before any update has arrived; the empty
  // wrapper stands for a value not yet known.
  setProperty("browserFocusStatus", CObjectWrapper());
  setProperty("browserAppCode", CObjectWrapper());
  setProperty("browserCurrentlyDisplayed", CObjectWrapper());

  // For this MIME type the first request of the id registers the instance now.
  (void)instance.getPluginID();
  trace.sendFormattedMessage("Vor_FK_BPC Constructor address: %p completed",
                             static_cast<void*>(this));
}

CPBPCScriptablePlugin::~CPBPCScriptablePlugin() {
  // Comes first because the CPU monitor and mPluginThreadInvoker were both given this object: it
  // is cleared before the monitor is deleted and before the members are destroyed.
  mLiveness.clear();
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_BPC Destructor: CPBPCScriptablePlugin (NPObject %p)",
                             static_cast<void*>(getNPObject()));
  delete mCpuMonitor;
  // Null is the state that getCpuConsumption() and the two stopping methods test for.
  mCpuMonitor = nullptr;
}

// Script may still hold a reference to this object after its plugin instance has gone, so the
// monitor is stopped here but not deleted. Deleting it is left to the destructor.
void CPBPCScriptablePlugin::onInstanceDestroyed() {
  CScriptableObjectBase::onInstanceDestroyed();
  if (mCpuMonitor != nullptr) mCpuMonitor->stop();
}

// Can run for an object that also gets onInstanceDestroyed(), in either order, so the code counts
// on stop() accepting a repeated call.
void CPBPCScriptablePlugin::invalidate() {
  if (mCpuMonitor != nullptr) mCpuMonitor->stop();
}

// Two states are the same only if all four fields match: equal instance, limit state and total
// with 100 against 101 in memoryUsed gives false. A field added to the type has to be added here
// too, or a change in it goes unnoticed.
bool CPBPCScriptablePlugin::same(FennickTypes::CriticalMemoryState_t const& a,
                                 FennickTypes::CriticalMemoryState_t const& b) {
  return a.browserInstance == b.browserInstance && a.limitState == b.limitState &&
         a.memoryUsed == b.memoryUsed && a.memoryTotal == b.memoryTotal;
}

// True means that the request was sent, not that the browser has carried it out. A failure
// reported later goes to onSPMainBrowserPresCtrlXPBRequestFailed(), which does not pass it on to
// the page.
bool CPBPCScriptablePlugin::setStartPageDisplayed(bool isStartPageDisplayed) {
  CKXTraceScope trace(KX_SCOPE(setStartPageDisplayed));
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC setStartPageDisplayed: MainBrowserPresCtrl interface cannot be called (XPB "
        "is not connected). Function has no effect.");
    return false;
  }
  unsigned int const pluginId = getInstance().getPluginID();
  // The flag comes before the plugin id here and in requestSetBrowserActivityStatus, whereas
  // requestSetPagingPosition takes the id first.
  if (mPresCtrlInvoker.callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestSetStartPageDisplayed,
                                   isStartPageDisplayed, pluginId) == -1) {
    trace.sendFormattedWarning("Vor_FK_BPC Failed to send requestSetStartPageDisplayed.");
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BPC setStartPageDisplayed: Request (requestSetStartPageDisplayed) was sent to "
      "Browser. Parameters pluginID = %u isStartPageDisplayed = %s",
      pluginId, boolText(isStartPageDisplayed));
  return true;
}

// Both numbers go out exactly as the page gave them: 2 and 5 are sent as 2 and 5. Whether pages
// count from 0 or from 1 is not decided here, so it has to be agreed between page and browser.
bool CPBPCScriptablePlugin::setPagingPosition(int currentPage, int totalPages) {
  CKXTraceScope trace(KX_SCOPE(setPagingPosition));
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC setPagingPosition: MainBrowserPresCtrl interface cannot be called (XPB is "
        "not connected). Function has no effect.");
    return false;
  }
  unsigned int const pluginId = getInstance().getPluginID();
  if (mPresCtrlInvoker.callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestSetPagingPosition,
                                   pluginId, currentPage, totalPages) == -1) {
    trace.sendFormattedWarning("Vor_FK_BPC Failed to send requestSetPagingPosition.");
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BPC setPagingPosition: Request (requestSetPagingPosition) was sent to Browser. "
      "Parameters pluginID = %u CurrentPage = %i TotalPages = %i",
      pluginId, currentPage, totalPages);
  return true;
}

// Follows the same contract as setStartPageDisplayed(): false means that nothing was sent, so the
// page may simply call again later.
bool CPBPCScriptablePlugin::setBrowserActivity(bool browserActive) {
  CKXTraceScope trace(KX_SCOPE(setBrowserActivity));
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC setBrowserActivity: MainBrowserPresCtrl interface cannot be called (XPB is "
        "not connected). Function has no effect.");
    return false;
  }
  unsigned int const pluginId = getInstance().getPluginID();
  if (mPresCtrlInvoker.callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestSetBrowserActivityStatus,
                                   browserActive, pluginId) == -1) {
    trace.sendFormattedWarning("Vor_FK_BPC Failed to send requestSetBrowserActivityStatus.");
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BPC setBrowserActivity: Request (setBrowserActivity) was sent to Browser. "
      "Parameter BrowserActive=%s, PluginID = %u",
      boolText(browserActive), pluginId);
  return true;
}

// Returns nothing, so the page cannot tell whether the request went out; the outcome shows only in
// the trace.
void CPBPCScriptablePlugin::deleteBrowserCache(int browserInstance) {
  CKXTraceScope trace(KX_SCOPE(deleteBrowserCache));
  if (!mPresCtrlInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_BPC SPMainBrowserPresCtrl XPB is not connected");
    return;
  }
  // Script supplies a plain number. Going through unsigned int gives a negative one a defined
  // value before it is read as the enum: with a 32-bit int, -1 becomes 4294967295. The number is
  // not compared with the enumerators here.
  SPMainBrowserPresCtrl::EBrowserInst_t const instance =
      static_cast<SPMainBrowserPresCtrl::EBrowserInst_t>(
          static_cast<unsigned int>(browserInstance));
  if (mPresCtrlInvoker.callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestDeleteCache, instance) ==
      -1) {
    trace.sendFormattedMessage("Vor_FK_BPC Failed to send requestDeleteCache.");
    return;
  }
  trace.sendFormattedMessage("Vor_FK_BPC requestDeleteCache was sent to browser");
}

// Only a failed cache deletion is traced. Failures of the other requests to this service end here
// without any effect, and the result code is left unnamed because it is not used.
void CPBPCScriptablePlugin::onSPMainBrowserPresCtrlXPBRequestFailed(unsigned int requestIndex,
                                                                    XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(onSPMainBrowserPresCtrlXPBRequestFailed));
  if (requestIndex == SPMainBrowserPresCtrl::UPD_ID_requestDeleteCache) {
    trace.sendFormattedError("Vor_FK_BPC requestDeleteCache failed");
  }
}

void CPBPCScriptablePlugin::setBrowserAppsIcon(CKXString const& sandboxPath, bool flag) {
  CKXTraceScope trace(KX_SCOPE(setBrowserAppsIcon));
  // Checked before the connection, so a bad path is reported even while XPB is down, and nothing
  // derived from it is sent.
  CVardelloSandboxPath const path(sandboxPath);
  if (!path.isValid()) {
    trace.sendFormattedWarning("Vor_FK_BPC \"%s\" is not a valid path inside the sandbox",
                               sandboxPath.c_str());
    return;
  }
  if (!mSocialmediaInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_BPC XPB is not connected");
    return;
  }
  // The page knows files by their sandbox path, while the request carries the resolved one. It is
  // resolved only once isValid() has held.
  CKXString const realPath = path.getRealPath();
  int const pluginId = static_cast<int>(getInstance().getPluginID());
  if (mSocialmediaInvoker.callRequest(&CBpcSocialmediaXPBProxy::requestSetBrowserAppsIcon, realPath,
                                      flag, pluginId) == -1) {
    trace.sendFormattedWarning("Vor_FK_BPC Sending requestSetBrowserAppsIcon has failed");
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BPC requestSetBrowserAppsIcon(\"%s\", %s) has been sent to browser", realPath.c_str(),
      boolText(flag));
}

// Copies the page's item objects into a menu the browser can take and remembers the function to
// call on a selection. Each item needs both "enabled" and "name"; one lacking either is traced and
// left out, and the rest of the menu is still sent.
void CPBPCScriptablePlugin::setBrowserOptionsMenu(CKXString const& title, CPageArray const& items,
                                                  CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(setBrowserOptionsMenu));
  if (!mPluginControllerInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_BPC BPCPluginContoller XPB is not connected");
    return;
  }
  // Replaces the callback of the previous menu even if sending fails further down. Passing a null
  // callback is possible too: a later selection then ends in the null check of
  // onBrowserOptionsMenuSelected().
  mOptionsMenuCallback = callback;
  // Reading an item runs the page's getters, which may end the instance.
  CPluginInstanceProxy const guard(getInstance());
  // Read once, so a getter that lengthens the array while it is being read cannot prolong the
  // loop.
  int const count = items.length();
  TKXVector<FennickTypes::BrowserOptionsMenuParams_t> menu(count);
  for (int i = 0; i < count && guard.isValid(); ++i) {
    // An element that is no object has no members: it is left out like any bad item.
    CObjectWrapper const item = items.objectAt(i);
    bool enabled = false;
    if (!item.getProperty("enabled", enabled)) {
      trace.sendFormattedWarning(
          "Vor_FK_BPC Unable to get enabled state for menu item #%d of #%d. Item ignored.", i,
          count);
      continue;
    }
    CKXString name;
    if (!item.getProperty("name", name)) {
      trace.sendFormattedWarning(
          "Vor_FK_BPC Unable to get name for menu item #%d of #%d. Item ignored.", i, count);
      continue;
    }
    // Ignored items leave no gap. If the page passes three items and #1 is bad, two are sent, and
    // the page's #2 then sits at index 1.
    menu.push_back(FennickTypes::BrowserOptionsMenuParams_t(name, enabled));
  }
  // The loop also stops when a getter has ended the instance. The plugin id and the invoker must
  // not be used after that, so the menu is dropped, even if it was already complete.
  if (!guard.isValid()) return;
  int const pluginId = static_cast<int>(getInstance().getPluginID());
  int const sent = static_cast<int>(menu.size());
  if (mPluginControllerInvoker.callRequest(&CBpcPluginContollerXPBProxy::requestSetOtpionsMenu,
                                           pluginId, title, menu) == -1) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC Failed to send requestSetOtpionsMenu for pluginID = %d, MenuTitle = %s and %d "
        "menu items",
        pluginId, title.c_str(), sent);
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BPC requestSetOtpionsMenu successfully send for pluginID = %d, MenuTitle = %s and "
      "%d menu items",
      pluginId, title.c_str(), sent);
}

void CPBPCScriptablePlugin::onBrowserOptionsMenuSelected(int pluginId, unsigned char item) {
  CKXTraceScope trace(KX_SCOPE(onBrowserOptionsMenuSelected));
  int const ownId = static_cast<int>(getInstance().getPluginID());
  // A selection can arrive that was made in the menu of another plugin, so the id decides whether
  // this page is told.
  if (pluginId != ownId) {
    trace.sendFormattedMessage(
        "Vor_FK_BPC Browser option menu item #%d is selected for plugin ID %d. This plugin id is "
        "%d. Information ignored.",
        item, pluginId, ownId);
    return;
  }
  if (mOptionsMenuCallback.isNull()) {
    trace.sendFormattedError(
        "Vor_FK_BPC Failed to call BrowserOptionsMenuSelectionCallback because its null");
    return;
  }
  // The page's function may call setBrowserOptionsMenu() and so replace mOptionsMenuCallback while
  // it is still running; the local copy keeps the called function referenced until it returns.
  CObjectWrapper const callback = mOptionsMenuCallback;
  // Widened from unsigned char so that the page is given a number, not a character: item 3 arrives
  // as 3.
  if (callback(static_cast<int>(item)).discardResult()) {
    trace.sendFormattedMessage(
        "Vor_FK_BPC Web page will be informed about selection of browser option menu item #%d for "
        "plugin ID %d",
        item, pluginId);
  } else {
    trace.sendFormattedError("Vor_FK_BPC Failed to call BrowserOptionsMenuSelectionCallback.");
  }
}

// The constructor registers no handler on mBrowserInvoker, so what becomes of the request after
// sending is not followed up here.
void CPBPCScriptablePlugin::startGarbageCollector() {
  CKXTraceScope trace(KX_SCOPE(startGarbageCollector));
  if (!mBrowserInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_BPC DSCPBrowserClient XPB is not connected");
    return;
  }
  if (mBrowserInvoker.callRequest(&CDSCPBrowserXPBProxy::requestRunGarbageCollector) == -1) {
    trace.sendFormattedError(
        "Vor_FK_BPC Failed to sent request requestRunGarbageCollector to DSCPBrowser");
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BPC Request requestRunGarbageCollector successfully sent to DSCPBrowser");
}

// The result tells only whether the message went out. The error code is sent along whether ready
// is true or false, so the receiver has to read the two together.
bool CPBPCScriptablePlugin::vardelloReady(bool ready, int error) {
  CKXTraceScope trace(KX_SCOPE(vardelloReady));
  if (!mPluginControllerInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_BPC BpcPluginContoller XPB is not connected");
    return false;
  }
  int const pluginId = static_cast<int>(getInstance().getPluginID());
  FennickTypes::VardelloReadyError_t const code =
      static_cast<FennickTypes::VardelloReadyError_t>(static_cast<unsigned int>(error));
  if (mPluginControllerInvoker.callRequest(&CBpcPluginContollerXPBProxy::requestVardelloReady,
                                           pluginId, ready, code) == -1) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC Sending requestVardelloReady to BpcPluginContoller has failed");
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BPC requestVardelloReady has been successfully sent to BpcPluginContoller");
  return true;
}

// Works like vardelloReady(): the audio type is sent even when required is false, and true means
// sent, not granted.
bool CPBPCScriptablePlugin::browserAudioRequired(bool required, int audioType) {
  CKXTraceScope trace(KX_SCOPE(browserAudioRequired));
  if (!mPluginControllerInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_BPC BpcPluginContoller XPB is not connected");
    return false;
  }
  int const pluginId = static_cast<int>(getInstance().getPluginID());
  FennickTypes::BrowserAudioType_t const type =
      static_cast<FennickTypes::BrowserAudioType_t>(static_cast<unsigned int>(audioType));
  if (mPluginControllerInvoker.callRequest(
          &CBpcPluginContollerXPBProxy::requestBrowserAudioRequired, pluginId, required, type) ==
      -1) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC Sending requestBrowserAudioRequired to BpcPluginContoller has failed");
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BPC requestBrowserAudioRequired has been successfully sent to BpcPluginContoller");
  return true;
}

// Answers at once from the local monitor, unlike getMemoryConsumption(), which has to ask the
// browser and needs a callback.
CObjectWrapper CPBPCScriptablePlugin::getCpuConsumption() {
  CKXTraceScope trace(KX_SCOPE(getCpuConsumption));
  CObjectWrapper result = createJSReturnObject();
  result["total"] = mCpuTotal;
  if (mCpuMonitor == nullptr) {
    trace.sendFormattedError("Vor_FK_BPC CPU consumption monitor is null");
    // An empty value lets the page tell a missing measurement from a real load of 0.
    result["used"] = CObjectWrapper();
  } else {
    result["used"] = mCpuMonitor->getCPUConsumption();
  }
  return result;
}

// Shared by the two queries. A filled waiting list means that a request is under way, so only the
// first caller sends one. Three calls before the answer send one request and park three callbacks;
// the answer serves all three and empties the list, and a fourth call sends a new request. The
// list, the number and the request passed in must belong to the same query, or an answer would
// serve the wrong callbacks.
void CPBPCScriptablePlugin::queryWithCallback(CObjectWrapper const& callback,
                                              TKXVector<CObjectWrapper>& waiting, int& requestNr,
                                              int (CBpcPluginContollerXPBProxy::*request)(int),
                                              CKXTraceScopeDef const& scope, char const* what,
                                              char const* requestName) {
  CKXTraceScope trace(scope);
  // A null callback is turned away before anything is sent, since nobody could receive the answer.
  if (callback.isNull()) {
    trace.sendFormattedWarning("Vor_FK_BPC Callback parameter is null");
    return;
  }
  if (!mPluginControllerInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_BPC BpcPluginContoller XPB is not connected");
    return;
  }
  if (waiting.size() == 0) {
    unsigned int const pluginId = getInstance().getPluginID();
    int const sequenceNr =
        mPluginControllerInvoker.callRequest(request, static_cast<int>(pluginId));
    // Leaves before the callback is added. Were it parked here, the list would look like a pending
    // request and no later call would send one.
    if (sequenceNr == -1) {
      trace.sendFormattedWarning("Vor_FK_BPC Sending %s has failed", requestName);
      return;
    }
    // Kept so that the failure handler can recognise this request among failures that belong to
    // other invokers.
    requestNr = sequenceNr;
    trace.sendFormattedMessage("Vor_FK_BPC %s: Request (%s) was sent to Browser. pluginID = %u",
                               what, requestName, pluginId);
  }
  // While a request is pending, a later caller is answered with it.
  waiting.push_back(callback);
  trace.sendFormattedMessage("Vor_FK_BPC Callback %p added",
                             static_cast<void*>(callback.getNPObject()));
}

void CPBPCScriptablePlugin::getMemoryConsumption(CObjectWrapper const& callback) {
  queryWithCallback(callback, mMemoryCallbacks, mMemoryRequestNr,
                    &CBpcPluginContollerXPBProxy::requestMemoryConsumption,
                    KX_SCOPE(getMemoryConsumption), "getMemoryConsumption",
                    "requestMemoryConsumption");
}

// Has its own list and number, apart from those of the memory query, so both queries can be
// pending at the same time.
void CPBPCScriptablePlugin::getAvailableBrowserServices(CObjectWrapper const& callback) {
  queryWithCallback(callback, mServicesCallbacks, mServicesRequestNr,
                    &CBpcPluginContollerXPBProxy::requestAvailableBrowserServices,
                    KX_SCOPE(getAvailableBrowserServices), "getAvailableBrowserServices",
                    "requestAvailableBrowserServices");
}

// Ends a memory query with success. The casts to int serve the trace format only; the page gets
// the unsigned values.
void CPBPCScriptablePlugin::responseMemoryConsumption(int pluginId, unsigned int used,
                                                      unsigned int total) {
  CKXTraceScope trace(KX_SCOPE(responseMemoryConsumption));
  trace.sendFormattedMessage("Vor_FK_BPC responseMemoryConsumption. pluginId=%d, used=%d, total=%d",
                             pluginId, static_cast<int>(used), static_cast<int>(total));
  if (pluginId != static_cast<int>(getInstance().getPluginID())) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC Received \"responseMemoryConsumption\" with wrong pluginId=%d", pluginId);
    return;
  }
  // A second answer finds the list already emptied by the first and stops here, so no callback is
  // served twice.
  if (mMemoryCallbacks.size() == 0) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC Received \"responseMemoryConsumption\" without request.");
    return;
  }
  // Reset before the callbacks run, because one of them may call getMemoryConsumption() again.
  // Resetting afterwards could wipe the number of that new request, and its failure would no
  // longer be recognised.
  mMemoryRequestNr = -1;
  NRegistrationWalk::forEachTaken(
      getInstance(), mMemoryCallbacks, [&](int index, CObjectWrapper const& callback) {
        trace.sendFormattedMessage(
            "Vor_FK_BPC Calling memory consumption callback notification %p (handle = %d)",
            static_cast<void*>(callback.getNPObject()), index);
        // Built anew for each callback and in the callback's own plugin instance, so a page
        // function that changes its answer does not affect what the next one receives.
        CObjectWrapper answer = callback.getPluginInstance()->createJSReturnObject();
        answer["used"] = used;
        answer["total"] = total;
        // A failing callback is only traced; the lambda returns nothing, so the failure is not
        // reported to the walk.
        if (!callback(answer).discardResult()) {
          trace.sendFormattedWarning("Vor_FK_BPC JS callback failed");
        }
      });
}

// Ends a services query in the same order as responseMemoryConsumption(): check the id, drop an
// answer nobody waits for, reset the number, then call the page.
void CPBPCScriptablePlugin::responseAvailableBrowserServices(int pluginId, bool gavActive,
                                                             bool felActive, bool widgetActive) {
  CKXTraceScope trace(KX_SCOPE(responseAvailableBrowserServices));
  trace.sendFormattedMessage(
      "Vor_FK_BPC responseAvailableBrowserServices. pluginId=%d, gavActive=%s, felActive=%s, "
      "widActive=%s",
      pluginId, boolText(gavActive), boolText(felActive), boolText(widgetActive));
  if (pluginId != static_cast<int>(getInstance().getPluginID())) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC Received \"responseAvailableBrowserServices\" with wrong pluginId=%d",
        pluginId);
    return;
  }
  if (mServicesCallbacks.size() == 0) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC Received \"responseAvailableBrowserServices\" without request.");
    return;
  }
  // Must precede the callbacks, as one of them may start the next services query and store a new
  // number here.
  mServicesRequestNr = -1;
  NRegistrationWalk::forEachTaken(
      getInstance(), mServicesCallbacks, [&](int index, CObjectWrapper const& callback) {
        trace.sendFormattedMessage(
            "Vor_FK_BPC Calling available browser services callback notification %p (handle = %d)",
            static_cast<void*>(callback.getNPObject()), index);
        CObjectWrapper answer = callback.getPluginInstance()->createJSReturnObject();
        answer["felActive"] = felActive;
        answer["gavActive"] = gavActive;
        answer["widgetActive"] = widgetActive;
        if (!callback(answer).discardResult()) {
          trace.sendFormattedWarning("Vor_FK_BPC JS callback failed");
        }
      });
}

// Ends a query whose request failed, so that its callbacks still get an answer and the list is
// free for a new request. Failures of other requests to this service, such as
// requestVardelloReady, match neither branch and are ignored.
void CPBPCScriptablePlugin::onBpcPluginContollerXPBRequestFailed(unsigned int requestIndex,
                                                                 XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(onBpcPluginContollerXPBRequestFailed));
  if (requestIndex == BpcPluginContoller::UPD_ID_requestMemoryConsumption) {
    // Every invoker of the client hears of every failure: only this object's own counts.
    if (!mPluginControllerInvoker.isAnswerTo(mMemoryRequestNr)) return;
    trace.sendFormattedError("Vor_FK_BPC requestMemoryConsumption failed");
    mMemoryRequestNr = -1;
    if (mMemoryCallbacks.size() == 0) {
      trace.sendFormattedWarning(
          "Vor_FK_BPC Received failed \"requestMemoryConsumption\" without request.");
      return;
    }
    NRegistrationWalk::forEachTaken(
        getInstance(), mMemoryCallbacks, [&](int index, CObjectWrapper const& callback) {
          trace.sendFormattedMessage(
              "Vor_FK_BPC Calling memory consumption callback notification %p (handle = %d) for "
              "failed requestMemoryConsumption, used = -1, total = -1",
              static_cast<void*>(callback.getNPObject()), index);
          CObjectWrapper answer = callback.getPluginInstance()->createJSReturnObject();
          // The failed answer has the same members as a successful one. Since real amounts are
          // unsigned, -1 cannot be mistaken for one, while 0 could be.
          answer["used"] = -1;
          answer["total"] = -1;
          if (!callback(answer).discardResult()) {
            trace.sendFormattedWarning("Vor_FK_BPC JS callback failed");
          }
        });
  } else if (requestIndex == BpcPluginContoller::UPD_ID_requestAvailableBrowserServices) {
    // Without this test, a failure that belongs to another object would end this object's query
    // while its own answer is still to come.
    if (!mPluginControllerInvoker.isAnswerTo(mServicesRequestNr)) return;
    trace.sendFormattedError("Vor_FK_BPC requestAvailableBrowserServices failed");
    mServicesRequestNr = -1;
    // Each waiting callback learns that nothing is known.
    NRegistrationWalk::forEachTaken(
        getInstance(), mServicesCallbacks, [&](int index, CObjectWrapper const& callback) {
          trace.sendFormattedMessage(
              "Vor_FK_BPC Calling available browser services callback notification %p (handle = "
              "%d) for failed requestAvailableBrowserServices",
              static_cast<void*>(callback.getNPObject()), index);
          CObjectWrapper answer = callback.getPluginInstance()->createJSReturnObject();
          // Empty values instead of false, because false would tell the page that the service is
          // known to be inactive.
          answer["felActive"] = CObjectWrapper();
          answer["gavActive"] = CObjectWrapper();
          answer["widgetActive"] = CObjectWrapper();
          if (!callback(answer).discardResult()) {
            trace.sendFormattedWarning("Vor_FK_BPC JS callback failed");
          }
        });
  }
}

// The returned texts are what page script compares against, so they have to stay as they are even
// if the enumerators are renamed.
CKXString CPBPCScriptablePlugin::getPlatformId() {
  CKXTraceScope trace(KX_SCOPE(getPlatformId));
  char const* id = "";
  switch (CBrowserId::sBrowserId.platform) {
    case CBrowserId::PLATFORM_HU:
      id = "hu";
      break;
    case CBrowserId::PLATFORM_RSE_RIGHT:
      id = "rse_right";
      break;
    case CBrowserId::PLATFORM_RSE_LEFT:
      id = "rse_left";
      break;
    // An unlisted platform keeps the initial id and adds a warning, so the page gets a string in
    // every case. A new platform needs its own case above.
    default:
      trace.sendFormattedWarning("Vor_FK_BPC Unable to retrieve current hardware platform ID.");
      break;
  }
  trace.sendFormattedMessage("Vor_FK_BPC Current hardware platform ID is %s.", id);
  return CKXString(id);
}
