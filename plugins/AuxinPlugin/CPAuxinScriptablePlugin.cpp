/*
 * Connects pages with the music service: the constructor binds the proxy's responses and updates
 * to handlers, offers the page methods by name and gives each property a first state without a
 * value. A request's callback waits in mRequests under its client sequence number; a response or
 * failure takes the record out, adds its error bit and calls the page. Connection events take
 * another path, as updates of AppEnabledMode. Since a page callback may end the object, state is
 * changed before the call and left alone after it.
 */
#include "plugins/AuxinPlugin/CPAuxinScriptablePlugin.h"

#include "platform/kx/KXOperatingSystem.h"
#include "plugins/AuxinPlugin/AuxinPluginTraceScopes.h"

#define KX_TRACE_PATH online_Fennick_AuxinPlugin_CPAuxinScriptablePlugin

// The scope names that this file passes to KX_SCOPE are listed here; a new trace scope needs its
// name added.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, Constructor, Destructor, Method, invokePropertyCallback);

// The header's extern declaration gives this constant external linkage; without it a const array
// at namespace scope would be local to this file.
char const kAuxinPluginMimeType[] = "application/x-trv-auxinplugin";

FENNICK_REGISTER_PLUGIN(CPAuxinScriptablePlugin, kAuxinPluginMimeType, false);

using namespace DMMQLMAuxiliaryInput;

// These texts are the names under which pages find the properties, so changing one breaks the
// pages that read it. The C++ side refers to the constants.
char const* const CPAuxinScriptablePlugin::sDownloadStatus = "DownloadStatus";
char const* const CPAuxinScriptablePlugin::sCurrentAudioFileInfo = "CurrentAudioFileInfo";
char const* const CPAuxinScriptablePlugin::sTrackTime = "TrackTime";
char const* const CPAuxinScriptablePlugin::sPlayerStatus = "PlayerStatus";
char const* const CPAuxinScriptablePlugin::sFingerprintStatus = "FingerprintStatus";
char const* const CPAuxinScriptablePlugin::sSkipMode = "SkipMode";
char const* const CPAuxinScriptablePlugin::sRepeatMode = "RepeatMode";
char const* const CPAuxinScriptablePlugin::sCombiListMode = "CombiListMode";
char const* const CPAuxinScriptablePlugin::sPlaybackSpeed = "PlaybackSpeed";
char const* const CPAuxinScriptablePlugin::sPlaybackMode = "PlaybackMode";
char const* const CPAuxinScriptablePlugin::sAppEnabledMode = "AppEnabledMode";

// The order of the body matters: the invoker first, then the handlers bound to it, then the page's
// methods, and last the starting values of the properties.
CPAuxinScriptablePlugin::CPAuxinScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPAuxinScriptablePlugin",
                                   CKXVersion(6, 0, 0)) {
  CKXTraceScope trace(KX_SCOPE(Constructor));
  trace.sendFormattedMessage("Vor_FK_AuxinPlugin Constructor   Adress: 0x%p",
                             static_cast<void*>(this));
  trace.sendFormattedMessage("Vor_FK_AuxinPlugin plugin_pid = %d",
                             KXOperatingSystem::getCurrentPID());
  // Gets this object twice: as the target of the handlers and as the listener for the service's
  // connection. It must exist before registerHandlers, which dereferences the pointer without a
  // check. The object owns it until the destructor.
  mInvoker = new CInvoker(instance, *this, this);
  registerHandlers();
  registerMethods();
  // The ten bus attributes and AppEnabledMode, eleven ids for the eleven property names above. A
  // new attribute needs an entry here, or its property has no starting state.
  static unsigned int const kInitialOrder[] = {
      UPD_ID_CurrentAudioFileInfo, UPD_ID_DownloadStatus,    UPD_ID_PlayerStatus, UPD_ID_TrackTime,
      APP_ENABLED_MODE_ID,         UPD_ID_FingerprintStatus, UPD_ID_SkipMode,     UPD_ID_RepeatMode,
      UPD_ID_PlaybackMode,         UPD_ID_CombiListMode,     UPD_ID_PlaybackSpeed};
  // Each property starts with an empty value, empty user data and errorCode 8 (NO_VALUE_YET), so a
  // page that reads early can tell "nothing received yet" from a real value. The first update
  // replaces this.
  for (unsigned int id : kInitialOrder) {
    setPluginPropertyValue(static_cast<int>(id), CObjectWrapper(), CPAuxinMetaInfo::NO_VALUE_YET,
                           CObjectWrapper());
  }
  trace.sendFormattedMessage("Vor_FK_AuxinPlugin Constructor completed.");
}

// Ties each proxy callback to the member that handles it: 19 responses, one failure handler and
// ten attribute updates. AppEnabledMode has no line here, because it comes from the connection
// events and not from the bus.
void CPAuxinScriptablePlugin::registerHandlers() {
  typedef CPAuxinScriptablePlugin C;
  CInvoker& invoker = *mInvoker;
  invoker.on<&Proxy::responseGetMetadata>(&C::response_GetMetadata);
  invoker.on<&Proxy::responseGetContentForDeletion>(&C::response_GetContentForDeletion);
  invoker.on<&Proxy::responseGetCacheStatus>(&C::response_GetCacheStatus);
  invoker.on<&Proxy::responseGetObject>(&C::response_GetObject);
  // Brings a result code and no payload. The waiting request is found by its sequence number and
  // not by the kind of response, so one such handler can serve many different requests.
  invoker.on<&Proxy::responseRequestResult>(&C::response_RequestResult);
  invoker.on<&Proxy::responseQueryMetadata>(&C::response_QueryMetadata);
  invoker.on<&Proxy::responseGetContentAvailability>(&C::response_GetContentAvailability);
  invoker.on<&Proxy::responseGetContentAvailability2>(&C::response_GetContentAvailability2);
  invoker.on<&Proxy::responseGetContentObjectMetadata>(&C::response_GetContentObjectMetadata);
  invoker.on<&Proxy::responseGetChannelTracklist>(&C::response_GetChannelTracklist);
  invoker.on<&Proxy::responseGetListIndex>(&C::response_GetListIndex);
  invoker.on<&Proxy::responseSetPlaylist>(&C::response_SetPlaylist);
  invoker.on<&Proxy::responseGetChannelMetadata>(&C::response_GetChannelMetadata);
  invoker.on<&Proxy::responseGetSongsPlayedinLum>(&C::response_GetSongsPlayedinLum);
  invoker.on<&Proxy::responseCheckOfflineAvailabilityOfChannels>(
      &C::response_CheckOfflineAvailabilityOfChannels);
  invoker.on<&Proxy::responseGetEntertainmentAPIVersion>(&C::response_GetEntertainmentAPIVersion);
  invoker.on<&Proxy::responseGetPlaylist>(&C::response_GetPlaylist);
  invoker.on<&Proxy::responseGetNextRandomSong>(&C::response_GetNextRandomSong);
  invoker.on<&Proxy::responseGetFingerprint>(&C::response_GetFingerprint);
  // One handler takes the failures of all request methods, which works because a failed request is
  // also answered by its sequence number alone.
  invoker.registerAllRequestMethodsFailed(&C::requestMethodFailedForAll);
  invoker.on<&Proxy::onTrackTimeUpdate>(&C::onTrackTime_Update);
  invoker.on<&Proxy::onDownloadStatusUpdate>(&C::onDownloadStatus_Update);
  invoker.on<&Proxy::onCurrentAudioFileInfoUpdate>(&C::onCurrentAudioFileInfo_Update);
  invoker.on<&Proxy::onPlayerStatusUpdate>(&C::onPlayerStatus_Update);
  invoker.on<&Proxy::onSkipModeUpdate>(&C::onSkipMode_Update);
  invoker.on<&Proxy::onRepeatModeUpdate>(&C::onRepeatMode_Update);
  invoker.on<&Proxy::onPlaybackModeUpdate>(&C::onPlaybackMode_Update);
  invoker.on<&Proxy::onCombiListModeUpdate>(&C::onCombiListMode_Update);
  invoker.on<&Proxy::onPlaybackSpeedUpdate>(&C::onPlaybackSpeed_Update);
  invoker.on<&Proxy::onFingerprintStatusUpdate>(&C::onFingerprintStatus_Update);
}

// The quoted names are what page scripts call, and they are case-sensitive. Requests begin with a
// capital, while the name accessors and the registrations begin with a small letter.
void CPAuxinScriptablePlugin::registerMethods() {
  typedef CPAuxinScriptablePlugin C;
  registerScriptableMethod("setName", &C::setName);
  registerScriptableMethod("getName", &C::getName);
  registerScriptableMethod("SetCurrentUser", &C::setCurrentUser);
  registerScriptableMethod("DeleteContent", &C::deleteContent);
  registerScriptableMethod("DeleteChannels", &C::deleteChannels);
  registerScriptableMethod("DeletePersonalProviderContent", &C::deletePersonalProviderContent);
  registerScriptableMethod("GetCacheStatus", &C::getCacheStatus);
  registerScriptableMethod("ClearCache", &C::clearCache);
  registerScriptableMethod("GetContentForDeletion", &C::getContentForDeletion);
  registerScriptableMethod("GetContentAvailability", &C::getContentAvailability);
  registerScriptableMethod("GetContentAvailability2", &C::getContentAvailability2);
  registerScriptableMethod("UpdateContentItem", &C::updateContentItem);
  registerScriptableMethod("GetContentObjectMetadata", &C::getContentObjectMetadata);
  registerScriptableMethod("GetChannelTracklist", &C::getChannelTracklist);
  registerScriptableMethod("GetListIndex", &C::getListIndex);
  registerScriptableMethod("ControlDownload", &C::controlDownload);
  registerScriptableMethod("SetPlayPos", &C::setPlayPos);
  registerScriptableMethod("SetPlaylist", &C::setPlaylist);
  registerScriptableMethod("SetChannelMetadata", &C::setChannelMetadata);
  registerScriptableMethod("GetChannelMetadata", &C::getChannelMetadata);
  registerScriptableMethod("RenewChannel", &C::renewChannel);
  registerScriptableMethod("SetChannelWindow", &C::setChannelWindow);
  registerScriptableMethod("UpdatePlaylist", &C::updatePlaylist);
  registerScriptableMethod("AddToPlaylist", &C::addToPlaylist);
  registerScriptableMethod("RemoveFromPlaylist", &C::removeFromPlaylist);
  registerScriptableMethod("SetTrackTime", &C::setTrackTime);
  registerScriptableMethod("SkipTrack", &C::skipTrack);
  registerScriptableMethod("SetObject", &C::setObject);
  registerScriptableMethod("GetObject", &C::getObject);
  registerScriptableMethod("DeleteObject", &C::deleteObject);
  registerScriptableMethod("QueryMetadata", &C::queryMetadata);
  registerScriptableMethod("GetMetadata", &C::getMetadata);
  // The spelling is the same in the page name, the members and the proxy's response; pages depend
  // on the quoted one.
  registerScriptableMethod("GetSongsPlayedinLum", &C::getSongsPlayedinLum);
  registerScriptableMethod("CheckOfflineAvailabilityOfChannels",
                           &C::checkOfflineAvailabilityOfChannels);
  registerScriptableMethod("GetEntertainmentAPIVersion", &C::getEntertainmentAPIVersion);
  registerScriptableMethod("UpdateCoverart", &C::updateCoverart);
  registerScriptableMethod("UpdateContentItemBookmarks", &C::updateContentItemBookmarks);
  registerScriptableMethod("SetPlaylistByQueryId", &C::setPlaylistByQueryId);
  registerScriptableMethod("GetPlaylist", &C::getPlaylist);
  registerScriptableMethod("SetSkipMode", &C::setSkipMode);
  registerScriptableMethod("SetRepeatMode", &C::setRepeatMode);
  registerScriptableMethod("SetPlaybackSpeed", &C::setPlaybackSpeed);
  registerScriptableMethod("SetPlaybackMode", &C::setPlaybackMode);
  registerScriptableMethod("GetNextRandomSong", &C::getNextRandomSong);
  // Mind the small "l" in "SetCombilistMode": the property is spelled "CombiListMode", and script
  // names must match exactly.
  registerScriptableMethod("SetCombilistMode", &C::setCombilistMode);
  registerScriptableMethod("GetFingerprint", &C::getFingerprint);
  // From here on come the pairs for the five attributes that take callbacks. The other six, such
  // as SkipMode or PlaybackSpeed, can be read as properties but have no registration.
  registerScriptableMethod("registerTrackTime", &C::registerTrackTime);
  registerScriptableMethod("unregisterTrackTime", &C::unregisterTrackTime);
  registerScriptableMethod("registerDownloadStatus", &C::registerDownloadStatus);
  registerScriptableMethod("unregisterDownloadStatus", &C::unregisterDownloadStatus);
  registerScriptableMethod("registerCurrentAudioFileInfo", &C::registerCurrentAudioFileInfo);
  registerScriptableMethod("unregisterCurrentAudioFileInfo", &C::unregisterCurrentAudioFileInfo);
  registerScriptableMethod("registerPlayerStatus", &C::registerPlayerStatus);
  registerScriptableMethod("unregisterPlayerStatus", &C::unregisterPlayerStatus);
  registerScriptableMethod("registerAppEnabledMode", &C::registerAppEnabledMode);
  registerScriptableMethod("unregisterAppEnabledMode", &C::unregisterAppEnabledMode);
}

// Takes down the connection while the rest of the object is still whole, then drops what pages
// left behind.
CPAuxinScriptablePlugin::~CPAuxinScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(Destructor));
  trace.sendFormattedMessage("Vor_FK_AuxinPlugin Destructor  Adress: 0x%p",
                             static_cast<void*>(this));
  // The invoker tells of the disconnection once more, directly; the framework has cleared the
  // instance handles by now, so that last disconnection only sets the member.
  mDestroying = true;
  // Deleted before the maps are cleared and while all members are alive, because the deletion
  // still calls componentDisconnected on this object. mDestroying has to be set by then.
  delete mInvoker;
  mInvoker = nullptr;
  // Pending requests and registrations go without a call.
  mRequests.clear();
  // Dropping the records releases the page objects they hold; registered callbacks hear nothing of
  // the end.
  mAttributes.clear();
  trace.sendFormattedMessage("Vor_FK_AuxinPlugin Destructor completed");
}

// The name serves the page and the traces; no request or property in this file uses it.
void CPAuxinScriptablePlugin::setName(CKXString const& name) {
  CKXTraceScope trace(KX_SCOPE(Method));
  mInstanceName = name;
  trace.sendFormattedMessage("Vor_FK_AuxinPlugin setName: New instance name is '%s'",
                             mInstanceName.c_str());
}

CKXString CPAuxinScriptablePlugin::getName() const {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_AuxinPlugin getName: Instance name is '%s'",
                             mInstanceName.c_str());
  return mInstanceName;
}

// Stores what is needed to answer a request later. The record holds its own copy of the error
// collector, so errors found before the request was sent are still there when the answer is built.
void CPAuxinScriptablePlugin::setAuxinApplicationCBData(int seqNr, CObjectWrapper const& callback,
                                                        CObjectWrapper const& properties,
                                                        CErrorCodeHandler const& errors) {
  // The first record of a number wins. A second one is reported and dropped, since replacing the
  // first would leave its page without an answer.
  if (mRequests.find(seqNr) >= 0) {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedError(
        "Vor_FK_AuxinPlugin setAuxinApplicationCBData: Error - Callback 0x%p is already set for "
        "request sequence number %d",
        static_cast<void*>(callback.getNPObject()), seqNr);
    return;
  }
  mRequests.insert(seqNr, CRequestResponseCBData(callback, properties, errors));
}

// The common end of successful and failed requests: it finds the record, takes it out, adds the
// error and calls the page. As the record is gone afterwards, a second answer with the same number
// ends at the error trace, and the callback runs at most once.
void CPAuxinScriptablePlugin::onResponseAuxinApp(int seqNr, CObjectWrapper const& value,
                                                 CPAuxinMetaInfo::eErrorCode error) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_AuxinPlugin onResponseAuxinApp: RequestSequenceNumber=%d, errorCode=0x%.4x", seqNr,
      static_cast<unsigned int>(error));
  // find gives a position and not a key: if number 120 is the only pending request, index is 0 and
  // mRequests[0].second is its record. The position holds only until the map changes.
  int const index = mRequests.find(seqNr);
  if (index < 0) {
    trace.sendFormattedError(
        "Vor_FK_AuxinPlugin onResponseAuxinApp: RequestSequenceNumber = %d was not found in "
        "callback data map. Callback will not be called.",
        seqNr);
    return;
  }
  // Out of the map before the page runs: its callback may call again or end the object.
  CRequestResponseCBData record = mRequests[index].second;
  // Must follow the copy above, as the entry and its index are gone after it.
  mRequests.erase(index);
  // NO_ERROR adds nothing; other codes join those already in the record. A request stored with
  // PROPERTY_MISSING (2) that then ends in REQUEST_FAILED (4) reports errorCode 6.
  record.errors.addError(error, CKXString());
  responseCall(record, value);
}

// Works on the caller's local copy of the record and not on the map, so the callback and its
// properties stay valid even if the page ends this object during the call.
void CPAuxinScriptablePlugin::responseCall(CRequestResponseCBData const& record,
                                           CObjectWrapper const& value) const {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_AuxinPlugin responseCall: response function is 0x%p",
                             static_cast<void*>(record.callback.getNPObject()));
  CObjectWrapper answer = createJSReturnObject();
  // Set in every case; on a failure it is the empty wrapper, so the page has to look at errorCode
  // first.
  answer["result"] = value;
  answer["errorCode"] = record.errors.getErrorsMask();
  // A request without a callback is allowed: it has run by now, and only its answer is dropped,
  // with a warning.
  if (record.callback.isNull()) {
    trace.sendFormattedWarning("Vor_FK_AuxinPlugin responseCall: warning null callback");
    return;
  }
  // Nothing of this object is touched after the call: the page may end it.
  if (!record.callback(record.properties, answer).discardResult()) {
    // A failed call is only traced. The request is not put back, and there is no second try. The
    // trace is a local object, so it can still be used here.
    trace.sendFormattedWarning("Vor_FK_AuxinPlugin responseCall: Callback call failed");
  }
}

// Turns a failure on the bus into an ordinary answer with an empty result, so the page gets its
// callback for failed requests too.
void CPAuxinScriptablePlugin::requestMethodFailedForAll(unsigned int requestId,
                                                        XPB::ResultType type) {
  // The arguments carry only the request id, which is the same for two calls of one method. The
  // sequence number that tells them apart comes from the invoker and is read first, before page
  // code can start other requests.
  int const seqNr = mInvoker->getClientSequenceNr();
  {
    // The inner block closes this trace scope before the answer runs page code, so the page's time
    // and traces do not fall into it.
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedError(
        "Vor_FK_AuxinPlugin requestMethodFailed(SeqNr=%d) in Auxin. UpdateId: 0x%.8X, ErrType: "
        "0x%.4X",
        seqNr, requestId, static_cast<unsigned int>(type));
  }
  onResponseAuxinApp(seqNr, CObjectWrapper(), CPAuxinMetaInfo::REQUEST_FAILED);
}

// Presents the connection as an attribute update, so that AppEnabledMode reaches its property and
// its registrations in the same way as the bus attributes.
void CPAuxinScriptablePlugin::componentConnected() {
  {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin Auxin componentConnected received");
  }
  // The state is given as valid because the event itself is the value; no bus data stands behind
  // it that could be invalid.
  onAppEnabledModeUpdate(true, XPB::DATA_STATE_VALID);
}

// The counterpart of componentConnected. It also runs from within the destructor, when the invoker
// is deleted; mDestroying then keeps the update from calling page functions.
void CPAuxinScriptablePlugin::componentDisconnected() {
  {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin Auxin componentDisconnected received");
  }
  onAppEnabledModeUpdate(false, XPB::DATA_STATE_VALID);
}
