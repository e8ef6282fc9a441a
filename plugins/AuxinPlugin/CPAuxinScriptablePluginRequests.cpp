// The request methods: each reads its properties, sends at most one request and files its
// callback; a call that is not sent is answered before it returns.
#include <math.h>
#include <string.h>

#include <limits>
#include <type_traits>

#include "common/Framework/CValueStringRepresentation.h"
#include "containers/TKXFormatString.h"
#include "containers/TKXSortedVector.h"
#include "interfaces/vehicle/DCDataComTypesImpl.h"
#include "platform/kx/KXTrace.h"
#include "plugins/AuxinPlugin/AuxinPluginTraceScopes.h"
#include "plugins/AuxinPlugin/CPAuxinHelper.h"
#include "plugins/AuxinPlugin/CPAuxinScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_AuxinPlugin_CPAuxinScriptablePlugin

using namespace DMMQLMAuxiliaryInputTypes;
// Lets the request table and the two long methods name their member pointers briefly, as in
// &Proxy::requestSetChannelMetadata.
typedef CPAuxinScriptablePlugin::Proxy Proxy;

namespace {

// One property of a request: its name, the value read (the default until then), and for a
// list of texts or numbers how many elements the request's trace shows (0: all).
template <typename T>
struct SProperty {
  // Kept as a bare pointer, so it has to outlive the call; the rows in this document pass string
  // literals.
  char const* name;
  // Used only for lists of texts and lists of numbers; lists of items and of channel IDs are
  // turned into text without looking at it.
  unsigned int traceMax;
  T value;
};
// The braces fill SProperty in the order its fields are declared, so reordering the fields means
// changing each of these factories.
SProperty<CKXString> text(char const* name) {
  return {name, 0, CKXString()};
}
SProperty<int> number(char const* name) {
  return {name, 0, 0};
}
SProperty<bool> flag(char const* name) {
  return {name, 0, false};
}
// With the limit of 3, five IDs a to e are traced as "[a, b, c, ...]"; the request itself still
// gets all five.
SProperty<TKXVector<CKXString>> texts(char const* name) {
  return {name, 3, TKXVector<CKXString>()};
}
SProperty<TKXVector<int>> numbers(char const* name) {
  return {name, 0, TKXVector<int>()};
}
// The name here is only for the trace. Reading goes through readItems(), which hands over the
// whole properties object and has its own "itemList" literal for the error, so a rename must be
// made in both places.
SProperty<TKXVector<tItem>> items() {
  return {"itemList", 0, TKXVector<tItem>()};
}
// As with items(), the name serves the trace alone. checkOfflineAvailabilityOfChannels reads a
// property of the same name with texts() instead, because the reader is chosen by the element type
// and not by the name.
SProperty<TKXVector<tUniqueID>> channelIDs() {
  return {"channelIDList", 0, TKXVector<tUniqueID>()};
}

// The conversion is modulo 2^32, so -1 becomes 4294967295 and numbers from 0 upwards keep their
// value.
unsigned int u32(int value) {
  return static_cast<unsigned int>(value);
}

// A value read as the request's parameter type P wants it: an int goes to an unsigned or
// enumeration parameter with its 32 bits unchanged; everything else as it is.
template <typename P, typename T>
decltype(auto) toWire(T const& value) {
  // The branches must be "if constexpr": they have different return types, and u32() would not
  // compile for a text or a list. Discarded branches take no part in working out the return type.
  if constexpr (std::is_enum<P>::value) {
    return static_cast<P>(u32(value));
  } else if constexpr (std::is_same<P, unsigned int>::value) {
    // Matches exactly unsigned int. A parameter of another integer type falls through to the last
    // branch and is converted by the call itself.
    return u32(value);
  } else {
    // Returns a reference to the argument, so lists and texts are not copied here. In send() it
    // refers to the property pack, which lives until that method returns.
    return (value);
  }
}

// "channel.version": a page number to u64, truncated toward zero; NaN and values below 0
// give 0, values of 2^64 and more the highest value.
unsigned long long versionOf(double number) {
  // NaN has to be caught here: it compares false with everything, so it would pass both range
  // checks and reach the cast, which is undefined for it.
  if (isnan(number) || number <= 0.0) return 0;
  // The limit is 2^64, which a double holds exactly; the highest 64-bit value, 2^64 - 1, has no
  // exact double. Casting 2^64 or more is undefined, so 1e20 yields 18446744073709551615 here,
  // while 3.9 goes on to the cast and gives 3.
  if (number >= 18446744073709551616.0) return std::numeric_limits<unsigned long long>::max();
  return static_cast<unsigned long long>(number);
}

}  // namespace

// The body stands in this source file, so other sources can link only to the element types
// instantiated explicitly below; a further type needs its own line there.
template <typename T>
CKXString CPAuxinScriptablePlugin::getVectorStringRepresentation(
    TKXVector<T> const& list, unsigned int const& maxCount) const {
  CKXString text("[");
  unsigned int const size = static_cast<unsigned int>(list.size());
  for (unsigned int i = 0; i < size; ++i) {
    // Checked before the element is added, so exactly maxCount elements appear and the dots
    // replace the rest. The separator before the dots was already written by the previous round. A
    // list of exactly maxCount elements ends the loop first and gets no dots; an empty list gives
    // "[]".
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
  // Runs the connection check once, up front; the later steps rely on that stored result and do
  // not ask again. Callback and properties are kept as wrapper members of the call, while the
  // plugin is only referenced.
  CRequestCall(CPAuxinScriptablePlugin& plugin, char const* member, CObjectWrapper const& callback,
               CObjectWrapper const& properties)
      : mPlugin(plugin),
        mMember(member),
        mCallback(callback),
        mProperties(properties),
        mTrace(KX_SCOPE(Method)) {
    mTrace.sendFormattedMessage("Vor_FK_AuxinPlugin %s: CallbackFunction is 0x%p", mMember,
                                static_cast<void*>(mCallback.getNPObject()));
    // Must come before any property is read or request sent, since connected() and ok() both
    // depend on it.
    mConnected = plugin.mInvoker->ensureXPBConnected();
    if (!mConnected) {
      mTrace.sendFormattedError("Vor_FK_AuxinPlugin %s: Auxin XPB is not connected", mMember);
      // Also marks the call failed, so finish() will answer it with this error and no property
      // errors are added on top.
      memberError(CPAuxinMetaInfo::NOT_CONNECTED, "() method");
    }
  }

  // The common request: when connected, reads the properties in order; when every read
  // succeeded, sends `request` with their values as its arguments in the same order and
  // traces them by name. Then files or answers the call (finish()).
  template <typename... A, typename... T>
  void send(int (Proxy::*request)(A...), char const* requestName, SProperty<T>... properties) {
    // Both packs are deduced separately, one from the request's signature and one from the
    // properties; this turns a row with too many or too few properties into a readable compile
    // error.
    static_assert(sizeof...(A) == sizeof...(T), "one property per request argument");
    // The fold over the comma operator reads strictly from left to right and does not stop at a
    // failure, so one answer can list every missing property instead of just the first.
    if (connected()) {
      (readProperty(properties), ...);
      if (ok()) {
        // The nth property is converted to the nth parameter type. decay_t strips const and
        // reference first, so a parameter declared as a const reference to unsigned int is still
        // recognised by toWire().
        sent(invoker().callRequest(request, toWire<std::decay_t<A>>(properties.value)...),
             requestName, properties...);
      }
    }
    // Stands outside the condition so that an unconnected call is answered too. Nothing may follow
    // it that touches the plugin.
    finish();
  }

  // Whether the properties are to be read.
  bool connected() const { return mConnected; }
  // Turns false for good after the first error, including one from queued(); ask it after all
  // reads and before sending.
  bool ok() const { return mConnected && !mFailed; }
  CObjectWrapper const& properties() const { return mProperties; }
  CPAuxinScriptablePlugin::CInvoker& invoker() { return *mPlugin.mInvoker; }

  // Callers here ignore the result and ask ok() once at the end, which lets the errors of all
  // reads collect.
  template <typename T>
  bool read(char const* name, T& value) {
    if (mProperties.getProperty(name, value)) return true;
    missing(name);
    return false;
  }
  // The parser gets the whole properties object and finds the list itself, which is why no name is
  // passed.
  void readItems(TKXVector<tItem>& items) {
    if (!CPAuxinHelper::parseJSObject2AuxinType(mProperties, items)) missing("itemList");
  }
  void readChannelIDs(TKXVector<tUniqueID>& ids) {
    if (!CPAuxinHelper::parseJSObject2AuxinType(mProperties, ids)) missing("channelIDList");
  }
  // Bit 2 for the property `name` (a member name such as "channel.version" included).
  void missing(char const* name) {
    // For the member getObject and the name "key" the text becomes "getObject() no 'key'
    // property". The lengths given to append() must match the literals; "' property" has 10
    // characters.
    CKXString text("() no '");
    text.append(name, static_cast<unsigned int>(strlen(name)));
    text.append("' property", 10);
    memberError(CPAuxinMetaInfo::PROPERTY_MISSING, text.c_str());
  }
  // Adds the error and marks the call failed.
  void addError(CPAuxinMetaInfo::eErrorCode code, CKXString const& text) {
    // May be called several times for one call; the errors gather in mErrors and are handed over
    // together by finish().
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
  // not be queued (bit 4).
  void queued(int seqNr) {
    // Has to run before finish() for each request sent: without it the call would still count as
    // ok but be filed under -1, and finish() would give no answer. A result of -1 marks the call
    // failed, so it is answered at once.
    mSeqNr = seqNr;
    if (seqNr == -1) {
      memberError(CPAuxinMetaInfo::REQUEST_FAILED, "() request could not be queued");
    }
  }
  CKXTraceScope const& trace() const { return mTrace; }

  // Files the call; a call that was not sent is answered now. Last: the answer may end the
  // plugin object.
  void finish() {
    // Any failure forces -1, whatever number was stored, so filing and answer use the same number.
    int const seqNr = ok() ? mSeqNr : -1;
    // Filing comes first because the answer below carries neither the callback nor the collected
    // errors; they are handed over only here.
    mPlugin.setAuxinApplicationCBData(seqNr, mCallback, mProperties, mErrors);
    // NO_ERROR is passed although the call failed: the actual errors were filed with the call one
    // step earlier.
    if (!ok()) mPlugin.onResponseAuxinApp(-1, CObjectWrapper(), CPAuxinMetaInfo::NO_ERROR);
  }

 private:
  template <typename T>
  void readProperty(SProperty<T>& property) {
    read(property.name, property.value);
  }
  // As plain functions, this overload and the next win over the template above for their exact
  // types. Without them, item and channel lists would go to getProperty() by name instead of to
  // the parser.
  void readProperty(SProperty<TKXVector<tItem>>& property) { readItems(property.value); }
  void readProperty(SProperty<TKXVector<tUniqueID>>& property) { readChannelIDs(property.value); }

  // queued(), then the trace "<request>(reqN=%d), name: value, ...".
  template <typename... T>
  void sent(int seqNr, char const* request, SProperty<T> const&... properties) {
    // Comes before the trace check, because the sequence number must be stored even when tracing
    // is off. A request that could not be queued is still traced, with reqN=-1.
    queued(seqNr);
    // Skips building the text, which walks through whole lists, when nobody wants the message.
    if (!KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) return;
    CKXString text;
    text.format("Vor_FK_AuxinPlugin %s: %s(reqN=%d)", mMember, request, seqNr);
    appendPairs(text, properties...);
    // The text contains property values, which may include percent signs, so it is passed as an
    // argument and not as the format.
    mTrace.sendFormattedMessage("%s", text.c_str());
  }
  // Ends the recursion below once all properties are written.
  void appendPairs(CKXString&) {}
  template <typename T, typename... R>
  void appendPairs(CKXString& text, SProperty<T> const& property, R const&... rest) {
    // Each pair brings its own leading separator, so the text continues directly after the head:
    // getObject gives "requestGetObject(reqN=7), key: k1, requestID: r1".
    text.append(", ", 2);
    text.append(property.name, static_cast<unsigned int>(strlen(property.name)));
    text.append(": ", 2);
    text.append(valueText(property));
    appendPairs(text, rest...);
  }
  // Fallback for the types that need no element limit: it drops to the overloads taking the bare
  // value. Lists of texts and numbers are caught by the two more specific overloads below, which
  // need the plugin and traceMax.
  template <typename T>
  static CKXString valueText(SProperty<T> const& property) {
    return valueText(property.value);
  }
  CKXString valueText(SProperty<TKXVector<CKXString>> const& property) const {
    return mPlugin.getVectorStringRepresentation(property.value, property.traceMax);
  }
  CKXString valueText(SProperty<TKXVector<int>> const& property) const {
    return mPlugin.getVectorStringRepresentation(property.value, property.traceMax);
  }
  static CKXString valueText(CKXString const& value) { return value; }
  static CKXString valueText(int value) { return CKXString(TKXFormatString<16>("%d", value)); }
  // The conditional yields an int, so this calls the int overload and not itself; flags are traced
  // as 1 or 0.
  static CKXString valueText(bool value) { return valueText(value ? 1 : 0); }
  static CKXString valueText(TKXVector<tItem> const& items) {
    return CPAuxinHelper::convertAuxinType2String(items);
  }
  static CKXString valueText(TKXVector<tUniqueID> const& ids) {
    return CPAuxinHelper::convertAuxinType2String(ids);
  }

  // Must stay alive until finish(), whose answer may destroy it.
  CPAuxinScriptablePlugin& mPlugin;
  // Not copied; the request methods pass string literals.
  char const* mMember;
  CObjectWrapper mCallback;
  CObjectWrapper mProperties;
  CKXTraceScope mTrace;
  CErrorCodeHandler mErrors;
  bool mConnected = false;
  // Set only by addError() and never cleared.
  bool mFailed = false;
  // Stays -1 until queued() stores the number of a sent request.
  int mSeqNr = -1;
};

// The request methods that read their properties and send them as they are, one a row:
// the member (also the name in its traces), the request "request<Name>", and the properties
// in reading order, which is the order of the request's arguments.
#define AUXIN_REQUEST(member, Name, ...)                                   \
  void CPAuxinScriptablePlugin::member(CObjectWrapper const& callback,     \
                                       CObjectWrapper const& properties) { \
    CRequestCall(*this, #member, callback, properties)                     \
        .send(&Proxy::request##Name, "request" #Name, __VA_ARGS__);        \
  }

// Properties and arguments are matched by position alone. Swapping two of the same kind, such as
// providerID and logonAction, may still compile and would send each value in the other's place, so
// check a changed row against the request's signature.
AUXIN_REQUEST(setCurrentUser, SetCurrentUser, text("userID"), number("providerID"),
              flag("autoLoginIsActive"), number("logonAction"), text("requestID"))
AUXIN_REQUEST(deleteContent, DeleteContent, texts("itemIDList"), number("providerID"),
              text("requestID"))
AUXIN_REQUEST(deleteChannels, DeleteChannels, channelIDs(), number("deleteMode"), text("requestID"))
AUXIN_REQUEST(deletePersonalProviderContent, DeletePersonalProviderContent, text("userID"),
              number("providerID"), number("deletionMode"), text("requestID"))
AUXIN_REQUEST(getCacheStatus, GetCacheStatus, text("requestID"))
AUXIN_REQUEST(clearCache, ClearCache, number("capacity"), text("requestID"))
AUXIN_REQUEST(getContentForDeletion, GetContentForDeletion, number("requiredCapacity"),
              text("requestID"))
AUXIN_REQUEST(getContentAvailability, GetContentAvailability, texts("itemIDList"),
              number("providerID"), text("requestID"))
AUXIN_REQUEST(getContentAvailability2, GetContentAvailability2, texts("itemIDList"),
              number("providerID"), text("userID"), text("requestID"))
AUXIN_REQUEST(updateContentItem, UpdateContentItem, items(), number("providerID"),
              text("requestID"))
AUXIN_REQUEST(getContentObjectMetadata, GetContentObjectMetadata, text("itemID"),
              number("providerID"), text("requestID"))
AUXIN_REQUEST(getChannelTracklist, GetChannelTracklist, text("channelID"), number("providerID"),
              number("startPos"), number("numberResults"), text("requestID"))
AUXIN_REQUEST(getListIndex, GetListIndex, number("queryID"), text("requestID"))
AUXIN_REQUEST(controlDownload, ControlDownload, text("itemID"), number("control"),
              number("providerID"), text("requestID"))
AUXIN_REQUEST(setPlayPos, SetPlayPos, number("pos"), number("time"), text("requestID"))
AUXIN_REQUEST(setPlaylist, SetPlaylist, texts("itemIDList"), number("providerID"),
              text("requestID"))
AUXIN_REQUEST(getChannelMetadata, GetChannelMetadata, text("channelID"), number("providerID"),
              text("requestID"))
AUXIN_REQUEST(renewChannel, RenewChannel, items(), number("providerID"), text("requestID"))
AUXIN_REQUEST(setChannelWindow, SetChannelWindow, text("channelID"), items(), number("providerID"),
              number("appCode"), text("requestID"), number("terminalID"), text("userID"))
// No requestID.
AUXIN_REQUEST(updatePlaylist, UpdatePlaylist, texts("itemIDList"), number("providerID"),
              number("pos"), number("action"))
AUXIN_REQUEST(addToPlaylist, AddToPlaylist, texts("itemIDList"), number("providerID"),
              number("pos"), text("requestID"))
AUXIN_REQUEST(removeFromPlaylist, RemoveFromPlaylist, numbers("posList"), text("requestID"))
AUXIN_REQUEST(setTrackTime, SetTrackTime, number("time"), text("requestID"))
AUXIN_REQUEST(skipTrack, SkipTrack, number("offset"), text("requestID"))
AUXIN_REQUEST(setObject, SetObject, text("key"), text("object"), text("requestID"))
AUXIN_REQUEST(getObject, GetObject, text("key"), text("requestID"))
AUXIN_REQUEST(deleteObject, DeleteObject, text("key"), text("requestID"))
AUXIN_REQUEST(getMetadata, GetMetadata, number("start"), number("numberResult"), number("queryID"),
              text("requestID"))
AUXIN_REQUEST(getSongsPlayedinLum, GetSongsPlayedinLum, text("requestID"))
AUXIN_REQUEST(checkOfflineAvailabilityOfChannels, CheckOfflineAvailabilityOfChannels,
              text("userID"), number("providerID"), text("requestID"), texts("channelIDList"))
AUXIN_REQUEST(getEntertainmentAPIVersion, GetEntertainmentAPIVersion, text("requestID"))
AUXIN_REQUEST(updateCoverart, UpdateCoverart, text("channelID"), items(), number("appCode"),
              number("providerID"), text("userID"), text("requestID"))
AUXIN_REQUEST(updateContentItemBookmarks, UpdateContentItemBookmarks, items(), number("providerID"),
              text("requestID"))
AUXIN_REQUEST(setPlaylistByQueryId, SetPlaylistByQueryId, number("queryID"), number("providerID"),
              text("userID"), text("requestID"), number("start"), number("numberResult"))
AUXIN_REQUEST(getPlaylist, GetPlaylist, text("requestID"), number("startPos"),
              number("numberResults"))
AUXIN_REQUEST(setSkipMode, SetSkipMode, text("requestID"), number("skipMode"))
AUXIN_REQUEST(setRepeatMode, SetRepeatMode, text("requestID"), number("repeatMode"))
AUXIN_REQUEST(setPlaybackSpeed, SetPlaybackSpeed, text("requestID"), number("playbackSpeed"))
AUXIN_REQUEST(setPlaybackMode, SetPlaybackMode, text("requestID"), number("playbackMode"))
AUXIN_REQUEST(getNextRandomSong, GetNextRandomSong, text("requestID"))
AUXIN_REQUEST(setCombilistMode, SetCombilistMode, text("requestID"), number("combiListMode"),
              number("combiListModeLUM"))
AUXIN_REQUEST(getFingerprint, GetFingerprint, text("requestID"), number("fingerprintLength"))

#undef AUXIN_REQUEST

// The two with steps of their own: the channel object's members, and the masks and ordered
// filter values of a metadata query.

void CPAuxinScriptablePlugin::setChannelMetadata(CObjectWrapper const& callback,
                                                 CObjectWrapper const& properties) {
  CRequestCall call(*this, "setChannelMetadata", callback, properties);
  if (call.connected()) {
    tChannel channel;
    CObjectWrapper object;
    // A missing or null channel object gives the single error for "channel"; its members are then
    // not read, so they add no errors of their own.
    if (!properties.getProperty("channel", object) || object.isNull() || !getInstance().isValid()) {
      call.missing("channel");
    } else {
      int type = 0;
      // Read as a double because a 32-bit int could not hold larger versions. Doubles represent
      // every whole number only up to 2^53, so bigger versions may arrive rounded.
      double version = 0.0;
      // The dotted names tell the script which object lacks the member: "setChannelMetadata() no
      // 'channel.channelID' property". Reading goes on after a miss, as in send().
      if (!object.getProperty("channelID", channel.channelID)) call.missing("channel.channelID");
      if (!object.getProperty("type", type)) call.missing("channel.type");
      // Runs even after a failed read; the value is then never sent, as the call is already marked
      // failed.
      channel.type = static_cast<eChannelType>(u32(type));
      if (!object.getProperty("name", channel.name)) call.missing("channel.name");
      if (object.getProperty("version", version)) {
        channel.version = versionOf(version);
      } else {
        call.missing("channel.version");
      }
      // Given the channel object, not the outer properties. That is why readItems() is not used:
      // it would search the outer object and report plain "itemList".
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
    // Read even when the channel was missing, so that their errors join the same answer.
    call.read("providerID", providerID);
    call.read("requestID", requestID);
    if (call.ok()) {
      // No toWire() here, so the provider number is converted by hand; the argument order must
      // follow the request's signature.
      int const seqNr = call.invoker().callRequest(&Proxy::requestSetChannelMetadata, channel,
                                                   u32(providerID), requestID);
      // Needed before finish(), as in sent(), and independent of whether the trace below is
      // written.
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
  // Reached on every path, connected or not, and kept last because the answer may destroy the
  // plugin.
  call.finish();
}

void CPAuxinScriptablePlugin::queryMetadata(CObjectWrapper const& callback,
                                            CObjectWrapper const& properties) {
  CRequestCall call(*this, "queryMetadata", callback, properties);
  if (call.connected()) {
    int maxNumberResults = 0, start = 0, numberResult = 0, providerID = 0;
    TKXVector<CKXString> resultDataMask, filterDataMask, filterData;
    CKXString userID, requestID;
    // All reads run before the first check, so one answer names every missing property.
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
    // Converted whatever the reads gave, so a bad mask is reported along with missing properties.
    // This text goes through addError() directly and therefore lacks the member name in front.
    if (!CPAuxinHelper::convertVector2Bitmask(resultDataMask, resultMask)) {
      call.addError(CPAuxinMetaInfo::INCORRECT_BITMASK, "resultDataMask is incorrect bitmask");
    }
    if (!CPAuxinHelper::convertVector2Bitmask(filterDataMask, filterMask)) {
      call.addError(CPAuxinMetaInfo::INCORRECT_BITMASK, "filterDataMask is incorrect bitmask");
    }
    // The filter values follow the mask's bit order; the first value of a number wins and
    // entries without a partner are dropped.
    TKXMap<int, CKXString> byBit;
    // The shorter list sets the number of pairs, so neither index can run past its end.
    size_t const pairs =
        filterDataMask.size() < filterData.size() ? filterDataMask.size() : filterData.size();
    // Example: masks "5", "2", "5" with values a, b, c, d make three pairs. 5 takes a, 2 takes b,
    // the second 5 is ignored and d has no partner; in key order the request gets b, a.
    for (size_t i = 0; i < pairs; ++i) {
      int bit = 0;
      // An entry that is not a number is skipped along with the value at its index, so the
      // remaining pairs stay aligned.
      if (!DCDataComTypesImpl::stringToNumber<int>(filterDataMask[i], bit)) continue;
      byBit.insert(bit, filterData[i]);
    }
    TKXVector<CKXString> orderedFilterData(static_cast<int>(byBit.size()));
    // The index is a position in the sorted map, not a bit number; walking the positions from 0
    // gives the values by ascending bit.
    for (size_t i = 0; i < byBit.size(); ++i) orderedFilterData.push_back(byBit[i].second);
    if (call.ok()) {
      // Sends the packed masks with the reordered values, not the lists as read. Only providerID
      // goes through u32(); the other numbers are passed as signed ints.
      int const seqNr = call.invoker().callRequest(
          &Proxy::requestQueryMetadata, maxNumberResults, resultMask, filterMask, orderedFilterData,
          start, numberResult, userID, u32(providerID), requestID);
      call.queued(seqNr);
      if (KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
        // The two mask fields show the lists as read, not the packed buffers. The filter values
        // appear both reordered and as received, so the effect of the sorting can be followed;
        // each list is cut after 10 elements.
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
  // Files the sent query or answers the failed one; the plugin must not be used after this.
  call.finish();
}
