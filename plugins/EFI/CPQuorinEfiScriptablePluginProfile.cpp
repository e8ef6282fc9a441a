/*
 * Starts profile transfers and log-outs for script and turns the backend's later answers into
 * calls of script callbacks. An upload callback waits in two maps in turn: under its sequence
 * number from the send until the response names a CAB id, then under that id until a status update
 * ends the upload. A log-out uses one slot, a callback and a sequence number that are set and
 * cleared together. Failures noticed while sending go to the same callback before the calling
 * method returns. Upload and download states use neither maps nor slot and go out as named
 * notifications.
 */
#include "common/Framework/CObjectMember.h"
#include "plugins/EFI/CPQuorinEfiScriptablePlugin.h"
#include "plugins/EFI/EFITraceScopes.h"

#define KX_TRACE_PATH online_Fennick_EFI_CPQuorinEfiScriptablePlugin

namespace {

// The profile agents of the connected-apps backend.
unsigned int const kAppIdExport = 178;
unsigned int const kAppIdImport = 176;

// The pointer only identifies a callback in trace lines, where it is printed with %p.
void* objectOf(CObjectWrapper const& callback) {
  return callback.getNPObject();
}

}  // namespace

// Every path except a successful send answers the callback before returning. After a successful
// send the callback is stored, and the answer comes later from onAttrCabAgentStatusUpdate or
// onExtCabXPBRequestFailed.
void CPQuorinEfiScriptablePlugin::piaUploadHeader(CKXString const& operation,
                                                  CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(piaUploadHeader));
  int status;
  if (operation != "export" && operation != "import") {
    trace.sendFormattedWarning("Vor_FK_EFI Invalid operation: '%s'", operation.c_str());
    status = sPiaUploadHeaderInvalidOperation;
  } else if (!mCABInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_EFI CAB XPB is not connected");
    status = sPiaUploadHeaderFailed;
  } else {
    // Only two operations get past the first check, so whatever is not "export" must be "import":
    // the first gives 178, the second 176.
    DConnQLMCAB::eAppID const appId =
        static_cast<DConnQLMCAB::eAppID>(operation == "export" ? kAppIdExport : kAppIdImport);
    int const sequenceNr =
        mCABInvoker.callRequest(&CDConnQLMCABXPBProxy::requestStartCabAgent, appId, true);
    // -1 means that nothing was sent. Any other number is the key under which the response or the
    // failure finds this callback again.
    if (sequenceNr != -1) {
      mPiaUploadHeaderRequests.set(sequenceNr, callback);
      trace.sendFormattedMessage(
          "Vor_FK_EFI requestStartCabAgent with sequence number %d has been sent", sequenceNr);
      // Leaving here skips the shared answer at the end, which would otherwise report a result
      // while the agent is still being started.
      return;
    }
    trace.sendFormattedWarning("Vor_FK_EFI Sending requestStartCabAgent has failed");
    status = sPiaUploadHeaderFailed;
  }
  piaUploadHeaderSendResult(callback, status);
}

void CPQuorinEfiScriptablePlugin::piaUploadHeaderSendResult(CObjectWrapper const& callback,
                                                            int status) const {
  CKXTraceScope trace(KX_SCOPE(piaUploadHeader));
  CObjectWrapper answer = createJSReturnObject();
  answer["status"] = status;
  if (!callback(answer).discardResult()) {
    trace.sendFormattedWarning("Vor_FK_EFI Calling callback <NPObject %p> has failed",
                               objectOf(callback));
  }
}

// Removes a pending upload from the request map and hands it to the caller. Neither handler that
// calls this gets a sequence number as an argument, so it is read from mCABInvoker while the
// answer is being handled. On false, sequenceNr has already been overwritten but callback is
// unchanged.
bool CPQuorinEfiScriptablePlugin::takePiaUploadHeaderRequest(CKXTraceScope const& trace,
                                                             int& sequenceNr,
                                                             CObjectWrapper& callback) {
  sequenceNr = mCABInvoker.getClientSequenceNr();
  int const index = mPiaUploadHeaderRequests.find(sequenceNr);
  if (index < 0) {
    trace.sendFormattedWarning(
        "Vor_FK_EFI Sequence number %d was not found in PiaUploadHeader request map", sequenceNr);
    return false;
  }
  // Fetched before the erase, after which index no longer stands for this entry.
  callback = mPiaUploadHeaderRequests.get(index)->second;
  mPiaUploadHeaderRequests.erase(index);
  return true;
}

// The response ends nothing yet, so the page is not called. It moves the callback to a new key,
// because status updates carry a CAB id and no sequence number: a request sent as 12 and answered
// with id 5 leaves key 12 and waits under key 5.
void CPQuorinEfiScriptablePlugin::responseStartCabAgent(unsigned short cabId) {
  CKXTraceScope trace(KX_SCOPE(responseStartCabAgent));
  int sequenceNr = -1;
  CObjectWrapper callback;
  if (!takePiaUploadHeaderRequest(trace, sequenceNr, callback)) {
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_EFI Received CabId %u for requestStartCabAgent sequence number %d. Callback is "
      "<NPObject %p>",
      static_cast<unsigned int>(cabId), sequenceNr, objectOf(callback));
  mPiaUploadHeaderCallbacks.set(cabId, callback);
}

void CPQuorinEfiScriptablePlugin::onAttrCabAgentStatusUpdate(
    DConnQLMCAB::TypeCABAgentStatus const& status, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onAttrCabAgentStatusUpdate));
  // Only a valid status ends an upload: an invalid one must not reach the page as its result.
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_EFI State of AttrCabAgentStatus is invalid");
    return;
  }
  int const agentStatus = static_cast<int>(status.agentStatus);
  trace.sendFormattedMessage(
      "Vor_FK_EFI Received AttrCabAgentStatus CabId=%u, AgentStatus=%d, CabId=%u",
      static_cast<unsigned int>(status.cabId), agentStatus,
      static_cast<unsigned int>(status.cabId2));
  int const index = mPiaUploadHeaderCallbacks.find(status.cabId);
  // Values 3 to 10 end the upload, and the others leave the callback waiting. With 2 followed by
  // 10, the first update returns here and the second reports success; 7 instead of 10 would report
  // failure.
  if (index < 0 || agentStatus < 3 || agentStatus > 10) {
    return;
  }
  CObjectWrapper const callback = mPiaUploadHeaderCallbacks.get(index)->second;
  // The entry goes before the callback runs, so another update for the same id finds nothing and
  // the page gets one answer per upload.
  mPiaUploadHeaderCallbacks.erase(index);
  CObjectWrapper answer = createJSReturnObject();
  answer["status"] =
      agentStatus == 10 ? sPiaUploadHeaderSuccessfullyFinished : sPiaUploadHeaderFailed;
  trace.sendFormattedMessage("Vor_FK_EFI Calling JS callback <NPObject %p>", objectOf(callback));
  if (callback(answer).discardResult()) {
    trace.sendFormattedMessage("Vor_FK_EFI JS callback <NPObject %p> has been successfully called",
                               objectOf(callback));
  } else {
    trace.sendFormattedMessage("Vor_FK_EFI Calling JS callback <NPObject %p> has failed",
                               objectOf(callback));
  }
}

// Handles a start request that fails before its response. Once responseStartCabAgent has moved the
// callback, the sequence number is gone from the request map and a failure is only traced.
void CPQuorinEfiScriptablePlugin::onExtCabXPBRequestFailed(unsigned int requestIndex,
                                                           XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(onExtCabXPBRequestFailed));
  if (requestIndex != DConnQLMCAB::UPD_ID_requestStartCabAgent) {
    return;
  }
  trace.sendFormattedWarning("Vor_FK_EFI Request StartCabAgent failed.");
  int sequenceNr = -1;
  CObjectWrapper callback;
  if (takePiaUploadHeaderRequest(trace, sequenceNr, callback)) {
    piaUploadHeaderSendResult(callback, sPiaUploadHeaderFailed);
  }
}

void CPQuorinEfiScriptablePlugin::sendProfileState(CKXTraceScopeDef const& scope, char const* event,
                                                   char const* texts, unsigned int value,
                                                   XPB::DataStateType state) {
  CKXTraceScope trace(scope);
  // Only a valid state reaches the pages: an invalid one must not read as success.
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_EFI State of %s is invalid", texts);
    return;
  }
  trace.sendFormattedMessage("Vor_FK_EFI Received %sState=%d", texts, static_cast<int>(value));
  int status;
  // Five values fold into three results: 1 is running, 0 and 3 are success, 2 and 4 are failure.
  switch (value) {
    case 1:
      status = sPiaDownloadUploadStateRunning;
      break;
    case 0:
    case 3:
      status = sPiaDownloadUploadStateSuccess;
      break;
    case 2:
    case 4:
      status = sPiaDownloadUploadStateFailed;
      break;
    // An unlisted value such as 5 still notifies the pages, as a failure, instead of being
    // dropped.
    default:
      trace.sendFormattedWarning("Vor_FK_EFI State of %s is unknown", texts);
      status = sPiaDownloadUploadStateFailed;
      break;
  }
  trace.sendFormattedMessage("Vor_FK_EFI Sending notification on event %sState with status=%d",
                             texts, status);
  CObjectWrapper answer = createJSReturnObject();
  answer["status"] = status;
  getCustomNotificationInvoker(event)(answer);
}

void CPQuorinEfiScriptablePlugin::onPIAUploadProfileStateUpdate(
    DCARQLMPiaOnlineProfileControl::PIAUploadState value, XPB::DataStateType state) {
  // The cast lets two different enumerations share one switch, which relies on equal numbers
  // having equal meaning in both.
  sendProfileState(KX_SCOPE(onPIAUploadProfileStateUpdate), "piaUploadProfileState",
                   "PIAUploadProfile", static_cast<unsigned int>(value), state);
}

void CPQuorinEfiScriptablePlugin::onPIADownloadProfileStateUpdate(
    DCARQLMPiaOnlineProfileControl::PIADownloadState value, XPB::DataStateType state) {
  sendProfileState(KX_SCOPE(onPIADownloadProfileStateUpdate), "piaDownloadProfileState",
                   "PIADownloadProfile", static_cast<unsigned int>(value), state);
}

void CPQuorinEfiScriptablePlugin::ussoLogOut(CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(ussoLogOut));
  trace.sendFormattedMessage("Vor_FK_EFI ussoLogOut is called");
  if (!mUssoInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_EFI Usso XPB is not connected");
    ussoLogOutSendResult(callback, -1);
    return;
  }
  // A stored callback marks a log-out as pending. A second call is refused before anything is
  // sent, and the first caller's callback stays in place.
  if (!mUssoLogOutCallback.isNull()) {
    trace.sendFormattedWarning("Vor_FK_EFI requestLogOut is in progress");
    ussoLogOutSendResult(callback, -1);
    return;
  }
  int const sequenceNr = mUssoInvoker.callRequest(&CSPUssoXPBProxy::requestLogOut, 0ULL);
  if (sequenceNr == -1) {
    trace.sendFormattedWarning("Vor_FK_EFI Sending requestLogOut has failed");
    ussoLogOutSendResult(callback, -1);
    return;
  }
  // Stored only after a successful send, so a failed one leaves the slot free for the next
  // attempt.
  mUssoLogOutCallback = callback;
  mUssoLogOutSequenceNr = sequenceNr;
  trace.sendFormattedMessage("Vor_FK_EFI requestLogOut with sequence number %d has been sent",
                             sequenceNr);
}

// An errorCode of -1 stands for a request that was refused, not sent or failed. A real response
// passes an unsigned short, which can't be negative, so the two stay distinct.
void CPQuorinEfiScriptablePlugin::ussoLogOutSendResult(CObjectWrapper const& callback,
                                                       int errorCode) {
  CKXTraceScope trace(KX_SCOPE(ussoLogOutSendResult));
  CObjectWrapper answer = createJSReturnObject();
  answer["errorCode"] = errorCode;
  if (callback(answer).discardResult()) {
    trace.sendFormattedMessage("Vor_FK_EFI Successfully called JS Callback.");
  } else {
    trace.sendFormattedWarning("Vor_FK_EFI Calling callback <NPObject %p> has failed",
                               objectOf(callback));
  }
}

void CPQuorinEfiScriptablePlugin::onResponseUssoLogOut(unsigned long long, unsigned short result) {
  CKXTraceScope trace(KX_SCOPE(onResponseUssoLogOut));
  if (mUssoLogOutCallback.isNull()) {
    trace.sendFormattedError("Vor_FK_EFI Received unexpected response");
    return;
  }
  CObjectWrapper const callback = mUssoLogOutCallback;
  trace.sendFormattedMessage("Vor_FK_EFI Received responseUssoLogOut. Callback is <NPObject %p>",
                             objectOf(callback));
  // The slot is cleared before the page is called, so a page that starts a new log-out from inside
  // its callback is not refused as still in progress. The local copy keeps the callback usable.
  mUssoLogOutCallback = CObjectWrapper();
  mUssoLogOutSequenceNr = -1;
  ussoLogOutSendResult(callback, result);
}

void CPQuorinEfiScriptablePlugin::onUssoXPBRequestFailed(unsigned int requestIndex,
                                                         XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(onUssoXPBRequestFailed));
  if (requestIndex != SPUsso::UPD_ID_requestLogOut) {
    return;
  }
  trace.sendFormattedError("Vor_FK_EFI requestLogOut failed");
  if (mUssoLogOutCallback.isNull()) {
    trace.sendFormattedError("Vor_FK_EFI Received unexpected request failed");
    return;
  }
  // Failures reach every invoker of the client: only this object's own request ends its
  // log-out.
  if (!mUssoInvoker.isAnswerTo(mUssoLogOutSequenceNr)) {
    return;
  }
  CObjectWrapper const callback = mUssoLogOutCallback;
  // Cleared before the answer for the same reason as in onResponseUssoLogOut.
  mUssoLogOutCallback = CObjectWrapper();
  mUssoLogOutSequenceNr = -1;
  ussoLogOutSendResult(callback, -1);
}
