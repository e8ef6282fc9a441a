/*
 * Gives page scripts the vehicle's provisioning state, browser configuration and available online
 * services. Two invokers bring bus attributes to handlers here, which turn them into script values
 * and set them as properties; in the other direction, a page can request a provisioning task or
 * read the configuration. Only the last provisioning attempt is kept in this object, to detect
 * changes, while configuration parameters are fetched when asked for. Setting a property or firing
 * a notification can run page code that ends the plugin, so handlers finish with their members
 * first or check the instance afterwards.
 */
#include "plugins/ProvisioningPlugin/CPProvisioningScriptablePlugin.h"

#include "interfaces/vehicle/DCDataComTypesImpl.h"
#include "interfaces/vehicle/DConnTRVProvDataModule.h"

#define KX_TRACE_PATH online_Fennick_ProvisioningPlugin_CPProvisioningScriptablePlugin

// The names are those the methods below pass to KX_SCOPE. A method that gets a trace scope of its
// own needs its name here as well.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, requestProvisioningControl,
                       requestProvDataModuleFailed, getBrowserProvisioning, getConfigParamValue,
                       fillIntPropertyFromConfigParam, onProvisioningAttemptStateUpdate,
                       onPortalAccessDataSetsUpdate, onConfigParamsUpdate,
                       responsePortalAccessEntryAll, onNetworkApplicationStateUpdate,
                       onAvailableTelematicServicesUpdate, onAvailableTeleServicesUpdate);

char const kProvisioningPluginMimeType[] = "application/x-trv-provisioningplugin";

FENNICK_REGISTER_PLUGIN(CPProvisioningScriptablePlugin, kProvisioningPluginMimeType, false);

namespace {

namespace Types = DConnTRVProvisioningTypes;

// The 32 online functions of NetworkApplicationState, in field order.
char const* const kNetworkApplicationNames[32] = {"OnlinePiaExportAvailability",
                                                  "OnlinePiaImportAvailability",
                                                  "OnlineTripImportAvailability",
                                                  "OnlineTripExportAvailability",
                                                  "OnlineMyPoiDownloadAvailability",
                                                  "OnlinePoiEnrichmentAvailability",
                                                  "OnlineRouteInfoAvailability",
                                                  "OnlineCountryInformationAvailability",
                                                  "OnlineId3TagUpdateAvailability",
                                                  "OnlineActivateEmailLoginAvailability",
                                                  "OnlineStartWebClientAvailability",
                                                  "OnlineContactBookEnrichmentAvailability",
                                                  "OnlineTrafficCameraAvailability",
                                                  "OnlineActivateCbUpdateLoginAvailability",
                                                  "OnlineEmailCompleteViewAvailability",
                                                  "OnlinePoiOnlineSearchAvailability",
                                                  "PicturesOnDestination",
                                                  "WeatherInMap",
                                                  "HybridNavi",
                                                  "NavigateToMeetingLocation",
                                                  "OnlineChangeServicePartner",
                                                  "VardelloAvailability",
                                                  "IntermodalInformation",
                                                  "IntermodalRouting",
                                                  "NavigateToContact",
                                                  "FuelPriceInformation",
                                                  "LearningADAS",
                                                  "NAVIUpdateSettings",
                                                  "LinkwayStore",
                                                  "Button_30",
                                                  "Button_31",
                                                  "Button_32"};

// Pages use these names literally, including the mixed capitalisation, so changing one breaks
// them. The property "dataState" follows its own attribute; the member "dataState" inside
// "UpdateTRVServices" comes from the provisioning attempt instead.
char const kUpdateState[] = "updateState";
char const kDataState[] = "dataState";
char const kLastProvisioningDate[] = "LastProvisioningDate";
char const kUpdateTRVServices[] = "UpdateTRVServices";
char const kNetworkApplicationState[] = "NetworkApplicationState";
char const kAvailableTelematicServices[] = "AvailableTelematicServices";
char const kAvailableTeleServices[] = "AvailableTeleServices";

// The id by which requestProvDataModuleFailed recognises a failed provisioning request.
unsigned int const kProvisioningControlRequest =
    DConnTRVProvDataModule::UPD_ID_requestProvisioningControl;

}  // namespace

// Connects page method names to methods and bus updates to handlers, then gives all seven
// properties a null value, so that a page finds them before the first update arrives.
// mAttemptReceived starts false, which makes the first valid attempt count as a change whatever it
// contains.
CPProvisioningScriptablePlugin::CPProvisioningScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPProvisioningScriptablePlugin",
                                   CKXVersion(1, 3, 0)),
      mProvInvoker(instance, *this),
      mAttemptReceived(false),
      mFennickInvoker(instance, *this) {
  registerScriptableMethod("addNotificationOnUpdateStateUpdate",
                           &CPProvisioningScriptablePlugin::addNotificationOnUpdateStateUpdate);
  registerScriptableMethod("addNotificationOnDataStateUpdate",
                           &CPProvisioningScriptablePlugin::addNotificationOnDataStateUpdate);
  registerScriptableMethod("removeNotificationOnUpdateStateUpdate",
                           &CPProvisioningScriptablePlugin::removeNotificationOnUpdateStateUpdate);
  registerScriptableMethod("removeNotificationOnDataStateUpdate",
                           &CPProvisioningScriptablePlugin::removeNotificationOnDataStateUpdate);
  registerScriptableMethod("requestProvisioningControl",
                           &CPProvisioningScriptablePlugin::requestProvisioningControl);
  registerScriptableMethod("getBrowserProvisioning",
                           &CPProvisioningScriptablePlugin::getBrowserProvisioning);

  mProvInvoker.on<&CDConnTRVProvDataModuleXPBProxy::onProvisioningAttemptStateUpdate>(
      &CPProvisioningScriptablePlugin::onProvisioningAttemptStateUpdate);
  mProvInvoker.on<&CDConnTRVProvDataModuleXPBProxy::onPortalAccessDataSetsUpdate>(
      &CPProvisioningScriptablePlugin::onPortalAccessDataSetsUpdate);
  mProvInvoker.on<&CDConnTRVProvDataModuleXPBProxy::onConfigParamsUpdate>(
      &CPProvisioningScriptablePlugin::onConfigParamsUpdate);
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onNetworkApplicationStateUpdate>(
      &CPProvisioningScriptablePlugin::onNetworkApplicationStateUpdate);
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onAvailableTelematicServicesUpdate>(
      &CPProvisioningScriptablePlugin::onAvailableTelematicServicesUpdate);
  // The bus attribute is called AvailableTeleXServices; the handler, the trace and the page's
  // property say AvailableTeleServices.
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onAvailableTeleXServicesUpdate>(
      &CPProvisioningScriptablePlugin::onAvailableTeleServicesUpdate);
  // One handler takes the failures of all requests on this interface and tells them apart by
  // request id.
  mProvInvoker.registerAllRequestMethodsFailed(
      &CPProvisioningScriptablePlugin::requestProvDataModuleFailed);

  setProperty(kLastProvisioningDate, CObjectWrapper());
  setProperty(kUpdateTRVServices, CObjectWrapper());
  setProperty(kNetworkApplicationState, CObjectWrapper());
  setProperty(kAvailableTelematicServices, CObjectWrapper());
  setProperty(kAvailableTeleServices, CObjectWrapper());
  // The two states follow their attributes as mapped properties do: null until a valid value,
  // the value as an integer, null again after an invalid one. Handlers of this object rather
  // than a mapping: a mapping holds a wrapper of the object, whose reference count the browser
  // sets only after this constructor has returned.
  setProperty(kUpdateState, CObjectWrapper());
  setProperty(kDataState, CObjectWrapper());
  mProvInvoker.on<&CDConnTRVProvDataModuleXPBProxy::onProvisioningUpdateStateUpdate>(
      &CPProvisioningScriptablePlugin::onProvisioningUpdateStateUpdate);
  mProvInvoker.on<&CDConnTRVProvDataModuleXPBProxy::onProvisioningDataStateUpdate>(
      &CPProvisioningScriptablePlugin::onProvisioningDataStateUpdate);
  CKXTraceScope trace(KX_SCOPE(constructor));
  trace.sendFormattedMessage("Vor_FK_PROV Constructor adress: %p completed",
                             static_cast<void*>(this));
}

// Only traces. The invokers are members and are destroyed after this body, so no handler is
// detached by hand here.
CPProvisioningScriptablePlugin::~CPProvisioningScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_PROV Destructor completed %p", static_cast<void*>(this));
}

// Looks up the browser's identifier for the property name and registers the callback with the
// general property notification. The handle returned is therefore one of that mechanism's, and
// removeNotification takes it back.
int CPProvisioningScriptablePlugin::addPropertyNotification(char const* property,
                                                            CObjectWrapper const& callback) {
  SIdentifierWrapper name;
  name.identifier = getInstance().getPlugin()->getIdentifier(property);
  return addPropertyUpdateNotification(name, callback);
}

int CPProvisioningScriptablePlugin::addNotificationOnUpdateStateUpdate(
    CObjectWrapper const& callback) {
  return addPropertyNotification(kUpdateState, callback);
}

int CPProvisioningScriptablePlugin::addNotificationOnDataStateUpdate(
    CObjectWrapper const& callback) {
  return addPropertyNotification(kDataState, callback);
}

// Passes on the handle alone. The property it was registered for plays no part, so this method and
// removeNotificationOnDataStateUpdate do the same work under two page names.
void CPProvisioningScriptablePlugin::removeNotificationOnUpdateStateUpdate(int handle) {
  removeNotification(handle);
}

void CPProvisioningScriptablePlugin::removeNotificationOnDataStateUpdate(int handle) {
  removeNotification(handle);
}

// Sends a provisioning task without waiting for it. The page gets no result: a missing connection,
// a failed send and a later failure reported to requestProvDataModuleFailed show only in the
// trace.
void CPProvisioningScriptablePlugin::requestProvisioningControl(int task) {
  CKXTraceScope trace(KX_SCOPE(requestProvisioningControl));
  trace.sendFormattedMessage("Vor_FK_PROV Calling requestProvisioningControl");
  if (!mProvInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_PROV Provisioning interface cannot be called (XPB is not connected). Function "
        "has no effect.");
    return;
  }
  // The page's integer is used directly as the enumeration's value; no translation table lies
  // between them.
  Types::eProvisioningTask const provisioningTask =
      static_cast<Types::eProvisioningTask>(static_cast<unsigned int>(task));
  // The value -1 means that the request was not sent. Any other value says only that it went out,
  // not that the task succeeded.
  if (mProvInvoker.callRequest(&CDConnTRVProvDataModuleXPBProxy::requestProvisioningControl,
                               provisioningTask) == -1) {
    trace.sendFormattedError("Vor_FK_PROV Failed sending requestProvisioningControl");
    return;
  }
  trace.sendFormattedMessage("Vor_FK_PROV requestProvisioningControl called with task: %d", task);
}

// Called for a request that failed after callRequest had accepted it. Only the id matters here, so
// the result type has no name, and failures of other requests pass without a trace.
void CPProvisioningScriptablePlugin::requestProvDataModuleFailed(unsigned int requestId,
                                                                 XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(requestProvDataModuleFailed));
  if (requestId == kProvisioningControlRequest) {
    trace.sendFormattedWarning("Vor_FK_PROV requestProvisioningControl failed");
  }
}

// Searches the list from the front, so the first entry wins if a name occurs twice. A parameter
// with an empty value counts as found. When nothing is found, value keeps what the caller put in
// it, so callers must go by the result.
bool CPProvisioningScriptablePlugin::getConfigParamValue(CConfigList const& params, char const* key,
                                                         CKXString& value) {
  CKXTraceScope trace(KX_SCOPE(getConfigParamValue));
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i].name == key) {
      value = params[i].value;
      trace.sendFormattedMessage(
          "Vor_FK_PROV getConfigParamValue: \"%s\"=\"%s\" found in "
          "ConfigParams",
          key, value.c_str());
      return true;
    }
  }
  trace.sendFormattedWarning("Vor_FK_PROV Parameter \"%s\" not found in ConfigParams", key);
  return false;
}

// Sets the member in both cases, so a page can rely on it being there: null means that the
// parameter is missing, while an empty string means that it is present without content.
void CPProvisioningScriptablePlugin::fillStringPropertyFromConfigParam(CObjectWrapper const& object,
                                                                       char const* name,
                                                                       CConfigList const& params,
                                                                       char const* key) {
  CKXString value;
  if (getConfigParamValue(params, key, value)) {
    object[name] = value;
  } else {
    object[name] = CObjectWrapper();
  }
}

// Like fillStringPropertyFromConfigParam, but for numbers: the text "30" becomes 30, an empty text
// 0, and a missing parameter or text that is no number becomes null. A page can thus tell 0 from
// unknown, but not an empty value from a real 0.
void CPProvisioningScriptablePlugin::fillIntPropertyFromConfigParam(CObjectWrapper const& object,
                                                                    char const* name,
                                                                    CConfigList const& params,
                                                                    char const* key) {
  CKXTraceScope trace(KX_SCOPE(fillIntPropertyFromConfigParam));
  CKXString text;
  if (!getConfigParamValue(params, key, text)) {
    object[name] = CObjectWrapper();
    return;
  }
  // An empty value reads as 0.
  int number = 0;
  // The emptiness test must come first: it keeps an empty text away from the conversion, so number
  // stays at 0 and no warning is traced.
  if (!text.isEmpty() && !DCDataComTypesImpl::stringToNumber(text, number)) {
    trace.sendFormattedWarning("Vor_FK_PROV \"%s\" could not be converted to integer",
                               text.c_str());
    object[name] = CObjectWrapper();
    return;
  }
  object[name] = number;
}

// Reads ConfigParams anew on each call and keeps no copy, so the result is as current as the
// attribute. Null as a whole means that the attribute has no valid value; a null member means that
// just this parameter is missing or unusable. Pages learn when to call again from the
// "UpdatePortalConfig" notification.
CObjectWrapper CPProvisioningScriptablePlugin::getBrowserProvisioning() {
  CKXTraceScope trace(KX_SCOPE(getBrowserProvisioning));
  CConfigList params;
  if (!mProvInvoker.getAttributeValue(DConnTRVProvDataModule::UPD_ID_ConfigParams, params)) {
    trace.sendFormattedWarning("Vor_FK_PROV ConfigParams value is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  fillStringPropertyFromConfigParam(result, "appListUrl", params, "browser_applist_url");
  fillStringPropertyFromConfigParam(result, "mainAppUrl", params, "browser_mainapp_url");
  fillStringPropertyFromConfigParam(result, "mainAppConfig", params, "browser_mainapp_config");
  fillIntPropertyFromConfigParam(result, "mainAppDefaultRetry", params, "browser_mainapp_defretry");
  fillIntPropertyFromConfigParam(result, "mainAppDefaultRetryTimeout", params,
                                 "browser_mainapp_defretry_timeout");
  fillStringPropertyFromConfigParam(result, "speedLockType", params, "browser_speedlock_type");
  // The limit reaches the page as text, unlike the two retry members above, which are integers.
  fillStringPropertyFromConfigParam(result, "speedLockVmax", params, "browser_speedlock_vmax");
  return result;
}

// Splits one bus attribute into two properties and sets each only when its own part has changed,
// so page notifications do not fire for a repeated attempt. An invalid update changes neither the
// properties nor the remembered attempt; the next valid one is compared with the last valid one.
void CPProvisioningScriptablePlugin::onProvisioningAttemptStateUpdate(
    Types::TProvisioningAttempt const& attempt, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onProvisioningAttemptStateUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_PROV ProvisioningAttemptState attribute is invalid");
    return;
  }
  int const result = static_cast<int>(attempt.attemptResult);
  int const dataState = static_cast<int>(attempt.provDataState);
  int const trigger = static_cast<int>(attempt.otaTrigger);
  CKXString const time = attempt.lastSuccessfulAttemptTime;
  trace.sendFormattedMessage(
      "Vor_FK_PROV onProvisioningAttemptStateUpdate: AttemptResult=%d, ProvDataState=%d, "
      "OTA_Trigger=%d, LastSuccessfulAttemptTime=\"%s\"",
      result, dataState, trigger, time.c_str());
  // Both changes are decided against the previous attempt, which is replaced before the page
  // hears of them: its notifications may call the plugin again or end it.
  bool const servicesChanged = !mAttemptReceived ||
                               result != static_cast<int>(mLastAttempt.attemptResult) ||
                               dataState != static_cast<int>(mLastAttempt.provDataState) ||
                               trigger != static_cast<int>(mLastAttempt.otaTrigger);
  bool const timeChanged = !mAttemptReceived || time != mLastAttempt.lastSuccessfulAttemptTime;
  mLastAttempt = attempt;
  mAttemptReceived = true;

  // A local copy of the proxy, because it is asked after setProperty, when this object may already
  // be gone and getInstance could no longer be called.
  CPluginInstanceProxy const instance(getInstance());
  if (servicesChanged) {
    trace.sendFormattedMessage(
        "Vor_FK_PROV onProvisioningAttemptStateUpdate: Updating ProvisioningAttemptState "
        "property");
    CObjectWrapper services = createJSReturnObject();
    // Enumerations reach the page unsigned.
    services["updateResult"] = static_cast<unsigned int>(attempt.attemptResult);
    services["dataState"] = static_cast<unsigned int>(attempt.provDataState);
    services["trigger"] = static_cast<unsigned int>(attempt.otaTrigger);
    setProperty(kUpdateTRVServices, services);
    // A notification of the first property may have ended the plugin. The second setProperty is a
    // call on this object, so it must not be reached then.
    if (!instance.isValid()) return;
  } else {
    trace.sendFormattedMessage(
        "Vor_FK_PROV onProvisioningAttemptStateUpdate: AttemptResult, ProvDataState and "
        "OTA_Trigger has not been changed");
  }
  // The decision lies in a local variable, so it still holds if a notification above has led to
  // another update of mLastAttempt.
  if (timeChanged) {
    trace.sendFormattedMessage(
        "Vor_FK_PROV onProvisioningAttemptStateUpdate: Updating lastProvisioningDate property");
    setProperty(kLastProvisioningDate, time);
  } else {
    trace.sendFormattedMessage(
        "Vor_FK_PROV onProvisioningAttemptStateUpdate: LastSuccessfulAttemptTime has not been "
        "changed");
  }
}

// The value counts only with a valid state; otherwise the page sees null instead of an outdated
// value. This differs from the attempt and service handlers, which keep the last valid value. No
// comparison is made here, so each update sets the property again.
void CPProvisioningScriptablePlugin::setStateProperty(char const* property, unsigned int value,
                                                      XPB::DataStateType state) {
  if (state == XPB::DATA_STATE_VALID) {
    setProperty(property, value);
  } else {
    setProperty(property, CObjectWrapper());
  }
}

// The enumeration is converted to unsigned here, as for the members of "UpdateTRVServices", so
// that setStateProperty can serve both state attributes.
void CPProvisioningScriptablePlugin::onProvisioningUpdateStateUpdate(
    Types::eProvisioningUpdateState value, XPB::DataStateType state) {
  setStateProperty(kUpdateState, static_cast<unsigned int>(value), state);
}

void CPProvisioningScriptablePlugin::onProvisioningDataStateUpdate(
    Types::eProvisioningDataState value, XPB::DataStateType state) {
  setStateProperty(kDataState, static_cast<unsigned int>(value), state);
}

// Tells the page that configuration has changed, with an empty object as the argument. It carries
// no data; a page fetches the browser parameters with getBrowserProvisioning.
void CPProvisioningScriptablePlugin::fireUpdatePortalConfig() {
  getCustomNotificationInvoker("UpdatePortalConfig")(createJSReturnObject());
}

// Neither the data sets nor their state are looked at, so an invalid update notifies the page as
// well. Nothing from them is stored or passed on here.
void CPProvisioningScriptablePlugin::onPortalAccessDataSetsUpdate(
    Types::MultPortalAccessDataSets const&, XPB::DataStateType) {
  CKXTraceScope trace(KX_SCOPE(onPortalAccessDataSetsUpdate));
  trace.sendFormattedMessage("Vor_FK_PROV PortalAccessDataSets updated");
  fireUpdatePortalConfig();
}

// Fires for invalid updates too, so that a page also learns when the parameters are lost;
// getBrowserProvisioning returns null while the attribute has no valid value.
void CPProvisioningScriptablePlugin::onConfigParamsUpdate(CConfigList const&, XPB::DataStateType) {
  CKXTraceScope trace(KX_SCOPE(onConfigParamsUpdate));
  trace.sendFormattedMessage("Vor_FK_PROV ConfigParams updated");
  fireUpdatePortalConfig();
}

// Translates a two-bit field that is still at its place in the byte, which is why each result has
// four cases, one per position. The field values 0, 1, 2 and 3 become 1, 2, 3 and 0. For example,
// 0x08 is the value 2 in the second field and gives 3. Zero looks the same at all four positions
// and needs one case only.
int CPProvisioningScriptablePlugin::convertNetworkApplicationState(unsigned char maskedField) {
  switch (maskedField) {
    case 0x00:
      return 1;
    case 0x01:
    case 0x04:
    case 0x10:
    case 0x40:
      return 2;
    case 0x02:
    case 0x08:
    case 0x20:
    case 0x80:
      return 3;
    case 0x03:
    case 0x0C:
    case 0x30:
    case 0xC0:
      return 0;
    default:
      // More than one field: not a masked field.
      return -1;
  }
}

// Unpacks 32 two-bit fields, four to a byte with the lowest bits first, into an object with one
// named number per online function. The whole object is built before it is set, so a page does not
// see a half-filled one. An invalid update leaves the previous object in place.
void CPProvisioningScriptablePlugin::onNetworkApplicationStateUpdate(
    DConnTRVFennick::tNetworkApplicationState const& value, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onNetworkApplicationStateUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning(
        "Vor_FK_PROV onNetworkApplicationStateUpdate: NetworkApplicationState attribute is "
        "invalid");
    return;
  }
  // Putting the bytes in button order lets the loop find a field's byte as field / 4. The order
  // must match that of kNetworkApplicationNames, otherwise states appear under the wrong names.
  unsigned char const bytes[8] = {value.Button1to4,   value.Button5to8,   value.Button9to12,
                                  value.Button13to16, value.Button17to20, value.Button21to24,
                                  value.Button25to28, value.Button29to32};
  trace.sendFormattedMessage(
      "Vor_FK_PROV onNetworkApplicationStateUpdate: Button1to4=0x%.2x, Button5to8=0x%.2x, "
      "Button9to12=0x%.2x, Button13to16=0x%.2x, Button17to20=0x%.2x, Button21to24=0x%.2x, "
      "Button25to28=0x%.2x, Button29to32=0x%.2x",
      bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
  CObjectWrapper functions = createJSReturnObject();
  // For example, field 6 is "OnlineRouteInfoAvailability": byte 6 / 4 = 1, which is Button5to8,
  // and shift 2 * (6 % 4) = 4, so the mask is 0x30. With Button5to8 at 0x20 the masked value is
  // 0x20, and the page gets 3.
  for (int field = 0; field < 32; ++field) {
    int const shift = 2 * (field % 4);
    // The field is masked but not shifted down, as convertNetworkApplicationState expects. The
    // mask covers exactly one field, so the -1 for mixed fields does not arise from this loop.
    unsigned char const masked = static_cast<unsigned char>(bytes[field / 4] & (0x03 << shift));
    functions[kNetworkApplicationNames[field]] = convertNetworkApplicationState(masked);
  }
  setProperty(kNetworkApplicationState, functions);
}

// Turns the service bytes into a list of objects with one member each and returns the same content
// as trace text. The bytes 3 and 7 with the member "serviceEnumId" give two objects holding 3 and
// 7, and the text "<[0]=3><[1]=7>". An empty input sets an empty list, which a page can tell from
// the initial null.
CKXString CPProvisioningScriptablePlugin::setServicesProperty(
    TKXVector<unsigned char> const& services, char const* member, char const* property) {
  TKXVector<CObjectWrapper> list(static_cast<int>(services.size()));
  CKXString text;
  for (size_t i = 0; i < services.size(); ++i) {
    CObjectWrapper entry = createJSReturnObject();
    // The conversion hands the page a plain integer instead of an unsigned char; the format call
    // below needs an int for %d as well.
    entry[member] = static_cast<int>(services[i]);
    list.push_back(entry);
    CKXString element;
    element.format("<[%d]=%d>", static_cast<int>(i), static_cast<int>(services[i]));
    text.append(element);
  }
  // Comes after the loop because it may run page code that ends the plugin. From here on only the
  // local text is used, and none of the members.
  setProperty(property, list);
  return text;
}

// An invalid update returns before the property is touched, so the page keeps the last valid list.
// A valid one replaces the list completely, without comparing it with the previous one.
void CPProvisioningScriptablePlugin::onAvailableTelematicServicesUpdate(
    TKXVector<unsigned char> const& services, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onAvailableTelematicServicesUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning(
        "Vor_FK_PROV onAvailableTelematicServicesUpdate: AvailableTelematicServices attribute is "
        "invalid");
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_PROV onAvailableTelematicServicesUpdate: AvailableTelematicServices.size=%d",
      static_cast<int>(services.size()));
  // The text is this call's own: safe when the page's notifications ended the plugin.
  CKXString const text =
      setServicesProperty(services, "serviceEnumId", kAvailableTelematicServices);
  trace.sendFormattedMessage("Vor_FK_PROV onAvailableTelematicServicesUpdate: %s", text.c_str());
}

// Takes the same path as onAvailableTelematicServicesUpdate, but the entries carry the member
// "serviceBitId" instead of "serviceEnumId", so page code for one list cannot read the other
// unchanged.
void CPProvisioningScriptablePlugin::onAvailableTeleServicesUpdate(
    TKXVector<unsigned char> const& services, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onAvailableTeleServicesUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning(
        "Vor_FK_PROV onAvailableTeleServicesUpdate: AvailableTeleServices attribute is invalid");
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_PROV onAvailableTeleServicesUpdate: AvailableTeleServices.size=%d",
      static_cast<int>(services.size()));
  // The text is traced only after the property is set, and it is a local value for the same reason
  // as in the handler above.
  CKXString const text = setServicesProperty(services, "serviceBitId", kAvailableTeleServices);
  trace.sendFormattedMessage("Vor_FK_PROV onAvailableTeleServicesUpdate: %s", text.c_str());
}
