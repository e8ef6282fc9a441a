/*
 * Builds the scriptable object a page embeds for the head unit's EFI functions and decides how
 * script calls enter it. The constructor subscribes to the vehicle, CAB, log-out and profile
 * proxies, creates the script properties and registers the script methods; most of those come from
 * a table in which each row describes one EFI function with its inputs and results. Every script
 * call then passes through invoke, which fills in a null callback where a page gave no arguments.
 * The requests the table methods cause are sent and answered in
 * CPQuorinEfiScriptablePluginCalls.cpp, through maps that live in this object.
 */
#include "plugins/EFI/CPQuorinEfiScriptablePlugin.h"

#include "common/FixedPaths/FixedPaths.h"
#include "plugins/EFI/EFITraceScopes.h"

#define KX_TRACE_PATH online_Fennick_EFI_CPQuorinEfiScriptablePlugin

// The scopes are defined here for the whole class, including the methods implemented in
// CPQuorinEfiScriptablePluginCalls.cpp. A method that traces under a new KX_SCOPE name needs that
// name in this list too.
KX_DEFINE_TRACE_SCOPES(
    KX_TRACE_PATH, constructor, destructor, responseCall, setCABEFIFunctionCallData,
    getRSELockState, getHandBrakeLightStatus, getShowTimeDate, getSplitScreenState, getName,
    setName, requestCABEFIFunction, onResponseEfiFunctionSyncCall, onCabXPBRequestFailed,
    processEfiResponse, startFileDownload, addNotificationOnKmlOverlaySummaryUpdate,
    removeNotificationOnKmlOverlaySummaryUpdate, setDownloadID, onAttrCabFileTransferStatusUpdate,
    onKMLOverlaySummaryUpdated, onKmlAppearanceUpdate, onKmlMapModeUpdate, onKmlViewEnabledUpdate,
    getSystemInformation, onLoggedAsUpdate, onHandBrakeUpdate, onParkingBrakeUpdate,
    piaUploadHeader, responseStartCabAgent, onExtCabXPBRequestFailed, onAttrCabAgentStatusUpdate,
    onPIAUploadProfileStateUpdate, onPIADownloadProfileStateUpdate, onResponseUssoLogOut,
    onUssoXPBRequestFailed, ussoLogOut, ussoLogOutSendResult);

// The MIME type is what a page puts into its embed or object element to get an instance of this
// class, so changing it breaks existing pages.
FENNICK_REGISTER_PLUGIN(CPQuorinEfiScriptablePlugin, "application/quorin-efi-plugin", true);

char const* const CPQuorinEfiScriptablePlugin::sECUVersionFilePath = FixedPaths::ECU_VERSION_FILE;
// The texts from here to kmlOverlaySummary are property names as scripts read them. They are part
// of the interface to the pages, unlike the C++ names of the constants.
char const* const CPQuorinEfiScriptablePlugin::sMapControlAppearanceStatus =
    "kmlMapControlAppearanceStatus";
char const* const CPQuorinEfiScriptablePlugin::sMapControlMapModeStatus =
    "kmlMapControlMapModeStatus";
char const* const CPQuorinEfiScriptablePlugin::sMapControlViewEnableStatus =
    "kmlMapControlViewEnableStatus";
char const* const CPQuorinEfiScriptablePlugin::sLoggedAs = "LoggedAs";
char const* const CPQuorinEfiScriptablePlugin::sHandBrake = "HandBrake";
char const* const CPQuorinEfiScriptablePlugin::sParkingBrake = "ParkingBrake";
char const* const CPQuorinEfiScriptablePlugin::sKmlOverlaySummary = "kmlOverlaySummary";

// The members are initialised in the order the header declares them, which the file download
// parser relies on: it is built from the URL handler before it. The sequence numbers start at -1
// and the current CAB id at 0xFFFF, the values that mean no response is being handled. The body
// subscribes first and registers script methods last; a handler bound here can therefore count on
// every map being constructed.
CPQuorinEfiScriptablePlugin::CPQuorinEfiScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPQuorinEfiScriptablePlugin",
                                   CKXVersion(1, 4, 0)),
      mCurrentSequenceNr(-1),
      mFileDownloadURLHandler("startFileDownload", "Navi", "FileDownload"),
      mFileDownloadResponseParser(*this, mFileDownloadURLHandler),
      mCurrentCabId(0xFFFF),
      mLastKmlNotificationHandle(0),
      mUssoLogOutSequenceNr(-1),
      mTeleAppCABInvoker(instance, *this),
      mCABInvoker(instance, *this),
      mBpcPluginContollerInvoker(instance, *this),
      mFennickInvoker(instance, *this),
      mUssoInvoker(instance, *this),
      mPiaOnlineProfileControlInvoker(instance, *this) {
  typedef CPQuorinEfiScriptablePlugin C;
  CKXTraceScope trace(KX_SCOPE(constructor));
  trace.sendFormattedMessage("Vor_FK_EFI Constructor address: %p", static_cast<void*>(this));

  // These four attributes are registered without a handler. A page asks for their values through
  // getRSELockState, getHandBrakeLightStatus, getShowTimeDate and getSplitScreenState instead of
  // being told about changes through a property.
  mFennickInvoker.registerAttribute(DConnTRVFennick::UPD_ID_RseLockState);
  mFennickInvoker.registerAttribute(DConnTRVFennick::UPD_ID_HandBrakeLight);
  mFennickInvoker.registerAttribute(DConnTRVFennick::UPD_ID_ShowTimeDate);
  mFennickInvoker.registerAttribute(DConnTRVFennick::UPD_ID_SplitScreenState);

  CObjectWrapper const null;
  // From here each handler is bound next to the property it feeds, and the property is created as
  // null at once. A page can thus read, for example, HandBrake before the vehicle has reported
  // anything and gets null, not a made-up state.
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onKmlAppearanceUpdate>(&C::onKmlAppearanceUpdate);
  setProperty(sMapControlAppearanceStatus, null);
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onKmlMapModeUpdate>(&C::onKmlMapModeUpdate);
  setProperty(sMapControlMapModeStatus, null);
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onKmlViewEnabledUpdate>(&C::onKmlViewEnabledUpdate);
  setProperty(sMapControlViewEnableStatus, null);
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onLoggedAsUpdate>(&C::onLoggedAsUpdate);
  setProperty(sLoggedAs, null);
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onHandBrakeUpdate>(&C::onHandBrakeUpdate);
  setProperty(sHandBrake, null);
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onParkingBrakeUpdate>(&C::onParkingBrakeUpdate);
  setProperty(sParkingBrake, null);
  // All EFI functions answer through this one handler. It tells them apart by the client sequence
  // number of the request and not by the function, so a new row in the function table needs no
  // further handler.
  mTeleAppCABInvoker.on<&CDTeleAppCABXPBProxy::responseEfiFunctionSyncCall>(
      &C::onResponseEfiFunctionSyncCall);
  mTeleAppCABInvoker.on<&CDTeleAppCABXPBProxy::onAttr_MC_KML_OverlaySummaryUpdate>(
      &C::onKMLOverlaySummaryUpdated);
  setProperty(sKmlOverlaySummary, null);
  // Failures of any request on this proxy arrive in one method, with the index of the request that
  // failed. The handler has to look at that index before it treats the failure as that of an EFI
  // call.
  mTeleAppCABInvoker.registerAllRequestMethodsFailed(&C::onCabXPBRequestFailed);
  mCABInvoker.on<&CDConnQLMCABXPBProxy::onAttrCabFileTransferStatusUpdate>(
      &C::onAttrCabFileTransferStatusUpdate);
  mCABInvoker.on<&CDConnQLMCABXPBProxy::responseStartCabAgent>(&C::responseStartCabAgent);
  mCABInvoker.on<&CDConnQLMCABXPBProxy::onAttrCabAgentStatusUpdate>(&C::onAttrCabAgentStatusUpdate);
  mCABInvoker.registerAllRequestMethodsFailed(&C::onExtCabXPBRequestFailed);
  // The answer and the failure are bound to separate methods; a log-out needs both, because a
  // failed request brings no responseLogOut and the page's callback would stay unanswered.
  mUssoInvoker.on<&CSPUssoXPBProxy::responseLogOut>(&C::onResponseUssoLogOut);
  mUssoInvoker.registerAllRequestMethodsFailed(&C::onUssoXPBRequestFailed);
  mPiaOnlineProfileControlInvoker
      .on<&CDCARQLMPiaOnlineProfileControlXPBProxy::onPIAUploadProfileStateUpdate>(
          &C::onPIAUploadProfileStateUpdate);
  mPiaOnlineProfileControlInvoker
      .on<&CDCARQLMPiaOnlineProfileControlXPBProxy::onPIADownloadProfileStateUpdate>(
          &C::onPIADownloadProfileStateUpdate);

  registerFunctionTable();

  // Two C++ methods share one script name. They differ in the int appCode that stands before the
  // progress callback, so the progress callback is the fourth argument without an application code
  // and the fifth with one.
  registerScriptableMethod("startFileDownload", &C::startFileDownloadWithoutAppCode);
  registerScriptableMethod("startFileDownload", &C::startFileDownloadWithAppCode);
  registerScriptableMethod("getRSELockState", &C::getRSELockState);
  registerScriptableMethod("getHandBrakeLightStatus", &C::getHandBrakeLightStatus);
  registerScriptableMethod("getShowTimeDate", &C::getShowTimeDate);
  registerScriptableMethod("setName", &C::setName);
  registerScriptableMethod("getName", &C::getName);
  registerScriptableMethod("addNotificationOnKmlOverlaySummaryUpdate",
                           &C::addNotificationOnKmlOverlaySummaryUpdate);
  registerScriptableMethod("removeNotificationOnKmlOverlaySummaryUpdate",
                           &C::removeNotificationOnKmlOverlaySummaryUpdate);
  registerScriptableMethod("getSplitScreenState", &C::getSplitScreenState);
  registerScriptableMethod("getSystemInformation", &C::getSystemInformation);
  registerScriptableMethod("piaUploadHeader", &C::piaUploadHeader);
  registerScriptableMethod("ussoLogOut", &C::ussoLogOut);
  trace.sendFormattedMessage("Vor_FK_EFI Constructor completed.");
}

// Each row gives the script name, the response name, the EFI namespace and the EFI function, then
// adds parameters to the wrapper it gets back. Take getCruisingRange: the page calls it with a
// callback, the request names Navi and GetCruisingRange, and the results Range and Unit reach the
// callback as data.range and data.unit. The response name, here responseGetCruisingRange, matters
// when the callback is null or its call fails: it is then passed to the page's EFIresponse
// function.
void CPQuorinEfiScriptablePlugin::registerFunctionTable() {
  registerCABEFIScriptableMethod("deleteVINRN", "responseDeleteVINRN", "CookieMgr", "DeleteVinrn");
  registerCABEFIScriptableMethod("doVehicleAuth", "responseDoVehicleAuth", "TeleDiagnose",
                                 "DoVehicleAuth")
      .addInputParameter<int>("Level");
  registerCABEFIScriptableMethod("startTeleserviceCall", "responseStartTeleserviceCall",
                                 "TeleDiagnose", "StartTeleservicesCall")
      .addInputParameter<CKXString>("CallID");
  registerCABEFIScriptableMethod("getVersion", "responseGetVersion", "Browser", "GetVers")
      .addResultParameter<CKXString>("Vers", "version");
  registerCABEFIScriptableMethod("getUserAgent", "responseGetUserAgent", "Browser", "GetUserAgent")
      .addResultParameter<CKXString>("UA", "useragent");
  registerCABEFIScriptableMethod("doUSSOauth", "responseDoUSSOauth", "Usso", "DoUssoAuth")
      .addInputParameter<int>("Type");
  registerCABEFIScriptableMethod("doProvisioning", "responseDoProvisioning", "Prov",
                                 "DoProvisioning");
  registerCABEFIScriptableMethod("getArrivalTime", "responseGetArrivalTime", "Navi",
                                 "GetArrivalTime")
      .addResultParameter<int>("Time", "arrTime");
  registerCABEFIScriptableMethod("getCruisingRange", "responseGetCruisingRange", "Navi",
                                 "GetCruisingRange")
      .addResultParameter<int>("Range", "range")
      .addResultParameter<int>("Unit", "unit");
  registerCABEFIScriptableMethod("getDestWGS84", "responseGetDestWGS84", "Navi", "GetDestWGS84")
      .addResultParameter<int>("Long", "destLong")
      .addResultParameter<int>("Lat", "destLat")
      .addResultParameter<CKXString>("Descr", "destDescr");
  registerCABEFIScriptableMethod("getDistanceToDestination", "responseGetDistanceToDestination",
                                 "Navi", "GetDistanceToDestination")
      .addResultParameter<int>("Distance", "destDistance")
      .addResultParameter<int>("Unit", "unit");
  registerCABEFIScriptableMethod("getDrivingDirection", "responseGetDrivingDirection", "Navi",
                                 "GetDrivingDirection")
      .addResultParameter<CKXString>("Direction", "driveDirection")
      .addResultParameter<int>("Long", "posLong")
      .addResultParameter<int>("Lat", "posLat");
  registerCABEFIScriptableMethod("getPosAdr", "responseGetPosAdr", "Navi", "GetPosAdr")
      .addResultParameter<CKXString>("Country", "country")
      .addResultParameter<CKXString>("Town", "town")
      .addResultParameter<CKXString>("Street", "street")
      .addResultParameter<CKXString>("Nr", "number")
      .addResultParameter<CKXString>("Cross", "crossing");
  registerCABEFIScriptableMethod("getPosWGS84", "responseGetPosWGS84", "Navi", "GetPosWgs84")
      .addResultParameter<int>("Long", "posLong")
      .addResultParameter<int>("Lat", "posLat");
  // Inputs follow the callback in the order they are added, and here the longitude comes before
  // the latitude. Both are plain ints, so swapping the rows would go unnoticed by the type check
  // and send another destination.
  registerCABEFIScriptableMethod("setDestWGS84", "responseSetDestWGS84", "Navi", "SetDestWgs84")
      .addInputParameter<int>("Long")
      .addInputParameter<int>("Lat")
      .addInputParameter<CKXString>("Descr")
      .addInputParameter<int>("Source", "3");
  registerCABEFIScriptableMethod("getJourneyComputerData", "responseGetJourneyComputerData",
                                 "Kombi", "GetJourneyComputerData")
      .addResultParameter<CKXString>("Departure", "departure")
      .addResultParameter<int>("Duration", "duration")
      .addResultParameter<int>("Covered", "journeyDistance")
      .addResultParameter<CKXString>("Speed", "avgSpeed")
      .addResultParameter<CKXString>("Consumption", "avgConsumption");
  registerCABEFIScriptableMethod("getCarSettings", "responseGetCarSettings", "Car",
                                 "GetCarSettings")
      .addResultParameter<CKXString>("Settings", "settings");
  registerCABEFIScriptableMethod("getCarStatus", "responseGetCarStatus", "Car", "GetCarStatus")
      .addResultParameter<bool>("Status", "status");
  registerCABEFIScriptableMethod("getFuelType", "responseGetFuelType", "Car", "GetFuelType")
      .addResultParameter<int>("Type", "fueltype");
  // The left-hand names belong to the individual EFI function and are not uniform: this one uses
  // Units where getCruisingRange uses Unit. The right-hand names even this out, and pages read
  // data.unit in both cases.
  registerCABEFIScriptableMethod("getKilometerStatus", "responseGetKilometerStatus", "Car",
                                 "GetKilometerStatus")
      .addResultParameter<int>("Kilometers", "totalDistance")
      .addResultParameter<int>("Units", "unit");
  registerCABEFIScriptableMethod("startGAV", "responseStartGAV", "Browser", "StartGAV")
      .addInputParameter<CKXString>("URL");
  registerCABEFIScriptableMethod("getCoDriver", "responseGetCoDriver", "Car", "GetCodriver")
      .addResultParameter<CKXString>("CoDriver", "codriver");
  registerCABEFIScriptableMethod("getRadioStation", "responseGetRadioStation", "Amfm",
                                 "GetRadioStation")
      .addResultParameter<CKXString>("ID", "id")
      .addResultParameter<CKXString>("Band", "band")
      .addResultParameter<CKXString>("Frequency", "frequency")
      .addResultParameter<CKXString>("Name", "stationName")
      .addResultParameter<CKXString>("RadioTextPlus", "radioTextPlus");
  registerCABEFIScriptableMethod("getTVStation", "responseGetTVStation", "Tv", "GetTVStation")
      .addResultParameter<CKXString>("Station", "TVstation");
  registerCABEFIScriptableMethod("getPhoneStatus", "responseGetPhoneStatus", "Bluetooth",
                                 "GetPhoneStatus")
      .addResultParameter<int>("Phone", "phone")
      .addResultParameter<CKXString>("BTName", "BTname");
  registerCABEFIScriptableMethod("piaExport", "responsePiaExport", "Pia", "PIAExport")
      .addInputParameter<CKXString>("PIAIDListStream")
      .addInputParameter<CKXString>("PIAIDListFlag")
      .addInputParameter<CKXString>("PIAUploadProfileURL");
  registerCABEFIScriptableMethod("piaImport", "responsePiaImport", "Pia", "PIAImport")
      .addInputParameter<CKXString>("PIADownloadProfileURL");
  registerCABEFIScriptableMethod("naviTripImport", "responseNaviTripImport", "Navi",
                                 "NaviTripImport")
      .addInputParameter<CKXString>("NAVITripImportURL")
      .addInputParameter<CKXString>("Description")
      .addInputParameter<int>("FileSize");
  // The only row with both inputs and results. The path is typed as CVardelloSandboxPath and not
  // as a string, the same type that startFileDownload uses to check a page's local path and to
  // turn it into the real one.
  registerCABEFIScriptableMethod("kmlImport", "responseKmlImport", "Navi", "KmlImport")
      .addInputParameter<CVardelloSandboxPath>("path")
      .addInputParameter<int>("TripPOIIMPID")
      .addResultParameter<int>("IEHandle", "IEHandle")
      .addResultParameter<bool>("status", "status");
  registerCABEFIScriptableMethod("kmlAction", "responseKmlAction", "Navi", "MC_KML_Action")
      .addInputParameter<int>("KML_Action")
      .addInputParameter<int>("KML_SessionID")
      .addInputParameter<int>("OverlayID")
      .addInputParameter<int>("DisplayLayer")
      .addInputParameter<int>("KML_Type");
  // Here and in kmlShowLocation the overlay comes before the session, whereas kmlAction takes the
  // session before the overlay. All of these are ints, so the order has to be checked by hand when
  // a row is changed.
  registerCABEFIScriptableMethod("kmlHighlightLocation", "responseKmlHighlightLocation", "Navi",
                                 "MC_HighlightLocation")
      .addInputParameter<int>("OverlayID")
      .addInputParameter<int>("KML_SessionID")
      .addInputParameter<CKXString>("KML_POIID");
  registerCABEFIScriptableMethod("kmlDeleteImportedFiles", "responseKmlDeleteImportedFiles", "Navi",
                                 "NAV_Delete_Imported_KML_Files")
      .addInputParameter<int>("ListSize")
      .addInputParameter<CKXString>("SessionIDList");
  registerCABEFIScriptableMethod("kmlShowLocation", "responseKmlShowLocation", "Navi",
                                 "MC_ShowLocation")
      .addInputParameter<int>("OverlayID")
      .addInputParameter<int>("KML_SessionID")
      .addInputParameter<CKXString>("KML_POIID");
  // This and the next two functions have no result parameters, so their response carries no new
  // state. The state itself is reported on the vehicle bus and shows up in the matching
  // kmlMapControl status property.
  registerCABEFIScriptableMethod("kmlSetMapControlAppearance", "responseKmlSetMapControlAppearance",
                                 "Navi", "KMLSetMapControlAppearance")
      .addInputParameter<int>("Appearance");
  registerCABEFIScriptableMethod("kmlSetMapControlMapMode", "responseKmlSetMapControlMapMode",
                                 "Navi", "KMLSetMapControlMapMode")
      .addInputParameter<int>("StateValue");
  registerCABEFIScriptableMethod("kmlSetMapControlViewEnable", "responseKmlSetMapControlViewEnable",
                                 "Navi", "KMLSetMapControlViewEnable")
      .addInputParameter<bool>("ViewOnOff");
  registerCABEFIScriptableMethod("handleSplitScreen", "responseHandleSplitScreen", "Hmi",
                                 "HandleSplitScreen")
      .addInputParameter<bool>("SSEnabled")
      .addInputParameter<int>("SSMode");
}

// Drops the pending EFI calls and the progress callbacks while all members still exist; the
// remaining maps go with their own destructors. Calls that are still pending are not answered: the
// page's callbacks are released without being called.
CPQuorinEfiScriptablePlugin::~CPQuorinEfiScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_EFI Destructor address: %p", static_cast<void*>(this));
  mCABEFIFunctionCallData.clear();
  mDownloadProgressCallbacks.clear();
  trace.sendFormattedMessage("Vor_FK_EFI Destructor completed");
}

// Creates the wrapper that serves one table row and hands it to the framework under its script
// name. The wrapper receives this object as its function caller, which is how its requests get to
// requestCABEFIFunction.
CPCABEFIMethodWrapper& CPQuorinEfiScriptablePlugin::registerCABEFIScriptableMethod(
    CKXString const& jsName, CKXString const& responseName, CKXString const& efiNamespace,
    CKXString const& efiFunction) {
  CPCABEFIMethodWrapper* wrapper = new CPCABEFIMethodWrapper(
      getInstance(), *this, jsName, responseName, efiNamespace, efiFunction);
  registerScriptableMethodWrapper(jsName.c_str(), wrapper);
  // The caller adds parameters to the wrapper after it has been registered, so the registered
  // object must be this very one and has to stay at its address.
  return *wrapper;
}

// Gives the framework at least one argument for methods that expect a callback. A page may write
// deleteVINRN() and is served as if it had written deleteVINRN(null), which leads the answer to
// the page's EFIresponse function. Calls with arguments pass unchanged, and so do the getters
// listed below, which take none.
bool CPQuorinEfiScriptablePlugin::invoke(NPIdentifier name, NPVariant const* args, uint32_t argc,
                                         NPVariant* result) {
  if (argc > 0) {
    return CScriptableObjectBase::invoke(name, args, argc, result);
  }
  CPlugin const* plugin = getInstance().getPlugin();
  if (plugin != nullptr) {
    // A new script method without parameters must be added to this list, or a plain call of it
    // arrives with one null argument too many. The list has to agree with the methods registered
    // in the constructor.
    for (char const* getter : {"getName", "getRSELockState", "getHandBrakeLightStatus",
                               "getShowTimeDate", "getSplitScreenState", "getSystemInformation"}) {
      // NPAPI identifiers are unique for a given name, so comparing the handles is enough and no
      // string has to be fetched for the name being called.
      if (plugin->getIdentifier(getter) == name) {
        return CScriptableObjectBase::invoke(name, args, 0, result);
      }
    }
  }
  // The argument lives on the stack and is passed as an array of one element, which is enough
  // because it is needed only while the call runs. This is also the path taken for a getter when
  // the instance has no plugin left to resolve names.
  NPVariant null;
  NULL_TO_NPVARIANT(null);
  return CScriptableObjectBase::invoke(name, &null, 1, result);
}

void CPQuorinEfiScriptablePlugin::setName(CKXString const& name) {
  CKXTraceScope trace(KX_SCOPE(setName));
  mName = name;
  trace.sendFormattedMessage("Vor_FK_EFI setName: New instance name is '%s'", mName.c_str());
}

CKXString CPQuorinEfiScriptablePlugin::getName() const {
  CKXTraceScope trace(KX_SCOPE(getName));
  trace.sendFormattedMessage("Vor_FK_EFI getName: Instance name is '%s'", mName.c_str());
  return mName;
}
