/*
 * Forwards the page's radio calls to two bus services and carries their answers back. A page
 * method checks the connection, sends through that service's invoker and files the page's callback
 * under the returned sequence number; the response or failure handler finds it again by that
 * number and calls it with {success}. A request that cannot be sent is answered with null at once.
 * Status updates take another path: to a property, then to a callback of the last accepted
 * station. Page code may end the instance, so members are used after it only behind a check of an
 * instance guard.
 */
#include "plugins/UloRadioPlugin/CPUloRadioScriptablePlugin.h"

#include "plugins/UloRadioPlugin/CPUloRadioHelper.h"

#define KX_TRACE_PATH online_Fennick_UloRadioPlugin_CPUloRadioScriptablePlugin

FENNICK_REGISTER_PLUGIN(CPUloRadioScriptablePlugin, "application/x-trv-uloradioplugin", false);

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, Constructor, Destructor, Method);

using namespace DMMQLMAuxiliaryInputStreaming;

// Pages read these properties and register for their notifications by name, so the strings are
// part of the page's interface.
char const* const CPUloRadioScriptablePlugin::sAudioStreamStatus = "AudioStreamStatus";
char const* const CPUloRadioScriptablePlugin::sBufferStatus = "BufferStatus";

// Ties each bus event to a handler and each page method to its name. The version 1.1.0 given here
// reads as "1.1" in the page's version property.
CPUloRadioScriptablePlugin::CPUloRadioScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPUloRadioScriptablePlugin",
                                   CKXVersion(1, 1, 0)),
      mStreamingInvoker(new CStreamingInvoker(instance, *this)),
      mFennickInvoker(new CFennickInvoker(instance, *this)) {
  CKXTraceScope trace(KX_SCOPE(Constructor));
  mStreamingInvoker->on<&CDMMQLMAuxiliaryInputStreamingXPBProxy::responseRequestResult>(
      &CPUloRadioScriptablePlugin::response_RequestResult);
  mFennickInvoker->on<&CDConnTRVFennickXPBProxy::responseBuildHighSyncConnection>(
      &CPUloRadioScriptablePlugin::response_BuildHighSyncConnection);
  mFennickInvoker->on<&CDConnTRVFennickXPBProxy::responseRemoveHighSyncConnection>(
      &CPUloRadioScriptablePlugin::response_RemoveHighSyncConnection);
  mFennickInvoker->on<&CDConnTRVFennickXPBProxy::responseControlHighSyncConnection>(
      &CPUloRadioScriptablePlugin::response_ControlHighSyncConnection);
  // One handler takes the failures of all requests to this service and tells them apart by request
  // id.
  mFennickInvoker->registerAllRequestMethodsFailed(
      &CPUloRadioScriptablePlugin::onDConnTRVFennickXPBRequestFailed);
  registerScriptableMethod("setAppCode", &CPUloRadioScriptablePlugin::setAppCode);
  registerScriptableMethod("playRadioStation", &CPUloRadioScriptablePlugin::playRadioStation);
  registerScriptableMethod("buildHighSyncConnection",
                           &CPUloRadioScriptablePlugin::buildHighSyncConnection);
  registerScriptableMethod("removeHighSyncConnection",
                           &CPUloRadioScriptablePlugin::removeHighSyncConnection);
  registerScriptableMethod("highSyncConnectionControl",
                           &CPUloRadioScriptablePlugin::highSyncConnectionControl);
  mStreamingInvoker->on<&CDMMQLMAuxiliaryInputStreamingXPBProxy::onAudioStreamStatusUpdate>(
      &CPUloRadioScriptablePlugin::onAudioStreamStatus_Update);
  mStreamingInvoker->on<&CDMMQLMAuxiliaryInputStreamingXPBProxy::onBufferStatusUpdate>(
      &CPUloRadioScriptablePlugin::onBufferStatus_Update);
  mStreamingInvoker->registerAllRequestMethodsFailed(
      &CPUloRadioScriptablePlugin::onDMMQLMAuxiliaryInputStreamingXPBRequestFailed);
  // Both properties exist with null from the start, so a page can tell "no update yet" from an
  // update with null fields, which is still an object.
  setProperty(sAudioStreamStatus, CObjectWrapper());
  setProperty(sBufferStatus, CObjectWrapper());
  trace.sendFormattedMessage("Vor_FK_UloRadio Constructor completed");
}

CPUloRadioScriptablePlugin::~CPUloRadioScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(Destructor));
  trace.sendFormattedMessage("Vor_FK_UloRadio Destructor Adress: 0x%p", static_cast<void*>(this));
  // The invokers hold a reference to this object and go first, while all its members still exist.
  // Left to implicit destruction, mStatusCallbacks would go before them, as it is declared after
  // them.
  mStreamingInvoker.reset();
  mFennickInvoker.reset();
  // Callbacks still waiting for an answer are dropped without being called.
  mRequestCallbacks.clear();
  trace.sendFormattedMessage("Vor_FK_UloRadio Destructor completed");
}

// The callback gets null here when the service is not connected, and null through setRequestCBData
// when the request was not queued. Otherwise it waits for response_RequestResult, which the
// failure handler uses as well.
void CPUloRadioScriptablePlugin::setAppCode(int appCode, CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_UloRadio setAppCode: appCode = %d, responseCallback is 0x%p",
                             appCode, static_cast<void*>(callback.getNPObject()));
  if (!mStreamingInvoker->ensureXPBConnected()) {
    trace.sendFormattedError("Vor_FK_UloRadio setAppCode: AuxiliaryStreaming XPB is not connected");
    answerUnsent(callback);
    return;
  }
  // The code travels as the u32 of the page's int: -1 is 0xFFFFFFFF.
  int const sequenceNr =
      mStreamingInvoker->callRequest(&CDMMQLMAuxiliaryInputStreamingXPBProxy::requestSetAppCode,
                                     static_cast<unsigned int>(appCode));
  trace.sendFormattedMessage("Vor_FK_UloRadio setAppCode: requestSetAppCode(), SeqNr=%d",
                             sequenceNr);
  // Filing after sending is early enough: the bus handlers run on the plugin thread, which is busy
  // here, so the answer cannot be handled before its callback is stored.
  setRequestCBData(sequenceNr, callback);
}

// The connection is checked before the station is read, so without the service no field of the
// page's object is touched. Both early answers, for a missing connection and for a bad station,
// leave mStatusCallbacks alone: the station played before keeps receiving its updates.
void CPUloRadioScriptablePlugin::playRadioStation(CObjectWrapper const& station,
                                                  CObjectWrapper const& callback,
                                                  CObjectWrapper const& audioStreamStatusCallback,
                                                  CObjectWrapper const& bufferStatusCallback) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_UloRadio playRadioStation: responseCallback is 0x%p",
                             static_cast<void*>(callback.getNPObject()));
  if (!mStreamingInvoker->ensureXPBConnected()) {
    trace.sendFormattedError(
        "Vor_FK_UloRadio playRadioStation: AuxiliaryStreaming XPB is not connected");
    answerUnsent(callback);
    return;
  }
  // A local copy, because a member could not be consulted once the instance is gone. It is checked
  // before the conversion result, since a conversion that failed may have run page script too.
  CPluginInstanceProxy const guard(getInstance());
  tRadioStation radioStation;
  bool const converted = CPUloRadioHelper::convertJSObject2UloRadioType(station, radioStation);
  // Reading the station's fields may run page script.
  if (!guard.isValid()) return;
  if (!converted) {
    trace.sendFormattedError(
        "Vor_FK_UloRadio playRadioStation: convertJSObject2UloRadioType has failed");
    // Nothing is sent; the page still gets its answer.
    answerUnsent(callback);
    return;
  }
  int const sequenceNr = mStreamingInvoker->callRequest(
      &CDMMQLMAuxiliaryInputStreamingXPBProxy::requestPlayRadioStation, radioStation);
  // Later status updates go to the callbacks of this station, whether or not its request was
  // queued. They are stored before a not-queued request's immediate answer, whose page code
  // may play another station: the last station accepted keeps its callbacks.
  mStatusCallbacks.audioStreamStatusCallback = audioStreamStatusCallback;
  mStatusCallbacks.bufferStatusCallback = bufferStatusCallback;
  setRequestCBData(sequenceNr, callback);
  // Only locals from here: the immediate answer may have ended the instance.
  trace.sendFormattedMessage(
      "Vor_FK_UloRadio playRadioStation: requestPlayRadioStation(), SeqNr=%d, %s", sequenceNr,
      CPUloRadioHelper::toString(radioStation).c_str());
}

// Build and remove differ only in the names traced and the proxy method sent, so both go through
// sendHighSyncConnectionRequest. The control request has its own method because it sends a record
// instead of a plain id.
void CPUloRadioScriptablePlugin::buildHighSyncConnection(int connectionID,
                                                         CObjectWrapper const& callback) {
  sendHighSyncConnectionRequest("buildHighSyncConnection", "requestBuildHighSyncConnection",
                                &CDConnTRVFennickXPBProxy::requestBuildHighSyncConnection,
                                connectionID, callback);
}

void CPUloRadioScriptablePlugin::removeHighSyncConnection(int connectionID,
                                                          CObjectWrapper const& callback) {
  sendHighSyncConnectionRequest("removeHighSyncConnection", "requestRemoveHighSyncConnection",
                                &CDConnTRVFennickXPBProxy::requestRemoveHighSyncConnection,
                                connectionID, callback);
}

// `method` and `request` serve the trace only; `send` alone decides which request goes out. It
// must be a proxy method whose answer or failure leads to response2WebApp, or the filed callback
// would never be called.
void CPUloRadioScriptablePlugin::sendHighSyncConnectionRequest(
    char const* method, char const* request, int (CDConnTRVFennickXPBProxy::*send)(unsigned short),
    int connectionID, CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_UloRadio %s: connectionID = %d, responseCallback is 0x%p",
                             method, connectionID, static_cast<void*>(callback.getNPObject()));
  if (!mFennickInvoker->ensureXPBConnected()) {
    trace.sendFormattedError("Vor_FK_UloRadio %s: Fennick XPB is not connected", method);
    answerUnsent(callback);
    return;
  }
  // The service takes a 16-bit id, so only the low 16 bits of the page's number travel: 70000 goes
  // out as 4464.
  int const sequenceNr =
      mFennickInvoker->callRequest(send, static_cast<unsigned short>(connectionID));
  trace.sendFormattedMessage("Vor_FK_UloRadio %s: %s(), SeqNr=%d", method, request, sequenceNr);
  // Kept as the last step: for a request that was not queued, the page's function runs in here and
  // may end the instance.
  setRequestCBData(sequenceNr, callback);
}

void CPUloRadioScriptablePlugin::highSyncConnectionControl(int connectionID, int connectionControl,
                                                           CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_UloRadio highSyncConnectionControl: connectionID = %d, connectionControl = %d, "
      "responseCallback is 0x%p",
      connectionID, connectionControl, static_cast<void*>(callback.getNPObject()));
  if (!mFennickInvoker->ensureXPBConnected()) {
    trace.sendFormattedError(
        "Vor_FK_UloRadio highSyncConnectionControl: Fennick XPB is not connected");
    answerUnsent(callback);
    return;
  }
  // The id is cut to 16 bits as in the build and remove requests, and the control number goes out
  // as 32 bits. For id 5 and control 2 the payload is the 16-bit 5, two zero bytes and the 32-bit
  // 2.
  DConnTRVFennick::tConnectionControl const control(
      static_cast<unsigned short>(connectionID), static_cast<DConnTRVFennick::eConnectionControl>(
                                                     static_cast<unsigned int>(connectionControl)));
  int const sequenceNr = mFennickInvoker->callRequest(
      &CDConnTRVFennickXPBProxy::requestControlHighSyncConnection, control);
  trace.sendFormattedMessage(
      "Vor_FK_UloRadio highSyncConnectionControl: requestControlHighSyncConnection(), SeqNr=%d",
      sequenceNr);
  setRequestCBData(sequenceNr, callback);
}

// Requests of both services are filed in this one map, keyed by the sequence number alone. The
// response handlers of either service therefore share response2WebApp.
void CPUloRadioScriptablePlugin::setRequestCBData(int sequenceNr, CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(Method));
  // -1 means that the request was not queued. No response will ever come for it, so the page has
  // to be answered here.
  if (sequenceNr == -1) {
    answerUnsent(callback);
    return;
  }
  if (!mRequestCallbacks.insert(sequenceNr, CRequestCallbackData(callback))) {
    trace.sendFormattedError(
        "Vor_FK_UloRadio setRequestCBData: Error - Callback 0x%p is already set for request "
        "sequence number %d",
        static_cast<void*>(callback.getNPObject()), sequenceNr);
  }
}

// Answers both setAppCode and playRadioStation; only the sequence number tells which call is
// meant. Result 0 is success and any other value a failure: 3 gives the page {success: false}, and
// the 3 itself goes no further than the trace.
void CPUloRadioScriptablePlugin::response_RequestResult(eResult result) {
  CKXTraceScope trace(KX_SCOPE(Method));
  // The invoker reports the number of the request whose answer is being handled, so it is asked
  // for inside the handler. The failure handlers reach this line as well and depend on it in the
  // same way.
  int const sequenceNr = mStreamingInvoker->getClientSequenceNr();
  trace.sendFormattedMessage("Vor_FK_UloRadio response_RequestResult: resultCode = %d, SeqNr=%d",
                             static_cast<int>(result), sequenceNr);
  response2WebApp(sequenceNr, result == 0, static_cast<int>(result));
}

void CPUloRadioScriptablePlugin::response_BuildHighSyncConnection(bool success) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mFennickInvoker->getClientSequenceNr();
  trace.sendFormattedMessage(
      "Vor_FK_UloRadio response_BuildHighSyncConnection: success = %d, SeqNr=%d", success ? 1 : 0,
      sequenceNr);
  // The service sends no error code with this answer, only a bool; the 0 or 1 made up here is for
  // the trace.
  response2WebApp(sequenceNr, success, success ? 0 : 1);
}

void CPUloRadioScriptablePlugin::response_RemoveHighSyncConnection(bool success) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mFennickInvoker->getClientSequenceNr();
  trace.sendFormattedMessage(
      "Vor_FK_UloRadio response_RemoveHighSyncConnection: success = %d, SeqNr=%d", success ? 1 : 0,
      sequenceNr);
  response2WebApp(sequenceNr, success, success ? 0 : 1);
}

void CPUloRadioScriptablePlugin::response_ControlHighSyncConnection(bool success) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mFennickInvoker->getClientSequenceNr();
  trace.sendFormattedMessage(
      "Vor_FK_UloRadio response_ControlHighSyncConnection: success = %d, SeqNr=%d", success ? 1 : 0,
      sequenceNr);
  response2WebApp(sequenceNr, success, success ? 0 : 1);
}

// Treats a failed request like a negative answer by calling the matching response handler with
// false, which finds the callback by its sequence number. The bus's own result value is not used,
// so the page cannot tell a bus failure from a refusal by the service.
void CPUloRadioScriptablePlugin::onDConnTRVFennickXPBRequestFailed(unsigned int requestId,
                                                                   XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(Method));
  switch (requestId) {
    case DConnTRVFennick::UPD_ID_requestBuildHighSyncConnection:
      trace.sendFormattedError("Vor_FK_UloRadio requestBuildHighSyncConnection failed");
      response_BuildHighSyncConnection(false);
      return;
    case DConnTRVFennick::UPD_ID_requestRemoveHighSyncConnection:
      trace.sendFormattedError("Vor_FK_UloRadio requestRemoveHighSyncConnection failed");
      response_RemoveHighSyncConnection(false);
      return;
    case DConnTRVFennick::UPD_ID_requestControlHighSyncConnection:
      trace.sendFormattedError("Vor_FK_UloRadio requestControlHighSyncConnection failed");
      response_ControlHighSyncConnection(false);
      return;
    // A request added to this plugin needs its own case above. Here its failure would be ignored
    // and its callback would stay in the map.
    default:
      return;
  }
}

// Works like the failure handler of the other service. Both cases end in response_RequestResult,
// since both requests share that response.
void CPUloRadioScriptablePlugin::onDMMQLMAuxiliaryInputStreamingXPBRequestFailed(
    unsigned int requestId, XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(Method));
  switch (requestId) {
    case UPD_ID_requestPlayRadioStation:
      trace.sendFormattedError("Vor_FK_UloRadio requestPlayRadioStation failed");
      // response_RequestResult takes any value but 0 as a failure; the 1 only appears as the error
      // code in the trace.
      response_RequestResult(static_cast<eResult>(1));
      return;
    case UPD_ID_requestSetAppCode:
      trace.sendFormattedError("Vor_FK_UloRadio requestSetAppCode failed");
      response_RequestResult(static_cast<eResult>(1));
      return;
    default:
      // requestSetRadioStations is never sent.
      return;
  }
}

// The page receives `success` alone; `errorCode` is written to the trace and shown as 0 on
// success. An entry is removed when it is answered, so a second answer with the same number finds
// nothing.
void CPUloRadioScriptablePlugin::response2WebApp(int sequenceNr, bool success, int errorCode) {
  CKXTraceScope trace(KX_SCOPE(Method));
  // The entry is taken out before the page runs: the callback may call the plugin again.
  int const index = mRequestCallbacks.find(sequenceNr);
  // Both stay null when the number is unknown, which lets the trace below serve the found and the
  // unfound case.
  CObjectWrapper callback;
  CObjectWrapper data;
  if (index >= 0) {
    // Copied before the erase, which removes the map's own wrapper; the copy keeps the function
    // usable for the call at the end.
    callback = mRequestCallbacks[index].second.callback;
    mRequestCallbacks.erase(index);
    CPluginInstanceProxy const guard(getInstance());
    data = createJSReturnObject();
    // The instance may have ended while the return object was created. The page's callback is then
    // not called, and no member may be used any more.
    if (!guard.isValid()) return;
    data["success"] = success;
  }
  trace.sendFormattedMessage(
      "Vor_FK_UloRadio response2WebApp: SeqNr=%d, data=0x%p, success=%d, errorCode=0x%.4x",
      sequenceNr, static_cast<void*>(data.getNPObject()), success ? 1 : 0,
      success ? 0 : static_cast<unsigned int>(errorCode));
  // A failure is delivered to every radio object of the client, not just to the one that asked.
  // The others land here, so this trace line also appears in normal operation.
  if (index < 0) {
    trace.sendFormattedError(
        "Vor_FK_UloRadio response2WebApp: SeqNr=%d was not found in callback data map. Callback "
        "will not be called.",
        sequenceNr);
    return;
  }
  responseCall(callback, data);
}

// Null instead of {success: false} lets the page tell a request that was never sent from one that
// failed. The trace line copies the form of response2WebApp, including its name, with sequence
// number -1 and error code 1.
void CPUloRadioScriptablePlugin::answerUnsent(CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_UloRadio response2WebApp: SeqNr=%d, data=0x%p, success=%d, errorCode=0x%.4x", -1,
      static_cast<void*>(nullptr), 0, 1u);
  responseCall(callback, CObjectWrapper());
}

// Static, so it cannot reach the plugin's members. Callers inside the plugin must pass wrappers
// that outlive the instance, such as locals, and not references into mRequestCallbacks or
// mStatusCallbacks, which page code may change or destroy during the call.
void CPUloRadioScriptablePlugin::responseCall(CObjectWrapper const& callback,
                                              CObjectWrapper const& data) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_UloRadio responseCall: response function is 0x%p",
                             static_cast<void*>(callback.getNPObject()));
  // An ordinary case for status updates: they arrive before any station was played, and a page may
  // pass null for a status callback.
  if (callback.isNull()) {
    trace.sendFormattedWarning("Vor_FK_UloRadio responseCall: warning null callback");
    return;
  }
  // Nothing of the plugin is touched after the page's function: it may end the instance.
  if (!callback(data).discardResult()) {
    // A failed call is only traced. It is not tried again, and the entry of an answered request
    // has already left the map.
    trace.sendFormattedWarning("Vor_FK_UloRadio responseCall: Callback call failed");
  }
}

// The page gets the same three fields in either state, filled from a valid value and null
// otherwise, so it can read them without checking that they exist.
void CPUloRadioScriptablePlugin::onBufferStatus_Update(tDecoderInformation const& value,
                                                       XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(Method));
  CPluginInstanceProxy const guard(getInstance());
  CObjectWrapper status = createJSReturnObject();
  // Without its instance the update has nowhere to go: neither the property nor the callback is
  // touched.
  if (!guard.isValid()) return;
  if (state == XPB::DATA_STATE_VALID) {
    trace.sendFormattedMessage(
        "Vor_FK_UloRadio onBufferStatus_Update: BufferStatus.audioQueued=%d, "
        "BufferStatus.audioBitrate=%d, BufferStatus.audioCodec=%s",
        value.audioQueued, value.audioBitrate, value.audioCodec.c_str());
    status["audioQueued"] = value.audioQueued;
    status["audioBitrate"] = value.audioBitrate;
    status["audioCodec"] = value.audioCodec;
  } else {
    trace.sendFormattedError("Vor_FK_UloRadio onBufferStatus_Update: error - DataStateType = %d",
                             static_cast<int>(state));
    status["audioQueued"] = CObjectWrapper();
    status["audioBitrate"] = CObjectWrapper();
    status["audioCodec"] = CObjectWrapper();
  }
  publishStatus(sBufferStatus, status, &CPlayRadioStationCallback::bufferStatusCallback);
}

// Built like onBufferStatus_Update, with a null in each field when the value is not valid.
void CPUloRadioScriptablePlugin::onAudioStreamStatus_Update(tCurrentAudioStreamStatus const& value,
                                                            XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(Method));
  CPluginInstanceProxy const guard(getInstance());
  CObjectWrapper status = createJSReturnObject();
  if (!guard.isValid()) return;
  if (state == XPB::DATA_STATE_VALID) {
    trace.sendFormattedMessage(
        "Vor_FK_UloRadio onAudioStreamStatus_Update: AudioStreamStatus.playbackStatus=%d, "
        "AudioStreamStatus.errorCode=%d",
        static_cast<int>(value.playbackStatus), static_cast<int>(value.errorCode));
    // The enums are handed to the page as plain numbers: playback status 2 reads as 2.
    status["playbackStatus"] = static_cast<unsigned int>(value.playbackStatus);
    status["errorCode"] = static_cast<unsigned int>(value.errorCode);
  } else {
    trace.sendFormattedError(
        "Vor_FK_UloRadio onAudioStreamStatus_Update: error - DataStateType = %d",
        static_cast<int>(state));
    status["playbackStatus"] = CObjectWrapper();
    status["errorCode"] = CObjectWrapper();
  }
  publishStatus(sAudioStreamStatus, status, &CPlayRadioStationCallback::audioStreamStatusCallback);
}

// The member pointer selects which of the two status callbacks goes with the property. The
// property is set first, so a callback that reads it already finds the new value.
void CPUloRadioScriptablePlugin::publishStatus(
    char const* property, CObjectWrapper const& status,
    CObjectWrapper CPlayRadioStationCallback::*callback) {
  CPluginInstanceProxy const guard(getInstance());
  // The property's notifications run page script, which may end the instance.
  setProperty(property, status);
  if (!guard.isValid()) return;
  // Fetched after the notifications: if one of them played another station, that station's
  // callback is the one called. It is a copy because the called function may itself play a station
  // and overwrite mStatusCallbacks.
  CObjectWrapper const statusCallback = mStatusCallbacks.*callback;
  responseCall(statusCallback, status);
}
