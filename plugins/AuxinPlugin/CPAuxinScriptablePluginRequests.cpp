// The request methods: each reads its properties, sends at most one request and files its
// callback; a call that is not sent is answered before it returns.
#include <math.h>
#include <string.h>

#include <limits>

#include "common/Framework/CValueStringRepresentation.h"
#include "containers/TKXFormatString.h"
#include "containers/TKXSortedVector.h"
#include "interfaces/vehicle/DCDataComTypesImpl.h"
#include "platform/kx/KXTrace.h"
#include "plugins/AuxinPlugin/CPAuxinHelper.h"
#include "plugins/AuxinPlugin/CPAuxinScriptablePlugin.h"

KX_DECLARE_TRACE_SCOPE(online_Fennick_AuxinPlugin_CPAuxinScriptablePlugin, Method);

using namespace DMMQLMAuxiliaryInputTypes;
typedef CPAuxinScriptablePlugin::Proxy Proxy;

namespace {

// A list in a request trace, cut after `max` elements (0: all).
template <typename T>
struct SListText {
  TKXVector<T> const& list;
  unsigned int max;
};
template <typename T>
SListText<T> listText(TKXVector<T> const& list, unsigned int max) {
  return SListText<T>{list, max};
}

unsigned int u32(int value) {
  return static_cast<unsigned int>(value);
}

// "channel.version": a page number to u64, truncated toward zero; NaN and values below 0
// give 0, values of 2^64 and more the highest value.
unsigned long long versionOf(double number) {
  if (isnan(number) || number <= 0.0) return 0;
  if (number >= 18446744073709551616.0) return std::numeric_limits<unsigned long long>::max();
  return static_cast<unsigned long long>(number);
}

}  // namespace

template <typename T>
CKXString CPAuxinScriptablePlugin::getVectorStringRepresentation(
    TKXVector<T> const& list, unsigned int const& maxCount) const {
  CKXString text("[");
  unsigned int const size = static_cast<unsigned int>(list.size());
  for (unsigned int i = 0; i < size; ++i) {
    if (maxCount != 0 && i == maxCount) {
      text.append("...", 3);
      break;
    }
    text.append(CValueStringRepresentation::getValueStringRepresentation<T>(list[i]));
    if (i + 1 < size) text.append(", ", 2);
  }
  text.append("]", 1);
  return text;
}

template CKXString CPAuxinScriptablePlugin::getVectorStringRepresentation<int>(
    TKXVector<int> const&, unsigned int const&) const;
template CKXString CPAuxinScriptablePlugin::getVectorStringRepresentation<CKXString>(
    TKXVector<CKXString> const&, unsigned int const&) const;

// One request method's call: the connection check, the property reads with their error
// texts, the trace of the sent request, and the filing or early answer at the end.
class CPAuxinScriptablePlugin::CRequestCall {
 public:
  CRequestCall(CPAuxinScriptablePlugin& plugin, char const* member, CObjectWrapper const& callback,
               CObjectWrapper const& properties)
      : mPlugin(plugin),
        mMember(member),
        mCallback(callback),
        mProperties(properties),
        mTrace(KX_TRACE_SCOPE(online_Fennick_AuxinPlugin_CPAuxinScriptablePlugin, Method)) {
    mTrace.sendFormattedMessage("Vor_FK_AuxinPlugin %s: CallbackFunction is 0x%p", mMember,
                                static_cast<void*>(mCallback.getNPObject()));
    mConnected = plugin.mInvoker->ensureXPBConnected();
    if (!mConnected) {
      mTrace.sendFormattedError("Vor_FK_AuxinPlugin %s: Auxin XPB is not connected", mMember);
      memberError(CPAuxinMetaInfo::NOT_CONNECTED, "() method");
    }
  }

  // Whether the properties are to be read.
  bool connected() const { return mConnected; }
  bool ok() const { return mConnected && !mFailed; }
  CObjectWrapper const& properties() const { return mProperties; }
  CPAuxinScriptablePlugin::CInvoker& invoker() { return *mPlugin.mInvoker; }

  template <typename T>
  bool read(char const* name, T& value) {
    if (mProperties.getProperty(name, value)) return true;
    missing(name);
    return false;
  }
  void readItems(TKXVector<tItem>& items) {
    if (!CPAuxinHelper::parseJSObject2AuxinType(mProperties, items)) missing("itemList");
  }
  void readChannelIDs(TKXVector<tUniqueID>& ids) {
    if (!CPAuxinHelper::parseJSObject2AuxinType(mProperties, ids)) missing("channelIDList");
  }
  // Bit 2 for the property `name` (a member name such as "channel.version" included).
  void missing(char const* name) {
    CKXString text("() no '");
    text.append(name, static_cast<unsigned int>(strlen(name)));
    text.append("' property", 10);
    memberError(CPAuxinMetaInfo::PROPERTY_MISSING, text.c_str());
  }
  // Adds the error and marks the call failed.
  void addError(CPAuxinMetaInfo::eErrorCode code, CKXString const& text) {
    mErrors.addError(code, text);
    mFailed = true;
  }
  // The same with the text "<member><suffix>".
  void memberError(CPAuxinMetaInfo::eErrorCode code, char const* suffix) {
    CKXString text(mMember);
    text.append(suffix, static_cast<unsigned int>(strlen(suffix)));
    addError(code, text);
  }

  // The request was handed to the invoker: its client sequence number, or -1 when it could
  // not be queued (bit 4). Traces "<request>(reqN=%d), name: value, ...".
  template <typename... A>
  void sent(int seqNr, char const* request, A const&... namesAndValues) {
    queued(seqNr);
    if (!KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) return;
    CKXString text;
    text.format("Vor_FK_AuxinPlugin %s: %s(reqN=%d)", mMember, request, seqNr);
    appendPairs(text, namesAndValues...);
    mTrace.sendFormattedMessage("%s", text.c_str());
  }
  void queued(int seqNr) {
    mSeqNr = seqNr;
    if (seqNr == -1) {
      memberError(CPAuxinMetaInfo::REQUEST_FAILED, "() request could not be queued");
    }
  }
  CKXTraceScope const& trace() const { return mTrace; }

  // Files the call; a call that was not sent is answered now. Last: the answer may end the
  // plugin object.
  void finish() {
    int const seqNr = ok() ? mSeqNr : -1;
    mPlugin.setAuxinApplicationCBData(seqNr, mCallback, mProperties, mErrors);
    if (!ok()) mPlugin.onResponseAuxinApp(-1, CObjectWrapper(), CPAuxinMetaInfo::NO_ERROR);
  }

 private:
  void appendPairs(CKXString&) {}
  template <typename V, typename... A>
  void appendPairs(CKXString& text, char const* name, V const& value, A const&... rest) {
    text.append(", ", 2);
    text.append(name, static_cast<unsigned int>(strlen(name)));
    text.append(": ", 2);
    text.append(valueText(value));
    appendPairs(text, rest...);
  }
  static CKXString valueText(CKXString const& value) { return value; }
  static CKXString valueText(int value) { return CKXString(TKXFormatString<16>("%d", value)); }
  static CKXString valueText(unsigned int value) { return valueText(static_cast<int>(value)); }
  static CKXString valueText(bool value) { return valueText(value ? 1 : 0); }
  template <typename E, typename = typename std::enable_if<std::is_enum<E>::value>::type>
  static CKXString valueText(E value) {
    return valueText(static_cast<int>(value));
  }
  template <typename T>
  CKXString valueText(SListText<T> const& value) const {
    return mPlugin.getVectorStringRepresentation(value.list, value.max);
  }
  static CKXString valueText(TKXVector<tItem> const& items) {
    return CPAuxinHelper::convertAuxinType2String(items);
  }
  static CKXString valueText(TKXVector<tUniqueID> const& ids) {
    return CPAuxinHelper::convertAuxinType2String(ids);
  }

  CPAuxinScriptablePlugin& mPlugin;
  char const* mMember;
  CObjectWrapper mCallback;
  CObjectWrapper mProperties;
  CKXTraceScope mTrace;
  CErrorCodeHandler mErrors;
  bool mConnected = false;
  bool mFailed = false;
  int mSeqNr = -1;
};

void CPAuxinScriptablePlugin::setCurrentUser(CObjectWrapper const& callback,
                                             CObjectWrapper const& properties) {
  CRequestCall call(*this, "setCurrentUser", callback, properties);
  if (call.connected()) {
    CKXString userID, requestID;
    int providerID = 0, logonAction = 0;
    bool autoLoginIsActive = false;
    call.read("userID", userID);
    call.read("providerID", providerID);
    call.read("autoLoginIsActive", autoLoginIsActive);
    call.read("logonAction", logonAction);
    call.read("requestID", requestID);
    if (call.ok()) {
      eLogonAction const action = static_cast<eLogonAction>(u32(logonAction));
      call.sent(call.invoker().callRequest(&Proxy::requestSetCurrentUser, userID, u32(providerID),
                                           autoLoginIsActive, action, requestID),
                "requestSetCurrentUser", "userID", userID, "providerID", providerID,
                "autoLoginIsActive", autoLoginIsActive, "logonAction", action, "requestID",
                requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::deleteContent(CObjectWrapper const& callback,
                                            CObjectWrapper const& properties) {
  CRequestCall call(*this, "deleteContent", callback, properties);
  if (call.connected()) {
    TKXVector<CKXString> itemIDList;
    int providerID = 0;
    CKXString requestID;
    call.read("itemIDList", itemIDList);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestDeleteContent, itemIDList,
                                           u32(providerID), requestID),
                "requestDeleteContent", "itemIDList", listText(itemIDList, 3), "providerID",
                providerID, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::deleteChannels(CObjectWrapper const& callback,
                                             CObjectWrapper const& properties) {
  CRequestCall call(*this, "deleteChannels", callback, properties);
  if (call.connected()) {
    TKXVector<tUniqueID> channelIDList;
    int deleteMode = 0;
    CKXString requestID;
    call.readChannelIDs(channelIDList);
    call.read("deleteMode", deleteMode);
    call.read("requestID", requestID);
    if (call.ok()) {
      eDeleteMode const mode = static_cast<eDeleteMode>(u32(deleteMode));
      call.sent(
          call.invoker().callRequest(&Proxy::requestDeleteChannels, channelIDList, mode, requestID),
          "requestDeleteChannels", "channelIDList", channelIDList, "deleteMode", mode, "requestID",
          requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::deletePersonalProviderContent(CObjectWrapper const& callback,
                                                            CObjectWrapper const& properties) {
  CRequestCall call(*this, "deletePersonalProviderContent", callback, properties);
  if (call.connected()) {
    CKXString userID, requestID;
    int providerID = 0, deletionMode = 0;
    call.read("userID", userID);
    call.read("providerID", providerID);
    call.read("deletionMode", deletionMode);
    call.read("requestID", requestID);
    if (call.ok()) {
      eDeletionMode const mode = static_cast<eDeletionMode>(u32(deletionMode));
      call.sent(call.invoker().callRequest(&Proxy::requestDeletePersonalProviderContent, userID,
                                           u32(providerID), mode, requestID),
                "requestDeletePersonalProviderContent", "userID", userID, "providerID", providerID,
                "deletionMode", mode, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getCacheStatus(CObjectWrapper const& callback,
                                             CObjectWrapper const& properties) {
  CRequestCall call(*this, "getCacheStatus", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetCacheStatus, requestID),
                "requestGetCacheStatus", "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::clearCache(CObjectWrapper const& callback,
                                         CObjectWrapper const& properties) {
  CRequestCall call(*this, "clearCache", callback, properties);
  if (call.connected()) {
    int capacity = 0;
    CKXString requestID;
    call.read("capacity", capacity);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestClearCache, capacity, requestID),
                "requestClearCache", "capacity", capacity, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getContentForDeletion(CObjectWrapper const& callback,
                                                    CObjectWrapper const& properties) {
  CRequestCall call(*this, "getContentForDeletion", callback, properties);
  if (call.connected()) {
    int requiredCapacity = 0;
    CKXString requestID;
    call.read("requiredCapacity", requiredCapacity);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetContentForDeletion, requiredCapacity,
                                           requestID),
                "requestGetContentForDeletion", "requiredCapacity", requiredCapacity, "requestID",
                requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getContentAvailability(CObjectWrapper const& callback,
                                                     CObjectWrapper const& properties) {
  CRequestCall call(*this, "getContentAvailability", callback, properties);
  if (call.connected()) {
    TKXVector<CKXString> itemIDList;
    int providerID = 0;
    CKXString requestID;
    call.read("itemIDList", itemIDList);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetContentAvailability, itemIDList,
                                           u32(providerID), requestID),
                "requestGetContentAvailability", "itemIDList", listText(itemIDList, 3),
                "providerID", providerID, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getContentAvailability2(CObjectWrapper const& callback,
                                                      CObjectWrapper const& properties) {
  CRequestCall call(*this, "getContentAvailability2", callback, properties);
  if (call.connected()) {
    TKXVector<CKXString> itemIDList;
    int providerID = 0;
    CKXString userID, requestID;
    call.read("itemIDList", itemIDList);
    call.read("providerID", providerID);
    call.read("userID", userID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetContentAvailability2, itemIDList,
                                           u32(providerID), userID, requestID),
                "requestGetContentAvailability2", "itemIDList", listText(itemIDList, 3),
                "providerID", providerID, "userID", userID, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::updateContentItem(CObjectWrapper const& callback,
                                                CObjectWrapper const& properties) {
  CRequestCall call(*this, "updateContentItem", callback, properties);
  if (call.connected()) {
    TKXVector<tItem> itemList;
    int providerID = 0;
    CKXString requestID;
    call.readItems(itemList);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestUpdateContentItem, itemList,
                                           u32(providerID), requestID),
                "requestUpdateContentItem", "itemList", itemList, "providerID", providerID,
                "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getContentObjectMetadata(CObjectWrapper const& callback,
                                                       CObjectWrapper const& properties) {
  CRequestCall call(*this, "getContentObjectMetadata", callback, properties);
  if (call.connected()) {
    CKXString itemID, requestID;
    int providerID = 0;
    call.read("itemID", itemID);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetContentObjectMetadata, itemID,
                                           u32(providerID), requestID),
                "requestGetContentObjectMetadata", "itemID", itemID, "providerID", providerID,
                "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getChannelTracklist(CObjectWrapper const& callback,
                                                  CObjectWrapper const& properties) {
  CRequestCall call(*this, "getChannelTracklist", callback, properties);
  if (call.connected()) {
    CKXString channelID, requestID;
    int providerID = 0, startPos = 0, numberResults = 0;
    call.read("channelID", channelID);
    call.read("providerID", providerID);
    call.read("startPos", startPos);
    call.read("numberResults", numberResults);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetChannelTracklist, channelID,
                                           u32(providerID), startPos, numberResults, requestID),
                "requestGetChannelTracklist", "channelID", channelID, "providerID", providerID,
                "startPos", startPos, "numberResults", numberResults, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getListIndex(CObjectWrapper const& callback,
                                           CObjectWrapper const& properties) {
  CRequestCall call(*this, "getListIndex", callback, properties);
  if (call.connected()) {
    int queryID = 0;
    CKXString requestID;
    call.read("queryID", queryID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetListIndex, u32(queryID), requestID),
                "requestGetListIndex", "queryID", queryID, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::controlDownload(CObjectWrapper const& callback,
                                              CObjectWrapper const& properties) {
  CRequestCall call(*this, "controlDownload", callback, properties);
  if (call.connected()) {
    CKXString itemID, requestID;
    int control = 0, providerID = 0;
    call.read("itemID", itemID);
    call.read("control", control);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      eDownloadCtrl const ctrl = static_cast<eDownloadCtrl>(u32(control));
      call.sent(call.invoker().callRequest(&Proxy::requestControlDownload, itemID, ctrl,
                                           u32(providerID), requestID),
                "requestControlDownload", "itemID", itemID, "control", ctrl, "providerID",
                providerID, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setPlayPos(CObjectWrapper const& callback,
                                         CObjectWrapper const& properties) {
  CRequestCall call(*this, "setPlayPos", callback, properties);
  if (call.connected()) {
    int pos = 0, time = 0;
    CKXString requestID;
    call.read("pos", pos);
    call.read("time", time);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestSetPlayPos, pos, u32(time), requestID),
                "requestSetPlayPos", "pos", pos, "time", time, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setPlaylist(CObjectWrapper const& callback,
                                          CObjectWrapper const& properties) {
  CRequestCall call(*this, "setPlaylist", callback, properties);
  if (call.connected()) {
    TKXVector<CKXString> itemIDList;
    int providerID = 0;
    CKXString requestID;
    call.read("itemIDList", itemIDList);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestSetPlaylist, itemIDList, u32(providerID),
                                           requestID),
                "requestSetPlaylist", "itemIDList", listText(itemIDList, 3), "providerID",
                providerID, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setChannelMetadata(CObjectWrapper const& callback,
                                                 CObjectWrapper const& properties) {
  CRequestCall call(*this, "setChannelMetadata", callback, properties);
  if (call.connected()) {
    tChannel channel;
    CObjectWrapper object;
    if (!properties.getProperty("channel", object) || object.isNull() || !getInstance().isValid()) {
      call.missing("channel");
    } else {
      int type = 0;
      double version = 0.0;
      if (!object.getProperty("channelID", channel.channelID)) call.missing("channel.channelID");
      if (!object.getProperty("type", type)) call.missing("channel.type");
      channel.type = static_cast<eChannelType>(u32(type));
      if (!object.getProperty("name", channel.name)) call.missing("channel.name");
      if (object.getProperty("version", version)) {
        channel.version = versionOf(version);
      } else {
        call.missing("channel.version");
      }
      if (!CPAuxinHelper::parseJSObject2AuxinType(object, channel.itemList)) {
        call.missing("channel.itemList");
      }
      if (!object.getProperty("amountForPlayback", channel.amountForPlayback)) {
        call.missing("channel.amountForPlayback");
      }
      if (!object.getProperty("coverartLargeURI", channel.coverartLargeURI)) {
        call.missing("channel.coverartLargeURI");
      }
      if (!object.getProperty("coverartMediumURI", channel.coverartMediumURI)) {
        call.missing("channel.coverartMediumURI");
      }
      if (!object.getProperty("coverartSmallURI", channel.coverartSmallURI)) {
        call.missing("channel.coverartSmallURI");
      }
    }
    int providerID = 0;
    CKXString requestID;
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      int const seqNr = call.invoker().callRequest(&Proxy::requestSetChannelMetadata, channel,
                                                   u32(providerID), requestID);
      call.queued(seqNr);
      if (KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
        call.trace().sendFormattedMessage(
            "Vor_FK_AuxinPlugin setChannelMetadata: requestSetChannelMetadata(reqN=%d), "
            "Channel{channelID: %s, type: %d, name: %s, version: %lld, coverartLargeURI: %s, "
            "coverartMediumURI: %s, coverartSmallURI: %s, amountForPlayback: %d}, ProviderID: %d, "
            "RequestID: %s",
            seqNr, channel.channelID.c_str(), static_cast<int>(channel.type), channel.name.c_str(),
            static_cast<long long>(channel.version), channel.coverartLargeURI.c_str(),
            channel.coverartMediumURI.c_str(), channel.coverartSmallURI.c_str(),
            channel.amountForPlayback, providerID, requestID.c_str());
        call.trace().sendFormattedMessage(
            "Vor_FK_AuxinPlugin setChannelMetadata: %s",
            CPAuxinHelper::convertAuxinType2String(channel.itemList).c_str());
      }
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getChannelMetadata(CObjectWrapper const& callback,
                                                 CObjectWrapper const& properties) {
  CRequestCall call(*this, "getChannelMetadata", callback, properties);
  if (call.connected()) {
    CKXString channelID, requestID;
    int providerID = 0;
    call.read("channelID", channelID);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetChannelMetadata, channelID,
                                           u32(providerID), requestID),
                "requestGetChannelMetadata", "channelID", channelID, "providerID", providerID,
                "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::renewChannel(CObjectWrapper const& callback,
                                           CObjectWrapper const& properties) {
  CRequestCall call(*this, "renewChannel", callback, properties);
  if (call.connected()) {
    TKXVector<tItem> itemList;
    int providerID = 0;
    CKXString requestID;
    call.readItems(itemList);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestRenewChannel, itemList, u32(providerID),
                                           requestID),
                "requestRenewChannel", "itemList", itemList, "providerID", providerID, "requestID",
                requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setChannelWindow(CObjectWrapper const& callback,
                                               CObjectWrapper const& properties) {
  CRequestCall call(*this, "setChannelWindow", callback, properties);
  if (call.connected()) {
    CKXString channelID, requestID, userID;
    TKXVector<tItem> itemList;
    int providerID = 0, appCode = 0, terminalID = 0;
    call.read("channelID", channelID);
    call.readItems(itemList);
    call.read("providerID", providerID);
    call.read("appCode", appCode);
    call.read("requestID", requestID);
    call.read("terminalID", terminalID);
    call.read("userID", userID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestSetChannelWindow, channelID, itemList,
                                           u32(providerID), u32(appCode), requestID,
                                           u32(terminalID), userID),
                "requestSetChannelWindow", "channelID", channelID, "itemList", itemList,
                "providerID", providerID, "appCode", appCode, "requestID", requestID, "terminalID",
                terminalID, "userID", userID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::updatePlaylist(CObjectWrapper const& callback,
                                             CObjectWrapper const& properties) {
  CRequestCall call(*this, "updatePlaylist", callback, properties);
  if (call.connected()) {
    TKXVector<CKXString> itemIDList;
    int providerID = 0, pos = 0, action = 0;
    call.read("itemIDList", itemIDList);
    call.read("providerID", providerID);
    call.read("pos", pos);
    call.read("action", action);
    if (call.ok()) {
      eAction const act = static_cast<eAction>(u32(action));
      call.sent(call.invoker().callRequest(&Proxy::requestUpdatePlaylist, itemIDList,
                                           u32(providerID), pos, act),
                "requestUpdatePlaylist", "itemIDList", listText(itemIDList, 3), "providerID",
                providerID, "pos", pos, "action", act);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::addToPlaylist(CObjectWrapper const& callback,
                                            CObjectWrapper const& properties) {
  CRequestCall call(*this, "addToPlaylist", callback, properties);
  if (call.connected()) {
    TKXVector<CKXString> itemIDList;
    int providerID = 0, pos = 0;
    CKXString requestID;
    call.read("itemIDList", itemIDList);
    call.read("providerID", providerID);
    call.read("pos", pos);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestAddToPlaylist, itemIDList,
                                           u32(providerID), pos, requestID),
                "requestAddToPlaylist", "itemIDList", listText(itemIDList, 3), "providerID",
                providerID, "pos", pos, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::removeFromPlaylist(CObjectWrapper const& callback,
                                                 CObjectWrapper const& properties) {
  CRequestCall call(*this, "removeFromPlaylist", callback, properties);
  if (call.connected()) {
    TKXVector<int> posList;
    CKXString requestID;
    call.read("posList", posList);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestRemoveFromPlaylist, posList, requestID),
                "requestRemoveFromPlaylist", "posList", listText(posList, 0), "requestID",
                requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setTrackTime(CObjectWrapper const& callback,
                                           CObjectWrapper const& properties) {
  CRequestCall call(*this, "setTrackTime", callback, properties);
  if (call.connected()) {
    int time = 0;
    CKXString requestID;
    call.read("time", time);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestSetTrackTime, u32(time), requestID),
                "requestSetTrackTime", "time", time, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::skipTrack(CObjectWrapper const& callback,
                                        CObjectWrapper const& properties) {
  CRequestCall call(*this, "skipTrack", callback, properties);
  if (call.connected()) {
    int offset = 0;
    CKXString requestID;
    call.read("offset", offset);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestSkipTrack, offset, requestID),
                "requestSkipTrack", "offset", offset, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setObject(CObjectWrapper const& callback,
                                        CObjectWrapper const& properties) {
  CRequestCall call(*this, "setObject", callback, properties);
  if (call.connected()) {
    CKXString key, object, requestID;
    call.read("key", key);
    call.read("object", object);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestSetObject, key, object, requestID),
                "requestSetObject", "key", key, "object", object, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getObject(CObjectWrapper const& callback,
                                        CObjectWrapper const& properties) {
  CRequestCall call(*this, "getObject", callback, properties);
  if (call.connected()) {
    CKXString key, requestID;
    call.read("key", key);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetObject, key, requestID),
                "requestGetObject", "key", key, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::deleteObject(CObjectWrapper const& callback,
                                           CObjectWrapper const& properties) {
  CRequestCall call(*this, "deleteObject", callback, properties);
  if (call.connected()) {
    CKXString key, requestID;
    call.read("key", key);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestDeleteObject, key, requestID),
                "requestDeleteObject", "key", key, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::queryMetadata(CObjectWrapper const& callback,
                                            CObjectWrapper const& properties) {
  CRequestCall call(*this, "queryMetadata", callback, properties);
  if (call.connected()) {
    int maxNumberResults = 0, start = 0, numberResult = 0, providerID = 0;
    TKXVector<CKXString> resultDataMask, filterDataMask, filterData;
    CKXString userID, requestID;
    call.read("maxNumberResults", maxNumberResults);
    call.read("resultDataMask", resultDataMask);
    call.read("filterDataMask", filterDataMask);
    call.read("filterData", filterData);
    call.read("start", start);
    call.read("numberResult", numberResult);
    call.read("userID", userID);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    CKXBuffer resultMask, filterMask;
    if (!CPAuxinHelper::convertVector2Bitmask(resultDataMask, resultMask)) {
      call.addError(CPAuxinMetaInfo::INCORRECT_BITMASK, "resultDataMask is incorrect bitmask");
    }
    if (!CPAuxinHelper::convertVector2Bitmask(filterDataMask, filterMask)) {
      call.addError(CPAuxinMetaInfo::INCORRECT_BITMASK, "filterDataMask is incorrect bitmask");
    }
    // The filter values follow the mask's bit order; the first value of a number wins and
    // entries without a partner are dropped.
    TKXMap<int, CKXString> byBit;
    size_t const pairs =
        filterDataMask.size() < filterData.size() ? filterDataMask.size() : filterData.size();
    for (size_t i = 0; i < pairs; ++i) {
      int bit = 0;
      if (!DCDataComTypesImpl::stringToNumber<int>(filterDataMask[i], bit)) continue;
      byBit.insert(bit, filterData[i]);
    }
    TKXVector<CKXString> orderedFilterData(static_cast<int>(byBit.size()));
    for (size_t i = 0; i < byBit.size(); ++i) orderedFilterData.push_back(byBit[i].second);
    if (call.ok()) {
      int const seqNr = call.invoker().callRequest(
          &Proxy::requestQueryMetadata, maxNumberResults, resultMask, filterMask, orderedFilterData,
          start, numberResult, userID, u32(providerID), requestID);
      call.queued(seqNr);
      if (KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
        call.trace().sendFormattedMessage(
            "Vor_FK_AuxinPlugin queryMetadata: requestQueryMetadata(reqN=%d),  maxNumberResult: "
            "%d, resultDataMaskBytestream: %s, filterDataMaskBytestream: %s, filterData: %s "
            "(originally : %s), start: %d, numberResults: %d, userID: %s, providerID: %d, "
            "RequestID: %s",
            seqNr, maxNumberResults, getVectorStringRepresentation(resultDataMask, 10).c_str(),
            getVectorStringRepresentation(filterDataMask, 10).c_str(),
            getVectorStringRepresentation(orderedFilterData, 10).c_str(),
            getVectorStringRepresentation(filterData, 10).c_str(), start, numberResult,
            userID.c_str(), providerID, requestID.c_str());
      }
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getMetadata(CObjectWrapper const& callback,
                                          CObjectWrapper const& properties) {
  CRequestCall call(*this, "getMetadata", callback, properties);
  if (call.connected()) {
    int start = 0, numberResult = 0, queryID = 0;
    CKXString requestID;
    call.read("start", start);
    call.read("numberResult", numberResult);
    call.read("queryID", queryID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetMetadata, start, numberResult,
                                           u32(queryID), requestID),
                "requestGetMetadata", "start", start, "numberResult", numberResult, "queryID",
                queryID, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getSongsPlayedinLum(CObjectWrapper const& callback,
                                                  CObjectWrapper const& properties) {
  CRequestCall call(*this, "getSongsPlayedinLum", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetSongsPlayedinLum, requestID),
                "requestGetSongsPlayedinLum", "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::checkOfflineAvailabilityOfChannels(CObjectWrapper const& callback,
                                                                 CObjectWrapper const& properties) {
  CRequestCall call(*this, "checkOfflineAvailabilityOfChannels", callback, properties);
  if (call.connected()) {
    CKXString userID, requestID;
    int providerID = 0;
    TKXVector<CKXString> channelIDList;
    call.read("userID", userID);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    call.read("channelIDList", channelIDList);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestCheckOfflineAvailabilityOfChannels,
                                           userID, u32(providerID), requestID, channelIDList),
                "requestCheckOfflineAvailabilityOfChannels", "userID", userID, "providerID",
                providerID, "requestID", requestID, "channelIDList", listText(channelIDList, 3));
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getEntertainmentAPIVersion(CObjectWrapper const& callback,
                                                         CObjectWrapper const& properties) {
  CRequestCall call(*this, "getEntertainmentAPIVersion", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetEntertainmentAPIVersion, requestID),
                "requestGetEntertainmentAPIVersion", "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::updateCoverart(CObjectWrapper const& callback,
                                             CObjectWrapper const& properties) {
  CRequestCall call(*this, "updateCoverart", callback, properties);
  if (call.connected()) {
    CKXString channelID, userID, requestID;
    TKXVector<tItem> itemList;
    int appCode = 0, providerID = 0;
    call.read("channelID", channelID);
    call.readItems(itemList);
    call.read("appCode", appCode);
    call.read("providerID", providerID);
    call.read("userID", userID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestUpdateCoverart, channelID, itemList,
                                           u32(appCode), u32(providerID), userID, requestID),
                "requestUpdateCoverart", "channelID", channelID, "itemList", itemList, "appCode",
                appCode, "providerID", providerID, "userID", userID, "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::updateContentItemBookmarks(CObjectWrapper const& callback,
                                                         CObjectWrapper const& properties) {
  CRequestCall call(*this, "updateContentItemBookmarks", callback, properties);
  if (call.connected()) {
    TKXVector<tItem> itemList;
    int providerID = 0;
    CKXString requestID;
    call.readItems(itemList);
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestUpdateContentItemBookmarks, itemList,
                                           u32(providerID), requestID),
                "requestUpdateContentItemBookmarks", "itemList", itemList, "providerID", providerID,
                "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setPlaylistByQueryId(CObjectWrapper const& callback,
                                                   CObjectWrapper const& properties) {
  CRequestCall call(*this, "setPlaylistByQueryId", callback, properties);
  if (call.connected()) {
    int queryID = 0, providerID = 0, start = 0, numberResult = 0;
    CKXString userID, requestID;
    call.read("queryID", queryID);
    call.read("providerID", providerID);
    call.read("userID", userID);
    call.read("requestID", requestID);
    call.read("start", start);
    call.read("numberResult", numberResult);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestSetPlaylistByQueryId, u32(queryID),
                                           u32(providerID), userID, requestID, start, numberResult),
                "requestSetPlaylistByQueryId", "queryID", queryID, "providerID", providerID,
                "userID", userID, "requestID", requestID, "start", start, "numberResult",
                numberResult);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getPlaylist(CObjectWrapper const& callback,
                                          CObjectWrapper const& properties) {
  CRequestCall call(*this, "getPlaylist", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    int startPos = 0, numberResults = 0;
    call.read("requestID", requestID);
    call.read("startPos", startPos);
    call.read("numberResults", numberResults);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetPlaylist, requestID, startPos,
                                           numberResults),
                "requestGetPlaylist", "requestID", requestID, "startPos", startPos, "numberResults",
                numberResults);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setSkipMode(CObjectWrapper const& callback,
                                          CObjectWrapper const& properties) {
  CRequestCall call(*this, "setSkipMode", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    int skipMode = 0;
    call.read("requestID", requestID);
    call.read("skipMode", skipMode);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestSetSkipMode, requestID, u32(skipMode)),
                "requestSetSkipMode", "requestID", requestID, "skipMode", skipMode);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setRepeatMode(CObjectWrapper const& callback,
                                            CObjectWrapper const& properties) {
  CRequestCall call(*this, "setRepeatMode", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    int repeatMode = 0;
    call.read("requestID", requestID);
    call.read("repeatMode", repeatMode);
    if (call.ok()) {
      call.sent(
          call.invoker().callRequest(&Proxy::requestSetRepeatMode, requestID, u32(repeatMode)),
          "requestSetRepeatMode", "requestID", requestID, "repeatMode", repeatMode);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setPlaybackSpeed(CObjectWrapper const& callback,
                                               CObjectWrapper const& properties) {
  CRequestCall call(*this, "setPlaybackSpeed", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    int playbackSpeed = 0;
    call.read("requestID", requestID);
    call.read("playbackSpeed", playbackSpeed);
    if (call.ok()) {
      call.sent(
          call.invoker().callRequest(&Proxy::requestSetPlaybackSpeed, requestID, playbackSpeed),
          "requestSetPlaybackSpeed", "requestID", requestID, "playbackSpeed", playbackSpeed);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setPlaybackMode(CObjectWrapper const& callback,
                                              CObjectWrapper const& properties) {
  CRequestCall call(*this, "setPlaybackMode", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    int playbackMode = 0;
    call.read("requestID", requestID);
    call.read("playbackMode", playbackMode);
    if (call.ok()) {
      call.sent(
          call.invoker().callRequest(&Proxy::requestSetPlaybackMode, requestID, u32(playbackMode)),
          "requestSetPlaybackMode", "requestID", requestID, "playbackMode", playbackMode);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getNextRandomSong(CObjectWrapper const& callback,
                                                CObjectWrapper const& properties) {
  CRequestCall call(*this, "getNextRandomSong", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    call.read("requestID", requestID);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetNextRandomSong, requestID),
                "requestGetNextRandomSong", "requestID", requestID);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::setCombilistMode(CObjectWrapper const& callback,
                                               CObjectWrapper const& properties) {
  CRequestCall call(*this, "setCombilistMode", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    int combiListMode = 0, combiListModeLUM = 0;
    call.read("requestID", requestID);
    call.read("combiListMode", combiListMode);
    call.read("combiListModeLUM", combiListModeLUM);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestSetCombilistMode, requestID,
                                           u32(combiListMode), u32(combiListModeLUM)),
                "requestSetCombilistMode", "requestID", requestID, "combiListMode", combiListMode,
                "combiListModeLUM", combiListModeLUM);
    }
  }
  call.finish();
}

void CPAuxinScriptablePlugin::getFingerprint(CObjectWrapper const& callback,
                                             CObjectWrapper const& properties) {
  CRequestCall call(*this, "getFingerprint", callback, properties);
  if (call.connected()) {
    CKXString requestID;
    int fingerprintLength = 0;
    call.read("requestID", requestID);
    call.read("fingerprintLength", fingerprintLength);
    if (call.ok()) {
      call.sent(call.invoker().callRequest(&Proxy::requestGetFingerprint, requestID,
                                           u32(fingerprintLength)),
                "requestGetFingerprint", "requestID", requestID, "fingerprintLength",
                fingerprintLength);
    }
  }
  call.finish();
}
