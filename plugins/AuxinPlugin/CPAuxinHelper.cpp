/*
 * Converts auxiliary input records to and from the forms used by the page, the bus and the trace.
 * Outgoing records are copied field by field onto a JS object the caller supplies; incoming ones
 * are read from an array property of the page's object. Two functions translate between lists of
 * decimal bit numbers and a 32-byte mask, and makeMediaData cuts a flat list of cells into row
 * objects. Results travel through reference parameters. Where input can be incomplete, the
 * returned bool says so, and the output may then be partly filled.
 */
#include "plugins/AuxinPlugin/CPAuxinHelper.h"

#include <string.h>

#include "containers/TKXFormatString.h"
#include "interfaces/vehicle/DCDataComTypesImpl.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/CKXTraceScopeDef.h"
#include "platform/kx/KXTrace.h"

#define KX_TRACE_PATH online_Fennick_AuxinPlugin_CPAuxinHelper

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, method);

using namespace DMMQLMAuxiliaryInputTypes;

namespace {

// 8 words of 32 bits hold the bits 0 to 255. The range test in convertVector2Bitmask has to match
// this size, or a write would leave the array.
unsigned int const kMaskWords = 8;
unsigned int const kMaskBytes = kMaskWords * 4;

// The words as "0x%.8x  " each, word 0 first.
CKXString wordsText(unsigned int const (&words)[kMaskWords]) {
  CKXString text;
  // One entry takes 12 characters and the terminator, which fits the 16 of the format buffer.
  for (unsigned int word : words) text.append(CKXString(TKXFormatString<16>("0x%.8x  ", word)));
  return text;
}

// Makes enum and unsigned fields fit a %d or a signed JS number. Values above 2147483647 come out
// negative: 4294967295 becomes -1.
int asInt(unsigned int value) {
  return static_cast<int>(value);
}

}  // namespace

CPAuxinHelper::~CPAuxinHelper() {}

// Returns false if an entry is not a number, but still handles the rest and writes the mask, so
// the caller gets the bits that could be read. An empty list gives 32 zero bytes. A repeated
// number sets the same bit again and changes nothing.
bool CPAuxinHelper::convertVector2Bitmask(TKXVector<CKXString> const& bitNumbers, CKXBuffer& mask) {
  CKXTraceScope trace(KX_SCOPE(method));
  unsigned int words[kMaskWords] = {};
  bool result = true;
  for (CKXString const& entry : bitNumbers) {
    int number = 0;
    if (!DCDataComTypesImpl::stringToNumber<int>(entry, number)) {
      result = false;
      continue;
    }
    // As unsigned, a negative number becomes very large (-1 is 4294967295), so the one comparison
    // below covers both ends of the range. Such entries are skipped without turning the result to
    // false.
    unsigned int const bit = static_cast<unsigned int>(number);
    if (bit > 255) continue;
    // Bit 37 goes to word 37 / 32 = 1, at position 37 % 32 = 5, so words[1] gains 0x20.
    words[bit / 32] |= 1u << (bit % 32);
    trace.sendFormattedMessage(
        "Vor_FK_AuxinPlugin convertVector2Bitmask: bitNumber=%d, bitmask[%d] = 0x%.8x", number,
        static_cast<int>(bit / 32), words[bit / 32]);
  }
  // Building the text costs eight formats and appends, so it is done only when the level is
  // wanted.
  if (KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin convertVector2Bitmask: %s",
                               wordsText(words).c_str());
  }
  // Words in the processor's (little-endian) order.
  unsigned char bytes[kMaskBytes];
  memcpy(bytes, words, kMaskBytes);
  // copyTo puts `bytes` into the mask, and copyFrom in the reverse function takes them out. Bit 37
  // ends up in byte 4 as 0x20.
  mask.copyTo(0, bytes, kMaskBytes);
  return result;
}

// Appends the numbers of the set bits in ascending order. Entries already in `bitNumbers` stay, so
// a caller who wants only this mask's bits passes an empty vector.
bool CPAuxinHelper::convertBitmask2Vector(CKXBuffer const& mask, TKXVector<CKXString>& bitNumbers) {
  CKXTraceScope trace(KX_SCOPE(method));
  unsigned int words[kMaskWords] = {};
  // Zeroed first, so a byte that copyFrom does not fill counts as eight unset bits.
  unsigned char bytes[kMaskBytes] = {};
  mask.copyFrom(0, bytes, kMaskBytes);
  memcpy(words, bytes, kMaskBytes);
  for (unsigned int w = 0; w < kMaskWords; ++w) {
    if (words[w] == 0) continue;
    for (unsigned int b = 0; b < 32; ++b) {
      // The unsigned 1u keeps the shift well defined up to b = 31, where a signed 1 would reach
      // the sign bit.
      if ((words[w] & (1u << b)) != 0) {
        // Reverses the split into word and position: w = 1 and b = 5 give "37". The largest text,
        // "255", fits the 8 characters with its terminator.
        bitNumbers.push_back(CKXString(TKXFormatString<8>("%d", static_cast<int>(32 * w + b))));
      }
    }
  }
  if (KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
    trace.sendFormattedMessage("Vor_FK_AuxinPlugin convertBitmask2Vector: %s",
                               wordsText(words).c_str());
  }
  return true;
}

bool CPAuxinHelper::convertAuxinType2JSObject(CObjectWrapper& object,
                                              tCharacterIndex const& record) {
  object["character"] = record.character;
  object["index"] = record.index;
  return true;
}

bool CPAuxinHelper::convertAuxinType2JSObject(CObjectWrapper& object, tHistoryItem const& record) {
  object["trackGuid"] = record.trackGuid;
  object["startDate"] = record.startDate;
  object["endDate"] = record.endDate;
  object["playDuration"] = record.playDuration;
  object["lastPosition"] = record.lastPosition;
  return true;
}

bool CPAuxinHelper::convertAuxinType2JSObject(CObjectWrapper& object, tUniqueID const& record) {
  object["objectID"] = record.objectID;
  object["providerID"] = record.providerID;
  return true;
}

// These property names are the ones the tItem parser further down reads. Renaming one on a single
// side would break a page that hands an item it received back to the plugin.
bool CPAuxinHelper::convertAuxinType2JSObject(CObjectWrapper& object, tItem const& record) {
  object["itemID"] = record.itemID;
  object["contentType"] = asInt(record.contentType);
  object["name1"] = record.name1;
  object["name2"] = record.name2;
  object["name3"] = record.name3;
  object["name4"] = record.name4;
  object["genre"] = record.genre;
  object["trackNumber"] = record.trackNumber;
  object["trackLength"] = record.trackLength;
  object["status"] = asInt(record.status);
  object["coverStatus"] = record.coverStatus;
  object["fileURL"] = record.fileURL;
  object["coverURL"] = record.coverURL;
  object["coverPath"] = record.coverPath;
  object["audioFormat"] = asInt(record.audioFormat);
  object["collectionID"] = record.collectionID;
  object["data"] = record.data;
  object["bookmarks"] = record.bookmarks;
  return true;
}

bool CPAuxinHelper::convertAuxinType2JSObject(CObjectWrapper& object,
                                              tChannelItemList const& record) {
  object["channelID"] = record.channelID;
  object["itemIDList"] = record.itemIDList;
  return true;
}

// The instance is passed on for the nested items alone; the channel's own fields go onto the
// object the caller made.
bool CPAuxinHelper::convertAuxinType2JSObject(CObjectWrapper& object, tChannel const& record,
                                              CPluginInstanceProxy const& instance) {
  object["channelID"] = record.channelID;
  object["type"] = asInt(record.type);
  object["name"] = record.name;
  // JS numbers are doubles, which hold whole numbers exactly up to 2 to the power of 53.
  object["version"] = static_cast<double>(record.version);
  object["coverartLargeURI"] = record.coverartLargeURI;
  object["coverartMediumURI"] = record.coverartMediumURI;
  object["coverartSmallURI"] = record.coverartSmallURI;
  object["amountForPlayback"] = record.amountForPlayback;
  TKXVector<CObjectWrapper> items;
  convertAuxinType2JSObject(items, record.itemList, instance);
  object["itemList"] = items;
  return true;
}

// Wraps a bare number in an object under "objectID", the same property name a tUniqueID record
// uses.
bool CPAuxinHelper::convertOne(CObjectWrapper& object, int value) {
  object["objectID"] = value;
  return true;
}

// The list is emptied first, so a missing "channelIDList" gives false and no entries. An element
// that lacks a property is still appended and only turns the result to false, which keeps the list
// in step with the page's array.
bool CPAuxinHelper::parseJSObject2AuxinType(CObjectWrapper const& properties,
                                            TKXVector<tUniqueID>& list) {
  list.clear();
  TKXVector<CObjectWrapper> elements;
  if (!properties.getProperty("channelIDList", elements)) return false;
  bool result = true;
  for (CObjectWrapper& element : elements) {
    tUniqueID id;
    if (!element.getProperty("objectID", id.objectID)) result = false;
    if (!parseAuxinIntegerType<int, unsigned int>(element, "providerID", id.providerID)) {
      result = false;
    }
    list.push_back(id);
  }
  return result;
}

bool CPAuxinHelper::parseJSObject2AuxinType(CObjectWrapper const& properties,
                                            TKXVector<tItem>& list) {
  list.clear();
  TKXVector<CObjectWrapper> elements;
  if (!properties.getProperty("itemList", elements)) return false;
  bool result = true;
  for (CObjectWrapper& element : elements) {
    tItem item;
    // The enum fields are read as plain ints, which start at 0, and are cast once all properties
    // have been read.
    int contentType = 0, status = 0, audioFormat = 0;
    bool complete = element.getProperty("itemID", item.itemID);
    // The read stands left of && on purpose: with `complete` first, one missing property would
    // skip all the reads after it and leave those fields unfilled.
    complete = element.getProperty("contentType", contentType) && complete;
    complete = element.getProperty("name1", item.name1) && complete;
    complete = element.getProperty("name2", item.name2) && complete;
    complete = element.getProperty("name3", item.name3) && complete;
    complete = element.getProperty("name4", item.name4) && complete;
    complete = element.getProperty("genre", item.genre) && complete;
    complete = element.getProperty("trackNumber", item.trackNumber) && complete;
    complete = element.getProperty("trackLength", item.trackLength) && complete;
    complete = element.getProperty("status", status) && complete;
    // Optional, like "bookmarks" below: a missing value is replaced by 0, or by an empty string
    // there, and does not make the item incomplete.
    if (!parseAuxinIntegerType<int, unsigned int>(element, "coverStatus", item.coverStatus)) {
      item.coverStatus = 0;
    }
    complete = element.getProperty("fileURL", item.fileURL) && complete;
    complete = element.getProperty("coverURL", item.coverURL) && complete;
    complete = element.getProperty("coverPath", item.coverPath) && complete;
    complete = element.getProperty("audioFormat", audioFormat) && complete;
    complete = element.getProperty("collectionID", item.collectionID) && complete;
    complete = element.getProperty("data", item.data) && complete;
    if (!element.getProperty("bookmarks", item.bookmarks)) item.bookmarks = CKXString();
    item.contentType = static_cast<eContentType>(contentType);
    item.status = static_cast<eItemStatus>(status);
    item.audioFormat = static_cast<eAudioFormat>(audioFormat);
    if (!complete) result = false;
    // Incomplete items are appended too, so index i in the list is still element i of the page's
    // array; the result tells the caller that something was missing.
    list.push_back(item);
  }
  return result;
}

// Reads the cells row by row, with the mask entries as column names. 3 names and 6 cells give 2
// rows, while 3 names and 7 cells give false and add no row. No cells at all is valid and gives no
// rows. Rows already in the vector are kept.
bool CPAuxinHelper::makeMediaData(TKXVector<CKXString> const& resultDataMask,
                                  TKXVector<CKXString> const& mediaData,
                                  TKXVector<CObjectWrapper>& rows,
                                  CPluginInstanceProxy const& instance) {
  int const cols = static_cast<int>(resultDataMask.size());
  int const cells = static_cast<int>(mediaData.size());
  // Testing cols first keeps the modulo from dividing by zero. Without columns, any cell at all is
  // inconsistent.
  bool const inconsistent = cols > 0 ? (cells > 0 && cells % cols != 0) : cells > 0;
  if (inconsistent) {
    CKXTraceScope trace(KX_SCOPE(method));
    trace.sendFormattedError(
        "Vor_FK_AuxinPlugin CPAuxinHelper::makeMediaData error,  mediaData(size=%d) is "
        "inconsistent with resultDataMask(size=%d)",
        cells, cols);
    return false;
  }
  int const rowCount = cols > 0 ? cells / cols : 0;
  for (int r = 0; r < rowCount; ++r) {
    // Every row needs a JS object of its own; one shared wrapper would leave all rows showing the
    // last values.
    CObjectWrapper row = instance.createJSReturnObject();
    // With 3 columns, row 1 and column 2 read cell 1 * 3 + 2 = 5. If a column name occurs twice,
    // the later cell replaces the earlier one.
    for (int c = 0; c < cols; ++c) row[resultDataMask[c].c_str()] = mediaData[r * cols + c];
    rows.push_back(row);
  }
  return true;
}

// The entries follow each other without a separator, as in "objectIDList[0]{objectID:
// a}objectIDList[1]{objectID: b}". An empty list gives an empty text.
CKXString CPAuxinHelper::convertAuxinType2String(TKXVector<CKXString> const& list) {
  CKXString text;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    CKXString entry;
    entry.format("objectIDList[%d]{objectID: %s}", i, list[i].c_str());
    text.append(entry);
  }
  return text;
}

CKXString CPAuxinHelper::convertAuxinType2String(TKXVector<tUniqueID> const& list) {
  CKXString text;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    CKXString entry;
    // %s takes a character pointer, so the string goes in through c_str(), and %d takes an int, so
    // the unsigned provider goes through asInt.
    entry.format("channelIDList[%d]{objectID: %s, providerID: %d}", i, list[i].objectID.c_str(),
                 asInt(list[i].providerID));
    text.append(entry);
  }
  return text;
}

CKXString CPAuxinHelper::convertAuxinType2String(TKXVector<tCharacterIndex> const& list) {
  CKXString text;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    CKXString entry;
    entry.format("indexList[%d]{character: %s, index: %d}", i, list[i].character.c_str(),
                 asInt(list[i].index));
    text.append(entry);
  }
  return text;
}

CKXString CPAuxinHelper::convertAuxinType2String(TKXVector<tItem> const& list) {
  CKXString text;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    tItem const& item = list[i];
    CKXString entry;
    // The 19 arguments have to stay in the order of the placeholders, the list index first. A
    // field added to the text needs its argument at the same position, or the values after it are
    // read with the wrong type.
    entry.format(
        "itemList[%d]{itemID: %s, contentType: %d, name1: %s, name2: %s, name3: %s, name4: %s, "
        "genre: %s, trackNumber: %d, trackLength: %d, status: %d, coverStatus: %d, fileURL: %s, "
        "coverURL: %s, coverPath: %s, audioFormat: %d, collectionID: %s, data: %s, bookmarks: %s}",
        i, item.itemID.c_str(), asInt(item.contentType), item.name1.c_str(), item.name2.c_str(),
        item.name3.c_str(), item.name4.c_str(), item.genre.c_str(), item.trackNumber,
        item.trackLength, asInt(item.status), asInt(item.coverStatus), item.fileURL.c_str(),
        item.coverURL.c_str(), item.coverPath.c_str(), asInt(item.audioFormat),
        item.collectionID.c_str(), item.data.c_str(), item.bookmarks.c_str());
    text.append(entry);
  }
  return text;
}
