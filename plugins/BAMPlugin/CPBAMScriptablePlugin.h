#pragma once

#include <memory>

#include "common/Plugin/FennickPlugin.h"
#include "common/SandboxPath/CSandboxDirectory.h"
#include "containers/TKXMap.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVDUMMXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CSPRdcXPBProxy.h"

// Web-app management for the app store and portal pages: installs, lists and removes web apps
// through the app installation service, tells an app's local URL, stores and reads back the
// page's app list, asks the presentation control for an app's surface, follows app downloads
// in the download manager's TransferSet ("AppDownloadState") and shows in "Ready" whether
// main apps can be started. Requests are answered through ok(data) or err({"code": n}).
class CPBAMScriptablePlugin : public TScriptableObjectWithVersion<CPBAMScriptablePlugin> {
 public:
  // One request waiting for its answer. kind: 0 ordinary, 555 installed-check, 777 a main
  // app's installation, 888 a removal.
  class CCallbackData {
   public:
    CCallbackData() {}
    CCallbackData(CObjectWrapper const& ok, CObjectWrapper const& err, int kind)
        : successCallback(ok), errorCallback(err), kind(kind) {}

    CObjectWrapper successCallback;
    CObjectWrapper errorCallback;
    int kind = 0;
  };

  static char const* const sMainAppFilePath;
  static char const* const sReady;

  explicit CPBAMScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPBAMScriptablePlugin() override;

  // Page methods.
  void installApplication(CKXString const& url, CKXString const& id, CKXString const& version,
                          bool isMain, CKXString const& hash, CObjectWrapper const& ok,
                          CObjectWrapper const& err);
  void installApplication(CKXString const& url, CKXString const& id, CKXString const& version,
                          CKXString const& hash, CObjectWrapper const& ok,
                          CObjectWrapper const& err);
  void installApplication(CKXString const& url, CKXString const& id, CKXString const& version,
                          bool isMain, CObjectWrapper const& ok, CObjectWrapper const& err);
  void installApplication(CKXString const& url, CKXString const& id, CKXString const& version,
                          CObjectWrapper const& ok, CObjectWrapper const& err);
  void getInstalledApps(CObjectWrapper const& ok, CObjectWrapper const& err);
  void isAppInstalledOnLocalFileSystem(CKXString const& appId, CKXString const& version,
                                       CObjectWrapper const& ok, CObjectWrapper const& err);
  void getLocalAppUrl(CKXString const& appId, CKXString const& version, CObjectWrapper const& ok,
                      CObjectWrapper const& err);
  CKXString getMainAppUrl();
  void storeAppList(CKXString const& appList, CObjectWrapper const& ok, CObjectWrapper const& err);
  void readAppList(CObjectWrapper const& ok, CObjectWrapper const& err);
  void removeApplication(CKXString const& id, CKXString const& version, CObjectWrapper const& ok,
                         CObjectWrapper const& err);
  void removeAllApplications(CObjectWrapper const& ok, CObjectWrapper const& err);
  CObjectWrapper getAppDiskSpace();
  void getSurfaceID(CKXString const& appId, CObjectWrapper const& ok, CObjectWrapper const& err);

  // Bus handlers, on the plugin thread.
  void response_InstallApplication(bool success);
  void response_GetInstalledApplicationsList(TKXVector<SPRdc::ApplicationInfo> const& apps,
                                             bool success);
  void response_GetLocalAppUrl(CKXString const& url, bool success);
  void response_StoreAppList(bool success);
  void response_ReadAppList(CKXBuffer const& appList, bool success);
  void response_CleanUpApps(bool success);
  void informationApplicationDownload(CKXString const& appId, unsigned short downloadId);
  void response_GetSurfaceId(unsigned int surfaceId,
                             SPMainBrowserPresCtrl::EGetSurfaceIdError error);
  void requestBPCMethodFailedForAll(unsigned int requestId, XPB::ResultType result);
  void requestRDCMethodFailedForAll(unsigned int requestId, XPB::ResultType result);
  void onTransferSetUpdate(TKXVector<DConnTRVDUMM::STransfer> const& transfers,
                           XPB::DataStateType state);
  void onReadyUpdate(bool value, XPB::DataStateType state);

 private:
  typedef TXPBAsyncInvoker<CSPRdcXPBProxy, CPBAMScriptablePlugin> CRdcInvoker;
  typedef TXPBAsyncInvoker<CDConnTRVFennickXPBProxy, CPBAMScriptablePlugin> CFennickInvoker;
  typedef TXPBAsyncInvoker<CSPMainBrowserPresCtrlXPBProxy, CPBAMScriptablePlugin> CPresCtrlInvoker;
  typedef TXPBAsyncInvoker<CDConnTRVDUMMXPBProxy, CPBAMScriptablePlugin> CDummInvoker;

  // An app download being followed: its app and the last progress sent (-1: none yet).
  struct SDownload {
    CKXString appId;
    int lastProgress = -1;
  };

  // Stores the callbacks of request `sequenceNr`; one that was not sent (-1) is answered
  // with code 1 before this returns.
  void setApplicationCBData(int sequenceNr, CObjectWrapper const& ok, CObjectWrapper const& err,
                            int kind);
  // The one road back to the page: takes the record of `sequenceNr` out, then calls ok(data)
  // or err({"code": errorCode}).
  void response2WebApp(int sequenceNr, CObjectWrapper const& data, bool success, int errorCode = 0);
  void responseSuccessCall(CObjectWrapper const& ok, CObjectWrapper const& data);
  void responseErrorCall(CObjectWrapper const& err, int errorCode);
  bool getCallbackDataBySeqNumber(CCallbackData& record, int sequenceNr) const;
  // Fires "AppDownloadState" for the followed downloads of `transfers`; stops when a page
  // callback ends the instance.
  void processTransferSet(TKXVector<DConnTRVDUMM::STransfer> const& transfers);
  // Adds the whole KiB of every regular file below `directory`, at any depth
  // (CSandboxDirectory::walk); links are neither walked nor counted, and an entry that cannot
  // be reached is warned of and left out.
  static void calcTotalFilesSize(CSandboxDirectory const& directory, long long& used);

  TKXMap<int, CCallbackData> mCallbackData;
  std::unique_ptr<CRdcInvoker> mRdcInvoker;
  std::unique_ptr<CFennickInvoker> mFennickInvoker;
  std::unique_ptr<CPresCtrlInvoker> mPresCtrlInvoker;
  std::unique_ptr<CDummInvoker> mDummInvoker;
  TKXMap<unsigned short, SDownload> mDownloads;
  bool mMainAppPathNotified = false;
};
