/*
 * Lets a web page install, remove, list and look up applications and follow their downloads by
 * passing script calls on to services over XPB. A request method sends its request, then files the
 * page's two callbacks in mCallbackData under the returned sequence number. The answer reaches a
 * response or failure handler, which reads that number back and ends in response2WebApp, where the
 * record is removed and one callback runs. Downloads take a second path: mDownloads maps transfer
 * ids to applications, and transfer updates become AppDownloadState events. Page code may end the
 * object, so code that still needs members afterwards tests an instance guard.
 */
#include "plugins/BAMPlugin/CPBAMScriptablePlugin.h"

#include "common/FixedPaths/FixedPaths.h"
#include "plugins/BAMPlugin/BAMPluginTraceScopes.h"

#define KX_TRACE_PATH online_Fennick_BAMPlugin_CPBAMScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, Constructor, Destructor, Method,
                       informationApplicationDownload, onTransferSetUpdate, processTransferSet);
FENNICK_REGISTER_PLUGIN(CPBAMScriptablePlugin, "application/x-trv-bamplugin", false);

namespace {

// Kinds of pending requests.
int const KIND_ORDINARY = 0;
// Shares requestGetLocalAppUrl with getLocalAppUrl, so both end in response_GetLocalAppUrl. This
// kind makes the handler answer with a boolean status instead of the path.
int const KIND_INSTALLED_CHECK = 555;
// Tells response_InstallApplication to look up the new main application path for its answer. Other
// installs skip that lookup.
int const KIND_MAIN_APP = 777;
// Removals travel as requestInstallApplication with TASK_REMOVE, so their answer arrives in the
// install handler. This kind is how the handler knows to answer without a localPath object.
int const KIND_REMOVAL = 888;

// Error codes of err({"code": n}).
int const CODE_NOT_SENT = 1;
// The request went out but the invoker reported it as failed, in contrast to code 1, where no
// sequence number was obtained at all.
int const CODE_RDC_FAILED = 2;
// The same failure for requests sent through mPresCtrlInvoker, which here means getSurfaceID.
int const CODE_BPC_FAILED = 3;
// The service did answer, but with its success flag false. Codes 16, 32 and 64 come from
// response_GetSurfaceId and stay clear of these four.
int const CODE_UNSUCCESSFUL = 4;

// The task values are cast to SPRdc::eTask where InstallInfo is built. They must match that enum,
// since the cast accepts a wrong number without complaint.
unsigned int const TASK_INSTALL = 0;
unsigned int const TASK_REMOVE = 1;
unsigned int const CLEANUP_ALL = 0;

// Transfer states of the download manager.
bool transferFailed(unsigned int state) {
  // processTransferSet reports these two states to the page as transferState 2 and then forgets
  // the download.
  return state == 4 || state == 7;
}
bool transferCompleted(unsigned int state) {
  // These two states become transferState 0 and also end the download. A state in neither this
  // pair nor the failed pair counts as still running, so a new final state has to be added to one
  // of them or its mapping stays in mDownloads.
  return state == 6 || state == 11;
}

// Gives the trace lines a pointer to print, because %p expects a void*. The result identifies a
// callback in the log and is not used to call it.
void* address(CObjectWrapper const& callback) {
  return static_cast<void*>(callback.getNPObject());
}

}  // namespace

char const* const CPBAMScriptablePlugin::sMainAppFilePath = FixedPaths::MAIN_APP_PATH_FILE;
// Name of the script property that the constructor sets to false and onReadyUpdate keeps current.
// Both go through this constant, so they cannot drift apart.
char const* const CPBAMScriptablePlugin::sReady = "Ready";

// Wires the object in a fixed order: service handlers first, then the methods the page can call,
// and last the Ready property with the invoker that feeds it. No request is sent from here.
CPBAMScriptablePlugin::CPBAMScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPBAMScriptablePlugin", CKXVersion(2, 4, 0)),
      mRdcInvoker(new CRdcInvoker(instance, *this)),
      mPresCtrlInvoker(new CPresCtrlInvoker(instance, *this)),
      mDummInvoker(new CDummInvoker(instance, *this)) {
  CKXTraceScope trace(KX_SCOPE(Constructor));
  trace.sendFormattedMessage("Vor_FK_BAM Constructor Adress: 0x%p", static_cast<void*>(this));
  mRdcInvoker->on<&CSPRdcXPBProxy::responseInstallApplication>(
      &CPBAMScriptablePlugin::response_InstallApplication);
  mRdcInvoker->on<&CSPRdcXPBProxy::responseGetInstalledApplicationsList>(
      &CPBAMScriptablePlugin::response_GetInstalledApplicationsList);
  mRdcInvoker->on<&CSPRdcXPBProxy::responseGetLocalAppUrl>(
      &CPBAMScriptablePlugin::response_GetLocalAppUrl);
  mRdcInvoker->on<&CSPRdcXPBProxy::responseStoreAppList>(
      &CPBAMScriptablePlugin::response_StoreAppList);
  mRdcInvoker->on<&CSPRdcXPBProxy::responseReadAppList>(
      &CPBAMScriptablePlugin::response_ReadAppList);
  mRdcInvoker->on<&CSPRdcXPBProxy::responseCleanUpApps>(
      &CPBAMScriptablePlugin::response_CleanUpApps);
  // This one is a message from the service and not the answer to a request of the page, so its
  // handler reads no sequence number and touches mDownloads instead of mCallbackData.
  mRdcInvoker->on<&CSPRdcXPBProxy::informationApplicationDownload>(
      &CPBAMScriptablePlugin::informationApplicationDownload);
  mPresCtrlInvoker->on<&CSPMainBrowserPresCtrlXPBProxy::responseGetSurfaceId>(
      &CPBAMScriptablePlugin::response_GetSurfaceId);
  // The two catch-all handlers let a failed request still reach the page's error callback. They
  // are separate because each must ask its own invoker for the sequence number and reports its own
  // error code.
  mPresCtrlInvoker->registerAllRequestMethodsFailed(
      &CPBAMScriptablePlugin::requestBPCMethodFailedForAll);
  mRdcInvoker->registerAllRequestMethodsFailed(
      &CPBAMScriptablePlugin::requestRDCMethodFailedForAll);
  // Delivers changes of the transfer list. informationApplicationDownload also reads the same
  // attribute directly, so both routes meet in processTransferSet.
  mDummInvoker->on<&CDConnTRVDUMMXPBProxy::onTransferSetUpdate>(
      &CPBAMScriptablePlugin::onTransferSetUpdate);

  typedef CPBAMScriptablePlugin C;
  // The name has four overloads, so a bare &C::installApplication would be ambiguous; the cast
  // picks the one to register. A changed signature must be changed in its cast as well, or the
  // code no longer compiles.
  registerScriptableMethod(
      "installApplication",
      static_cast<void (C::*)(CKXString const&, CKXString const&, CKXString const&, bool,
                              CKXString const&, CObjectWrapper const&, CObjectWrapper const&)>(
          &C::installApplication));
  registerScriptableMethod(
      "installApplication",
      static_cast<void (C::*)(CKXString const&, CKXString const&, CKXString const&,
                              CKXString const&, CObjectWrapper const&, CObjectWrapper const&)>(
          &C::installApplication));
  // This form and the one before it both take six arguments and differ in the type of the fourth:
  // a bool here is isMain, a string there is the hash. The argument count alone cannot tell them
  // apart.
  registerScriptableMethod(
      "installApplication",
      static_cast<void (C::*)(CKXString const&, CKXString const&, CKXString const&, bool,
                              CObjectWrapper const&, CObjectWrapper const&)>(
          &C::installApplication));
  registerScriptableMethod(
      "installApplication",
      static_cast<void (C::*)(CKXString const&, CKXString const&, CKXString const&,
                              CObjectWrapper const&, CObjectWrapper const&)>(
          &C::installApplication));
  registerScriptableMethod("getInstalledApps", &C::getInstalledApps);
  registerScriptableMethod("isAppInstalledOnLocalFileSystem", &C::isAppInstalledOnLocalFileSystem);
  registerScriptableMethod("getLocalAppUrl", &C::getLocalAppUrl);
  registerScriptableMethod("getMainAppUrl", &C::getMainAppUrl);
  registerScriptableMethod("storeAppList", &C::storeAppList);
  registerScriptableMethod("readAppList", &C::readAppList);
  registerScriptableMethod("removeApplication", &C::removeApplication);
  registerScriptableMethod("removeAllApplications", &C::removeAllApplications);
  registerScriptableMethod("getAppDiskSpace", &C::getAppDiskSpace);
  registerScriptableMethod("getSurfaceID", &C::getSurfaceID);

  // The default is written before the invoker that updates the property exists. In the reverse
  // order, this false could overwrite a value that had already been delivered.
  setProperty(sReady, false);
  mFennickInvoker.reset(new CFennickInvoker(instance, *this));
  mFennickInvoker->on<&CDConnTRVFennickXPBProxy::onMainAppsCanBeStartedUpdate>(
      &CPBAMScriptablePlugin::onReadyUpdate);
  trace.sendFormattedMessage("Vor_FK_BAM Constructor completed.");
}

CPBAMScriptablePlugin::~CPBAMScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(Destructor));
  trace.sendFormattedMessage("Vor_FK_BAM Destructor Adress: 0x%p", static_cast<void*>(this));
  // The invokers were built with a reference to this object and call its handlers, so they are
  // released while the maps those handlers use are still intact.
  mRdcInvoker.reset();
  mFennickInvoker.reset();
  mPresCtrlInvoker.reset();
  mDummInvoker.reset();
  // Pending requests end without an answer.
  mCallbackData.clear();
  trace.sendFormattedMessage("Vor_FK_BAM Destructor completed");
  mDownloads.clear();
}

// The other three overloads end here with defaults filled in. The result comes later through
// response_InstallApplication, which uses the kind filed at the end of this method to decide what
// the answer contains.
void CPBAMScriptablePlugin::installApplication(CKXString const& url, CKXString const& id,
                                               CKXString const& version, bool isMain,
                                               CKXString const& hash, CObjectWrapper const& ok,
                                               CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  // Subscribes once per object, on the first install call whatever isMain says, and ahead of the
  // request, so that the path attribute is already being followed when the answer to a main
  // application install is handled.
  if (!mMainAppPathNotified) {
    // Read from the cache when a main app's installation succeeds.
    mRdcInvoker->setNotification(SPRdc::UPD_ID_NewMainApplicationPathAvailable);
    mMainAppPathNotified = true;
  }
  trace.sendFormattedMessage(
      "Vor_FK_BAM overloaded request_installApplication(): url=%s, id=%s, version=%s, "
      "isMain=%d, hash=%s, successCallback=0x%p, errorCallback=0x%p",
      url.c_str(), id.c_str(), version.c_str(), isMain ? 1 : 0, hash.c_str(), address(ok),
      address(err));
  // Stands for "no request sent" and keeps that value when the connection check fails.
  // setApplicationCBData turns it into an immediate error callback, which is why the request
  // methods file their callbacks even in that case.
  int sequenceNr = -1;
  if (mRdcInvoker->ensureXPBConnected()) {
    // InstallInfo takes the id first and then url, hash and version, whereas the script method
    // starts with url and id. All four are strings, so a swapped pair would compile and send wrong
    // data.
    SPRdc::InstallInfo const info(id, url, hash, version, static_cast<SPRdc::eTask>(TASK_INSTALL),
                                  isMain);
    sequenceNr = mRdcInvoker->callRequest(&CSPRdcXPBProxy::requestInstallApplication, info);
    trace.sendFormattedMessage(
        "Vor_FK_BAM overloaded request_installApplication(): requestInstallApplication(SeqNr=%d)",
        sequenceNr);
  } else {
    trace.sendFormattedError(
        "Vor_FK_BAM overloaded request_installApplication(): XPB is not connected");
  }
  // An unsent request is filed as ordinary even for a main application, as no answer will need the
  // path. With isMain true, sequence number 12 gives kind 777, while -1 gives kind 0.
  int const kind = isMain && sequenceNr != -1 ? KIND_MAIN_APP : KIND_ORDINARY;
  setApplicationCBData(sequenceNr, ok, err, kind);
}

// Fills in false for isMain, so the request is filed as ordinary and its answer does not consult
// the main application path.
void CPBAMScriptablePlugin::installApplication(CKXString const& url, CKXString const& id,
                                               CKXString const& version, CKXString const& hash,
                                               CObjectWrapper const& ok,
                                               CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM overloaded request_installApplication(), no [isMain] parameter");
  installApplication(url, id, version, false, hash, ok, err);
}

// Passes a default-constructed hash on to the full version but keeps isMain, so a main application
// installed this way still gets its path in the answer.
void CPBAMScriptablePlugin::installApplication(CKXString const& url, CKXString const& id,
                                               CKXString const& version, bool isMain,
                                               CObjectWrapper const& ok,
                                               CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM overloaded request_installApplication(), no [hash] parameter");
  installApplication(url, id, version, isMain, CKXString(), ok, err);
}

// Calls the full version directly with both defaults instead of going through one of the
// six-argument forms. The explicit false also keeps the overload choice unambiguous.
void CPBAMScriptablePlugin::installApplication(CKXString const& url, CKXString const& id,
                                               CKXString const& version, CObjectWrapper const& ok,
                                               CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM overloaded request_installApplication(), no [hash][isMain] parameters");
  installApplication(url, id, version, false, CKXString(), ok, err);
}

// Shows the pattern the simple requests follow: check the connection, send, keep the sequence
// number, file the callbacks. The applications themselves are delivered by
// response_GetInstalledApplicationsList.
void CPBAMScriptablePlugin::getInstalledApps(CObjectWrapper const& ok, CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM request_getInstalledApps(): successCallback=0x%p, errorCallback=0x%p",
      address(ok), address(err));
  int sequenceNr = -1;
  if (mRdcInvoker->ensureXPBConnected()) {
    sequenceNr = mRdcInvoker->callRequest(&CSPRdcXPBProxy::requestGetInstalledApplicationsList);
    trace.sendFormattedMessage(
        "Vor_FK_BAM request_getInstalledApps(): requestGetInstalledApplicationsList(SeqNr=%d)",
        sequenceNr);
  } else {
    trace.sendFormattedError("Vor_FK_BAM request_getInstalledApps(): XPB is not connected");
  }
  // The record is filed after callRequest has returned, since its key is the number that call
  // yields. An answer handled inside callRequest would therefore find no record and reach no
  // callback.
  setApplicationCBData(sequenceNr, ok, err, KIND_ORDINARY);
}

// Asks for the local URL of this id and version and lets the answer decide:
// response_GetLocalAppUrl reports status true when the URL is not empty. No separate query for
// installation is sent.
void CPBAMScriptablePlugin::isAppInstalledOnLocalFileSystem(CKXString const& appId,
                                                            CKXString const& version,
                                                            CObjectWrapper const& ok,
                                                            CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM request_isAppInstalledOnLocalFileSystem(): appId=%s, version=%s, "
      "successCallback=0x%p, errorCallback=0x%p",
      appId.c_str(), version.c_str(), address(ok), address(err));
  int sequenceNr = -1;
  if (mRdcInvoker->ensureXPBConnected()) {
    sequenceNr = mRdcInvoker->callRequest(&CSPRdcXPBProxy::requestGetLocalAppUrl, appId, version);
    trace.sendFormattedMessage(
        "Vor_FK_BAM request_isAppInstalledOnLocalFileSystem(): requestGetLocalAppUrl(SeqNr=%d)",
        sequenceNr);
  } else {
    trace.sendFormattedError(
        "Vor_FK_BAM request_isAppInstalledOnLocalFileSystem(): XPB is not connected");
  }
  setApplicationCBData(sequenceNr, ok, err, KIND_INSTALLED_CHECK);
}

// Sends the same request as isAppInstalledOnLocalFileSystem but files it as ordinary, so the page
// receives the URL itself under "path".
void CPBAMScriptablePlugin::getLocalAppUrl(CKXString const& appId, CKXString const& version,
                                           CObjectWrapper const& ok, CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM request_getLocalAppUrl(): appId=%s, version=%s, successCallback=0x%p, "
      "errorCallback=0x%p",
      appId.c_str(), version.c_str(), address(ok), address(err));
  int sequenceNr = -1;
  if (mRdcInvoker->ensureXPBConnected()) {
    sequenceNr = mRdcInvoker->callRequest(&CSPRdcXPBProxy::requestGetLocalAppUrl, appId, version);
    trace.sendFormattedMessage(
        "Vor_FK_BAM request_getLocalAppUrl(): requestGetLocalAppUrl(SeqNr=%d)", sequenceNr);
  } else {
    trace.sendFormattedError("Vor_FK_BAM request_getLocalAppUrl(): XPB is not connected");
  }
  setApplicationCBData(sequenceNr, ok, err, KIND_ORDINARY);
}

// Hands the text over as raw bytes including the terminator: a list of 3 bytes is sent as a buffer
// of 4. response_ReadAppList takes that last zero off again, so the two must change together.
void CPBAMScriptablePlugin::storeAppList(CKXString const& appList, CObjectWrapper const& ok,
                                         CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  // The text's bytes and its NUL.
  unsigned int const size = appList.getByteLength() + 1;
  trace.sendFormattedMessage(
      "Vor_FK_BAM request_storeAppList(): appList.length=%d bytes, successCallback=0x%p, "
      "errorCallback=0x%p",
      size, address(ok), address(err));
  int sequenceNr = -1;
  if (mRdcInvoker->ensureXPBConnected()) {
    // Reading one byte past the text is valid because c_str() ends with a NUL, and size counts
    // exactly that one extra byte.
    CKXBuffer const buffer(appList.c_str(), size);
    sequenceNr = mRdcInvoker->callRequest(&CSPRdcXPBProxy::requestStoreAppList, buffer);
    trace.sendFormattedMessage("Vor_FK_BAM request_storeAppList(): requestStoreAppList(SeqNr=%d)",
                               sequenceNr);
  } else {
    trace.sendFormattedError("Vor_FK_BAM request_storeAppList(): XPB is not connected");
  }
  setApplicationCBData(sequenceNr, ok, err, KIND_ORDINARY);
}

// Takes no key or name, as the service keeps the list that storeAppList sent. The bytes come back
// through response_ReadAppList, which rebuilds the string.
void CPBAMScriptablePlugin::readAppList(CObjectWrapper const& ok, CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM request_readAppList(): successCallback=0x%p, errorCallback=0x%p", address(ok),
      address(err));
  int sequenceNr = -1;
  if (mRdcInvoker->ensureXPBConnected()) {
    sequenceNr = mRdcInvoker->callRequest(&CSPRdcXPBProxy::requestReadAppList);
    trace.sendFormattedMessage("Vor_FK_BAM request_readAppList(): requestReadAppList(SeqNr=%d)",
                               sequenceNr);
  } else {
    trace.sendFormattedError("Vor_FK_BAM request_readAppList(): XPB is not connected");
  }
  setApplicationCBData(sequenceNr, ok, err, KIND_ORDINARY);
}

// Reuses the install request with TASK_REMOVE. The id and version say what to remove, and the
// filed kind lets response_InstallApplication tell this answer from that of a real install.
void CPBAMScriptablePlugin::removeApplication(CKXString const& id, CKXString const& version,
                                              CObjectWrapper const& ok, CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM request_removeApplication(): id=%s, version=%s, successCallback=0x%p, "
      "errorCallback=0x%p",
      id.c_str(), version.c_str(), address(ok), address(err));
  int sequenceNr = -1;
  if (mRdcInvoker->ensureXPBConnected()) {
    // The url and hash places are filled with default strings because a removal has neither, and
    // isMain is false.
    SPRdc::InstallInfo const info(id, CKXString(), CKXString(), version,
                                  static_cast<SPRdc::eTask>(TASK_REMOVE), false);
    sequenceNr = mRdcInvoker->callRequest(&CSPRdcXPBProxy::requestInstallApplication, info);
    trace.sendFormattedMessage(
        "Vor_FK_BAM request_removeApplication(): requestInstallApplication(SeqNr=%d)", sequenceNr);
  } else {
    trace.sendFormattedError("Vor_FK_BAM request_removeApplication(): XPB is not connected");
  }
  setApplicationCBData(sequenceNr, ok, err, KIND_REMOVAL);
}

// Uses a cleanup request of its own and not a removal per application, so the page gets a single
// answer for the whole operation, from response_CleanUpApps.
void CPBAMScriptablePlugin::removeAllApplications(CObjectWrapper const& ok,
                                                  CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM request_removeAllApplications(): successCallback=0x%p, errorCallback=0x%p",
      address(ok), address(err));
  int sequenceNr = -1;
  if (mRdcInvoker->ensureXPBConnected()) {
    sequenceNr = mRdcInvoker->callRequest(&CSPRdcXPBProxy::requestCleanUpApps,
                                          static_cast<SPRdc::eCleanupTask>(CLEANUP_ALL));
    trace.sendFormattedMessage(
        "Vor_FK_BAM request_removeAllApplications(): requestCleanUpApps(SeqNr=%d)", sequenceNr);
  } else {
    trace.sendFormattedError("Vor_FK_BAM request_removeAllApplications(): XPB is not connected");
  }
  setApplicationCBData(sequenceNr, ok, err, KIND_ORDINARY);
}

// Goes through mPresCtrlInvoker and not mRdcInvoker. Its answer and its failure handler must
// therefore read the sequence number from that same invoker, or the callbacks filed here would not
// be found.
void CPBAMScriptablePlugin::getSurfaceID(CKXString const& appId, CObjectWrapper const& ok,
                                         CObjectWrapper const& err) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM request_getSurfaceID(): appId=<%s>, successCallback=0x%p, errorCallback=0x%p",
      appId.c_str(), address(ok), address(err));
  int sequenceNr = -1;
  if (mPresCtrlInvoker->ensureXPBConnected()) {
    sequenceNr =
        mPresCtrlInvoker->callRequest(&CSPMainBrowserPresCtrlXPBProxy::requestGetSurfaceId, appId);
    trace.sendFormattedMessage("Vor_FK_BAM request_getSurfaceID(): requestGetSurfaceId(SeqNr=%d)",
                               sequenceNr);
  } else {
    trace.sendFormattedError("Vor_FK_BAM request_getSurfaceID(): XPB is not connected");
  }
  setApplicationCBData(sequenceNr, ok, err, KIND_ORDINARY);
}

// Files the page's callbacks under the sequence number so that a later answer can find them. An
// insert that returns false, as for a number already in use, is traced as an error and not raised
// to the page.
void CPBAMScriptablePlugin::setApplicationCBData(int sequenceNr, CObjectWrapper const& ok,
                                                 CObjectWrapper const& err, int kind) {
  CKXTraceScope trace(KX_SCOPE(Method));
  if (!mCallbackData.insert(sequenceNr, CCallbackData(ok, err, kind))) {
    trace.sendFormattedError(
        "Vor_FK_BAM setApplicationCBData: Error - Callback 0x%p is already set for request "
        "sequence number %d",
        address(ok), sequenceNr);
  }
  // No answer will come for an unsent request, so the page gets {"code": 1} right here, before its
  // own call to the plugin has returned. The record just filed under -1 is removed on the way,
  // which frees that key for the next unsent request.
  if (sequenceNr == -1) response2WebApp(-1, CObjectWrapper(), false, CODE_NOT_SENT);
}

// Common exit for answers to the page. It runs either the success callback with data or the error
// callback with errorCode, and the other argument is ignored. A caller must treat the object as
// possibly gone once this returns.
void CPBAMScriptablePlugin::response2WebApp(int sequenceNr, CObjectWrapper const& data,
                                            bool success, int errorCode) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage(
      "Vor_FK_BAM response2WebApp(): SeqNr=%d, data = 0x%p, success=%d, errorCode=0x%.4x",
      sequenceNr, address(data), success ? 1 : 0,
      success ? 0u : static_cast<unsigned int>(errorCode));
  int const index = mCallbackData.find(sequenceNr);
  // A negative index means there is no record, for instance because the request was already
  // answered. The answer is then traced and dropped.
  if (index < 0) {
    trace.sendFormattedError(
        "Vor_FK_BAM response2WebApp(): SeqNr = %d was not found in callback data map. Callback "
        "will not be called.",
        sequenceNr);
    return;
  }
  // Out of the map before the page runs: the callback may call the plugin again or end it.
  CCallbackData const record = mCallbackData[index].second;
  // The record above is a copy, so its callbacks outlive the erase. Removing it first also means
  // one answer per request: a second one with the same number stops at the check above.
  mCallbackData.erase(index);
  if (success) {
    responseSuccessCall(record.successCallback, data);
  } else {
    responseErrorCall(record.errorCallback, errorCode);
  }
}

// Passes data straight to the page's function. Requests with nothing to return, such as
// storeAppList, come here with a null wrapper, so null data is normal while a null callback is
// merely traced.
void CPBAMScriptablePlugin::responseSuccessCall(CObjectWrapper const& ok,
                                                CObjectWrapper const& data) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_BAM responseSuccessCall(): response function is 0x%p",
                             address(ok));
  if (ok.isNull()) {
    trace.sendFormattedWarning("Vor_FK_BAM responseSuccessCall(): warning null callback");
    return;
  }
  // A false result means the call into the page did not succeed. It is traced and goes no further,
  // since the request has already left the map and there is nobody else to tell.
  if (!ok(data).discardResult()) {
    trace.sendFormattedWarning("Vor_FK_BAM responseSuccessCall(): callback call failed");
  }
}

// Wraps the number in an object, so the page's function receives {"code": 4} and not a bare 4
// when, for example, the service reports no success.
void CPBAMScriptablePlugin::responseErrorCall(CObjectWrapper const& err, int errorCode) {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_BAM responseErrorCall(): response function is 0x%p",
                             address(err));
  // A local guard stays usable even if creating the script object ends the plugin instance. It has
  // to be taken before that creation, because getInstance() belongs to the object that may be gone
  // afterwards.
  CPluginInstanceProxy const guard(getInstance());
  CObjectWrapper error = createJSReturnObject();
  if (!guard.isValid()) return;
  error["code"] = errorCode;
  if (err.isNull()) {
    trace.sendFormattedWarning("Vor_FK_BAM responseErrorCall(): warning null callback");
    return;
  }
  if (!err(error).discardResult()) {
    trace.sendFormattedWarning("Vor_FK_BAM responseErrorCall(): callback call failed");
  }
}

// Copies the record out and leaves it in the map, so a handler can look at the kind first and
// still have response2WebApp find the callbacks. When nothing is found, record is left untouched
// and its kind must not be relied on.
bool CPBAMScriptablePlugin::getCallbackDataBySeqNumber(CCallbackData& record,
                                                       int sequenceNr) const {
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_BAM getCallbackDataBySeqNumber(): SeqNr=%d", sequenceNr);
  int const index = mCallbackData.find(sequenceNr);
  if (index < 0) {
    trace.sendFormattedError(
        "Vor_FK_BAM getCallbackDataBySeqNumber(): SeqNr = %d was not found in callback data "
        "map. Callback will not be called.",
        sequenceNr);
    return false;
  }
  record = mCallbackData[index].second;
  return true;
}

// Handles answers to both installs and removals, as they share one request. The filed kind splits
// them three ways: a removal gets no data, a main application gets its path, and another install
// gets a default localPath.
void CPBAMScriptablePlugin::response_InstallApplication(bool success) {
  CKXTraceScope trace(KX_SCOPE(Method));
  // Ties this answer to the record that was filed under the number callRequest returned.
  int const sequenceNr = mRdcInvoker->getClientSequenceNr();
  trace.sendFormattedMessage("Vor_FK_BAM response_InstallApplication(): success=%d",
                             success ? 1 : 0);
  // Failure needs no look at the kind, because installs and removals report the same code 4.
  if (!success) {
    response2WebApp(sequenceNr, CObjectWrapper(), false, CODE_UNSUCCESSFUL);
    return;
  }
  CCallbackData record;
  bool const found = getCallbackDataBySeqNumber(record, sequenceNr);
  if (found && record.kind == KIND_REMOVAL) {
    response2WebApp(sequenceNr, CObjectWrapper(), true);
    // Only the trace, which touches nothing of the object.
    trace.sendFormattedMessage("Vor_FK_BAM response_removeApplication(): success=%d", 1);
    return;
  }
  CKXString localPath;
  // The test of found comes first because record holds nothing from the map when the lookup
  // failed.
  if (found && record.kind == KIND_MAIN_APP) {
    // The path is not part of the answer itself but an attribute that installApplication
    // subscribed to. If it cannot be read, the install still counts as successful and the page
    // just gets no path.
    if (mRdcInvoker->getAttributeValue(SPRdc::UPD_ID_NewMainApplicationPathAvailable, localPath)) {
      trace.sendFormattedMessage("Vor_FK_BAM response_InstallApplication(): localPath=%s",
                                 localPath.c_str());
    } else {
      // Drops whatever the failed read may have left behind, so that no half-valid path reaches
      // the page.
      localPath = CKXString();
      trace.sendFormattedMessage(
          "Vor_FK_BAM response_InstallApplication(): NewMainApplicationPathAvailable attribute "
          "status failed");
    }
  } else {
    trace.sendFormattedMessage("Vor_FK_BAM response_InstallApplication(): localPath=");
  }
  CPluginInstanceProxy const guard(getInstance());
  CObjectWrapper answer = createJSReturnObject();
  if (!guard.isValid()) return;
  answer["localPath"] = localPath;
  response2WebApp(sequenceNr, answer, true);
}

// Turns the service's records into script objects and answers with {"apps": [...]}. With no
// applications installed the loop does not run and the page gets an empty list through its success
// callback, not an error.
void CPBAMScriptablePlugin::response_GetInstalledApplicationsList(
    TKXVector<SPRdc::ApplicationInfo> const& apps, bool success) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mRdcInvoker->getClientSequenceNr();
  trace.sendFormattedMessage(
      "Vor_FK_BAM response_GetInstalledApplicationsList(): success=%d, applicationList.size=%d",
      success ? 1 : 0, static_cast<int>(apps.size()));
  if (!success) {
    response2WebApp(sequenceNr, CObjectWrapper(), false, CODE_UNSUCCESSFUL);
    return;
  }
  CPluginInstanceProxy const guard(getInstance());
  TKXVector<CObjectWrapper> list(static_cast<int>(apps.size()));
  for (size_t k = 0; k < apps.size(); ++k) {
    SPRdc::ApplicationInfo const& app = apps[k];
    trace.sendFormattedMessage(
        "Vor_FK_BAM response_GetInstalledApplicationsList(): apps[%d]{path=%s, id=%s, "
        "version=%s}",
        static_cast<int>(k), app.path.c_str(), app.applicationId.c_str(), app.version.c_str());
    CObjectWrapper entry = createJSReturnObject();
    // Tested in every round because each entry creates a script object, and any of those creations
    // may end the instance. Leaving here drops the partly built list without touching a member.
    if (!guard.isValid()) return;
    entry["path"] = app.path;
    entry["id"] = app.applicationId;
    entry["version"] = app.version;
    list.push_back(entry);
  }
  CObjectWrapper answer = createJSReturnObject();
  if (!guard.isValid()) return;
  answer["apps"] = list;
  response2WebApp(sequenceNr, answer, true);
}

// Answers two script methods from one service answer. With a non-empty url,
// isAppInstalledOnLocalFileSystem yields {"status": true} and getLocalAppUrl yields {"path": url}.
void CPBAMScriptablePlugin::response_GetLocalAppUrl(CKXString const& url, bool success) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mRdcInvoker->getClientSequenceNr();
  trace.sendFormattedMessage("Vor_FK_BAM response_GetLocalAppUrl(): success=%d, url=%s",
                             success ? 1 : 0, url.c_str());
  if (!success) {
    response2WebApp(sequenceNr, CObjectWrapper(), false, CODE_UNSUCCESSFUL);
    return;
  }
  CCallbackData record;
  bool const found = getCallbackDataBySeqNumber(record, sequenceNr);
  CPluginInstanceProxy const guard(getInstance());
  CObjectWrapper answer = createJSReturnObject();
  if (!guard.isValid()) return;
  if (found && record.kind == KIND_INSTALLED_CHECK) {
    // An empty url in a successful answer means the application is not there, so the page gets
    // status false through its success callback. The error callback is kept for requests that
    // failed.
    bool const installed = !url.isEmpty();
    answer["status"] = installed;
    trace.sendFormattedMessage("Vor_FK_BAM response_IsAppInstalledOnLocalFileSystem(): status=%d",
                               installed ? 1 : 0);
  } else {
    answer["path"] = url;
  }
  response2WebApp(sequenceNr, answer, true);
}

// Nothing comes back from storing, so success is reported with a null data object. The page learns
// the outcome from which of its callbacks runs.
void CPBAMScriptablePlugin::response_StoreAppList(bool success) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mRdcInvoker->getClientSequenceNr();
  trace.sendFormattedMessage("Vor_FK_BAM response_StoreAppList(): success=%d", success ? 1 : 0);
  if (!success) {
    response2WebApp(sequenceNr, CObjectWrapper(), false, CODE_UNSUCCESSFUL);
    return;
  }
  response2WebApp(sequenceNr, CObjectWrapper(), true);
}

// Rebuilds the text from the stored bytes and answers with {"appList": text}. An empty buffer and
// a failed allocation are traced but still go to the success callback, with a default string as
// the list.
void CPBAMScriptablePlugin::response_ReadAppList(CKXBuffer const& appList, bool success) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mRdcInvoker->getClientSequenceNr();
  trace.sendFormattedMessage("Vor_FK_BAM response_ReadAppList(): success=%d", success ? 1 : 0);
  if (!success) {
    response2WebApp(sequenceNr, CObjectWrapper(), false, CODE_UNSUCCESSFUL);
    return;
  }
  CKXString text;
  unsigned int const size = appList.getSize();
  if (size == 0) {
    trace.sendFormattedWarning("Vor_FK_BAM response_ReadAppList(): appList size is zero");
  } else {
    // The list is stored with its NUL; the page gets back the text it stored.
    unsigned int length = size;
    // Takes off one trailing zero, and only if it is there: 4 stored bytes ending in NUL give
    // length 3, while data without a terminator keeps its full length. The size check above is
    // what makes length - 1 a valid index.
    if (appList.getData()[length - 1] == 0) --length;
    // The length is passed explicitly because the buffer need not end with a NUL. A false result
    // is handled as a failed allocation.
    if (!text.charConstruct(reinterpret_cast<char const*>(appList.getData()), length, 0)) {
      text = CKXString();
      trace.sendFormattedError(
          "Vor_FK_BAM response_ReadAppList(): buffer allocation %u bytes failed", size);
    } else {
      trace.sendFormattedMessage("Vor_FK_BAM response_ReadAppList(): appList.length=%d bytes",
                                 text.getByteLength() + 1);
    }
  }
  CPluginInstanceProxy const guard(getInstance());
  CObjectWrapper answer = createJSReturnObject();
  if (!guard.isValid()) return;
  answer["appList"] = text;
  response2WebApp(sequenceNr, answer, true);
}

// Answers removeAllApplications. As with storing, there is no data to return, so success goes out
// with a null object and failure with code 4.
void CPBAMScriptablePlugin::response_CleanUpApps(bool success) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mRdcInvoker->getClientSequenceNr();
  trace.sendFormattedMessage("Vor_FK_BAM response_CleanUpApps(): success=%d", success ? 1 : 0);
  if (!success) {
    response2WebApp(sequenceNr, CObjectWrapper(), false, CODE_UNSUCCESSFUL);
    return;
  }
  response2WebApp(sequenceNr, CObjectWrapper(), true);
}

// Answers getSurfaceID from the error value alone: 0 delivers the id, and 1, 2 and 3 become codes
// 16, 32 and 64.
void CPBAMScriptablePlugin::response_GetSurfaceId(unsigned int surfaceId,
                                                  SPMainBrowserPresCtrl::EGetSurfaceIdError error) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mPresCtrlInvoker->getClientSequenceNr();
  // As a plain number the value can be matched against the cases below, and one outside the known
  // range lands in default.
  unsigned int const errorValue = static_cast<unsigned int>(error);
  trace.sendFormattedMessage("Vor_FK_BAM response_GetSurfaceId(): surfaceId=%d, errorCode=%d",
                             surfaceId, errorValue);
  switch (errorValue) {
    case 0: {
      CPluginInstanceProxy const guard(getInstance());
      CObjectWrapper answer = createJSReturnObject();
      if (!guard.isValid()) return;
      answer["surfaceID"] = surfaceId;
      response2WebApp(sequenceNr, answer, true);
      return;
    }
    // These codes are distinct from the general codes 1 to 4, so the page can tell a refusal by
    // the presentation controller from a request that was not sent or failed on the way.
    case 1:
      response2WebApp(sequenceNr, CObjectWrapper(), false, 16);
      return;
    case 2:
      response2WebApp(sequenceNr, CObjectWrapper(), false, 32);
      return;
    case 3:
      response2WebApp(sequenceNr, CObjectWrapper(), false, 64);
      return;
    default:
      // Unknown errors answer nothing; the request stays pending.
      return;
  }
}

// Registered for all requests of mRdcInvoker, so it serves installs, removals, lists and lookups
// alike. The sequence number is enough to find the right callbacks; requestId and result go to the
// trace, and the page sees code 2.
void CPBAMScriptablePlugin::requestRDCMethodFailedForAll(unsigned int requestId,
                                                         XPB::ResultType result) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mRdcInvoker->getClientSequenceNr();
  trace.sendFormattedError(
      "Vor_FK_BAM requestRDCMethodFailed(SeqNr=%d) in BAM plugin. UpdateId: 0x%.8X, errType: "
      "0x%.4X",
      sequenceNr, requestId, static_cast<unsigned int>(result));
  response2WebApp(sequenceNr, CObjectWrapper(), false, CODE_RDC_FAILED);
}

// Counterpart for mPresCtrlInvoker. It must take the sequence number from that invoker, as the one
// held by mRdcInvoker belongs to a different request.
void CPBAMScriptablePlugin::requestBPCMethodFailedForAll(unsigned int requestId,
                                                         XPB::ResultType result) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const sequenceNr = mPresCtrlInvoker->getClientSequenceNr();
  trace.sendFormattedError(
      "Vor_FK_BAM requestBPCMethodFailed(SeqNr=%d) in BAM plugin. UpdateId: 0x%.8X, errType: "
      "0x%.4X",
      sequenceNr, requestId, static_cast<unsigned int>(result));
  response2WebApp(sequenceNr, CObjectWrapper(), false, CODE_BPC_FAILED);
}

// Links a transfer id to its application, without which processTransferSet would skip the
// transfer. The current transfer list is then processed at once, since an update for this id may
// have arrived before the link existed.
void CPBAMScriptablePlugin::informationApplicationDownload(CKXString const& appId,
                                                           unsigned short downloadId) {
  CKXTraceScope trace(KX_SCOPE(informationApplicationDownload));
  trace.sendFormattedMessage(
      "Vor_FK_BAM informationApplicationDownload: ApplicationId=%s, DownloadId=%u", appId.c_str(),
      static_cast<unsigned int>(downloadId));
  SDownload download;
  download.appId = appId;
  mDownloads.set(downloadId, download);
  TKXVector<DConnTRVDUMM::STransfer> transfers;
  // If no value is available yet, nothing is lost: the mapping is in place, and the next valid
  // onTransferSetUpdate will pick it up.
  if (mDummInvoker->getAttributeValue(DConnTRVDUMM::UPD_ID_TransferSet, transfers)) {
    processTransferSet(transfers);
  } else {
    trace.sendFormattedWarning(
        "Vor_FK_BAM informationApplicationDownload: TransferSet value could not be retrieved. "
        "Event will be triggered when a valid value of TransferSet will be received");
  }
}

// Passes valid lists on and ignores the rest. An invalid state leaves mDownloads as it is, so
// running downloads are neither ended nor reported as failed.
void CPBAMScriptablePlugin::onTransferSetUpdate(TKXVector<DConnTRVDUMM::STransfer> const& transfers,
                                                XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onTransferSetUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_BAM onTransferSetUpdate: Value of TransferSet is invalid");
    return;
  }
  trace.sendFormattedMessage("Vor_FK_BAM onTransferSetUpdate: TransferSet size=%d",
                             static_cast<int>(transfers.size()));
  processTransferSet(transfers);
}

// Goes through the transfers, skips those that belong to no known application download, and sends
// one AppDownloadState event for each that has moved on or ended. The index is looked up afresh in
// every round, because a page handler may have changed mDownloads in the meantime.
void CPBAMScriptablePlugin::processTransferSet(
    TKXVector<DConnTRVDUMM::STransfer> const& transfers) {
  CKXTraceScope trace(KX_SCOPE(processTransferSet));
  CPluginInstanceProxy const guard(getInstance());
  for (size_t k = 0; k < transfers.size(); ++k) {
    DConnTRVDUMM::STransfer const& transfer = transfers[k];
    int const index = mDownloads.find(transfer.transferId);
    if (index < 0) continue;
    SDownload& download = mDownloads[index].second;
    unsigned int const state = static_cast<unsigned int>(transfer.state);
    trace.sendFormattedMessage(
        "Vor_FK_BAM processTransferSet: Transfer %d for ApplicationId '%s' state = %d, "
        "processedLength=%u, totalLength=%u",
        static_cast<int>(transfer.transferId), download.appId.c_str(), state,
        transfer.processedLength, transfer.totalLength);
    // The product needs 64 bits: 50,000,000 processed bytes times 100 is 5,000,000,000, more than
    // 32 bits can hold. With a total of 200,000,000 the result is 25. Division rounds down, so 999
    // of 1000 gives 99, and a total of 0 gives 0 instead of a division by zero.
    unsigned long long const progress64 =
        transfer.totalLength == 0 ? 0ull
                                  : static_cast<unsigned long long>(transfer.processedLength) *
                                        100ull / transfer.totalLength;
    // A processed length beyond the total is shown as it comes, within int.
    int const progress = progress64 > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<int>(progress64);
    // The value sent to the page: 1 while running, 2 after a failure, 0 when completed.
    int transferState = 1;
    if (transferFailed(state)) {
      transferState = 2;
      trace.sendFormattedMessage("Vor_FK_BAM processTransferSet: Transfer failed");
    } else if (transferCompleted(state)) {
      transferState = 0;
      trace.sendFormattedMessage("Vor_FK_BAM processTransferSet: Transfer completed");
    }
    bool const ended = transferState != 1;
    // Keeps repeated updates within the same percent from flooding the page. An ended transfer
    // passes even with unchanged progress: one that reported 100 while running still sends a last
    // event with transferState 0.
    if (!ended && progress == download.lastProgress) {
      trace.sendFormattedMessage(
          "Vor_FK_BAM processTransferSet: progress value was not changed for DownloadId=%d, "
          "ApplicationId='%s'",
          static_cast<int>(transfer.transferId), download.appId.c_str());
      continue;
    }
    // A copy is needed because download refers into the map, and the erase below destroys that
    // entry while the event still has to name the application.
    CKXString const appId = download.appId;
    // The map is brought up to date before the page runs: its handlers may end the object.
    if (ended) {
      trace.sendFormattedMessage(
          "Vor_FK_BAM processTransferSet: download %d for ApplicationId '%s' is finished. "
          "Removing mapping",
          static_cast<int>(transfer.transferId), appId.c_str());
      // From here on download must not be used. With the mapping gone, later lists that still
      // contain this transfer are skipped, so its end is reported once.
      mDownloads.erase(index);
    } else {
      download.lastProgress = progress;
    }
    CObjectWrapper event = createJSReturnObject();
    // Creating the event object may already have ended the instance, and the notification below is
    // a call on this object.
    if (!guard.isValid()) return;
    event["appid"] = appId;
    event["progress"] = progress;
    event["transferState"] = transferState;
    trace.sendFormattedMessage(
        "Vor_FK_BAM processTransferSet: Sending notification on event AppDownloadState with "
        "appid='%s', downloadProgress=%d, transferState=%d",
        appId.c_str(), progress, transferState);
    // Runs the page's handlers for the event, which may call back into the plugin or remove it.
    getCustomNotificationInvoker("AppDownloadState")(event);
    // The next round would read mDownloads, so the loop must stop if a handler ended the instance.
    if (!guard.isValid()) return;
  }
}

// Mirrors the service's value in the Ready property. An invalid state is traced and ignored, so
// the page keeps seeing the last valid value, or the constructor's false if there has been none.
void CPBAMScriptablePlugin::onReadyUpdate(bool value, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(Method));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_BAM onReadyUpdate: Value of Ready is invalid");
    return;
  }
  trace.sendFormattedMessage("Vor_FK_BAM onReadyUpdate: value=%i", value ? 1 : 0);
  setProperty(sReady, value);
}
