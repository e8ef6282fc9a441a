#pragma once

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "containers/TKXVector.h"
#include "interfaces/vehicle/DMMQLMAuxiliaryInputTypes.h"
#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"

// Conversions of the music plugin: the service's records to page objects and back, lists of
// bit numbers to 256-bit masks and back, a metadata answer's table to row objects, and
// record lists to trace texts. Stateless; plugin thread only.
class CPAuxinHelper {
 public:
  virtual ~CPAuxinHelper();

  // The 32-byte mask of the listed bit numbers (0 to 255; others are skipped). False when an
  // entry is not a decimal number; the mask is written in any case.
  static bool convertVector2Bitmask(TKXVector<CKXString> const& bitNumbers, CKXBuffer& mask);
  // Appends the set bit numbers of the mask's first 32 bytes, ascending; missing bytes read
  // as zero. Always true.
  static bool convertBitmask2Vector(CKXBuffer const& mask, TKXVector<CKXString>& bitNumbers);

  // Set the record's fields on `object`. Always true.
  static bool convertAuxinType2JSObject(CObjectWrapper& object,
                                        DMMQLMAuxiliaryInputTypes::tCharacterIndex const& record);
  static bool convertAuxinType2JSObject(CObjectWrapper& object,
                                        DMMQLMAuxiliaryInputTypes::tHistoryItem const& record);
  static bool convertAuxinType2JSObject(CObjectWrapper& object,
                                        DMMQLMAuxiliaryInputTypes::tUniqueID const& record);
  static bool convertAuxinType2JSObject(CObjectWrapper& object,
                                        DMMQLMAuxiliaryInputTypes::tItem const& record);
  static bool convertAuxinType2JSObject(CObjectWrapper& object,
                                        DMMQLMAuxiliaryInputTypes::tChannelItemList const& record);
  static bool convertAuxinType2JSObject(CObjectWrapper& object,
                                        DMMQLMAuxiliaryInputTypes::tChannel const& record,
                                        CPluginInstanceProxy const& instance);
  // One new object per record, appended in list order; an int n becomes {objectID: n}.
  // Always true.
  template <typename T>
  static bool convertAuxinType2JSObject(TKXVector<CObjectWrapper>& objects,
                                        TKXVector<T> const& records,
                                        CPluginInstanceProxy const& instance);

  // "channelIDList" of the property object as {objectID, providerID} records; "itemList" as
  // items. The output is cleared first; false when the list is missing or an element lacks
  // a required field (the elements stay in the output, defaults in place of what is missing).
  static bool parseJSObject2AuxinType(CObjectWrapper const& properties,
                                      TKXVector<DMMQLMAuxiliaryInputTypes::tUniqueID>& list);
  static bool parseJSObject2AuxinType(CObjectWrapper const& properties,
                                      TKXVector<DMMQLMAuxiliaryInputTypes::tItem>& list);
  // True and `value` set when the property reads as an int (its 32 bits).
  template <typename From, typename To>
  static bool parseAuxinIntegerType(CObjectWrapper& object, char const* name, To& value);

  // Rows of the cells (row-major), one member per column name; false (nothing appended)
  // when the cells do not fill whole rows.
  static bool makeMediaData(TKXVector<CKXString> const& resultDataMask,
                            TKXVector<CKXString> const& mediaData, TKXVector<CObjectWrapper>& rows,
                            CPluginInstanceProxy const& instance);

  static CKXString convertAuxinType2String(TKXVector<CKXString> const& list);
  static CKXString convertAuxinType2String(
      TKXVector<DMMQLMAuxiliaryInputTypes::tUniqueID> const& list);
  static CKXString convertAuxinType2String(
      TKXVector<DMMQLMAuxiliaryInputTypes::tCharacterIndex> const& list);
  static CKXString convertAuxinType2String(TKXVector<DMMQLMAuxiliaryInputTypes::tItem> const& list);

 private:
  static bool convertOne(CObjectWrapper& object, int value);
  template <typename T>
  static bool convertOne(CObjectWrapper& object, T const& record) {
    return convertAuxinType2JSObject(object, record);
  }
  static bool convertOne(CObjectWrapper& object, DMMQLMAuxiliaryInputTypes::tChannel const& record,
                         CPluginInstanceProxy const& instance) {
    return convertAuxinType2JSObject(object, record, instance);
  }
  template <typename T>
  static bool convertOne(CObjectWrapper& object, T const& record, CPluginInstanceProxy const&) {
    return convertOne(object, record);
  }
};

template <typename T>
bool CPAuxinHelper::convertAuxinType2JSObject(TKXVector<CObjectWrapper>& objects,
                                              TKXVector<T> const& records,
                                              CPluginInstanceProxy const& instance) {
  for (T const& record : records) {
    CObjectWrapper object = instance.createJSReturnObject();
    convertOne(object, record, instance);
    objects.push_back(object);
  }
  return true;
}

template <typename From, typename To>
bool CPAuxinHelper::parseAuxinIntegerType(CObjectWrapper& object, char const* name, To& value) {
  From read = From();
  if (!object.getProperty(name, read)) return false;
  value = static_cast<To>(read);
  return true;
}
