// Responses, attribute updates and registrations: answers reach the pending requests'
// callbacks, attributes the properties and their registered callbacks.
#include "platform/kx/KXTrace.h"
#include "plugins/AuxinPlugin/AuxinPluginTraceScopes.h"
#include "plugins/AuxinPlugin/CPAuxinHelper.h"
#include "plugins/AuxinPlugin/CPAuxinScriptablePlugin.h"

// Turns native answers and attribute values into script objects and delivers them to the page. A
// response takes its sequence number from mInvoker, builds a result object around resultCode and
// passes it to onResponseAuxinApp. Attributes take one of two routes: updateRegistrable leads
// through onAttributeUpdateAuxinApp to atributeCBCall, which stores the property and then calls
// the registered callback, while setPropertyOnly just stores the property. Registrations live in
// mAttributes, keyed by attribute id, with handles drawn from mRegisterHandle. Storing a property
// or calling a callback can run page code that ends the instance, so members must not be used
// afterwards without a check.
#define KX_TRACE_PATH online_Fennick_AuxinPlugin_CPAuxinScriptablePlugin

using namespace DMMQLMAuxiliaryInput;
using namespace DMMQLMAuxiliaryInputTypes;

namespace {

// Guards the traces whose arguments are costly to build, such as whole lists rendered to text. C++
// evaluates those arguments before the trace call, so without this test the strings would be built
// even when messages are switched off.
bool traced() {
  return KXTrace::isWanted(KXTrace::LEVEL_MESSAGE);
}

// Lets unsigned codes and enum values match the %d of the trace formats, since a variadic call
// does no conversion to the type the format expects. Large values show up as negative numbers in
// the trace: 4294967295 prints as -1 on two's complement platforms. Values stored in result
// objects mostly bypass this helper and keep their own type.
int asInt(unsigned int value) {
  return static_cast<int>(value);
}

// The records as an array member of `object`, or null when the conversion failed.
template <typename T>
void setList(CObjectWrapper& object, char const* name, TKXVector<T> const& records,
             CPluginInstanceProxy const& instance) {
  TKXVector<CObjectWrapper> objects(static_cast<int>(records.size()));
  // The list is converted into a local vector and attached after success, so a conversion that
  // stops halfway does not leave part of a list in the answer. In the failure case the member
  // still exists but is null, which lets page code tell a failed conversion from an empty list.
  if (CPAuxinHelper::convertAuxinType2JSObject(objects, records, instance)) {
    object[name] = objects;
  } else {
    object[name] = CObjectWrapper();
  }
}

// One item's fields for the trace of the response `name`.
void traceItem(CKXTraceScope const& trace, char const* name, int seqNr, unsigned int resultCode,
               tItem const& item) {
  // The arguments are matched to the format purely by position, 21 of each. Adding or moving a
  // field means changing both lists in step, and every text field has to go through c_str()
  // because string objects cannot be passed for %s.
  trace.sendFormattedMessage(
      "Vor_FK_AuxinPlugin %s(SeqNr=%d): resultCode =%d, itemID=%s, contentType=%d, name1=%s, "
      "name2=%s, name3=%s, name4=%s, genre=%s, trackNumber=%d, trackLength=%d, status=%d, "
      "coverStatus=%d, fileURL=%s, coverURL=%s, coverPath=%s, audioFormat=%d, collectionID=%s, "
      "data=%s, bookmarks=%s",
      name, seqNr, asInt(resultCode), item.itemID.c_str(), asInt(item.contentType),
      item.name1.c_str(), item.name2.c_str(), item.name3.c_str(), item.name4.c_str(),
      item.genre.c_str(), item.trackNumber, item.trackLength, asInt(item.status),
      asInt(item.coverStatus), item.fileURL.c_str(), item.coverURL.c_str(), item.coverPath.c_str(),
      asInt(item.audioFormat), item.collectionID.c_str(), item.data.c_str(),
      item.bookmarks.c_str());
}

}  // namespace

// Links an attribute id to the name of the page-visible property that holds its latest value. Both
// update routes look names up here, so a new attribute needs a case before its value can be
// stored. setPluginPropertyValue copes with the null returned for an unknown id; setPropertyOnly
// passes the name straight on, so its callers must use an id listed here.
char const* CPAuxinScriptablePlugin::propertyNameOf(int attributeId) {
  // Ids travel through this class as int, but the labels are compared as unsigned. The cast
  // restores an id whose top bit is set: an int of -2147483648 is compared as 0x80000000.
  switch (static_cast<unsigned int>(attributeId)) {
    case UPD_ID_DownloadStatus:
      return sDownloadStatus;
    case UPD_ID_CurrentAudioFileInfo:
      return sCurrentAudioFileInfo;
    case UPD_ID_TrackTime:
      return sTrackTime;
    case UPD_ID_PlayerStatus:
      return sPlayerStatus;
    case UPD_ID_FingerprintStatus:
      return sFingerprintStatus;
    case UPD_ID_SkipMode:
      return sSkipMode;
    case UPD_ID_RepeatMode:
      return sRepeatMode;
    case UPD_ID_CombiListMode:
      return sCombiListMode;
    case UPD_ID_PlaybackSpeed:
      return sPlaybackSpeed;
    case UPD_ID_PlaybackMode:
      return sPlaybackMode;
    case APP_ENABLED_MODE_ID:
      return sAppEnabledMode;
    default:
      // No name exists for this id, and callers must be ready for null rather than an empty
      // string.
      return nullptr;
  }
}

// ---- responses ----

void CPAuxinScriptablePlugin::setMaskAnswer(CObjectWrapper& result, char const* traceName,
                                            char const* resultWord, CKXBuffer const& mask,
                                            TKXVector<CKXString> const& mediaData) {
  // Shared tail of the two metadata answers: it adds resultDataMask and mediaData to a result
  // object that the caller has already started and will deliver itself. traceName and resultWord
  // affect the trace text alone.
  CKXTraceScope trace(KX_SCOPE(Method));
  TKXVector<CKXString> columns;
  // The bit mask is expanded into column names first because makeMediaData below needs them to
  // interpret the string list. A failed expansion is traced but does not stop the answer; whatever
  // columns then holds is still used.
  bool const converted = CPAuxinHelper::convertBitmask2Vector(mask, columns);
  trace.sendFormattedMessage(
      "Vor_FK_AuxinPlugin CPAuxinScriptablePlugin %s, resultDataMaskVector size = %d, convert %s "
      "= %d",
      traceName, static_cast<int>(columns.size()), resultWord, converted ? 1 : 0);
  // The page receives the mask as a list of column names, not as the raw buffer.
  result["resultDataMask"] = columns;
  TKXVector<CObjectWrapper> rows;
  // Rows are built apart from the result and attached on success. Otherwise mediaData is null,
  // while resultCode, the counts and resultDataMask still reach the page.
  if (CPAuxinHelper::makeMediaData(columns, mediaData, rows, getInstance())) {
    result["mediaData"] = rows;
  } else {
    result["mediaData"] = CObjectWrapper();
  }
}

// Builds the answer in three layers: resultObject supplies resultCode, this method adds
// numberResult, and setMaskAnswer adds the columns and rows. Delivery comes last because
// onResponseAuxinApp hands the finished object to the page.
void CPAuxinScriptablePlugin::response_GetMetadata(unsigned int resultCode, int numberResult,
                                                   CKXBuffer const& resultDataMask,
                                                   TKXVector<CKXString> const& mediaData) {
  // The sequence number ties this answer to the request waiting for it. It is read once at the
  // start, so the trace and the delivery are sure to name the same request.
  int const seqNr = mInvoker->getClientSequenceNr();
  if (traced()) {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin response_GetMetadata(SeqNr=%d), resultCode: %d, numberResults: %d, "
        "resultDataMask size = %d, mediaData: %s",
        seqNr, asInt(resultCode), numberResult, static_cast<int>(resultDataMask.getSize()),
        getVectorStringRepresentation(mediaData, 10).c_str());
  }
  CObjectWrapper result = resultObject(resultCode);
  result["numberResult"] = numberResult;
  setMaskAnswer(result, "responseGetMetadata", "result", resultDataMask, mediaData);
  // NO_ERROR says that an answer arrived and was processed; it does not say that the request
  // succeeded. The outcome of the request itself is in resultCode, so a non-zero resultCode is
  // still delivered with NO_ERROR here. The other response methods follow the same rule.
  onResponseAuxinApp(seqNr, result, CPAuxinMetaInfo::NO_ERROR);
}

// Works like response_GetMetadata but also returns queryID, so the page can match the rows to the
// query they belong to. totalNumberResult is passed on as received and is not checked against the
// number of rows in mediaData.
void CPAuxinScriptablePlugin::response_QueryMetadata(unsigned int resultCode, unsigned int queryID,
                                                     int totalNumberResult,
                                                     CKXBuffer const& resultDataMask,
                                                     TKXVector<CKXString> const& mediaData) {
  int const seqNr = mInvoker->getClientSequenceNr();
  if (traced()) {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin response_QueryMetadata(SeqNr=%d), resultCode: %d, queryID: %d, "
        "totalNumberResult: %d, resultDataMask size: %d, mediaData(size=%d): %s",
        seqNr, asInt(resultCode), asInt(queryID), totalNumberResult,
        static_cast<int>(resultDataMask.getSize()), static_cast<int>(mediaData.size()),
        getVectorStringRepresentation(mediaData, 10).c_str());
  }
  CObjectWrapper result = resultObject(resultCode);
  // Stored as unsigned, unlike in the trace above, so a large id keeps its value for the page even
  // where the trace shows a negative number.
  result["queryID"] = queryID;
  result["totalNumberResult"] = totalNumberResult;
  setMaskAnswer(result, "responseQueryMetadata", "resultCode", resultDataMask, mediaData);
  onResponseAuxinApp(seqNr, result, CPAuxinMetaInfo::NO_ERROR);
}

// Common start of the response objects. Keeping it in one place means that page code finds
// resultCode under the same name in each kind of answer, whatever other members follow.
CObjectWrapper CPAuxinScriptablePlugin::resultObject(unsigned int resultCode) {
  CObjectWrapper result = createJSReturnObject();
  result["resultCode"] = resultCode;
  return result;
}

// Answers with one list member and traces the whole list as a single string. T can be any record
// type for which CPAuxinHelper has both conversions used here, to text and to script objects. The
// template body is in this source file, so a call from another source file with a new T would not
// link without an explicit instantiation.
template <typename T>
void CPAuxinScriptablePlugin::answerList(char const* response, unsigned int resultCode,
                                         char const* member, TKXVector<T> const& records) {
  int const seqNr = mInvoker->getClientSequenceNr();
  if (traced()) {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin %s(SeqNr=%d): resultCode = %d, %s", response,
                               seqNr, asInt(resultCode),
                               CPAuxinHelper::convertAuxinType2String(records).c_str());
  }
  CObjectWrapper result = resultObject(resultCode);
  // A failed conversion leaves the member null, yet the answer is still sent. Without it the
  // waiting request would get no reply through this path.
  setList(result, member, records, getInstance());
  onResponseAuxinApp(seqNr, result, CPAuxinMetaInfo::NO_ERROR);
}

// Gives the page the same answer as answerList; the difference is in the trace. One header line is
// followed by one traceRecord call per record, with the record's index. For three records that
// makes four lines, with indexes 0 to 2, and for an empty list just the header.
template <typename T, typename F>
void CPAuxinScriptablePlugin::answerListByLine(char const* response, unsigned int resultCode,
                                               char const* member, TKXVector<T> const& records,
                                               F traceRecord) {
  int const seqNr = mInvoker->getClientSequenceNr();
  if (traced()) {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin %s(SeqNr=%d)", response, seqNr);
    // The callable runs inside the traced() test, so it must do nothing but trace: any other
    // effect would depend on the trace level.
    for (int i = 0; i < static_cast<int>(records.size()); ++i) traceRecord(trace, i, records[i]);
  }
  CObjectWrapper result = resultObject(resultCode);
  setList(result, member, records, getInstance());
  onResponseAuxinApp(seqNr, result, CPAuxinMetaInfo::NO_ERROR);
}

// Answers with a single item under the member name "item". The item is converted into an object of
// its own, which is attached after success, so the page sees either a converted item or null.
void CPAuxinScriptablePlugin::answerItem(char const* response, unsigned int resultCode,
                                         tItem const& item) {
  int const seqNr = mInvoker->getClientSequenceNr();
  if (traced()) {
    CKXTraceScope trace(KX_SCOPE(Method));
    traceItem(trace, response, seqNr, resultCode, item);
  }
  CObjectWrapper result = resultObject(resultCode);
  CObjectWrapper object = createJSReturnObject();
  if (CPAuxinHelper::convertAuxinType2JSObject(object, item)) {
    result["item"] = object;
  } else {
    result["item"] = CObjectWrapper();
  }
  onResponseAuxinApp(seqNr, result, CPAuxinMetaInfo::NO_ERROR);
}

// Answers with one text member whose name the caller chooses. An empty text is passed on as it is;
// a failure has to be read from resultCode.
void CPAuxinScriptablePlugin::answerText(char const* response, unsigned int resultCode,
                                         char const* member, CKXString const& text) {
  int const seqNr = mInvoker->getClientSequenceNr();
  {
    // The inner braces end the trace scope before the answer is built and delivered, so the scope
    // does not stay open while a page callback runs.
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin %s(SeqNr=%d): resultCode = %d, %s = %s",
                               response, seqNr, asInt(resultCode), member, text.c_str());
  }
  CObjectWrapper result = resultObject(resultCode);
  result[member] = text;
  onResponseAuxinApp(seqNr, result, CPAuxinMetaInfo::NO_ERROR);
}

void CPAuxinScriptablePlugin::response_GetContentForDeletion(
    unsigned int resultCode, TKXVector<tUniqueID> const& channelIDList) {
  // resultCode is captured because answerListByLine passes the callable just the trace, the index
  // and the record, while each record line repeats the code.
  answerListByLine("response_GetContentForDeletion", resultCode, "channelIDList", channelIDList,
                   [resultCode](CKXTraceScope const& trace, int i, tUniqueID const& entry) {
                     trace.sendFormattedMessage(
                         "Vor_FK_AuxinPlugin response_GetContentForDeletion: resultCode = %d, "
                         "channelIDList[%d]{objectID=%s,  providerID=%d}",
                         asInt(resultCode), i, entry.objectID.c_str(), asInt(entry.providerID));
                   });
}

// Both capacities are passed on unchanged, with no unit conversion and no check that
// remainingCapacity is at most overallCapacity.
void CPAuxinScriptablePlugin::response_GetCacheStatus(unsigned int resultCode, int overallCapacity,
                                                      int remainingCapacity) {
  int const seqNr = mInvoker->getClientSequenceNr();
  {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin response_GetCacheStatus(SeqNr=%d): resultCode = %d, overallCapacity "
        "= %d, remainingCapacity = %d",
        seqNr, asInt(resultCode), overallCapacity, remainingCapacity);
  }
  CObjectWrapper result = resultObject(resultCode);
  result["overallCapacity"] = overallCapacity;
  result["remainingCapacity"] = remainingCapacity;
  onResponseAuxinApp(seqNr, result, CPAuxinMetaInfo::NO_ERROR);
}

// "exists" and "object" are set independently. The text is delivered even when exists is false, so
// page code has to look at the flag to tell a missing object from one whose text is empty.
void CPAuxinScriptablePlugin::response_GetObject(unsigned int resultCode, bool exists,
                                                 CKXString const& object) {
  int const seqNr = mInvoker->getClientSequenceNr();
  {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin response_GetObject(SeqNr=%d): resultCode = %d, exist = %d, object = "
        "%s",
        seqNr, asInt(resultCode), exists ? 1 : 0, object.c_str());
  }
  CObjectWrapper result = resultObject(resultCode);
  result["exists"] = exists;
  result["object"] = object;
  onResponseAuxinApp(seqNr, result, CPAuxinMetaInfo::NO_ERROR);
}

// Answers requests that have nothing to report beyond their resultCode, so the object goes out as
// resultObject made it.
void CPAuxinScriptablePlugin::response_RequestResult(unsigned int resultCode) {
  int const seqNr = mInvoker->getClientSequenceNr();
  {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin response_RequestResult(SeqNr=%d): resultCode = %d", seqNr,
        asInt(resultCode));
  }
  onResponseAuxinApp(seqNr, resultObject(resultCode), CPAuxinMetaInfo::NO_ERROR);
}

void CPAuxinScriptablePlugin::response_GetContentAvailability(unsigned int resultCode,
                                                              TKXVector<tItem> const& itemList) {
  answerList("response_GetContentAvailability", resultCode, "itemList", itemList);
}

// Delivers the same members as response_GetContentAvailability. The page tells the two apart by
// the pending request found through the sequence number, not by the content of the answer.
void CPAuxinScriptablePlugin::response_GetContentAvailability2(unsigned int resultCode,
                                                               TKXVector<tItem> const& itemList) {
  answerList("response_GetContentAvailability2", resultCode, "itemList", itemList);
}

// Uses the same answer shape as response_GetNextRandomSong, so a change to answerItem reaches
// both.
void CPAuxinScriptablePlugin::response_GetContentObjectMetadata(unsigned int resultCode,
                                                                tItem const& item) {
  answerItem("response_GetContentObjectMetadata", resultCode, item);
}

void CPAuxinScriptablePlugin::response_GetChannelTracklist(unsigned int resultCode,
                                                           TKXVector<tItem> const& itemList) {
  answerList("response_GetChannelTracklist", resultCode, "itemList", itemList);
}

// The records here are tCharacterIndex rather than tItem, so answerList is instantiated a second
// time and the helper overloads for that type are chosen at compile time.
void CPAuxinScriptablePlugin::response_GetListIndex(unsigned int resultCode,
                                                    TKXVector<tCharacterIndex> const& indexList) {
  answerList("response_GetListIndex", resultCode, "indexList", indexList);
}

// The list holds plain positions instead of structures, which is why the trace callable takes an
// int by value. An empty failedPosList is still delivered as a list member, provided its
// conversion succeeds.
void CPAuxinScriptablePlugin::response_SetPlaylist(unsigned int resultCode,
                                                   TKXVector<int> const& failedPosList) {
  answerListByLine("response_SetPlaylist", resultCode, "failedPosList", failedPosList,
                   [resultCode](CKXTraceScope const& trace, int i, int position) {
                     trace.sendFormattedMessage(
                         "Vor_FK_AuxinPlugin response_SetPlaylist: resultCode = %d, "
                         "failedPosList[%d]=%d",
                         asInt(resultCode), i, position);
                   });
}

// Does by hand what answerItem does for items, because a channel contains an item list of its own.
// The conversion therefore also takes the plugin instance, and the trace is split in two: the
// channel's own fields first, then its items as one string.
void CPAuxinScriptablePlugin::response_GetChannelMetadata(unsigned int resultCode,
                                                          tChannel const& channel) {
  int const seqNr = mInvoker->getClientSequenceNr();
  if (traced()) {
    CKXTraceScope trace(KX_SCOPE(Method));
    // version is cast to long long because %lld requires exactly that width, whatever integer type
    // the field has.
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin response_GetChannelMetadata(SeqNr=%d): resultCode =%d, "
        "Channel{channelID: %s, type: %d, name: %s, version: %lld, coverartLargeURI: %s, "
        "coverartMediumURI: %s, coverartSmallURI: %s, amountForPlayback: %d}",
        seqNr, asInt(resultCode), channel.channelID.c_str(), asInt(channel.type),
        channel.name.c_str(), static_cast<long long>(channel.version),
        channel.coverartLargeURI.c_str(), channel.coverartMediumURI.c_str(),
        channel.coverartSmallURI.c_str(), channel.amountForPlayback);
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin response_GetChannelMetadata: %s",
                               CPAuxinHelper::convertAuxinType2String(channel.itemList).c_str());
  }
  CObjectWrapper result = resultObject(resultCode);
  CObjectWrapper object = createJSReturnObject();
  // The channel is attached as a whole or not at all; on failure the page finds null under
  // "channel" next to the resultCode.
  if (CPAuxinHelper::convertAuxinType2JSObject(object, channel, getInstance())) {
    result["channel"] = object;
  } else {
    result["channel"] = CObjectWrapper();
  }
  onResponseAuxinApp(seqNr, result, CPAuxinMetaInfo::NO_ERROR);
}

void CPAuxinScriptablePlugin::response_GetSongsPlayedinLum(
    unsigned int resultCode, TKXVector<tHistoryItem> const& trackPlayList) {
  // Each history entry gets a trace line of its own, so a long play list does not end up in one
  // very long message.
  answerListByLine(
      "response_GetSongsPlayedinLum", resultCode, "trackPlayList", trackPlayList,
      [resultCode](CKXTraceScope const& trace, int i, tHistoryItem const& entry) {
        trace.sendFormattedMessage(
            "Vor_FK_AuxinPlugin response_GetSongsPlayedinLum: resultCode = %d, "
            "trackPlayList[%d]{trackGuid=%s, startDate=%s, endDate=%s, playDuration=%d, "
            "lastPosition=%d}",
            asInt(resultCode), i, entry.trackGuid.c_str(), entry.startDate.c_str(),
            entry.endDate.c_str(), asInt(entry.playDuration), asInt(entry.lastPosition));
      });
}

void CPAuxinScriptablePlugin::response_CheckOfflineAvailabilityOfChannels(
    unsigned int resultCode, TKXVector<tChannelItemList> const& channelItemIdList) {
  // Every entry contains a list itself. The trace line shows the channel id followed by that inner
  // list as text, so the nesting stays readable at one line per channel.
  answerListByLine(
      "response_CheckOfflineAvailabilityOfChannels", resultCode, "channelItemIdList",
      channelItemIdList,
      [resultCode](CKXTraceScope const& trace, int i, tChannelItemList const& entry) {
        trace.sendFormattedMessage(
            "Vor_FK_AuxinPlugin response_CheckOfflineAvailabilityOfChannels: resultCode = %d, "
            "channelItemIdList[%d]{channelID=%s, %s}",
            asInt(resultCode), i, entry.channelID.c_str(),
            CPAuxinHelper::convertAuxinType2String(entry.itemIDList).c_str());
      });
}

void CPAuxinScriptablePlugin::response_GetEntertainmentAPIVersion(unsigned int resultCode,
                                                                  CKXString const& version) {
  answerText("response_GetEntertainmentAPIVersion", resultCode, "version", version);
}

void CPAuxinScriptablePlugin::response_GetPlaylist(unsigned int resultCode,
                                                   TKXVector<tItem> const& itemList) {
  answerList("response_GetPlaylist", resultCode, "itemList", itemList);
}

void CPAuxinScriptablePlugin::response_GetNextRandomSong(unsigned int resultCode,
                                                         tItem const& item) {
  answerItem("response_GetNextRandomSong", resultCode, item);
}

void CPAuxinScriptablePlugin::response_GetFingerprint(unsigned int resultCode,
                                                      CKXString const& fingerprint) {
  answerText("response_GetFingerprint", resultCode, "fingerprint", fingerprint);
}

// ---- attributes ----

void CPAuxinScriptablePlugin::updateRegistrable(char const* handler, int attributeId,
                                                CObjectWrapper const& value,
                                                XPB::DataStateType state) {
  // An invalid state takes priority over the value: whatever the caller passed is dropped, and
  // null goes out with INVALID_STATE. Registered callbacks are still called, so the page learns
  // that its last value no longer holds.
  if (state != XPB::DATA_STATE_VALID) {
    {
      CKXTraceScope trace(KX_SCOPE(Method));
      trace.sendFormattedError("Vor_FK_AuxinPlugin %s: error - DataStateType = %d", handler,
                               static_cast<int>(state));
    }
    onAttributeUpdateAuxinApp(attributeId, CObjectWrapper(), CPAuxinMetaInfo::INVALID_STATE);
    return;
  }
  onAttributeUpdateAuxinApp(attributeId, value, CPAuxinMetaInfo::NO_ERROR);
}

void CPAuxinScriptablePlugin::setPropertyOnly(char const* handler, int attributeId,
                                              CObjectWrapper const& value,
                                              XPB::DataStateType state) {
  // Builds the same three members that the registrable route produces, result, errorCode and
  // userData, so page code can read both kinds of property alike. No callback is involved here:
  // mAttributes is not consulted, and userData is null because there is no registration to supply
  // it.
  CObjectWrapper property = createJSReturnObject();
  if (state != XPB::DATA_STATE_VALID) {
    {
      CKXTraceScope trace(KX_SCOPE(Method));
      trace.sendFormattedError("Vor_FK_AuxinPlugin %s: error - DataStateType = %d", handler,
                               static_cast<int>(state));
    }
    // The old value is overwritten with null rather than kept, so the page cannot mistake it for a
    // current one.
    property["result"] = CObjectWrapper();
    property["errorCode"] = static_cast<int>(CPAuxinMetaInfo::INVALID_STATE);
  } else {
    property["result"] = value;
    property["errorCode"] = 0;
  }
  property["userData"] = CObjectWrapper();
  // The name is used without a null check, so attributeId must be one that propertyNameOf knows.
  // This is the last statement because storing a property can run page code that ends the
  // instance.
  setProperty(propertyNameOf(attributeId), property);
}

void CPAuxinScriptablePlugin::onTrackTime_Update(tTrackTime const& value,
                                                 XPB::DataStateType state) {
  // The wrapper stays null unless the state is valid, and the fields of value are read in the
  // valid case alone. The other registrable updates below follow this pattern. With current 30 and
  // total 200 the page finds result.current == 30 and result.total == 200.
  CObjectWrapper object;
  if (state == XPB::DATA_STATE_VALID) {
    object = createJSReturnObject();
    object["current"] = value.current;
    object["total"] = value.total;
  }
  updateRegistrable("onTrackTime_Update", UPD_ID_TrackTime, object, state);
}

// Flattens the status structure into one object. The trace lists a subset of the members:
// providerID and httpErrorCode go to the page but do not appear in the trace line.
void CPAuxinScriptablePlugin::onDownloadStatus_Update(tDownloadStatus const& value,
                                                      XPB::DataStateType state) {
  CObjectWrapper object;
  if (state == XPB::DATA_STATE_VALID) {
    {
      CKXTraceScope trace(KX_SCOPE(Method));
      trace.sendFormattedMessage(
          "Vor_FK_AuxinPlugin onDownloadStatus_Update: itemID=%s, status=%d, progress=%d, "
          "amountLoaded=%d, amountTotal=%d, amountPlaybackReached=%d, errorCode=%d",
          value.itemID.c_str(), asInt(value.status), static_cast<int>(value.progress),
          value.amountLoaded, value.amountTotal, value.amountPlaybackReached ? 1 : 0,
          asInt(value.errorCode));
    }
    object = createJSReturnObject();
    object["itemID"] = value.itemID;
    object["providerID"] = value.providerID;
    // status and progress are converted to int so that the page receives plain numbers whatever
    // type the structure uses for them.
    object["status"] = asInt(value.status);
    object["progress"] = static_cast<int>(value.progress);
    object["amountLoaded"] = value.amountLoaded;
    object["amountTotal"] = value.amountTotal;
    object["amountPlaybackReached"] = value.amountPlaybackReached;
    object["errorCode"] = value.errorCode;
    object["httpErrorCode"] = value.httpErrorCode;
  }
  updateRegistrable("onDownloadStatus_Update", UPD_ID_DownloadStatus, object, state);
}

void CPAuxinScriptablePlugin::onCurrentAudioFileInfo_Update(tAudioFileInfo const& value,
                                                            XPB::DataStateType state) {
  CObjectWrapper object;
  if (state == XPB::DATA_STATE_VALID) {
    // The trace is guarded here, unlike in the smaller updates, because it formats every text
    // field of the item.
    if (traced()) {
      CKXTraceScope trace(KX_SCOPE(Method));
      tItem const& item = value.itemInfo;
      trace.sendFormattedMessage(
          "Vor_FK_AuxinPlugin onCurrentAudioFileInfo_Update: itemID=%s, contentType=%d, "
          "name1=%s, name2=%s, name3=%s, name4=%s, genre=%s, trackNumber=%d, trackLength=%d, "
          "status=%d, coverStatus=%d, fileURL=%s, coverURL=%s, coverPath=%s, audioFormat=%d, "
          "collectionID=%s, data=%s, bookmarks=%s, playlistPos=%d",
          item.itemID.c_str(), asInt(item.contentType), item.name1.c_str(), item.name2.c_str(),
          item.name3.c_str(), item.name4.c_str(), item.genre.c_str(), item.trackNumber,
          item.trackLength, asInt(item.status), asInt(item.coverStatus), item.fileURL.c_str(),
          item.coverURL.c_str(), item.coverPath.c_str(), asInt(item.audioFormat),
          item.collectionID.c_str(), item.data.c_str(), item.bookmarks.c_str(), value.playlistPos);
    }
    object = createJSReturnObject();
    // The item goes into a nested object instead of being merged with playlistPos, so page code
    // reads result.itemInfo.itemID but result.playlistPos.
    CObjectWrapper itemInfo = createJSReturnObject();
    CPAuxinHelper::convertAuxinType2JSObject(itemInfo, value.itemInfo);
    object["itemInfo"] = itemInfo;
    object["playlistPos"] = value.playlistPos;
  }
  updateRegistrable("onCurrentAudioFileInfo_Update", UPD_ID_CurrentAudioFileInfo, object, state);
}

void CPAuxinScriptablePlugin::onPlayerStatus_Update(ePlayerStatus value, XPB::DataStateType state) {
  CObjectWrapper object;
  if (state == XPB::DATA_STATE_VALID) {
    {
      CKXTraceScope trace(KX_SCOPE(Method));
      trace.sendFormattedMessage("Vor_FK_AuxinPlugin onPlayerStatus_Update: PlayerStatus=%d",
                                 asInt(value));
    }
    object = createJSReturnObject();
    // The enum is stored as a number, so page code compares it with numeric values and depends on
    // the numbering of ePlayerStatus.
    object["PlayerStatus"] = asInt(value);
  }
  updateRegistrable("onPlayerStatus_Update", UPD_ID_PlayerStatus, object, state);
}

// Shared route for attributes that consist of a single number. The value is wrapped in an object
// under `member` rather than stored bare: a SkipMode of 2 is read as result.SkipMode == 2. Such
// attributes have no registration functions here, so the page follows them through the property.
template <typename T>
void CPAuxinScriptablePlugin::setNumberProperty(char const* handler, int attributeId,
                                                char const* member, T value,
                                                XPB::DataStateType state) {
  CObjectWrapper object;
  if (state == XPB::DATA_STATE_VALID) {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin %s: %s=%d", handler, member,
                               static_cast<int>(value));
    object = createJSReturnObject();
    // Stored with its own type T: unsigned for the modes, signed for the playback speed. The cast
    // to int above is for the trace format alone.
    object[member] = value;
  }
  // The trace scope has already ended at the closing brace above, before the property is stored
  // and page notifications can run.
  setPropertyOnly(handler, attributeId, object, state);
}

void CPAuxinScriptablePlugin::onSkipMode_Update(unsigned int value, XPB::DataStateType state) {
  setNumberProperty("onSkipMode_Update", UPD_ID_SkipMode, "SkipMode", value, state);
}

void CPAuxinScriptablePlugin::onRepeatMode_Update(unsigned int value, XPB::DataStateType state) {
  setNumberProperty("onRepeatMode_Update", UPD_ID_RepeatMode, "RepeatMode", value, state);
}

void CPAuxinScriptablePlugin::onPlaybackMode_Update(unsigned int value, XPB::DataStateType state) {
  setNumberProperty("onPlaybackMode_Update", UPD_ID_PlaybackMode, "PlaybackMode", value, state);
}

// Carries two numbers, so it cannot use setNumberProperty and builds its object itself before
// joining the same property route.
void CPAuxinScriptablePlugin::onCombiListMode_Update(tCombiListMode const& value,
                                                     XPB::DataStateType state) {
  CObjectWrapper object;
  if (state == XPB::DATA_STATE_VALID) {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin onCombiListMode_Update: combilistMode=%d, combilistModeLUM=%d",
        asInt(value.combilistMode), asInt(value.combilistModeLUM));
    object = createJSReturnObject();
    object["combilistMode"] = value.combilistMode;
    object["combilistModeLUM"] = value.combilistModeLUM;
  }
  setPropertyOnly("onCombiListMode_Update", UPD_ID_CombiListMode, object, state);
}

// The parameter is a signed int, so a negative speed reaches the page with its sign.
void CPAuxinScriptablePlugin::onPlaybackSpeed_Update(int value, XPB::DataStateType state) {
  setNumberProperty("onPlaybackSpeed_Update", UPD_ID_PlaybackSpeed, "PlaybackSpeed", value, state);
}

void CPAuxinScriptablePlugin::onFingerprintStatus_Update(unsigned int value,
                                                         XPB::DataStateType state) {
  setNumberProperty("onFingerprintStatus_Update", UPD_ID_FingerprintStatus, "FingerprintStatus",
                    value, state);
}

// Handles both real updates and the replay that registerAttribute triggers for a new callback. It
// calls onAttributeUpdateAuxinApp directly instead of going through updateRegistrable because it
// must first remember the mode and check that the instance may still be used.
void CPAuxinScriptablePlugin::onAppEnabledModeUpdate(bool mode, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(Method));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedError(
        "Vor_FK_AuxinPlugin CPAuxinScriptablePlugin onAppEnabledModeUpdate: error - "
        "DataStateType = %d",
        static_cast<int>(state));
    // The same condition protects the valid branch below: once destruction has begun or the
    // instance is invalid, no property is stored and no callback runs. mAppEnabledMode is left
    // alone, so it keeps the last valid mode.
    if (!mDestroying && getInstance().isValid()) {
      onAttributeUpdateAuxinApp(APP_ENABLED_MODE_ID, CObjectWrapper(),
                                CPAuxinMetaInfo::INVALID_STATE);
    }
    return;
  }
  // Remembered before the instance check, so the member is up to date even when nothing can be
  // delivered. registerAttribute reads it to give a new callback its first value.
  mAppEnabledMode = mode;
  trace.sendFormattedMessage(
      "Vor_FK_AuxinPlugin CPAuxinScriptablePlugin onAppEnabledModeUpdate: AppEnabledMode=%d",
      mode ? 1 : 0);
  // The destructor's last disconnection: the framework has let the instance go by then, so
  // no page object is made and no page function called.
  if (mDestroying || !getInstance().isValid()) return;
  CObjectWrapper value = createJSReturnObject();
  value["AppEnabledMode"] = mode;
  onAttributeUpdateAuxinApp(APP_ENABLED_MODE_ID, value, CPAuxinMetaInfo::NO_ERROR);
}

// ---- delivery to registrations and properties ----

void CPAuxinScriptablePlugin::onAttributeUpdateAuxinApp(int attributeId,
                                                        CObjectWrapper const& value,
                                                        CPAuxinMetaInfo::eErrorCode error) {
  // Delivers one update to all callbacks registered for the id, or stores the property alone when
  // there are none. The property is stored once per registration, each time with that
  // registration's userData: with three registrations it is written three times, and the third
  // one's userData is what remains.
  CKXTraceScope trace(KX_SCOPE(Method));
  int const index = mAttributes.find(attributeId);
  if (index >= 0 && !mAttributes[index].second.empty()) {
    // A copy: callbacks that register or unregister do not change this delivery, and the
    // walk ends when a callback ends the instance.
    TKXList<CAttributeCBData> const& list = mAttributes[index].second;
    // `list` and `index` refer into mAttributes and are not used once the walk has started,
    // because a callback that unregisters may erase the very entry they point to.
    TKXVector<CAttributeCBData> registrations;
    for (CAttributeCBData const& registration : list) registrations.push_back(registration);
    NRegistrationWalk::forEachTaken(getInstance(), registrations,
                                    [&](int, CAttributeCBData const& registration) {
                                      // The error is added to a private copy, so it does not pile
                                      // up in the stored registration or in the taken one. An
                                      // INVALID_STATE from this update would otherwise still show
                                      // in the mask of the next valid one.
                                      CAttributeCBData copy(registration);
                                      copy.errors.addError(error, CKXString());
                                      atributeCBCall(copy, value);
                                    });
    return;
  }
  // Reached without callbacks. Unregistering the last callback erases the whole entry, so an
  // attribute that lost its listeners that way is reported by the other branch as not found.
  // Neither case stops the update, because the property still has to be stored below.
  if (index >= 0) {
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin onAttributeUpdateAuxinApp: there is no registered callbacks for "
        "AttributeId=0x%.8x",
        static_cast<unsigned int>(attributeId));
  } else {
    trace.sendFormattedWarning(
        "Vor_FK_AuxinPlugin onAttributeUpdateAuxinApp: warning - attributeId=0x%.8x is not found "
        "in callback data map",
        static_cast<unsigned int>(attributeId));
  }
  // A stand-alone registration with null callback and null userData lets the property take the
  // same path as for registered listeners. It is never added to mAttributes; its handle of -1
  // matches what registerAttribute returns for a failure.
  CAttributeCBData alone(attributeId, CObjectWrapper(), CObjectWrapper(), -1);
  alone.errors.addError(error, CKXString());
  atributeCBCall(alone, value);
}

// Performs one delivery: collect the error mask, store the property, then call the callback with
// the same object. Storing first means that a callback which reads the plugin's property already
// finds the new value there.
void CPAuxinScriptablePlugin::atributeCBCall(CAttributeCBData& registration,
                                             CObjectWrapper const& value) {
  CKXTraceScope trace(KX_SCOPE(Method));
  int const mask = registration.errors.getErrorsMask();
  trace.sendFormattedMessage(
      "Vor_FK_AuxinPlugin atributeCBCall: attributeId=0x%.8x, error = 0x%.4x, response function "
      "is 0x%p",
      static_cast<unsigned int>(registration.attributeId), static_cast<unsigned int>(mask),
      static_cast<void*>(registration.callback.getNPObject()));
  // Own copies: storing the property runs the page's notifications, which may end the
  // instance and this object with it.
  CPluginInstanceProxy const instance(getInstance());
  CObjectWrapper const callback(registration.callback);
  CObjectWrapper property = createJSReturnObject();
  // Set before the property is stored, because setPluginPropertyValue fills in just result and
  // errorCode when it is given an object.
  property["userData"] = registration.userData;
  setPluginPropertyValue(registration.attributeId, value, mask, property);
  // From here on this object may be gone, so the code below works with locals and touches no
  // member.
  if (!instance.isValid()) return;
  // The normal end for an attribute without listeners: the property has been stored and there is
  // nobody to call.
  if (callback.isNull()) {
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin atributeCBCall: warning null callback");
    return;
  }
  // A failing callback is traced and otherwise ignored, so the walk over the remaining
  // registrations goes on.
  if (!callback(property).discardResult()) {
    trace.sendFormattedWarning("Vor_FK_AuxinPlugin atributeCBCall: Callback call failed");
  }
}

// Completes the object with result and errorCode and stores it under the attribute's property
// name. atributeCBCall passes its own wrapper in and afterwards hands that wrapper to the
// callback, so it relies on the members written here being visible through it.
void CPAuxinScriptablePlugin::setPluginPropertyValue(int attributeId, CObjectWrapper const& value,
                                                     int errorCode,
                                                     CObjectWrapper const& userDataObject) {
  CObjectWrapper property = userDataObject;
  // A caller without userData may pass null. The member is then created as null, so page code
  // still finds all three members.
  if (property.isNull()) {
    property = createJSReturnObject();
    property["userData"] = CObjectWrapper();
  }
  property["result"] = value;
  property["errorCode"] = errorCode;
  char const* name = propertyNameOf(attributeId);
  // Checked after the object has been filled, so an unknown id skips just the storing; a callback
  // can still be given the value.
  if (name == nullptr) {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedError(
        "Vor_FK_AuxinPlugin setPluginPropertyValue: Unknown attribute id = 0x%.8x",
        static_cast<unsigned int>(attributeId));
    return;
  }
  setProperty(name, property);
}

// Gives a newly registered callback the value stored earlier, so the page need not wait for the
// next change. It returns true if the callback was called successfully, and false both when there
// was nothing to deliver and when the call failed.
bool CPAuxinScriptablePlugin::invokePropertyCallback(CObjectWrapper const& callback,
                                                     char const* propertyName) {
  CKXTraceScope trace(KX_SCOPE(invokePropertyCallback));
  CObjectWrapper const self(getInstance(), getNPObject());
  CObjectWrapper property;
  CObjectWrapper result;
  // The && order matters: the property is not read for a null callback, and its "result" is looked
  // up after the property is known to be non-null. Any failed step leaves result null, which the
  // next test catches.
  if (!callback.isNull() && self.getProperty(propertyName, property) && !property.isNull()) {
    property.getProperty("result", result);
  }
  // A null result means either that no value has arrived yet or that the last update was invalid.
  // In both cases the callback waits for the next update instead of being called with null.
  if (callback.isNull() || property.isNull() || result.isNull()) {
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin invokePropertyCallback: Callback will not be called.");
    return false;
  }
  if (!callback(property).discardResult()) {
    trace.sendFormattedWarning("Vor_FK_AuxinPlugin invokePropertyCallback: Callback call failed.");
    return false;
  }
  return true;
}

// ---- registrations ----

int CPAuxinScriptablePlugin::registerAttribute(char const* member, int attributeId,
                                               char const* propertyName,
                                               CObjectWrapper const& callback,
                                               CObjectWrapper const& userData) {
  // Common entry for the page's register functions. It returns a handle to be used for
  // unregistering, or -1 for a null callback. For most attributes the first value comes from the
  // stored property; for the app mode it comes from mAppEnabledMode.
  CKXTraceScope trace(KX_SCOPE(Method));
  trace.sendFormattedMessage("Vor_FK_AuxinPlugin %s: CallbackFunction is 0x%p, UserData=0x%p",
                             member, static_cast<void*>(callback.getNPObject()),
                             static_cast<void*>(userData.getNPObject()));
  // A failed registration uses up its handle too.
  int const handle = ++mRegisterHandle;
  // The counter has already moved on at this point. If the last handle was 4, a null callback uses
  // up 5 and returns -1, and the next good registration gets 6.
  if (callback.isNull()) {
    trace.sendFormattedError(
        "Vor_FK_AuxinPlugin %s: Error - null CallbackFunction. Not successful registering", member);
    return -1;
  }
  // Stored before the first value is delivered, since the app mode route below finds its callbacks
  // through mAttributes and would otherwise miss this one.
  registerAttributeCBData(attributeId, handle, callback, userData);
  if (attributeId == APP_ENABLED_MODE_ID) {
    // Runs the complete update path, so callbacks registered earlier for the app mode are called
    // again as well. With two already present, adding a third leads to three calls. The property
    // is also written, which means it need not have been set before.
    onAppEnabledModeUpdate(mAppEnabledMode, XPB::DATA_STATE_VALID);
  } else {
    invokePropertyCallback(callback, propertyName);
  }
  // The callback's first call happens before the page receives this handle. Page code may have
  // ended the instance by now, so a local is returned and no member is read.
  return handle;
}

// Appends to the list of an attribute that already has callbacks, or starts a new list. Duplicates
// are not filtered: registering the same function twice gives two handles and two calls per
// update.
void CPAuxinScriptablePlugin::registerAttributeCBData(int attributeId, int handle,
                                                      CObjectWrapper const& callback,
                                                      CObjectWrapper const& userData) {
  CKXTraceScope trace(KX_SCOPE(Method));
  CAttributeCBData const registration(attributeId, callback, userData, handle);
  int const index = mAttributes.find(attributeId);
  if (index >= 0) {
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin registerAttributeCBData: one more callback is inserted for "
        "attributeId=0x%.8x, RegisterHandle=%d, CallbackFunction=0x%p, UserData=0x%p",
        static_cast<unsigned int>(attributeId), handle, static_cast<void*>(callback.getNPObject()),
        static_cast<void*>(userData.getNPObject()));
    // Added at the end, so the list keeps the order of registration, which is also the order in
    // which onAttributeUpdateAuxinApp copies it.
    mAttributes[index].second.push_back(registration);
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_AuxinPlugin registerAttributeCBData: insert in cbDataMap for AttributeId=0x%.8x, "
      "RegisterHandle=%d, CallbackFunction=0x%p, UserData=0x%p",
      static_cast<unsigned int>(attributeId), handle, static_cast<void*>(callback.getNPObject()),
      static_cast<void*>(userData.getNPObject()));
  // The entry is inserted with its first registration already in the list, so an attribute id does
  // not appear in mAttributes with an empty list from here.
  TKXList<CAttributeCBData> list;
  list.push_back(registration);
  mAttributes.insert(attributeId, list);
}

// Common entry for the page's unregister functions. It reports nothing back: an unknown handle
// shows up in the trace alone.
void CPAuxinScriptablePlugin::unregisterAttribute(char const* member, int attributeId, int handle) {
  {
    CKXTraceScope trace(KX_SCOPE(Method));
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin %s: RegisterHandle = %d", member, handle);
  }
  unregisterAttributeCBData(attributeId, handle);
}

// Removes one registration by handle within one attribute. Handles come from a counter shared by
// all attributes, so the handle must be used with the attribute it was issued for: one obtained
// from registerTrackTime matches nothing when passed to unregisterPlayerStatus.
void CPAuxinScriptablePlugin::unregisterAttributeCBData(int attributeId, int handle) {
  CKXTraceScope trace(KX_SCOPE(Method));
  unsigned int const id = static_cast<unsigned int>(attributeId);
  int const index = mAttributes.find(attributeId);
  if (index < 0) {
    trace.sendFormattedError(
        "Vor_FK_AuxinPlugin unRegisterAttributeCBData: error - there were no registration for "
        "attributeId=0x%.8x",
        id);
    return;
  }
  // Has to be a reference, as erasing from a copy would leave the registration in place. It must
  // not be used after the erase of the map entry further down, which removes the list it refers
  // to.
  TKXList<CAttributeCBData>& list = mAttributes[index].second;
  trace.sendFormattedMessage(
      "Vor_FK_AuxinPlugin unregisterAttributeCBData: AttributeCBDataList.size = %d, "
      "(attributeId=0x%.8x)",
      static_cast<int>(list.size()), id);
  bool found = false;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->handle == handle) {
      list.erase(it);
      found = true;
      trace.sendFormattedMessage(
          "Vor_FK_AuxinPlugin unRegisterAttributeCBData: attributeId=0x%.8x with "
          "RegisterHandle=%d successfully unregistered",
          id, handle);
      // Needed because the erase has invalidated `it`, so the loop must not advance it. Stopping
      // at the first match is enough, as registerAttribute draws a new handle for each
      // registration.
      break;
    }
  }
  // Dropping the emptied list keeps "entry exists" equivalent to "has callbacks" for what is
  // registered here. `found` is a separate flag because the list can no longer be examined after
  // this line.
  if (list.empty()) mAttributes.erase(index);
  if (!found) {
    trace.sendFormattedError(
        "Vor_FK_AuxinPlugin unRegisterAttributeCBData: error - there is no registered callback "
        "with RegisterHandle=%d for attributeId=0x%.8x",
        handle, id);
  }
}

// The public register functions differ just in the id and property name they supply. The two must
// belong together as in propertyNameOf: values are stored under the name found there but read back
// for the first call under the name given here.
int CPAuxinScriptablePlugin::registerTrackTime(CObjectWrapper const& callback,
                                               CObjectWrapper const& userData) {
  return registerAttribute("registerTrackTime", UPD_ID_TrackTime, sTrackTime, callback, userData);
}
// Must pass the same id as registerTrackTime, because the search for the handle is limited to that
// attribute's list. The same pairing applies to the functions below.
void CPAuxinScriptablePlugin::unregisterTrackTime(int const& handle) {
  unregisterAttribute("unregisterTrackTime", UPD_ID_TrackTime, handle);
}
int CPAuxinScriptablePlugin::registerDownloadStatus(CObjectWrapper const& callback,
                                                    CObjectWrapper const& userData) {
  return registerAttribute("registerDownloadStatus", UPD_ID_DownloadStatus, sDownloadStatus,
                           callback, userData);
}
void CPAuxinScriptablePlugin::unregisterDownloadStatus(int const& handle) {
  unregisterAttribute("unregisterDownloadStatus", UPD_ID_DownloadStatus, handle);
}
int CPAuxinScriptablePlugin::registerCurrentAudioFileInfo(CObjectWrapper const& callback,
                                                          CObjectWrapper const& userData) {
  return registerAttribute("registerCurrentAudioFileInfo", UPD_ID_CurrentAudioFileInfo,
                           sCurrentAudioFileInfo, callback, userData);
}
void CPAuxinScriptablePlugin::unregisterCurrentAudioFileInfo(int const& handle) {
  unregisterAttribute("unregisterCurrentAudioFileInfo", UPD_ID_CurrentAudioFileInfo, handle);
}
int CPAuxinScriptablePlugin::registerPlayerStatus(CObjectWrapper const& callback,
                                                  CObjectWrapper const& userData) {
  return registerAttribute("registerPlayerStatus", UPD_ID_PlayerStatus, sPlayerStatus, callback,
                           userData);
}
void CPAuxinScriptablePlugin::unregisterPlayerStatus(int const& handle) {
  unregisterAttribute("unregisterPlayerStatus", UPD_ID_PlayerStatus, handle);
}
// The one registration whose first value does not depend on a stored property: registerAttribute
// recognises this id and replays the remembered mode, so the property name passed here is not used
// for that call.
int CPAuxinScriptablePlugin::registerAppEnabledMode(CObjectWrapper const& callback,
                                                    CObjectWrapper const& userData) {
  return registerAttribute("registerAppEnabledMode", APP_ENABLED_MODE_ID, sAppEnabledMode, callback,
                           userData);
}
void CPAuxinScriptablePlugin::unregisterAppEnabledMode(int const& handle) {
  unregisterAttribute("unregisterAppEnabledMode", APP_ENABLED_MODE_ID, handle);
}
