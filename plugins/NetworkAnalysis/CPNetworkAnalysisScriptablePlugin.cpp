/*
 * Keeps a table of network data per device and shows it to the page as one property and through
 * registered callbacks. Two bus attributes feed it: the connected device list replaces the whole
 * table, while the signal strength changes one field of the telematics unit's row. Both end in
 * onDevicesNetworkInformationUpdated, which sets the property first and calls the callbacks after
 * it. What the page gets is built from the table each time, so the table must be up to date before
 * that method runs. Page script called from there may end the plugin, so the code after such calls
 * must not rely on the object.
 */
#include "plugins/NetworkAnalysis/CPNetworkAnalysisScriptablePlugin.h"

#include "interfaces/vehicle/DConnTRVACMPlusPlus.h"
#include "interfaces/vehicle/DConnTRVFennick.h"

#define KX_TRACE_PATH online_Fennick_NetworkAnalysis_CPNetworkAnalysisScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor,
                       addNotificationOnDevicesNetworkInformationUpdate,
                       removeNotificationOnDevicesNetworkInformationUpdate,
                       onDevicesNetworkInformationUpdated, onConnectedDeviceListUpdate,
                       onSignalStrengthUpdate);

char const kNetworkAnalysisPluginMimeType[] = "application/x-trv-networkanalysisplugin";

FENNICK_REGISTER_PLUGIN(CPNetworkAnalysisScriptablePlugin, kNetworkAnalysisPluginMimeType, false);

namespace {

// Used both for the first value and for the updates; the two must name the same property or the
// page would keep seeing the first one.
char const kPropertyName[] = "devicesNetworkInformation";

// The built-in telematics unit, whose signal strength the vehicle data tell.
int const kTelematicsUnit = 1;

// Compared as whole strings, so "262" matches while "0262" or "26" does not.
char const* const kEU6CountryCodes[] = {"206", "208", "262", "222", "270", "204"};

typedef CPNetworkAnalysisScriptablePlugin::SDeviceNetworkInformation SDevice;

// Turns the bus's device state into the page's registerState: 0, 1 and 5 become 0, 3 becomes 2 and
// 4 becomes 3. The state is switched on as a plain number so that values outside the enumeration
// reach the default, which warns and gives 0.
int registerStateOf(DConnTRVACMTypes::CConnectedDeviceList const& entry,
                    CKXTraceScope const& trace) {
  unsigned int const state = static_cast<unsigned int>(entry.deviceState);
  switch (state) {
    case 0:
    case 1:
    case 5:
      return 0;
    case 2:
      // The one state that needs a second field: 2 becomes 4 when field11 is set and 1 when it is
      // not.
      return entry.field11 ? 4 : 1;
    case 3:
      return 2;
    case 4:
      return 3;
    default:
      trace.sendFormattedWarning("Vor_FK_NA Device %d unexpected ConnectedDeviceState=%d",
                                 static_cast<int>(entry.device), static_cast<int>(state));
      return 0;
  }
}

}  // namespace

// Decides whether a new device list counts as a change. A field added to the struct has to be
// compared here too, or an update in which only that field differs would not be published.
bool CPNetworkAnalysisScriptablePlugin::SDeviceNetworkInformation::operator==(
    SDeviceNetworkInformation const& other) const {
  return mcc == other.mcc && mnc == other.mnc && name == other.name &&
         signalStrength == other.signalStrength && registerState == other.registerState &&
         transmissionMode == other.transmissionMode;
}

CPNetworkAnalysisScriptablePlugin::CPNetworkAnalysisScriptablePlugin(
    CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPNetworkAnalysisScriptablePlugin",
                                   CKXVersion(1, 1, 0)),
      mLastHandle(0),
      mAcmInvoker(instance, *this),
      mFennickInvoker(instance, *this) {
  // Rows 1 to 3 exist from the start, so the page finds three entries, and the telematics unit has
  // a row for its signal strength, before the first device list arrives.
  for (int device = 1; device <= 3; ++device) mDevices.insert(device, SDevice());
  mAcmInvoker.on<&CDConnTRVACMPlusPlusXPBProxy::onConnectedDeviceListUpdate>(
      &CPNetworkAnalysisScriptablePlugin::onConnectedDeviceListUpdate);
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onSignalStrengthUpdate>(
      &CPNetworkAnalysisScriptablePlugin::onSignalStrengthUpdate);
  registerScriptableMethod(
      "addNotificationOnDevicesNetworkInformationUpdate",
      &CPNetworkAnalysisScriptablePlugin::addNotificationOnDevicesNetworkInformationUpdate);
  registerScriptableMethod(
      "removeNotificationOnDevicesNetworkInformationUpdate",
      &CPNetworkAnalysisScriptablePlugin::removeNotificationOnDevicesNetworkInformationUpdate);
  // Comes after the rows are filled, since the object is built from them.
  setProperty(kPropertyName, createDevicesNetworkInformationObject());
  CKXTraceScope trace(KX_SCOPE(constructor));
  trace.sendFormattedMessage("Vor_FK_NA Constructor address: %p completed",
                             static_cast<void*>(this));
}

CPNetworkAnalysisScriptablePlugin::~CPNetworkAnalysisScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_NA Destructor address: %p completed",
                             static_cast<void*>(this));
}

// Matches exact values, not ranges: 10 gives 2 bars and 20 gives 3, but 15 gives -1, the same
// value that stands for an invalid attribute.
int CPNetworkAnalysisScriptablePlugin::signalBars(unsigned int raw) {
  switch (raw) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 10:
      return 2;
    case 20:
      return 3;
    case 30:
      return 4;
    case 31:
      return 5;
    default:
      return -1;
  }
}

// An empty code gives false here, so callers that must tell "unknown" from "no" have to check for
// it first.
bool CPNetworkAnalysisScriptablePlugin::isEU6CountryCode(CKXString const& mcc) {
  for (char const* code : kEU6CountryCodes) {
    if (mcc == code) return true;
  }
  return false;
}

// Builds a new object on each call, so a page that alters the one it was given does not alter what
// the next callback receives.
CObjectWrapper CPNetworkAnalysisScriptablePlugin::createDevicesNetworkInformationObject() const {
  CObjectWrapper result = createJSReturnObject();
  for (size_t i = 0; i < mDevices.size(); ++i) {
    SDevice const& device = mDevices[i].second;
    CObjectWrapper networkOperator = createJSReturnObject();
    networkOperator["mcc"] = device.mcc;
    networkOperator["mnc"] = device.mnc;
    networkOperator["name"] = device.name;
    CObjectWrapper entry = createJSReturnObject();
    entry["networkOperator"] = networkOperator;
    // Without a country code the answer is not known, so an empty wrapper is stored instead of
    // false; "262" gives true and an unlisted code gives false.
    if (device.mcc.isEmpty()) {
      entry["isInEU6"] = CObjectWrapper();
    } else {
      entry["isInEU6"] = isEU6CountryCode(device.mcc);
    }
    entry["signalStrength"] = device.signalStrength;
    entry["registerState"] = device.registerState;
    entry["transmissionMode"] = device.transmissionMode;
    // Keyed by device id, not by position: after a list with only device 2, the entry is still
    // found under 2.
    result[mDevices[i].first] = entry;
  }
  return result;
}

void CPNetworkAnalysisScriptablePlugin::onDevicesNetworkInformationUpdated() {
  CKXTraceScope trace(KX_SCOPE(onDevicesNetworkInformationUpdated));
  trace.sendFormattedMessage(
      "Vor_FK_NA Network state updated. Updating devicesNetworkInformation attribute");
  // The property's notifications run page script, which may end the plugin.
  CPluginInstanceProxy const instance(getInstance());
  setProperty(kPropertyName, createDevicesNetworkInformationObject());
  // Asks the local copy of the instance, because the object itself may be gone after setProperty.
  // Going on would read mCallbacks of a destroyed object.
  if (!instance.isValid()) return;
  NRegistrationWalk::forEachRegistered(
      instance, mCallbacks, [this, &trace](int, CObjectWrapper const& callback) {
        trace.sendFormattedMessage(
            "Vor_FK_NA Calling devices network information notification "
            "callback %p",
            static_cast<void*>(callback.getNPObject()));
        // Each callback gets an object of its own. A failed call is traced and does not end the
        // walk.
        if (!callback(createDevicesNetworkInformationObject()).discardResult()) {
          trace.sendFormattedWarning("Vor_FK_NA Callback call failed");
        }
      });
}

// Builds the new table beside the old one and swaps it in only if something differs. An invalid
// state leaves the table and the page as they were.
void CPNetworkAnalysisScriptablePlugin::onConnectedDeviceListUpdate(
    TKXVector<DConnTRVACMTypes::CConnectedDeviceList> const& list, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onConnectedDeviceListUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_NA ConnectedDeviceList is invalid.");
    return;
  }
  // Starts empty, so a device the list no longer names loses its row: a list with 1 and 2 removes
  // 3. If 3 comes back later, it starts from default values and the error below is traced.
  CDeviceMap devices;
  for (size_t i = 0; i < list.size(); ++i) {
    DConnTRVACMTypes::CConnectedDeviceList const& entry = list[i];
    int const id = static_cast<int>(entry.device);
    SDevice device;
    int const old = mDevices.find(id);
    if (old >= 0) {
      // Copying the old row keeps signalStrength, which the device list does not carry; the other
      // fields are overwritten below.
      device = mDevices[old].second;
    } else {
      trace.sendFormattedError(
          "Vor_FK_NA Old value of devices network information not found for "
          "device id %d",
          id);
    }
    device.name = entry.operatorName;
    device.mcc = entry.nmcc;
    device.mnc = entry.nmnc;
    device.registerState = registerStateOf(entry, trace);
    device.transmissionMode = static_cast<int>(entry.deviceNetwork);
    // False means the id already has a row from an earlier entry of this same list; the rest of
    // the list is still read.
    if (!devices.insert(id, device)) {
      trace.sendFormattedWarning("Vor_FK_NA Device %d is specified more than once in CDL", id);
    }
  }
  // A repeated list with the same content ends here, so the page is not called for nothing.
  if (devices == mDevices) return;
  // Must precede the notification, which builds its objects from mDevices.
  mDevices = devices;
  // Kept as the last step, since the page script it runs may end the plugin.
  onDevicesNetworkInformationUpdated();
}

// An invalid attribute is not ignored as in the list handler: it sets the strength to -1, so the
// page does not go on showing an old number of bars.
void CPNetworkAnalysisScriptablePlugin::onSignalStrengthUpdate(unsigned char value,
                                                               XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onSignalStrengthUpdate));
  // The row can be missing, because a device list without the telematics unit removes it. The
  // value is then dropped, not kept for later.
  int const index = mDevices.find(kTelematicsUnit);
  if (index < 0) {
    trace.sendFormattedError("Vor_FK_NA TCB was not found in devices network information map");
  } else {
    int bars = -1;
    if (state == XPB::DATA_STATE_VALID) {
      bars = signalBars(value);
      trace.sendFormattedMessage(
          "Vor_FK_NA SignalStrength attribute value is %u, value in bars is %d",
          static_cast<unsigned int>(value), bars);
    } else {
      trace.sendFormattedWarning("Vor_FK_NA Signal strength attribute is invalid");
    }
    mDevices[index].second.signalStrength = bars;
  }
  // Runs for each update, without the comparison made for device lists, so the same strength sent
  // twice notifies the page twice.
  onDevicesNetworkInformationUpdated();
}

// Registers the callback first and then calls it with the present table, so the page needs no
// separate read to get its starting value.
int CPNetworkAnalysisScriptablePlugin::addNotificationOnDevicesNetworkInformationUpdate(
    CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(addNotificationOnDevicesNetworkInformationUpdate));
  if (callback.isNull()) {
    trace.sendFormattedWarning("Vor_FK_NA Callback can't be null");
    return -1;
  }
  // Counts up from 0, so the first handle is 1. Numbers are not given out again after a removal,
  // so an old handle cannot remove a newer callback. A null callback returns above and uses none.
  int const handle = ++mLastHandle;
  if (!mCallbacks.insert(handle, callback)) {
    trace.sendFormattedError("Vor_FK_NA Callback with handle %d already registered", handle);
    return -1;
  }
  trace.sendFormattedMessage("Vor_FK_NA Callback %p added",
                             static_cast<void*>(callback.getNPObject()));
  // The handle is a copy: the call may end the plugin.
  if (!callback(createDevicesNetworkInformationObject()).discardResult()) {
    trace.sendFormattedWarning("Vor_FK_NA Callback call failed");
  }
  return handle;
}

// An unknown handle, or one already removed, is traced and changes nothing.
void CPNetworkAnalysisScriptablePlugin::removeNotificationOnDevicesNetworkInformationUpdate(
    int handle) {
  CKXTraceScope trace(KX_SCOPE(removeNotificationOnDevicesNetworkInformationUpdate));
  int const index = mCallbacks.find(handle);
  if (index < 0) {
    trace.sendFormattedWarning("Vor_FK_NA Callback handle %d is invalid", handle);
    return;
  }
  // The index is used at once, with no change to the list since find().
  mCallbacks.erase(index);
  trace.sendFormattedMessage("Vor_FK_NA Callback with handle %d was successfully removed", handle);
}
