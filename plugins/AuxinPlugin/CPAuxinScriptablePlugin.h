/*
 * Bridges script calls to an asynchronous bus client and keeps the pages' callbacks until they are
 * due. Two maps hold that state: single requests by client sequence number, lasting registrations
 * by attribute id. Responses, failures and updates come in through the invoker, are turned into
 * page objects by shared private helpers, and leave either through a request's callback or through
 * a property and its registered callbacks. The invoker has to exist before handlers are bound to
 * it and has to go before the maps are cleared.
 */
#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "containers/TKXList.h"
#include "containers/TKXMap.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputXPBProxy.h"
#include "plugins/AuxinPlugin/CPAuxinMetaInfo.h"

// Declared extern so that other sources can use the type string; the definition stands beside the
// plugin's registration.
extern char const kAuxinPluginMimeType[];

// The online music service for pages: 44 request methods, each answered exactly once through
// its callback as callback(properties, {result, errorCode}); the player's attributes and the
// service's presence (AppEnabledMode) as properties {userData, result, errorCode}, five of
// them with registrations of their own.
class CPAuxinScriptablePlugin : public TScriptableObjectWithVersion<CPAuxinScriptablePlugin>,
                                public IXPBComponentConnectionListener {
 public:
  // The proxy class supplies the response and update callbacks that registerHandlers binds; a
  // handler's parameters must fit the proxy callback it is bound to.
  typedef CDMMQLMAuxiliaryInputXPBProxy Proxy;
  typedef CPAuxinMetaInfo::CErrorCodeHandler CErrorCodeHandler;

  // One pending request.
  class CRequestResponseCBData {
   public:
    CRequestResponseCBData() = default;
    // Copies all three into members, so the record does not depend on the arguments of the script
    // call, which are long gone when the answer comes.
    CRequestResponseCBData(CObjectWrapper const& callback, CObjectWrapper const& properties,
                           CErrorCodeHandler const& errors)
        : callback(callback), properties(properties), errors(errors) {}

    // May be null: the request is still recorded, and responseCall drops the answer with a
    // warning.
    CObjectWrapper callback;
    // Handed back as the first argument of the callback, so a page can tell which of its calls is
    // being answered.
    CObjectWrapper properties;
    // Begins with the errors found before sending; onResponseAuxinApp adds the outcome. The
    // answer's errorCode is the mask of both.
    CErrorCodeHandler errors;
  };

  // One registration on an attribute.
  class CAttributeCBData {
   public:
    CAttributeCBData() = default;
    // Leaves errors at its default, so a new registration starts with mask 0.
    CAttributeCBData(int attributeId, CObjectWrapper const& callback,
                     CObjectWrapper const& userData, int handle)
        : attributeId(attributeId), callback(callback), userData(userData), handle(handle) {}

    // -1 marks a record that belongs to no attribute.
    int attributeId = -1;
    CObjectWrapper callback;
    // The page's own object, given back with each update of the property as "userData".
    CObjectWrapper userData;
    // The default 0 lies below the first handle given out (1) and differs from the -1 for a null
    // callback, so an unfilled record matches no registration.
    int handle = 0;
    // Kept per registration, so one registration's errors do not mix with those of another on the
    // same attribute.
    CErrorCodeHandler errors;
  };

  // AppEnabledMode's id: no bus attribute, the connection of the service's client.
  static int const APP_ENABLED_MODE_ID = 10000;

  // Property names as pages see them, defined in the source file. propertyNameOf is the way from
  // an attribute id to its name; a new attribute needs both.
  static char const* const sDownloadStatus;
  static char const* const sCurrentAudioFileInfo;
  static char const* const sTrackTime;
  static char const* const sPlayerStatus;
  static char const* const sFingerprintStatus;
  static char const* const sSkipMode;
  static char const* const sRepeatMode;
  static char const* const sCombiListMode;
  static char const* const sPlaybackSpeed;
  static char const* const sPlaybackMode;
  static char const* const sAppEnabledMode;

  // When it returns, all handlers and page methods are registered and the eleven properties exist
  // with errorCode 8, so a page can read them before the service has sent anything.
  explicit CPAuxinScriptablePlugin(CPluginInstanceProxy const& instance);
  // Drops pending requests without an answer; this is the exception to the rule that each request
  // is answered.
  ~CPAuxinScriptablePlugin() override;

  // Independent of the service: unlike the requests below it takes no callback and is done when it
  // returns.
  void setName(CKXString const& name);
  CKXString getName() const;

  // Request methods: (callback, properties).
  void setCurrentUser(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void deleteContent(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void deleteChannels(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void deletePersonalProviderContent(CObjectWrapper const& callback,
                                     CObjectWrapper const& properties);
  void getCacheStatus(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void clearCache(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getContentForDeletion(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getContentAvailability(CObjectWrapper const& callback, CObjectWrapper const& properties);
  // Has a response of its own beside getContentAvailability, although both responses carry an item
  // list; the two are bound separately.
  void getContentAvailability2(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void updateContentItem(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getContentObjectMetadata(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getChannelTracklist(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getListIndex(CObjectWrapper const& callback, CObjectWrapper const& properties);
  // Pages call these methods by the capitalised names given in registerMethods, so renaming the
  // C++ member alone leaves the page's interface unchanged.
  void controlDownload(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setPlayPos(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setPlaylist(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setChannelMetadata(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getChannelMetadata(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void renewChannel(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setChannelWindow(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void updatePlaylist(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void addToPlaylist(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void removeFromPlaylist(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setTrackTime(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void skipTrack(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setObject(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getObject(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void deleteObject(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void queryMetadata(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getMetadata(CObjectWrapper const& callback, CObjectWrapper const& properties);
  // The odd spelling is part of the page's interface and of the proxy's callback.
  void getSongsPlayedinLum(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void checkOfflineAvailabilityOfChannels(CObjectWrapper const& callback,
                                          CObjectWrapper const& properties);
  void getEntertainmentAPIVersion(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void updateCoverart(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void updateContentItemBookmarks(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setPlaylistByQueryId(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getPlaylist(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setSkipMode(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setRepeatMode(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setPlaybackSpeed(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void setPlaybackMode(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getNextRandomSong(CObjectWrapper const& callback, CObjectWrapper const& properties);
  // Pages see it as "SetCombilistMode", while the property it belongs with is "CombiListMode".
  void setCombilistMode(CObjectWrapper const& callback, CObjectWrapper const& properties);
  void getFingerprint(CObjectWrapper const& callback, CObjectWrapper const& properties);

  // Registrations: a handle (from 1, shared by all five; -1 for a null callback).
  int registerTrackTime(CObjectWrapper const& callback, CObjectWrapper const& userData);
  // Takes the handle that registerTrackTime returned. Because the numbering is shared, registering
  // TrackTime, then DownloadStatus, then TrackTime again on a new object gives 1, 2 and 3.
  void unregisterTrackTime(int const& handle);
  int registerDownloadStatus(CObjectWrapper const& callback, CObjectWrapper const& userData);
  void unregisterDownloadStatus(int const& handle);
  int registerCurrentAudioFileInfo(CObjectWrapper const& callback, CObjectWrapper const& userData);
  void unregisterCurrentAudioFileInfo(int const& handle);
  int registerPlayerStatus(CObjectWrapper const& callback, CObjectWrapper const& userData);
  void unregisterPlayerStatus(int const& handle);
  // The only registration whose source is not a bus attribute: its updates follow the connection
  // of the service's client.
  int registerAppEnabledMode(CObjectWrapper const& callback, CObjectWrapper const& userData);
  void unregisterAppEnabledMode(int const& handle);

  // Response handlers (plugin thread).
  void response_GetMetadata(unsigned int resultCode, int numberResult,
                            CKXBuffer const& resultDataMask, TKXVector<CKXString> const& mediaData);
  // Like the other response handlers it gets no sequence number; that is taken from the invoker
  // while the handler runs, so the answer has to be made within the call.
  void response_GetContentForDeletion(
      unsigned int resultCode,
      TKXVector<DMMQLMAuxiliaryInputTypes::tUniqueID> const& channelIDList);
  void response_GetCacheStatus(unsigned int resultCode, int overallCapacity, int remainingCapacity);
  // The separate flag lets a page tell a missing object from one whose text is empty.
  void response_GetObject(unsigned int resultCode, bool exists, CKXString const& object);
  // For requests whose answer is nothing but a result code.
  void response_RequestResult(unsigned int resultCode);
  // mediaData is one flat list, row after row, and the mask's set bits are its columns. With bits
  // 0 and 3 set, six cells make three rows of two; five cells do not fill whole rows and give
  // none.
  void response_QueryMetadata(unsigned int resultCode, unsigned int queryID, int totalNumberResult,
                              CKXBuffer const& resultDataMask,
                              TKXVector<CKXString> const& mediaData);
  void response_GetContentAvailability(unsigned int resultCode,
                                       TKXVector<DMMQLMAuxiliaryInputTypes::tItem> const& itemList);
  void response_GetContentAvailability2(
      unsigned int resultCode, TKXVector<DMMQLMAuxiliaryInputTypes::tItem> const& itemList);
  void response_GetContentObjectMetadata(unsigned int resultCode,
                                         DMMQLMAuxiliaryInputTypes::tItem const& item);
  void response_GetChannelTracklist(unsigned int resultCode,
                                    TKXVector<DMMQLMAuxiliaryInputTypes::tItem> const& itemList);
  void response_GetListIndex(
      unsigned int resultCode,
      TKXVector<DMMQLMAuxiliaryInputTypes::tCharacterIndex> const& indexList);
  // The one response with a list of plain numbers. The helper's list conversion has an int form
  // for it that makes 7 into {objectID: 7}.
  void response_SetPlaylist(unsigned int resultCode, TKXVector<int> const& failedPosList);
  // The helper's conversion of a channel takes the plugin instance as well, unlike its conversions
  // of the other single records.
  void response_GetChannelMetadata(unsigned int resultCode,
                                   DMMQLMAuxiliaryInputTypes::tChannel const& channel);
  void response_GetSongsPlayedinLum(
      unsigned int resultCode,
      TKXVector<DMMQLMAuxiliaryInputTypes::tHistoryItem> const& trackPlayList);
  void response_CheckOfflineAvailabilityOfChannels(
      unsigned int resultCode,
      TKXVector<DMMQLMAuxiliaryInputTypes::tChannelItemList> const& channelItemIdList);
  void response_GetEntertainmentAPIVersion(unsigned int resultCode, CKXString const& version);
  void response_GetPlaylist(unsigned int resultCode,
                            TKXVector<DMMQLMAuxiliaryInputTypes::tItem> const& itemList);
  void response_GetNextRandomSong(unsigned int resultCode,
                                  DMMQLMAuxiliaryInputTypes::tItem const& item);
  void response_GetFingerprint(unsigned int resultCode, CKXString const& fingerprint);

  // Bound once for all requests. requestId names the method and not the call; the pending record
  // is found by the invoker's sequence number.
  void requestMethodFailedForAll(unsigned int requestId, XPB::ResultType type);

  // Attribute handlers (plugin thread).
  void onTrackTime_Update(DMMQLMAuxiliaryInputTypes::tTrackTime const& value,
                          XPB::DataStateType state);
  // Each attribute handler gets the data state with the value. An invalid state is reported to the
  // page as INVALID_STATE (16), so the value must not be used without looking at it.
  void onDownloadStatus_Update(DMMQLMAuxiliaryInputTypes::tDownloadStatus const& value,
                               XPB::DataStateType state);
  void onCurrentAudioFileInfo_Update(DMMQLMAuxiliaryInputTypes::tAudioFileInfo const& value,
                                     XPB::DataStateType state);
  void onPlayerStatus_Update(DMMQLMAuxiliaryInputTypes::ePlayerStatus value,
                             XPB::DataStateType state);
  void onSkipMode_Update(unsigned int value, XPB::DataStateType state);
  void onRepeatMode_Update(unsigned int value, XPB::DataStateType state);
  void onPlaybackMode_Update(unsigned int value, XPB::DataStateType state);
  void onCombiListMode_Update(DMMQLMAuxiliaryInputTypes::tCombiListMode const& value,
                              XPB::DataStateType state);
  // Signed, unlike the numbers of skip, repeat and playback mode; setNumberProperty is a template
  // so that it can take both.
  void onPlaybackSpeed_Update(int value, XPB::DataStateType state);
  void onFingerprintStatus_Update(unsigned int value, XPB::DataStateType state);
  // Not bound to the proxy: componentConnected and componentDisconnected call it directly with a
  // valid state. It has to respect mDestroying, since the last call comes from the destructor.
  void onAppEnabledModeUpdate(bool mode, XPB::DataStateType state);

  // The service's presence, posted by the invoker.
  void componentConnected() override;
  // Can still arrive while the destructor deletes the invoker, so it may rely only on members that
  // are alive then.
  void componentDisconnected() override;

  bool getAttrAppEnabledMode() const { return mAppEnabledMode; }
  // Changes the member alone; to tell the page as well, go through onAppEnabledModeUpdate.
  void setAttrAppEnabledMode(bool mode) { mAppEnabledMode = mode; }

  // The text of a list for the trace: "[a, b, ...]", cut after maxCount elements (0: all).
  template <typename T>
  CKXString getVectorStringRepresentation(TKXVector<T> const& list,
                                          unsigned int const& maxCount) const;

 private:
  typedef TXPBAsyncInvoker<Proxy, CPAuxinScriptablePlugin> CInvoker;
  // Defined elsewhere; as a nested class it can reach the private members, such as the invoker and
  // the map of requests.
  class CRequestCall;

  // Refuses a number that is already pending. The record has to be stored before the response is
  // handled, or the answer finds no callback and is dropped.
  void setAuxinApplicationCBData(int seqNr, CObjectWrapper const& callback,
                                 CObjectWrapper const& properties, CErrorCodeHandler const& errors);
  // Removes the record before it calls the page, so each number can be answered once.
  void onResponseAuxinApp(int seqNr, CObjectWrapper const& value,
                          CPAuxinMetaInfo::eErrorCode error);
  // May end this object through the page's callback; callers must not touch members after it.
  void responseCall(CRequestResponseCBData const& record, CObjectWrapper const& value) const;

  // Files the registration under its attribute. Several can stand on one attribute, which is why
  // the map holds lists, and the handle tells them apart.
  void registerAttributeCBData(int attributeId, int handle, CObjectWrapper const& callback,
                               CObjectWrapper const& userData);
  void unregisterAttributeCBData(int attributeId, int handle);
  // Passes one value on to the registrations of one attribute. They run page code, which may
  // register, unregister or end the object meanwhile.
  void onAttributeUpdateAuxinApp(int attributeId, CObjectWrapper const& value,
                                 CPAuxinMetaInfo::eErrorCode error);
  // Takes the registration by non-const reference, unlike responseCall, as a registration lasts
  // beyond one call and its error collector can change.
  void atributeCBCall(CAttributeCBData& registration, CObjectWrapper const& value);
  // errorCode is an int because it can be a mask of several bits; the constructor passes the
  // single bit 8.
  void setPluginPropertyValue(int attributeId, CObjectWrapper const& value, int errorCode,
                              CObjectWrapper const& userDataObject);
  bool invokePropertyCallback(CObjectWrapper const& callback, char const* propertyName);

  // The register methods' common part; `member` names the method in the trace.
  int registerAttribute(char const* member, int attributeId, char const* propertyName,
                        CObjectWrapper const& callback, CObjectWrapper const& userData);
  void unregisterAttribute(char const* member, int attributeId, int handle);
  // The property-only attributes' common part: the property {result, errorCode, userData}.
  void setPropertyOnly(char const* handler, int attributeId, CObjectWrapper const& value,
                       XPB::DataStateType state);
  // The registrable attributes' common part.
  void updateRegistrable(char const* handler, int attributeId, CObjectWrapper const& value,
                         XPB::DataStateType state);
  // The responses' common parts. resultObject: a new result with "resultCode" set. The
  // others take the client sequence number, trace the payload under the response's name,
  // build the result and answer the request.
  CObjectWrapper resultObject(unsigned int resultCode);
  // One list of records as the member `member`, traced as one list text.
  template <typename T>
  void answerList(char const* response, unsigned int resultCode, char const* member,
                  TKXVector<T> const& records);
  // The same, traced one line per record by traceRecord(trace, index, record).
  template <typename T, typename F>
  void answerListByLine(char const* response, unsigned int resultCode, char const* member,
                        TKXVector<T> const& records, F traceRecord);
  // One item as "item".
  void answerItem(char const* response, unsigned int resultCode,
                  DMMQLMAuxiliaryInputTypes::tItem const& item);
  // One text as the member `member`, traced as "member = text".
  void answerText(char const* response, unsigned int resultCode, char const* member,
                  CKXString const& text);
  // The property-only attributes of one number, the member named `member`.
  template <typename T>
  void setNumberProperty(char const* handler, int attributeId, char const* member, T value,
                         XPB::DataStateType state);
  // The answer of a mask response (GetMetadata, QueryMetadata): "resultDataMask" and
  // "mediaData" on `result`.
  void setMaskAnswer(CObjectWrapper& result, char const* traceName, char const* resultWord,
                     CKXBuffer const& mask, TKXVector<CKXString> const& mediaData);
  // The property of an attribute id; null for an unknown id.
  static char const* propertyNameOf(int attributeId);
  // Needs mInvoker to be set; called once, from the constructor.
  void registerHandlers();
  void registerMethods();

  CKXString mInstanceName;
  // Keyed by client sequence number. An entry lives from the sending of a request to its answer
  // and is taken out before the callback runs.
  TKXMap<int, CRequestResponseCBData> mRequests;
  // Keyed by attribute id, with AppEnabledMode under 10000. Unlike the requests, entries stay
  // after a call, until they are unregistered or the object ends.
  TKXMap<int, TKXList<CAttributeCBData>> mAttributes;
  // The last handle given out, counted over all attributes, so 0 means none yet and the first
  // registration gets 1.
  int mRegisterHandle = 0;
  // False until the first connection is reported, although the property itself starts with "no
  // value yet" and not with false.
  bool mAppEnabledMode = false;
  // Set while the destructor runs: the last disconnection then calls no page function.
  bool mDestroying = false;
  // Owned: created in the constructor and deleted in the destructor, ahead of the clearing of the
  // maps, because its deletion calls back into this object.
  CInvoker* mInvoker = nullptr;
};
