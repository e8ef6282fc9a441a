/*
 * Ties each request a page makes to the callback that must hear its outcome, across calls that
 * return long before the bus answers. A script call sends its request through one of the invokers
 * and files the callback under the client sequence number; the bus handler finds it again by the
 * number of the message being handled. A download needs a second step, since its progress is
 * reported under a CAB id that is known only from the response. While a response is parsed, the
 * current sequence number and CAB id are held in two members for the parser to use, and outside
 * that time both are idle.
 */
#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "containers/TKXBefore.h"
#include "containers/TKXMap.h"
#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/vehicle/CDCARQLMPiaOnlineProfileControlXPBProxy.h"
#include "interfaces/vehicle/CDConnQLMCABXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDTeleAppCABXPBProxy.h"
#include "interfaces/vehicle/CSPUssoXPBProxy.h"
#include "plugins/EFI/CPCABEFIFileDownloadResponseParser.h"
#include "plugins/EFI/CPCABEFIFunctionURLHandler.h"
#include "plugins/EFI/CPCABEFIMethodWrapper.h"
#include "plugins/EFI/IPCABEFIInterfaces.h"

// "application/quorin-efi-plugin": the head unit's EFI functions as JavaScript methods
// method(callback, inputs...) that send one function URL each over DTeleAppCAB and answer
// callback({ACK, DETAIL, data}); beside them a file download with progress, vehicle getters
// and properties, the KML overlay summary, the system information, the profile-header upload
// and the account log-out.
class CPQuorinEfiScriptablePlugin
    : public TScriptableObjectWithVersion<CPQuorinEfiScriptablePlugin>,
      public IPCABEFIFunctionCaller,
      public IPCABEFIDownloadIDContainer {
 public:
  // One pending EFI call.
  class CPCABEFIFunctionCallData {
   public:
    // Leaves the parser null. processEfiResponse answers such a call with ACK false and a data
    // object nothing was parsed into.
    CPCABEFIFunctionCallData() : mParser(nullptr) {}
    CPCABEFIFunctionCallData(CKXString const& responseName, CObjectWrapper const& callback,
                             IPCABEFIResponseParser const* parser)
        : mResponseName(responseName), mCallback(callback), mParser(parser) {}

    CKXString const& getResponseName() const { return mResponseName; }
    CObjectWrapper const& getCallback() const { return mCallback; }
    IPCABEFIResponseParser const* getParser() const { return mParser; }

   private:
    // Used only when the page's callback is null or its call fails: it then tells the page's
    // EFIresponse function which method is being answered.
    CKXString mResponseName;
    CObjectWrapper mCallback;
    // Not owned, and nothing here deletes it. The parser has to outlive the pending call; for
    // downloads it is a member of the plugin itself.
    IPCABEFIResponseParser const* mParser;
  };

  // The head unit's ECU type, production unit and software version, read once from the
  // version file.
  class CECUSysInfo {
   public:
    static constexpr int sFileRWTimeout = 1000;
    CECUSysInfo() { initEcuPuMap(); }

    bool mRead = false;
    CKXString mEcuType;
    CKXString mPu;
    CKXString mSwVersion;
    // Set up by the constructor through initEcuPuMap, so it is there before the version file is
    // read.
    TKXMap<CKXString, CKXString, TKXBefore<CKXString> > mPuTable;

   private:
    void initEcuPuMap();
  };

  static char const* const sECUVersionFilePath;
  static char const* const sMapControlAppearanceStatus;
  static char const* const sMapControlMapModeStatus;
  static char const* const sMapControlViewEnableStatus;
  static char const* const sLoggedAs;
  static char const* const sHandBrake;
  static char const* const sParkingBrake;
  static char const* const sKmlOverlaySummary;
  // The two groups of codes use the same numbers with different meanings: 1 is a running transfer
  // in this group and an invalid operation in the header-upload group below. A value from one must
  // not be passed on as the other.
  static constexpr int sPiaDownloadUploadStateSuccess = 0;
  static constexpr int sPiaDownloadUploadStateRunning = 1;
  static constexpr int sPiaDownloadUploadStateFailed = 2;
  static constexpr int sPiaUploadHeaderSuccessfullyFinished = 0;
  static constexpr int sPiaUploadHeaderInvalidOperation = 1;
  static constexpr int sPiaUploadHeaderFailed = 2;

  explicit CPQuorinEfiScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPQuorinEfiScriptablePlugin() override;

  // Argument-less calls of any method but the six getters reach the framework with one null
  // argument (a null callback).
  bool invoke(NPIdentifier name, NPVariant const* args, uint32_t argc, NPVariant* result) override;

  // IPCABEFIFunctionCaller, IPCABEFIDownloadIDContainer.
  bool requestCABEFIFunction(CKXString const& url, CKXString const& responseName,
                             CObjectWrapper& callback,
                             IPCABEFIResponseParser const* parser) override;
  // Meant to be called while a download response is being parsed, because it works on the current
  // CAB id and sequence number. Returns false if a download is already registered under that id.
  bool setDownloadID() override;
  // The id of the response being parsed, or 0xFFFF when there is none. It has to be read before
  // processEfiResponse resets it, that is, inside the parser.
  unsigned short getDownloadID() override { return mCurrentCabId; }

  // JavaScript.
  void setName(CKXString const& name);
  CKXString getName() const;
  // Both variants return true once the request is sent; its outcome then comes through callback
  // and the transfer's course through progressCallback, called with the id, the percentage and the
  // transfer status.
  bool startFileDownloadWithoutAppCode(CObjectWrapper const& callback, CKXString const& url,
                                       CKXString const& localPath,
                                       CObjectWrapper const& progressCallback);
  bool startFileDownloadWithAppCode(CObjectWrapper const& callback, CKXString const& url,
                                    CKXString const& localPath, int const& appCode,
                                    CObjectWrapper const& progressCallback);
  int getRSELockState();
  int getHandBrakeLightStatus();
  CObjectWrapper getShowTimeDate();
  CObjectWrapper getSplitScreenState();
  CObjectWrapper getSystemInformation();
  int addNotificationOnKmlOverlaySummaryUpdate(CObjectWrapper const& callback);
  void removeNotificationOnKmlOverlaySummaryUpdate(int const& handle);
  void piaUploadHeader(CKXString const& operation, CObjectWrapper const& callback);
  void ussoLogOut(CObjectWrapper const& callback);

  // Bus handlers, on the plugin thread.
  void onKmlAppearanceUpdate(unsigned int value, XPB::DataStateType state);
  void onKmlMapModeUpdate(unsigned char value, XPB::DataStateType state);
  void onKmlViewEnabledUpdate(bool value, XPB::DataStateType state);
  void onLoggedAsUpdate(DConnTRVFennick::tLoggedAs const& value, XPB::DataStateType state);
  void onHandBrakeUpdate(unsigned char value, XPB::DataStateType state);
  void onParkingBrakeUpdate(unsigned char value, XPB::DataStateType state);
  // Also called by onCabXPBRequestFailed with an empty URL, so an empty answerUrl is a normal
  // input here and in the parsers.
  void onResponseEfiFunctionSyncCall(CKXString const& answerUrl, unsigned short cabId,
                                     DTeleAppCAB::eEFIResult result);
  void onKMLOverlaySummaryUpdated(TKXVector<DTeleAppCAB::TKMLOverlay> const& overlays,
                                  XPB::DataStateType state);
  void onCabXPBRequestFailed(unsigned int requestIndex, XPB::ResultType result);
  void onAttrCabFileTransferStatusUpdate(DConnQLMCAB::TypeCABFileTransferStatus const& status,
                                         XPB::DataStateType state);
  void responseStartCabAgent(unsigned short cabId);
  void onAttrCabAgentStatusUpdate(DConnQLMCAB::TypeCABAgentStatus const& status,
                                  XPB::DataStateType state);
  void onExtCabXPBRequestFailed(unsigned int requestIndex, XPB::ResultType result);
  void onResponseUssoLogOut(unsigned long long handle, unsigned short result);
  void onUssoXPBRequestFailed(unsigned int requestIndex, XPB::ResultType result);
  void onPIAUploadProfileStateUpdate(DCARQLMPiaOnlineProfileControl::PIAUploadState value,
                                     XPB::DataStateType state);
  void onPIADownloadProfileStateUpdate(DCARQLMPiaOnlineProfileControl::PIADownloadState value,
                                       XPB::DataStateType state);

 private:
  // Binds a proxy type to this class, so that bus handlers can be registered as member functions
  // of the plugin.
  template <class P>
  using TInvoker = TXPBAsyncInvoker<P, CPQuorinEfiScriptablePlugin>;

  CPCABEFIMethodWrapper& registerCABEFIScriptableMethod(CKXString const& jsName,
                                                        CKXString const& responseName,
                                                        CKXString const& efiNamespace,
                                                        CKXString const& efiFunction);
  void registerFunctionTable();
  void setCABEFIFunctionCallData(int sequenceNr, CKXString const& responseName,
                                 CObjectWrapper const& callback,
                                 IPCABEFIResponseParser const* parser);
  void processEfiResponse(CKXString const& url, unsigned short cabId,
                          DTeleAppCAB::eEFIResult result, CObjectWrapper const& callback,
                          CKXString const& responseName, IPCABEFIResponseParser const* parser);
  void responseCall(CObjectWrapper const& callback, bool ack, CKXString const& detail,
                    CObjectWrapper const& data, CKXString const& responseName) const;
  // An appCode of -1 means that the page gave none, and the parameter is then left out of the
  // request.
  bool startFileDownload(CObjectWrapper const& callback, CKXString const& url,
                         CKXString const& localPath, int const& appCode,
                         CObjectWrapper const& progressCallback);
  bool isDownloadIdInQueue(unsigned short id) const;
  void readSystemInformation();
  // A valid attribute value to `property`, traced as `attribute`; an invalid one leaves it.
  template <typename T>
  void setValidProperty(CKXTraceScopeDef const& scope, char const* attribute, char const* property,
                        T value, XPB::DataStateType state);
  // The profile handlers' common part: {status} to the pages' callbacks of `event`.
  void sendProfileState(CKXTraceScopeDef const& scope, char const* event, char const* texts,
                        unsigned int value, XPB::DataStateType state);
  void piaUploadHeaderSendResult(CObjectWrapper const& callback, int status) const;
  // The callback of the profile-header request that the agent message being handled answers,
  // taken out of the request map; false after a warning when no request waits under it.
  bool takePiaUploadHeaderRequest(CKXTraceScope const& trace, int& sequenceNr,
                                  CObjectWrapper& callback);
  void ussoLogOutSendResult(CObjectWrapper const& callback, int errorCode);

  // Set by the page through setName and empty until then. It is the third argument of EFIresponse,
  // so a page with several instances can tell whose answer it gets.
  CKXString mName;
  // Keyed by the sequence number that callRequest returned. An entry is removed before its
  // callback runs, so each one is answered once.
  TKXMap<int, CPCABEFIFunctionCallData, TKXBefore<int> > mCABEFIFunctionCallData;
  // Keyed by CAB id. An entry exists from setDownloadID until a status update reports the transfer
  // as finished or failed, and its callback may be null.
  TKXMap<unsigned int, CObjectWrapper, TKXBefore<unsigned int> > mDownloadProgressCallbacks;
  // Keyed by the sequence number of the download request, as the CAB id is still unknown at that
  // point. setDownloadID looks here for the callback it files under the id.
  TKXMap<int, CObjectWrapper, TKXBefore<int> > mDownloadRequestCallbacks;
  // Set together with mCurrentCabId when a response arrives and put back to -1 before the page is
  // called.
  int mCurrentSequenceNr;
  // Has to stay declared before the parser below, which is constructed with it: members are built
  // in the order of declaration, whatever the constructor's list says.
  CPCABEFIFunctionURLHandler mFileDownloadURLHandler;
  CPCABEFIFileDownloadResponseParser mFileDownloadResponseParser;
  unsigned short mCurrentCabId;
  TKXMap<int, CObjectWrapper, TKXBefore<int> > mKmlOverlaySummaryCallbacks;
  int mLastKmlNotificationHandle;
  CECUSysInfo mECUSysInfo;
  TKXMap<int, CObjectWrapper, TKXBefore<int> > mPiaUploadHeaderRequests;
  TKXMap<unsigned short, CObjectWrapper, TKXBefore<unsigned short> > mPiaUploadHeaderCallbacks;
  // A single slot and not a map, so there is room for the callback of one log-out at a time.
  CObjectWrapper mUssoLogOutCallback;
  // The client sequence number of the pending log-out: only its own failure answers it.
  int mUssoLogOutSequenceNr;
  // The invokers are declared last and are therefore destroyed first, while the maps and callbacks
  // their handlers work on still exist.
  TInvoker<CDTeleAppCABXPBProxy> mTeleAppCABInvoker;
  TInvoker<CDConnQLMCABXPBProxy> mCABInvoker;
  TInvoker<CBpcPluginContollerXPBProxy> mBpcPluginContollerInvoker;
  TInvoker<CDConnTRVFennickXPBProxy> mFennickInvoker;
  TInvoker<CSPUssoXPBProxy> mUssoInvoker;
  TInvoker<CDCARQLMPiaOnlineProfileControlXPBProxy> mPiaOnlineProfileControlInvoker;
};
