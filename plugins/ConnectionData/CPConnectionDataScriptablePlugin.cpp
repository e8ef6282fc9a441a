/*
 * Lets a web page read the cost bearer, connection state and network codes of an AppCode and be
 * told when they change. A status is put together from two peer attributes, the grants and the
 * connected devices, and a valid update of either one recomputes it for the AppCodes that have
 * callbacks. Callbacks sit in one set per AppCode beside the status last reported, and an update
 * calls them only when the new status differs from that. A call into the page can change the sets
 * or end the plugin, so the code around it works on copies and looks entries up again.
 */
#include "plugins/ConnectionData/CPConnectionDataScriptablePlugin.h"

#include "interfaces/vehicle/DConnTRVACMPlusPlus.h"

#define KX_TRACE_PATH online_Fennick_ConnectionData_CPConnectionDataScriptablePlugin

// These are the names that KX_SCOPE takes below, so a method with a trace of its own needs an
// entry here. addFirstNotification has none because it traces under
// addNotificationForAppCodeStatus.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, getName, setName,
                       onConnectedDeviceListUpdate, onGrantAccessStatusUpdate, getAppCodeStatus,
                       setAppCodeStatus, addNotificationForAppCodeStatus,
                       removeNotificationForAppCodeStatus, notifyOnAppCodeStatusUpdate,
                       fillAppCodeStatus, processAppCodeStatusUpdate, reportLinkwayError);

// Pages select the plugin by this type, so changing it breaks the pages that embed it.
char const kConnectionDataPluginMimeType[] = "application/x-trv-connectiondataplugin";

FENNICK_REGISTER_PLUGIN(CPConnectionDataScriptablePlugin, kConnectionDataPluginMimeType, false);

namespace {

typedef CPConnectionDataScriptablePlugin::SPAppCodeStatus SStatus;
typedef CPConnectionDataScriptablePlugin::SPAppCodeStatusCallbacksContainer SCallbackSet;

// Stands for "no code" in the four network code fields when the cost bearer is not 1. The codes
// are text, so the page sees three digits and not the number 0.
char const kNoCode[] = "000";

}  // namespace

// Decides whether an update is worth a call to the page. A field added to the status has to be
// compared here too, or a change in that field alone would never be reported.
bool CPConnectionDataScriptablePlugin::SPAppCodeStatus::operator==(
    SPAppCodeStatus const& other) const {
  return costBearer == other.costBearer && connectionStatus == other.connectionStatus &&
         smcc == other.smcc && smnc == other.smnc && nmcc == other.nmcc && nmnc == other.nmnc;
}

CPConnectionDataScriptablePlugin::CPConnectionDataScriptablePlugin(
    CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPConnectionDataScriptablePlugin",
                                   CKXVersion(1, 1, 0)),
      mNextHandle(0),
      mInvoker(instance, *this) {
  // The strings are the names the page calls, so they have to stay even if a C++ method is
  // renamed.
  registerScriptableMethod("getAppCodeStatus", &CPConnectionDataScriptablePlugin::getAppCodeStatus);
  registerScriptableMethod("addNotificationForAppCodeStatus",
                           &CPConnectionDataScriptablePlugin::addNotificationForAppCodeStatus);
  registerScriptableMethod("removeNotificationForAppCodeStatus",
                           &CPConnectionDataScriptablePlugin::removeNotificationForAppCodeStatus);
  registerScriptableMethod("reportLinkwayError",
                           &CPConnectionDataScriptablePlugin::reportLinkwayError);
  registerScriptableMethod("setName", &CPConnectionDataScriptablePlugin::setName);
  registerScriptableMethod("getName", &CPConnectionDataScriptablePlugin::getName);
  // Both attributes get a handler because a status depends on both: a device can change its
  // network codes while the grants stay the same.
  mInvoker.on<&CDConnTRVACMPlusPlusXPBProxy::onGrantAccessStatusUpdate>(
      &CPConnectionDataScriptablePlugin::onGrantAccessStatusUpdate);
  mInvoker.on<&CDConnTRVACMPlusPlusXPBProxy::onConnectedDeviceListUpdate>(
      &CPConnectionDataScriptablePlugin::onConnectedDeviceListUpdate);
  CKXTraceScope trace(KX_SCOPE(constructor));
  trace.sendFormattedMessage("Vor_FK_CD Constructor address: %p completed",
                             static_cast<void*>(this));
}

CPConnectionDataScriptablePlugin::~CPConnectionDataScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  // Lets go of the page's functions here, so that the completion message is written after their
  // release.
  mCallbackSets.clear();
  trace.sendFormattedMessage("Vor_FK_CD Destructor address: %p completed",
                             static_cast<void*>(this));
}

// Joins one AppCode's grant with the device it names. Without a grant it returns early and leaves
// `status` exactly as the caller passed it, so callers hand in a newly constructed one.
void CPConnectionDataScriptablePlugin::fillAppCodeStatus(unsigned int appCode,
                                                         CGrantList const& grants,
                                                         CDeviceList const& devices,
                                                         SPAppCodeStatus& status) {
  CKXTraceScope trace(KX_SCOPE(fillAppCodeStatus));
  trace.sendFormattedMessage("Vor_FK_CD fillAppCodeStatus: AppCode %u, GAS size %d, CDL size %d",
                             appCode, static_cast<int>(grants.size()),
                             static_cast<int>(devices.size()));
  // Minus one means not found, since 0 is a valid index. If an AppCode is listed twice, the first
  // entry wins.
  int found = -1;
  for (int i = 0; i < static_cast<int>(grants.size()); ++i) {
    if (grants[i].appCode == appCode) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    trace.sendFormattedWarning("Vor_FK_CD AppCode %u was not found in GAS", appCode);
    return;
  }
  trace.sendFormattedMessage("Vor_FK_CD AppCode %u was found in GAS at index %d", appCode, found);
  DConnTRVACMTypes::CGrantAccessStatus const& grant = grants[found];
  // Keeps its constructed state when the grant names no device or the device is not in the list.
  // The rest of the status is filled in all the same.
  DConnTRVACMTypes::CConnectedDeviceList device;
  int const deviceId = static_cast<int>(grant.connectedDevice);
  // Device 0 means that no device is known, so the list is not searched and no warning is given;
  // any other id missing from the list does get one.
  if (deviceId == 0) {
    trace.sendFormattedMessage("Vor_FK_CD ConnectedDeviceID is Device_UNKNOWN");
  } else {
    int deviceIndex = -1;
    for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
      if (devices[i].device == grant.connectedDevice) {
        deviceIndex = i;
        break;
      }
    }
    if (deviceIndex >= 0) {
      device = devices[deviceIndex];
      trace.sendFormattedMessage("Vor_FK_CD Device %d was found in CDL at index %d", deviceId,
                                 deviceIndex);
    } else {
      trace.sendFormattedWarning("Vor_FK_CD Device %d was not found in CDL", deviceId);
    }
  }
  // Only the first cost bearer counts. An empty list gives 0, which also leads to the "000" codes
  // below.
  status.costBearer = grant.costBearers.empty() ? 0 : static_cast<int>(grant.costBearers[0]);
  // The page's numbering differs from the peer's: 0 stays 0, 1 becomes 2, and any other state
  // becomes 1. A state of 3, for example, reaches the page as 1.
  switch (static_cast<unsigned int>(grant.accessStateData)) {
    case 0:
      status.connectionStatus = 0;
      break;
    case 1:
      status.connectionStatus = 2;
      break;
    default:
      status.connectionStatus = 1;
      break;
  }
  // Only cost bearer 1 carries the device's own codes. With any other value the four fields are
  // "000", even if the device was found.
  if (status.costBearer == 1) {
    status.smcc = device.smcc;
    status.smnc = device.smnc;
    status.nmcc = device.nmcc;
    status.nmnc = device.nmnc;
  } else {
    status.smcc = kNoCode;
    status.smnc = kNoCode;
    status.nmcc = kNoCode;
    status.nmnc = kNoCode;
  }
}

// Reads both attributes afresh and fills the status from them. False means a bad AppCode or an
// attribute without a valid value, and `status` is then untouched. An AppCode without a grant
// still gives true.
bool CPConnectionDataScriptablePlugin::setAppCodeStatus(int appCode, SPAppCodeStatus& status) {
  CKXTraceScope trace(KX_SCOPE(setAppCodeStatus));
  if (!isValidAppCode(appCode)) {
    trace.sendFormattedWarning("Vor_FK_CD %d is not a valid AppCode", appCode);
    return false;
  }
  CGrantList grants;
  if (!mInvoker.getAttributeValue(DConnTRVACMPlusPlus::UPD_ID_GrantAccessStatus, grants)) {
    trace.sendFormattedWarning("Vor_FK_CD GrantAccessStatus value is invalid");
    return false;
  }
  CDeviceList devices;
  if (!mInvoker.getAttributeValue(DConnTRVACMPlusPlus::UPD_ID_ConnectedDeviceList, devices)) {
    trace.sendFormattedWarning("Vor_FK_CD ConnectedDeviceList value is invalid");
    return false;
  }
  fillAppCodeStatus(static_cast<unsigned int>(appCode), grants, devices, status);
  return true;
}

// The property names are what page scripts read, so they are part of the interface. The object is
// built from a copy of the values for one call or one callback and has no link to the stored
// status.
CObjectWrapper CPConnectionDataScriptablePlugin::createAppCodeStatusReturnObject(
    SPAppCodeStatus const& status) const {
  CObjectWrapper result = createJSReturnObject();
  result["costBearer"] = status.costBearer;
  result["connectionStatus"] = status.connectionStatus;
  result["smcc"] = status.smcc;
  result["smnc"] = status.smnc;
  result["nmcc"] = status.nmcc;
  result["nmnc"] = status.nmnc;
  return result;
}

// Answers from the current attribute values and neither reads nor changes the status kept for
// callbacks, so asking here never suppresses a later notification. An empty wrapper is the NULL
// that the messages speak of.
CObjectWrapper CPConnectionDataScriptablePlugin::getAppCodeStatus(int appCode) {
  CKXTraceScope trace(KX_SCOPE(getAppCodeStatus));
  if (!mInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_CD getAppCodeStatus (appcode = %d): ACM++ XPB is NOT connected. Result value will "
        "be NULL",
        appCode);
    return CObjectWrapper();
  }
  if (!isValidAppCode(appCode)) {
    trace.sendFormattedWarning(
        "Vor_FK_CD getAppCodeStatus (appcode = %d): Appcode value is not valid (must be in range "
        "[0; 255]). Result value will be NULL",
        appCode);
    return CObjectWrapper();
  }
  SPAppCodeStatus status;
  if (!setAppCodeStatus(appCode, status)) {
    trace.sendFormattedMessage(
        "Vor_FK_CD getAppCodeStatus (appcode = %d): Result will be NULL because appcode not found "
        "in GAS",
        appCode);
    return CObjectWrapper();
  }
  trace.sendFormattedMessage(
      "Vor_FK_CD getAppCodeStatus: (appcode = %d): Result will contain costbeaer = %d, "
      "connectionStatus = %d, smcc = %s, smnc = %s, nmcc = %s, nmnc = %s",
      appCode, status.costBearer, status.connectionStatus, status.smcc.c_str(), status.smnc.c_str(),
      status.nmcc.c_str(), status.nmnc.c_str());
  return createAppCodeStatusReturnObject(status);
}

// Returns a handle for removal, or -1 if nothing was stored. Handles start at 0, so a page must
// not test the result for truth. The callback is also called once before this returns, if a status
// is at hand: the first one of an AppCode gets fresh data, later ones the set's last status.
int CPConnectionDataScriptablePlugin::addNotificationForAppCodeStatus(
    int appCode, CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(addNotificationForAppCodeStatus));
  if (callback.isNull()) {
    trace.sendFormattedWarning(
        "Vor_FK_CD addNotificationForAppCodeStatus: Function has no effect and will return -1 "
        "because passed notification callback for AppCode %d is NULL",
        appCode);
    return -1;
  }
  if (!isValidAppCode(appCode)) {
    trace.sendFormattedWarning(
        "Vor_FK_CD addNotificationForAppCodeStatus: Function has no effect and will return -1 "
        "because passed AppCode %d is not valid (must be in range [0; 255])",
        appCode);
    return -1;
  }
  int const index = mCallbackSets.find(appCode);
  if (index < 0) return addFirstNotification(appCode, callback);

  SCallbackSet& set = mCallbackSets[index].second;
  // One counter serves all AppCodes, so a handle is unique across the sets and removal needs no
  // AppCode. It moves on only after a successful insert: a failed one uses up no number.
  int const handle = mNextHandle;
  if (!set.callbacks.insert(handle, callback)) {
    trace.sendFormattedWarning(
        "Vor_FK_CD addNotificationForAppCodeStatus: New (#%d) notification callback for AppCode "
        "%d failed to add. Result notification handle will be -1",
        static_cast<int>(set.callbacks.size()) + 1, appCode);
    return -1;
  }
  ++mNextHandle;
  trace.sendFormattedMessage(
      "Vor_FK_CD addNotificationForAppCodeStatus: New (#%d) notification callback for AppCode %d "
      "successfully added. Result notification handle will be %d. Initial notification will be "
      "done using last known data",
      static_cast<int>(set.callbacks.size()), appCode, handle);
  // The page may change the sets or end the plugin: nothing of them is touched after the call.
  SPAppCodeStatus const lastStatus = set.lastStatus;
  notifyOnAppCodeStatusUpdate(callback, lastStatus);
  return handle;
}

// Creates the set for an AppCode that has none, stores the callback and tries to report the
// current status. Once the callback is stored, the handle is returned whatever becomes of that
// first report.
int CPConnectionDataScriptablePlugin::addFirstNotification(int appCode,
                                                           CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(addNotificationForAppCodeStatus));
  if (!mCallbackSets.insert(appCode, SCallbackSet())) {
    trace.sendFormattedWarning(
        "Vor_FK_CD addNotificationForAppCodeStatus: New notification callback for AppCode %d "
        "failed due because unable to insert new empty object of "
        "SPAppCodeStatusCallbacksContainer to map. Result notification handler will be -1",
        appCode);
    return -1;
  }
  // The insert gives no position, so the new entry is looked up to reach its callbacks.
  int const index = mCallbackSets.find(appCode);
  if (index < 0) {
    trace.sendFormattedError(
        "Vor_FK_CD addNotificationForAppCodeStatus: New notification callback for AppCode %d "
        "failed due to buggy TKXMap!",
        appCode);
    return -1;
  }
  int const handle = mNextHandle;
  if (!mCallbackSets[index].second.callbacks.insert(handle, callback)) {
    trace.sendFormattedWarning(
        "Vor_FK_CD addNotificationForAppCodeStatus: New notification callback for AppCode %d "
        "failed due because unable to  insert callback to container. Result notification handler "
        "will be -1",
        appCode);
    // Takes the new set out again. An empty one left behind would send the next registration down
    // the path for existing sets, where it would get a status that was never read from the peer.
    mCallbackSets.erase(index);
    return -1;
  }
  ++mNextHandle;
  trace.sendFormattedMessage(
      "Vor_FK_CD addNotificationForAppCodeStatus: First notification callback for AppCode %d "
      "successfully added. Result notification handle will be %d. Initial notification will be "
      "done using fresh data (if that possible)",
      appCode, handle);
  // The registration stands without a connection; the first valid update that differs from the
  // set's initial status will call the callback.
  if (!mInvoker.isXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_CD addNotificationForAppCodeStatus: New notification callback for AppCode %d "
        "(notification handle %d) will not be initially notified because ACM XPB is not "
        "connected at the moment. This will not affect on function result",
        appCode, handle);
    return handle;
  }
  SPAppCodeStatus fresh;
  // With no valid data there is no first call, and the set's last status stays as constructed.
  if (!setAppCodeStatus(appCode, fresh)) return handle;
  trace.sendFormattedMessage(
      "Vor_FK_CD addNotificationForAppCodeStatus: New notification callback for AppCode %d "
      "(notification handle %d) will be initially notified using fresh data (CostBearer = %d, "
      "ConnectionStatus = %d, SMCC = %s, SMNC = %s, NMCC = %s, NMNC = %s)",
      appCode, handle, fresh.costBearer, fresh.connectionStatus, fresh.smcc.c_str(),
      fresh.smnc.c_str(), fresh.nmcc.c_str(), fresh.nmnc.c_str());
  // Taken before the call, because the callback can end the plugin and `this` with it. The proxy
  // is a local and can still be asked afterwards.
  CPluginInstanceProxy const instance(getInstance());
  notifyOnAppCodeStatusUpdate(callback, fresh);
  if (!instance.isValid()) return handle;
  // The callback may have removed its set meanwhile.
  int const after = mCallbackSets.find(appCode);
  // Remembering the reported status keeps the next update from repeating it: if the peer then
  // sends the same values, no callback is called.
  if (after >= 0) mCallbackSets[after].second.lastStatus = fresh;
  return handle;
}

// Searches the sets for the handle. With handles 0 and 1 on one AppCode, removing 0 keeps the set,
// removing 1 drops it too, and removing 1 again returns false.
bool CPConnectionDataScriptablePlugin::removeNotificationForAppCodeStatus(int handle) {
  CKXTraceScope trace(KX_SCOPE(removeNotificationForAppCodeStatus));
  for (int i = 0; i < static_cast<int>(mCallbackSets.size()); ++i) {
    SCallbackSet& set = mCallbackSets[i].second;
    int const found = set.callbacks.find(handle);
    if (found < 0) continue;
    // Copied now, because the entry it comes from may be erased before the messages below use it.
    int const appCode = mCallbackSets[i].first;
    set.callbacks.erase(found);
    trace.sendFormattedMessage("Vor_FK_CD removeNotificationForAppCodeStatus - erased!");
    if (set.callbacks.empty()) {
      // No empty set is kept, so the next registration for this AppCode starts over with fresh
      // data. `set` refers into the erased entry and must not be used from here on. The shifted
      // indexes do no harm, as the loop is left right after.
      mCallbackSets.erase(i);
      trace.sendFormattedMessage(
          "Vor_FK_CD removeNotificationForAppCodeStatus: Notification with handle %d was last for "
          "AppCode %d and it was successfully removed. Callbacks container for this AppCode will "
          "be removed too",
          handle, appCode);
    } else {
      trace.sendFormattedMessage(
          "Vor_FK_CD removeNotificationForAppCodeStatus: Notification with handle %d for AppCode "
          "%d was successfully removed",
          handle, appCode);
    }
    return true;
  }
  trace.sendFormattedWarning(
      "Vor_FK_CD removeNotificationForAppCodeStatus: result is false because no notification "
      "handle %d is not valid (not generated by addNotificationForAppCodeStatus function)",
      handle);
  return false;
}

// Calls one page function with a new status object. It reports no failure to its callers, which go
// on and store the status as the last one either way.
void CPConnectionDataScriptablePlugin::notifyOnAppCodeStatusUpdate(
    CObjectWrapper const& callback, SPAppCodeStatus const& status) const {
  CKXTraceScope trace(KX_SCOPE(notifyOnAppCodeStatusUpdate));
  if (callback.isNull()) {
    trace.sendFormattedWarning(
        "Vor_FK_CD notifyOnAppCodeStatusUpdate: unable to process because Callback is NULL");
    return;
  }
  // From here on the page may have run any script, including one that removes this callback or the
  // whole plugin. A failed call only skips the message below.
  if (!callback(createAppCodeStatusReturnObject(status)).discardResult()) return;
  // The status is the caller's copy and the text takes no member: safe when the call ended the
  // plugin.
  trace.sendFormattedMessage(
      "Vor_FK_CD notifyOnAppCodeStatusUpdate: AsyncCall was called for ScriptablePluginInstance: "
      "%p, to set new CostBearer: %d, ConnectionStatus: %d, smcc: %s, smnc: %s, nmcc: %s, nmnc: %s",
      static_cast<void const*>(this), status.costBearer, status.connectionStatus,
      status.smcc.c_str(), status.smnc.c_str(), status.nmcc.c_str(), status.nmnc.c_str());
}

// The update brings the grants; the matching devices are read from the other attribute. If those
// are not valid yet, the update is dropped here, and the later device update does the work with
// the grants it reads then.
void CPConnectionDataScriptablePlugin::onGrantAccessStatusUpdate(CGrantList const& grants,
                                                                 XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onGrantAccessStatusUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_CD Value of GrantAccessStatus is invalid");
    return;
  }
  CDeviceList devices;
  if (!mInvoker.getAttributeValue(DConnTRVACMPlusPlus::UPD_ID_ConnectedDeviceList, devices)) {
    trace.sendFormattedWarning("Vor_FK_CD Value of ConnectedDeviceList is invalid");
    return;
  }
  processAppCodeStatusUpdate(grants, devices);
}

// The mirror image of the grants handler: the devices come with the update and the grants are
// read.
void CPConnectionDataScriptablePlugin::onConnectedDeviceListUpdate(CDeviceList const& devices,
                                                                   XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onConnectedDeviceListUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_CD Value of ConnectedDeviceList is invalid");
    return;
  }
  CGrantList grants;
  if (!mInvoker.getAttributeValue(DConnTRVACMPlusPlus::UPD_ID_GrantAccessStatus, grants)) {
    trace.sendFormattedWarning("Vor_FK_CD Value of GrantAccessStatus is invalid");
    return;
  }
  processAppCodeStatusUpdate(grants, devices);
}

// Recomputes the status of each AppCode with callbacks and calls them where it changed. AppCodes
// without callbacks cost nothing, as the walk starts from the sets and not from the grants.
void CPConnectionDataScriptablePlugin::processAppCodeStatusUpdate(CGrantList const& grants,
                                                                  CDeviceList const& devices) {
  CKXTraceScope trace(KX_SCOPE(processAppCodeStatusUpdate));
  trace.sendFormattedMessage(
      "Vor_FK_CD processAppCodeStatusUpdate(): ConnectedDeviceList size = %d, GrantAccessStatus "
      "size = %d, Callback sets size = %d",
      static_cast<int>(devices.size()), static_cast<int>(grants.size()),
      static_cast<int>(mCallbackSets.size()));
  // Page callbacks may add or remove callbacks of any set, or end the plugin: the sets are
  // walked by a snapshot of their AppCodes, and each set and callback is looked up afresh.
  CPluginInstanceProxy const instance(getInstance());
  TKXVector<int> appCodes(static_cast<int>(mCallbackSets.size()));
  for (size_t i = 0; i < mCallbackSets.size(); ++i) appCodes.push_back(mCallbackSets[i].first);
  // A plain pointer, so that the lookup below needs no `this`. It may be followed only while the
  // instance is valid, which the loop condition checks before each round.
  TKXMap<int, SCallbackSet>* const sets = &mCallbackSets;
  for (size_t i = 0; i < appCodes.size() && instance.isValid(); ++i) {
    int const appCode = appCodes[i];
    int const index = sets->find(appCode);
    if (index < 0) continue;
    if (!isValidAppCode(appCode)) {
      trace.sendFormattedWarning("Vor_FK_CD %d is not a valid AppCode", appCode);
      continue;
    }
    trace.sendFormattedMessage(
        "Vor_FK_CD processAppCodeStatusUpdate(): processing callback set for AppCode %d", appCode);
    // Made anew in each round so that nothing carries over from the previous AppCode. One without
    // a grant is compared in its constructed state, so losing a grant can count as a change.
    SPAppCodeStatus status;
    fillAppCodeStatus(static_cast<unsigned int>(appCode), grants, devices, status);
    // The peer's update covers whole lists, so most often other AppCodes are affected. This test
    // keeps a change to one from calling the callbacks of another.
    if (status == (*sets)[index].second.lastStatus) {
      trace.sendFormattedMessage(
          "Vor_FK_CD processAppCodeStatusUpdate(): Status for AppCode %d has not been changed.",
          appCode);
      continue;
    }
    trace.sendFormattedMessage(
        "Vor_FK_CD processAppCodeStatusUpdate(): Status for AppCode %d has been changed. Calling "
        "callbacks",
        appCode);
    TKXMap<int, CObjectWrapper> const& callbacks = (*sets)[index].second.callbacks;
    // A copy of the handles, since a callback may add or remove entries while the walk is under
    // way. One added meanwhile is not in this list; one removed meanwhile is no longer found by
    // the lookup and yields null.
    TKXVector<int> handles(static_cast<int>(callbacks.size()));
    for (size_t k = 0; k < callbacks.size(); ++k) handles.push_back(callbacks[k].first);
    bool const alive = NRegistrationWalk::forEachRegistered(
        instance, handles,
        [sets, appCode](int handle) -> CObjectWrapper const* {
          int const set = sets->find(appCode);
          if (set < 0) return nullptr;
          TKXMap<int, CObjectWrapper> const& live = (*sets)[set].second.callbacks;
          int const found = live.find(handle);
          return found < 0 ? nullptr : &live[found].second;
        },
        [this, &status](int, CObjectWrapper const& callback) {
          notifyOnAppCodeStatusUpdate(callback, status);
        });
    // The plugin ended during a callback, so `sets` points at nothing usable and the method must
    // leave without touching a member.
    if (!alive) return;
    // `index` may be out of date, as callbacks can insert or erase sets. The status is stored
    // after the walk, and only if the AppCode still has a set.
    int const after = sets->find(appCode);
    if (after >= 0) (*sets)[after].second.lastStatus = status;
  }
}

// Passes an error from the page on to the peer. True means that the request was queued, not that
// the peer has handled it.
bool CPConnectionDataScriptablePlugin::reportLinkwayError(int appCode, int errorType,
                                                          CKXString const& envCon7,
                                                          CKXString const& envCon8) {
  CKXTraceScope trace(KX_SCOPE(reportLinkwayError));
  // Checked first, so that without a connection nothing is converted or queued and the page gets
  // false.
  if (!mInvoker.isXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_CD reportLinkwayError: CDConnTRVACMPlusPlusXPBProxy interface cannot be called "
        "(XPB is not connected). Function has no effect.");
    return false;
  }
  // The peer takes the AppCode's low 8 bits, unchecked: 300 is sent as 44.
  unsigned char const code = static_cast<unsigned char>(appCode);
  DConnTRVACMTypes::eLinkwayErrorType const type =
      static_cast<DConnTRVACMTypes::eLinkwayErrorType>(static_cast<unsigned int>(errorType));
  // A report that could not be queued is a failure, never a success.
  if (mInvoker.callRequest(&CDConnTRVACMPlusPlusXPBProxy::requestReportLinkwayError, code, type,
                           envCon7, envCon8) == -1) {
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_CD reportLinkwayError: Request (requestReportLinkwayError) was sent to ACM. "
      "Parameters: AppCode = %u ErrorType = %u EnvCon7 = \"%s\" EnvCon8 = \"%s\"",
      static_cast<unsigned int>(code), static_cast<unsigned int>(type), envCon7.c_str(),
      envCon8.c_str());
  return true;
}

void CPConnectionDataScriptablePlugin::setName(CKXString const& name) {
  CKXTraceScope trace(KX_SCOPE(setName));
  // The name is only stored: getName and the traces read it, and none of the status code depends
  // on it.
  mName = name;
  trace.sendFormattedMessage("Vor_FK_CD setName: New instance name is '%s'", mName.c_str());
}

CKXString CPConnectionDataScriptablePlugin::getName() {
  CKXTraceScope trace(KX_SCOPE(getName));
  trace.sendFormattedMessage("Vor_FK_CD getName: Instance name is '%s'", mName.c_str());
  return mName;
}
