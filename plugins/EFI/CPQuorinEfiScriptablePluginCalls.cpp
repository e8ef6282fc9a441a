/*
 * Sends EFI requests to the CAB and brings their outcomes back to the page. A request is filed
 * under its client sequence number; the response, or the bus failure turned into one, looks it up,
 * has its parser fill the data object and passes the answer to the page's callback or, failing
 * that, to a global function of the page. A request that cannot be sent takes the same way at
 * once, before the call returns. A file download is such a request with a second life: its
 * response links the CAB id to a progress callback, and status updates feed that callback until
 * the transfer ends. The page can call back into the plugin or destroy it from any callback, which
 * dictates the order of steps throughout.
 */
#include <strings.h>

#include "common/Framework/CObjectMember.h"
#include "common/Framework/CValueStringRepresentation.h"
#include "containers/TKXFormatString.h"
#include "plugins/EFI/CPQuorinEfiScriptablePlugin.h"
#include "plugins/EFI/EFITraceScopes.h"

#define KX_TRACE_PATH online_Fennick_EFI_CPQuorinEfiScriptablePlugin

namespace {

char const kResponseStartFileDownload[] = "responseStartFileDownload";

// A download is fetched only from the web: a file: or other local URL would copy what the
// download service can read into the page's sandbox.
bool isWebURL(CKXString const& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 ||
         strncasecmp(url.c_str(), "https://", 8) == 0;
}

// The result handed to a parser when there is no answer to parse: the proxy is not connected, the
// request could not be sent or was refused beforehand, or the bus reported a failure. It always
// comes with an empty URL.
DTeleAppCAB::eEFIResult const kNotSent = static_cast<DTeleAppCAB::eEFIResult>(4);

}  // namespace

// Returns true when the request is under way and the callback will be answered later. On false the
// callback has already been answered, during this call, so a caller must not answer it again. The
// parser is only kept as a pointer and must stay alive until the response.
bool CPQuorinEfiScriptablePlugin::requestCABEFIFunction(CKXString const& url,
                                                        CKXString const& responseName,
                                                        CObjectWrapper& callback,
                                                        IPCABEFIResponseParser const* parser) {
  CKXTraceScope trace(KX_SCOPE(requestCABEFIFunction));
  trace.sendFormattedMessage("Vor_FK_EFI Call EFI function URL=%s", url.c_str());
  if (!mTeleAppCABInvoker.ensureXPBConnected()) {
    trace.sendFormattedError("Vor_FK_EFI requestCABEFIFunction: CAB XPB is not connected");
  } else {
    int const sequenceNr =
        mTeleAppCABInvoker.callRequest(&CDTeleAppCABXPBProxy::requestEfiFunctionSyncCall, url);
    // callRequest returns -1 when nothing was sent. There is then no sequence number under which
    // an answer could arrive, so the call falls through to the immediate response below.
    if (sequenceNr != -1) {
      setCABEFIFunctionCallData(sequenceNr, responseName, callback, parser);
      return true;
    }
  }
  processEfiResponse(CKXString(), 0, kNotSent, callback, responseName, parser);
  return false;
}

void CPQuorinEfiScriptablePlugin::setCABEFIFunctionCallData(int sequenceNr,
                                                            CKXString const& responseName,
                                                            CObjectWrapper const& callback,
                                                            IPCABEFIResponseParser const* parser) {
  CKXTraceScope trace(KX_SCOPE(setCABEFIFunctionCallData));
  // An existing entry wins: the callback already waiting under this number keeps its place and the
  // new one is not stored. Overwriting it would leave the earlier request without an answer.
  if (mCABEFIFunctionCallData.find(sequenceNr) >= 0) {
    trace.sendFormattedError("Vor_FK_EFI Callback is already set for request sequence number %d",
                             sequenceNr);
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_EFI Callback for request with sequence number %d is set to %s", sequenceNr,
      CValueStringRepresentation::getValueStringRepresentation(callback).c_str());
  mCABEFIFunctionCallData.insert(sequenceNr,
                                 CPCABEFIFunctionCallData(responseName, callback, parser));
}

// Handles the answer to every EFI function. The sequence number comes from the invoker and belongs
// to the message being handled now, so it has to be read here and not after other bus work.
void CPQuorinEfiScriptablePlugin::onResponseEfiFunctionSyncCall(CKXString const& answerUrl,
                                                                unsigned short cabId,
                                                                DTeleAppCAB::eEFIResult result) {
  CKXTraceScope trace(KX_SCOPE(onResponseEfiFunctionSyncCall));
  int const sequenceNr = mTeleAppCABInvoker.getClientSequenceNr();
  // Both ids are set before parsing because the parsers receive neither: the download parser gets
  // at them through setDownloadID and getDownloadID of this object.
  mCurrentCabId = cabId;
  mCurrentSequenceNr = sequenceNr;
  trace.sendFormattedMessage(
      "Vor_FK_EFI onResponseEfiFunctionSyncCall: SequenceNumber=%d, Url=%s, CABid=%u, "
      "EfiResult=%d",
      sequenceNr, answerUrl.c_str(), static_cast<unsigned int>(cabId), static_cast<int>(result));
  int const index = mCABEFIFunctionCallData.find(sequenceNr);
  if (index < 0) {
    trace.sendFormattedError(
        "Vor_FK_EFI Request sequence number %d was not found in request callback map. Response "
        "callback will not be called",
        sequenceNr);
    // No parser runs on this path, so the ids have to be put back here; otherwise they would still
    // describe a response that is over.
    mCurrentCabId = 0xFFFF;
    mCurrentSequenceNr = -1;
    return;
  }
  // The page may call the plugin again or end it: the call leaves the map first, and
  // processEfiResponse restores the current ids before it calls the page.
  CPCABEFIFunctionCallData const call = mCABEFIFunctionCallData.get(index)->second;
  // The call was copied out of the map, so its callback and response name survive this erase and
  // anything the page later does to the map.
  mCABEFIFunctionCallData.erase(index);
  processEfiResponse(answerUrl, cabId, result, call.getCallback(), call.getResponseName(),
                     call.getParser());
}

void CPQuorinEfiScriptablePlugin::onCabXPBRequestFailed(unsigned int requestIndex,
                                                        XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(onCabXPBRequestFailed));
  // The handler is registered for all requests of the proxy. A failure of another one must not go
  // on, since its sequence number has no entry among the EFI calls.
  if (requestIndex != DTeleAppCAB::UPD_ID_requestEfiFunctionSyncCall) {
    return;
  }
  trace.sendFormattedError("Vor_FK_EFI requestEfiFunctionSyncCall failed");
  // The failure is replayed as a response, and the sequence number of the failed message leads to
  // the waiting entry. If request 12 fails, entry 12 is removed and its parser gets an empty URL
  // with kNotSent, so the page hears of it in the same form as any other outcome.
  onResponseEfiFunctionSyncCall(CKXString(), 0, kNotSent);
}

// The common end of every EFI call, sent or not. The parser decides ACK and fills the data object;
// the CAB id parameter is unnamed because parsers read the id through getDownloadID. The call into
// the page comes last, and nothing of this object is used after it.
void CPQuorinEfiScriptablePlugin::processEfiResponse(CKXString const& url, unsigned short,
                                                     DTeleAppCAB::eEFIResult result,
                                                     CObjectWrapper const& callback,
                                                     CKXString const& responseName,
                                                     IPCABEFIResponseParser const* parser) {
  CKXTraceScope trace(KX_SCOPE(processEfiResponse));
  CObjectWrapper data = createJSReturnObject();
  bool ack = false;
  if (parser == nullptr) {
    trace.sendFormattedError("Vor_FK_EFI Error: ResponseParser=0");
  } else {
    ack = parser->parseCABEFIResponse(url, result, data);
  }
  // Only the parser needs the ids, so they return to idle here. A request the page starts from its
  // callback then finds no trace of this response.
  mCurrentCabId = 0xFFFF;
  mCurrentSequenceNr = -1;
  trace.sendFormattedMessage(
      "Vor_FK_EFI Calling response for CAB request for response method %s. Callback is %s",
      responseName.c_str(),
      CValueStringRepresentation::getValueStringRepresentation(callback).c_str());
  responseCall(callback, ack, CKXString(), data, responseName);
}

// Tries the page's callback first and the global EFIresponse function second. The second is used
// both for a null callback and for one whose call fails, so a page without callbacks can handle
// all answers in one place, told apart by response name and instance name. If neither call
// succeeds, only a warning is traced.
void CPQuorinEfiScriptablePlugin::responseCall(CObjectWrapper const& callback, bool ack,
                                               CKXString const& detail, CObjectWrapper const& data,
                                               CKXString const& responseName) const {
  CKXTraceScope trace(KX_SCOPE(responseCall));
  CObjectWrapper answer = createJSReturnObject();
  answer["ACK"] = ack;
  answer["DETAIL"] = detail;
  answer["data"] = data;
  // The page may end this object: what the fallback needs is taken first.
  CPluginInstanceProxy const instance(getInstance());
  CKXString const name(mName);
  if (!callback.isNull() && callback(answer).discardResult()) {
    trace.sendFormattedMessage("Vor_FK_EFI JS callback successfully called");
    return;
  }
  // The callback may have destroyed the plugin, so from here only locals and the arguments are
  // used, and the window is asked for only if the instance is still valid. The response name
  // remains readable because onResponseEfiFunctionSyncCall passes it from its own copy of the
  // call.
  if (instance.isValid() &&
      instance.getWindowObject()["EFIresponse"](answer, responseName, name).discardResult()) {
    trace.sendFormattedMessage("Vor_FK_EFI Default JS callback successfully called");
  } else {
    trace.sendFormattedWarning("Vor_FK_EFI All JS callback calls failed");
  }
}

bool CPQuorinEfiScriptablePlugin::startFileDownloadWithoutAppCode(
    CObjectWrapper const& callback, CKXString const& url, CKXString const& localPath,
    CObjectWrapper const& progressCallback) {
  CKXTraceScope trace(KX_SCOPE(startFileDownload));
  trace.sendFormattedMessage(
      "Vor_FK_EFI overloaded request startFileDownload(), without AppCode parameter");
  // -1 stands for a missing application code. A page cannot pass it itself, as the other variant
  // accepts only 0 to 255.
  return startFileDownload(callback, url, localPath, -1, progressCallback);
}

bool CPQuorinEfiScriptablePlugin::startFileDownloadWithAppCode(
    CObjectWrapper const& callback, CKXString const& url, CKXString const& localPath,
    int const& appCode, CObjectWrapper const& progressCallback) {
  CKXTraceScope trace(KX_SCOPE(startFileDownload));
  trace.sendFormattedMessage(
      "Vor_FK_EFI overloaded request startFileDownload(), with AppCode parameter");
  if (appCode < 0 || appCode > 255) {
    trace.sendFormattedWarning("Vor_FK_EFI incorrect AppCode parameter value");
    // Nothing has been sent and no callback is called; the page learns of the refusal from the
    // return value alone.
    return false;
  }
  return startFileDownload(callback, url, localPath, appCode, progressCallback);
}

// Checks the connection, the URL and the local path in turn and sends only if all of them pass.
// Whatever stops it leaves sequenceNr at -1, so one branch at the end answers every refusal in the
// same way as a failed send.
bool CPQuorinEfiScriptablePlugin::startFileDownload(CObjectWrapper const& callback,
                                                    CKXString const& url,
                                                    CKXString const& localPath, int const& appCode,
                                                    CObjectWrapper const& progressCallback) {
  CKXTraceScope trace(KX_SCOPE(startFileDownload));
  int sequenceNr = -1;
  if (!mTeleAppCABInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning("Vor_FK_EFI startFileDownload: CAB XPB is not connected");
  } else if (!isWebURL(url)) {
    trace.sendFormattedWarning("Vor_FK_EFI startFileDownload: URL %s is not an http or https URL",
                               url.c_str());
  } else {
    CVardelloSandboxPath const path(localPath);
    if (!path.isValid()) {
      trace.sendFormattedWarning(
          "Vor_FK_EFI startFileDownload: LocalPath %s is not valid sandbox path",
          localPath.c_str());
    } else {
      CEFIParameterMap parameters;
      parameters.insert("URL", url);
      // The service gets the real path and not the page's spelling, which has a meaning only
      // within the sandbox.
      parameters.insert("LocalPath", path.getRealPath());
      if (appCode != -1) {
        // The code is at most 255 here, so its three digits and the terminator fit easily into the
        // 16 characters.
        parameters.insert("AppCode", CKXString(TKXFormatString<16>("%d", appCode)));
      }
      CKXString const request = mFileDownloadURLHandler.buildRequestURL(parameters);
      trace.sendFormattedMessage("Vor_FK_EFI startFileDownload: Call EFI function URL=%s",
                                 request.c_str());
      sequenceNr = mTeleAppCABInvoker.callRequest(&CDTeleAppCABXPBProxy::requestEfiFunctionSyncCall,
                                                  request);
    }
  }
  if (sequenceNr == -1) {
    processEfiResponse(CKXString(), 0, kNotSent, callback, kResponseStartFileDownload,
                       &mFileDownloadResponseParser);
    return false;
  }
  // The entries can be made only now, because the sequence number is the result of sending. This
  // relies on the response being handled later on the plugin thread and not inside callRequest.
  setCABEFIFunctionCallData(sequenceNr, kResponseStartFileDownload, callback,
                            &mFileDownloadResponseParser);
  mDownloadRequestCallbacks.insert(sequenceNr, progressCallback);
  return true;
}

// Links the download that a response announces to its progress callback. If request 7 is answered
// with CAB id 42, the callback filed under 7 is entered under 42, and status updates for 42 reach
// it from then on.
bool CPQuorinEfiScriptablePlugin::setDownloadID() {
  CKXTraceScope trace(KX_SCOPE(setDownloadID));
  unsigned short const id = getDownloadID();
  CObjectWrapper progressCallback;
  int const index = mDownloadRequestCallbacks.find(mCurrentSequenceNr);
  if (index >= 0) {
    progressCallback = mDownloadRequestCallbacks.get(index)->second;
    trace.sendFormattedMessage(
        "Vor_FK_EFI For current sequence number %d progress indication callback is %s",
        mCurrentSequenceNr,
        CValueStringRepresentation::getValueStringRepresentation(progressCallback).c_str());
  } else {
    trace.sendFormattedError(
        "Vor_FK_EFI For current sequence number %d there is no progress indication callback!",
        mCurrentSequenceNr);
  }
  // An id can stand for one running transfer only. Refusing the second keeps the first one's
  // callback in place, so its progress goes on reaching the right receiver.
  if (isDownloadIdInQueue(id)) {
    trace.sendFormattedWarning(
        "Vor_FK_EFI Download with downloadID = %d is already in progress. Unable to start it "
        "again. Possible problem at CAB response",
        static_cast<int>(id));
    return false;
  }
  trace.sendFormattedMessage(
      "Vor_FK_EFI New download (downloadID = %d) has been started. Progress will be indicated "
      "using callback %s",
      static_cast<int>(id),
      CValueStringRepresentation::getValueStringRepresentation(progressCallback).c_str());
  // Entered even when the callback is null, because the entry also marks the download as this
  // object's own. Its progress then goes to the page's EFIfileDownloadCallback function.
  mDownloadProgressCallbacks.insert(id, progressCallback);
  return true;
}

bool CPQuorinEfiScriptablePlugin::isDownloadIdInQueue(unsigned short id) const {
  return mDownloadProgressCallbacks.find(id) >= 0;
}

// Passes the progress of this object's downloads on to the page. A transfer status of 0 means
// finished and 2 means failed; with any other value the entry stays and further updates are
// expected.
void CPQuorinEfiScriptablePlugin::onAttrCabFileTransferStatusUpdate(
    DConnQLMCAB::TypeCABFileTransferStatus const& status, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onAttrCabFileTransferStatusUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_EFI AttrCabFileTransferStatus state is %d",
                               static_cast<int>(state));
    return;
  }
  unsigned int const transferStatus = static_cast<unsigned int>(status.transferStatus);
  trace.sendFormattedMessage(
      "Vor_FK_EFI CabID = %u, TransferStatus = %d, ProcessedLength = %u, TotalLength = %u, "
      "HttpStatusCode = %u",
      static_cast<unsigned int>(status.cabId), static_cast<int>(transferStatus),
      status.processedLength, status.totalLength, static_cast<unsigned int>(status.httpStatusCode));
  int const index = mDownloadProgressCallbacks.find(status.cabId);
  // The attribute covers transfers that were not started through this object as well, and these
  // are dropped silently.
  if (index < 0) {
    return;
  }
  // The percentage is rounded down: 1500 of 4000 bytes give 37, and 100 appears only once all
  // bytes are processed. The product is formed in 64 bits because 50,000,000 bytes times 100
  // already exceed 32 bits. A total of 0, where the length is not known, gives 0 and avoids a
  // division by zero.
  unsigned short const progress =
      status.totalLength == 0
          ? 0
          : static_cast<unsigned short>(static_cast<unsigned long long>(status.processedLength) *
                                        100u / status.totalLength);
  // A copy and not a reference, since the entry may be erased below while the callback is still to
  // be called.
  CObjectWrapper const callback = mDownloadProgressCallbacks.get(index)->second;
  if (transferStatus == 0 || transferStatus == 2) {
    // Ended: the mapping goes before the page hears of it.
    trace.sendFormattedMessage(
        "Vor_FK_EFI Download with downloadID = %u is %s. Download ID will no longer be mapped "
        "to its progress indication callback (%s). Final progress value is %d",
        static_cast<unsigned int>(status.cabId), transferStatus == 0 ? "finished" : "failed",
        CValueStringRepresentation::getValueStringRepresentation(callback).c_str(),
        static_cast<int>(progress));
    mDownloadProgressCallbacks.erase(index);
  }
  // These values and the instance are taken before the page runs. If the callback destroys the
  // plugin, the fallback can still work without touching this object.
  unsigned int const id = status.cabId;
  unsigned int const percent = progress;
  CPluginInstanceProxy const instance(getInstance());
  if (!callback.isNull() && callback(id, percent, transferStatus).discardResult()) {
    trace.sendFormattedMessage("Vor_FK_EFI JS download status callback function call succeeded");
    return;
  }
  // The global function gets the same three arguments in the same order as the callback, so a page
  // can use one function for both.
  if (instance.isValid() &&
      instance.getWindowObject()["EFIfileDownloadCallback"](id, percent, transferStatus)
          .discardResult()) {
    trace.sendFormattedMessage(
        "Vor_FK_EFI Default JS download status callback function call succeeded");
  } else {
    trace.sendFormattedWarning("Vor_FK_EFI All JS download status functions call failed");
  }
}
