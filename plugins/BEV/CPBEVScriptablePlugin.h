#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/DConnTRVFennick.h"
#include "platform/kx/CKXString.h"

extern char const kBEVPluginMimeType[];

// Vehicle data for the page, read synchronously: each getter subscribes to its attribute,
// waits up to five polls of 200 ms for a first value, reads the cached value, withdraws the
// subscription and returns an object built from the raw value (null when the read failed).
// VehicleDynamicHistory is also followed for the whole life of the object, so that the
// consumption values can fall back on the last valid ones.
class CPBEVScriptablePlugin : public TScriptableObjectWithVersion<CPBEVScriptablePlugin> {
 public:
  explicit CPBEVScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPBEVScriptablePlugin() override;

  CObjectWrapper GetTyrePressure();
  CObjectWrapper GetTrafficSigns();
  CObjectWrapper GetAcceleration();
  CObjectWrapper GetConsumptionHistory();
  CKXString GetVIN();
  CObjectWrapper GetCarType();
  CObjectWrapper GetBatteryCharge();
  CObjectWrapper GetVehicleMass();
  CObjectWrapper GetEngineSpeed();
  CObjectWrapper GetEngineTemperature();
  CObjectWrapper GetGear();
  CObjectWrapper GetInjectionVolume();
  CObjectWrapper GetSpeed();
  CObjectWrapper GetClutch();
  CObjectWrapper GetDirectionMecca();
  CObjectWrapper GetTyreTemperature();
  CObjectWrapper GetInsideTemperature();
  CObjectWrapper GetOutsideTemperature();
  CObjectWrapper GetGpsData();
  CObjectWrapper GetServiceInquiry();
  CObjectWrapper GetTankRange();
  CObjectWrapper GetRoadGradient();

  // Bus handler, on the plugin thread.
  void onVehicleDynamicHistoryUpdate(DConnTRVFennick::tVehicleDynamicHistory const& history,
                                     XPB::DataStateType state);

 private:
  typedef TXPBAsyncInvoker<CDConnTRVFennickXPBProxy, CPBEVScriptablePlugin> CInvoker;

  // The on-demand read: subscribes, waits for a first value, reads it into `value` (left as
  // preset when it fails) and withdraws. False when not connected, when nothing arrived or
  // when the cached message holds no whole value.
  template <class T>
  bool getAttributeValue(unsigned int updateId, T& value);
  // The read; when it fails, the warning `readFailed` and false.
  template <class T>
  bool readOrWarn(CKXTraceScope const& trace, unsigned int updateId, T& value,
                  char const* readFailed);
  // A getter of one scalar attribute shown as one member, as its table entry describes it.
  template <class Getter>
  CObjectWrapper readScalar(Getter const& getter);
  // A getter of one record: on a successful read `fill(trace, record, result)` sets the members
  // of the new result object.
  template <class T, class Fill>
  CObjectWrapper readRecord(CKXTraceScopeDef const& scope, unsigned int updateId,
                            char const* readFailed, Fill const& fill);
  // A raw acceleration; false, with the warning `invalid`, when the read fails or the raw
  // value carries no reading.
  bool readAcceleration(CKXTraceScope const& trace, unsigned int updateId, unsigned short& raw,
                        char const* invalid);

  // Member `name` of `object`: null when `value` is `invalidValue`, else the value as an
  // integer. Nothing for a null object.
  template <class T, class R = int>
  static void fillSingleValueResultDataObject(char const* name, T const& value,
                                              T const& invalidValue, CObjectWrapper const& object);
  // A consumption member in tenths: a new value, else the last valid one, else null.
  static void setConsumptionProperty(CObjectWrapper const& object, char const* name,
                                     unsigned short value, unsigned short lastKnown,
                                     bool lastKnownValid);
  static void setTyrePressure(CObjectWrapper const& object, char const* name, unsigned short raw,
                              double factor);
  static void setTyreTemperature(CObjectWrapper const& object, char const* name,
                                 unsigned short raw);
  // An engine temperature in degrees, with the message `invalidValue` for no reading, else the
  // message `value` (%d) with the temperature.
  static void setEngineTemperature(CKXTraceScope const& trace, CObjectWrapper const& object,
                                   char const* name, unsigned char raw, char const* invalidValue,
                                   char const* value);
  static void setHalfTankLevel(CObjectWrapper const& object, char const* name, unsigned char raw);
  CObjectWrapper createTrafficSignObject(DConnTRVFennick::UpdateIdEnum updateId);

  unsigned short mLastKnownConsumption;
  bool mLastKnownConsumptionValid;
  unsigned short mLastKnownConsumptionAvg8;
  bool mLastKnownConsumptionAvg8Valid;
  unsigned short mLastKnownConsumptionAvg16;
  bool mLastKnownConsumptionAvg16Valid;
  CInvoker mInvoker;
};
