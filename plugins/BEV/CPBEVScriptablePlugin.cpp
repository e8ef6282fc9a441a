#include "plugins/BEV/CPBEVScriptablePlugin.h"

KX_DEFINE_TRACE_SCOPES(online_Fennick_BEV_CPBEVScriptablePlugin, constructor, destructor,
                       GetCarType, GetBatteryCharge, GetVehicleMass, GetEngineSpeed,
                       GetEngineTemperature, GetGear, GetInjectionVolume, GetSpeed, GetClutch,
                       GetDirectionMecca, GetTyreTemperature, GetTyrePressure, GetInsideTemperature,
                       GetOutsideTemperature, GetGpsData, GetServiceInquiry, GetTankRange,
                       GetRoadGradient);
KX_DEFINE_TRACE_SCOPES(online_Fennick_BEV_CPBEVScriptablePlugin, createTrafficSignObject,
                       GetAcceleration, onVehicleDynamicHistoryUpdate, GetConsumptionHistory,
                       getVIN);

char const kBEVPluginMimeType[] = "application/x-trv-bevplugin";

FENNICK_REGISTER_PLUGIN(CPBEVScriptablePlugin, kBEVPluginMimeType, false);

#define SCOPE(method) KX_TRACE_SCOPE(online_Fennick_BEV_CPBEVScriptablePlugin, method)

namespace {

// Each getter's read waits up to five polls of this interval for a first value.
unsigned int const kPollIntervalMs = 200;

// Consumption values in tenths: 1021 is valid without a new value, 1022 and 1023 invalid.
unsigned short const kConsumptionNoNewValue = 1021;
unsigned short const kConsumptionInvalid = 1022;
unsigned short const kConsumptionNotAvailable = 1023;

bool isConsumptionMarker(unsigned short value) {
  return value == kConsumptionNoNewValue || value == kConsumptionInvalid ||
         value == kConsumptionNotAvailable;
}

// Takes a consumption field of a valid update into the last-known value and its flag. A
// field without a new value keeps the stored one valid, but only once one was stored: the
// initial 1023 is no value to show.
void rememberConsumption(unsigned short field, unsigned short& lastKnown, bool& lastKnownValid) {
  lastKnownValid = field != kConsumptionInvalid && field != kConsumptionNotAvailable;
  if (!lastKnownValid) return;
  if (field != kConsumptionNoNewValue) {
    lastKnown = field;
  } else if (lastKnown == kConsumptionNotAvailable) {
    lastKnownValid = false;
  }
}

char const* validityText(bool valid) {
  return valid ? "valid" : "invalid";
}

// A raw tyre value that carries no reading.
bool isTyreValueInvalid(unsigned short raw) {
  return raw == 0xFFFE || raw == 0xFFFF;
}

// Raw angles and GPS positions are fractions of a full turn.
double const kTurnPerByte = 360.0 * 0.00390625;
double const kTurnPerInt32 = 360.0 / 4294967296.0;

}  // namespace

CPBEVScriptablePlugin::CPBEVScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPBEVScriptablePlugin", CKXVersion(1, 3, 0)),
      mLastKnownConsumption(kConsumptionNotAvailable),
      mLastKnownConsumptionValid(false),
      mLastKnownConsumptionAvg8(kConsumptionNotAvailable),
      mLastKnownConsumptionAvg8Valid(false),
      mLastKnownConsumptionAvg16(kConsumptionNotAvailable),
      mLastKnownConsumptionAvg16Valid(false),
      mInvoker(instance, *this) {
  mInvoker.registerCallback(DConnTRVFennick::UPD_ID_VehicleDynamicHistory,
                            &CDConnTRVFennickXPBProxy::onVehicleDynamicHistoryUpdate,
                            &CPBEVScriptablePlugin::onVehicleDynamicHistoryUpdate);
  registerScriptableMethod("GetTyrePressure", &CPBEVScriptablePlugin::GetTyrePressure);
  registerScriptableMethod("GetTrafficSigns", &CPBEVScriptablePlugin::GetTrafficSigns);
  registerScriptableMethod("GetAcceleration", &CPBEVScriptablePlugin::GetAcceleration);
  registerScriptableMethod("GetConsumptionHistory", &CPBEVScriptablePlugin::GetConsumptionHistory);
  registerScriptableMethod("GetVIN", &CPBEVScriptablePlugin::GetVIN);
  registerScriptableMethod("GetCarType", &CPBEVScriptablePlugin::GetCarType);
  registerScriptableMethod("GetBatteryCharge", &CPBEVScriptablePlugin::GetBatteryCharge);
  registerScriptableMethod("GetVehicleMass", &CPBEVScriptablePlugin::GetVehicleMass);
  registerScriptableMethod("GetEngineSpeed", &CPBEVScriptablePlugin::GetEngineSpeed);
  registerScriptableMethod("GetEngineTemperature", &CPBEVScriptablePlugin::GetEngineTemperature);
  registerScriptableMethod("GetGear", &CPBEVScriptablePlugin::GetGear);
  registerScriptableMethod("GetInjectionVolume", &CPBEVScriptablePlugin::GetInjectionVolume);
  registerScriptableMethod("GetSpeed", &CPBEVScriptablePlugin::GetSpeed);
  registerScriptableMethod("GetClutch", &CPBEVScriptablePlugin::GetClutch);
  registerScriptableMethod("GetDirectionMecca", &CPBEVScriptablePlugin::GetDirectionMecca);
  registerScriptableMethod("GetTyreTemperature", &CPBEVScriptablePlugin::GetTyreTemperature);
  registerScriptableMethod("GetInsideTemperature", &CPBEVScriptablePlugin::GetInsideTemperature);
  registerScriptableMethod("GetOutsideTemperature", &CPBEVScriptablePlugin::GetOutsideTemperature);
  registerScriptableMethod("GetGpsData", &CPBEVScriptablePlugin::GetGpsData);
  registerScriptableMethod("GetServiceInquiry", &CPBEVScriptablePlugin::GetServiceInquiry);
  registerScriptableMethod("GetTankRange", &CPBEVScriptablePlugin::GetTankRange);
  registerScriptableMethod("GetRoadGradient", &CPBEVScriptablePlugin::GetRoadGradient);
  CKXTraceScope trace(SCOPE(constructor));
  trace.sendFormattedMessage("Vor_FK_BEV Constructor adress: %p completed",
                             static_cast<void*>(this));
}

CPBEVScriptablePlugin::~CPBEVScriptablePlugin() {
  CKXTraceScope trace(SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_BEV Destructor adress: %p completed",
                             static_cast<void*>(this));
}

template <class T>
bool CPBEVScriptablePlugin::getAttributeValue(unsigned int updateId, T& value) {
  if (updateId == DConnTRVFennick::UPD_ID_VehicleDynamicHistory) {
    // Followed by onVehicleDynamicHistoryUpdate: a subscription of its own and its withdrawal
    // would end the handler's, which is the same one for the bus client.
    return mInvoker.getFollowedAttributeValue(updateId, value, kPollIntervalMs);
  }
  mInvoker.registerAttribute(updateId);
  bool const read = mInvoker.getAttributeValue(updateId, value, kPollIntervalMs);
  mInvoker.clearNotification(updateId);
  return read;
}

template <class T, class R>
void CPBEVScriptablePlugin::fillSingleValueResultDataObject(char const* name, T const& value,
                                                            T const& invalidValue,
                                                            CObjectWrapper const& object) {
  if (object.isNull()) return;
  if (value == invalidValue) {
    object[name] = CObjectWrapper();
  } else {
    object[name] = static_cast<R>(value);
  }
}

void CPBEVScriptablePlugin::setConsumptionProperty(CObjectWrapper const& object, char const* name,
                                                   unsigned short value, unsigned short lastKnown,
                                                   bool lastKnownValid) {
  if (object.isNull()) return;
  if (!isConsumptionMarker(value)) {
    object[name] = value / 10.0;
  } else if (lastKnownValid) {
    object[name] = lastKnown / 10.0;
  } else {
    object[name] = CObjectWrapper();
  }
}

void CPBEVScriptablePlugin::setTyrePressure(CObjectWrapper const& object, char const* name,
                                            unsigned short raw, double factor) {
  if (isTyreValueInvalid(raw)) {
    object[name] = CObjectWrapper();
  } else {
    object[name] = raw / 10.0 * factor;
  }
}

void CPBEVScriptablePlugin::setTyreTemperature(CObjectWrapper const& object, char const* name,
                                               unsigned short raw) {
  if (isTyreValueInvalid(raw)) {
    object[name] = CObjectWrapper();
  } else {
    object[name] = static_cast<int>(raw) - 40;
  }
}

CObjectWrapper CPBEVScriptablePlugin::GetSpeed() {
  CKXTraceScope trace(SCOPE(GetSpeed));
  unsigned short raw = 4095;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_SpeedIndicator, raw)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetSpeed: SpeedIndicator attribute is invalid");
    return CObjectWrapper();
  }
  trace.sendFormattedMessage("Vor_FK_BEV GetSpeed: SpeedIndicator=%u", raw);
  CObjectWrapper result = createJSReturnObject();
  if (raw == 4095) {
    result["speed"] = CObjectWrapper();
  } else {
    result["speed"] = raw / 10.0;
  }
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetGear() {
  CKXTraceScope trace(SCOPE(GetGear));
  unsigned char raw = 15;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_Gear, raw)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetGear: Gear attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  fillSingleValueResultDataObject("gear", raw, static_cast<unsigned char>(15), result);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetAcceleration() {
  CKXTraceScope trace(SCOPE(GetAcceleration));
  unsigned short longitudinal = 0;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_LongitudinalAccelerationMassCenter,
                         longitudinal) ||
      longitudinal == 65535) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV GetAcceleration: LongitudinalAccelerationMassCenter value is invalid.");
    return CObjectWrapper();
  }
  unsigned short lateral = 0;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_LateralAccelerationMassCenter, lateral) ||
      lateral == 65535) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV GetAcceleration: LateralAccelerationMassCenter value is invalid.");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  result["longitudinal"] = longitudinal / 500.0 - 65.0;
  result["lateral"] = lateral / 500.0 - 65.0;
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetRoadGradient() {
  CKXTraceScope trace(SCOPE(GetRoadGradient));
  unsigned short raw = 4095;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_GradientRoadway, raw)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetRoadGradient: RoadGradient attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  if (raw == 4095) {
    result["gradient"] = CObjectWrapper();
  } else {
    result["gradient"] = raw / 20.0 - 64.0;
  }
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetCarType() {
  CKXTraceScope trace(SCOPE(GetCarType));
  unsigned char raw = 255;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_CarTypeBody, raw) || raw == 255) {
    trace.sendFormattedWarning("Vor_FK_BEV GetCarType: CarTypeBody value is invalid");
    return CObjectWrapper();
  }
  trace.sendFormattedMessage("Vor_FK_BEV GetCarType: carType = %u", raw);
  CObjectWrapper result = createJSReturnObject();
  result["carType"] = static_cast<int>(raw);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetTyrePressure() {
  CKXTraceScope trace(SCOPE(GetTyrePressure));
  unsigned char unit = 0;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_PressureUnit, unit)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetTyrePressure: PressureUnit value is invalid.");
    return CObjectWrapper();
  }
  DConnTRVFennick::tTyreValues pressure;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_TyrePressure, pressure)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetTyrePressure: TyrePressure value is invalid.");
    return CObjectWrapper();
  }
  double factor = 1.0;
  switch (unit) {
    case 1:
      trace.sendFormattedMessage(
          "Vor_FK_BEV GetTyrePressure: Air pressure unit is bar. No conversion needed.");
      factor = 1.0;
      break;
    case 2:
      trace.sendFormattedMessage(
          "Vor_FK_BEV GetTyrePressure: Air pressure unit is kPa. Converting values to bar.");
      factor = 0.01;
      break;
    case 3:
      trace.sendFormattedMessage(
          "Vor_FK_BEV GetTyrePressure: Air pressure unit is psi. Converting values to bar.");
      factor = 0.06894757;
      break;
    default:
      trace.sendFormattedWarning(
          "Vor_FK_BEV GetTyrePressure: Air pressure unit is invalid or not specified. Cannot "
          "convert values to bar.");
      return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  setTyrePressure(result, "pressureFL", pressure.frontLeft, factor);
  setTyrePressure(result, "pressureFR", pressure.frontRight, factor);
  setTyrePressure(result, "pressureRL", pressure.rearLeft, factor);
  setTyrePressure(result, "pressureRR", pressure.rearRight, factor);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetTyreTemperature() {
  CKXTraceScope trace(SCOPE(GetTyreTemperature));
  DConnTRVFennick::tTyreValues temperature;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_TyreTemperature, temperature)) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV GetTyreTemperature: TyreTemperature attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  setTyreTemperature(result, "tempFL", temperature.frontLeft);
  setTyreTemperature(result, "tempFR", temperature.frontRight);
  setTyreTemperature(result, "tempRL", temperature.rearLeft);
  setTyreTemperature(result, "tempRR", temperature.rearRight);
  return result;
}

CKXString CPBEVScriptablePlugin::GetVIN() {
  CKXTraceScope trace(SCOPE(getVIN));
  CKXString vin;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_ChassisNumber, vin)) {
    trace.sendFormattedWarning("Vor_FK_BEV getVIN: VIN value is invalid.");
    return CKXString();
  }
  trace.sendFormattedMessage("Vor_FK_BEV getVIN: VIN is '%s'.", vin.c_str());
  return vin;
}

CObjectWrapper CPBEVScriptablePlugin::GetEngineSpeed() {
  CKXTraceScope trace(SCOPE(GetEngineSpeed));
  unsigned short raw = 65535;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_EngineSpeed, raw)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetEngineSpeed: EngineSpeed attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  if (raw == 65535) {
    trace.sendFormattedWarning("Vor_FK_BEV GetEngineSpeed: EngineSpeed value is invalid");
    result["speed"] = CObjectWrapper();
  } else {
    int const speed = raw >> 2;
    trace.sendFormattedMessage("Vor_FK_BEV GetEngineSpeed: EngineSpeed is %d", speed);
    result["speed"] = speed;
  }
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetVehicleMass() {
  CKXTraceScope trace(SCOPE(GetVehicleMass));
  unsigned short raw = 4095;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_VehicleMass, raw)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetVehicleMass: VehicleMass attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  if (raw == 4095) {
    trace.sendFormattedWarning("Vor_FK_BEV GetVehicleMass: VehicleMass value is invalid");
    result["weight"] = CObjectWrapper();
  } else {
    int const weight = raw * 20;
    trace.sendFormattedMessage("Vor_FK_BEV GetVehicleMass: VehicleMass is %d", weight);
    result["weight"] = weight;
  }
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetGpsData() {
  CKXTraceScope trace(SCOPE(GetGpsData));
  DConnTRVFennick::tGpsRawData gps;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_GpsRawData, gps)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetGpsData: GpsRawData attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  result["long"] = gps.longitude * kTurnPerInt32;
  result["lat"] = gps.latitude * kTurnPerInt32;
  result["speed"] = gps.speed * 0.036;
  result["heading"] = gps.heading * kTurnPerByte;
  result["height"] = gps.height * 10;
  result["year"] = static_cast<int>(gps.year);
  result["month"] = static_cast<int>(gps.month);
  result["day"] = static_cast<int>(gps.day);
  result["hour"] = static_cast<int>(gps.hour);
  result["minute"] = static_cast<int>(gps.minute);
  result["second"] = static_cast<int>(gps.second);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetDirectionMecca() {
  CKXTraceScope trace(SCOPE(GetDirectionMecca));
  unsigned char raw = 0;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_DirectionMecca, raw)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetDirectionMecca: DirectionMecca attribute is invalid");
    return CObjectWrapper();
  }
  double const angle = raw * kTurnPerByte;
  trace.sendFormattedMessage("Vor_FK_BEV GetDirectionMecca: Angle is %lf", angle);
  CObjectWrapper result = createJSReturnObject();
  result["angle"] = angle;
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetInsideTemperature() {
  CKXTraceScope trace(SCOPE(GetInsideTemperature));
  unsigned char raw = 255;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_InsideTemperature, raw)) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV GetInsideTemperature: InsideTemperature attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  if (raw == 255) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV GetInsideTemperature: InsideTemperature value is invalid");
    result["temperature"] = CObjectWrapper();
  } else {
    double const temperature = raw * 0.1667;
    trace.sendFormattedMessage("Vor_FK_BEV GetInsideTemperature: InsideTemperature is %lf",
                               temperature);
    result["temperature"] = temperature;
  }
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetOutsideTemperature() {
  CKXTraceScope trace(SCOPE(GetOutsideTemperature));
  unsigned char raw = 255;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_OutsideTemperature, raw)) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV GetOutsideTemperature: OutsideTemperature attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  if (raw == 255) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV GetOutsideTemperature: OutsideTemperature value is invalid");
    result["temperature"] = CObjectWrapper();
  } else {
    double const temperature = raw * 0.5 - 40.0;
    trace.sendFormattedMessage("Vor_FK_BEV GetOutsideTemperature: OutsideTemperature is %lf",
                               temperature);
    result["temperature"] = temperature;
  }
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetServiceInquiry() {
  CKXTraceScope trace(SCOPE(GetServiceInquiry));
  DConnTRVFennick::tServiceInquiry inquiry;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_serviceInquiry, inquiry)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetServiceInquiry: ServiceInquiry attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  result["sourceAddress"] = static_cast<int>(inquiry.sourceAddress);
  fillSingleValueResultDataObject("idFunctionInquiry", inquiry.idFunctionInquiry,
                                  static_cast<unsigned short>(0xFFFF), result);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetTankRange() {
  CKXTraceScope trace(SCOPE(GetTankRange));
  DConnTRVFennick::tTankRange tank;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_TankRange, tank)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetTankRange: TankRange attribute is invalid");
    return CObjectWrapper();
  }
  unsigned char const level255 = 255;
  CObjectWrapper result = createJSReturnObject();
  fillSingleValueResultDataObject("criticalCoolant", tank.criticalCoolant,
                                  static_cast<unsigned char>(3), result);
  fillSingleValueResultDataObject("totalTankLevel", tank.totalTankLevel, level255, result);
  // The side levels come in half units; 255 stays the invalid marker of the raw value.
  if (tank.leftTankLevel == level255) {
    result["leftTankLevel"] = CObjectWrapper();
  } else {
    result["leftTankLevel"] = tank.leftTankLevel >> 1;
  }
  if (tank.rightTankLevel == level255) {
    result["rightTankLevel"] = CObjectWrapper();
  } else {
    result["rightTankLevel"] = tank.rightTankLevel >> 1;
  }
  fillSingleValueResultDataObject("spareActive", tank.spareActive, static_cast<unsigned char>(3),
                                  result);
  fillSingleValueResultDataObject("tankRange", tank.tankRange, static_cast<unsigned short>(4095),
                                  result);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetEngineTemperature() {
  CKXTraceScope trace(SCOPE(GetEngineTemperature));
  DConnTRVFennick::tEngineTemperatures temperatures;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_EngineTemperatures, temperatures)) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV GetEngineTemperature: EngineTemperatures attribute is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  if (temperatures.engineTemp == 255) {
    trace.sendFormattedMessage(
        "Vor_FK_BEV GetEngineTemperature: EngineTemperature value is invalid");
    result["engineTemp"] = CObjectWrapper();
  } else {
    int const engineTemp = temperatures.engineTemp - 48;
    trace.sendFormattedMessage("Vor_FK_BEV GetEngineTemperature: EngineTemperature value is %d",
                               engineTemp);
    result["engineTemp"] = engineTemp;
  }
  if (temperatures.engineOilTemp == 255) {
    trace.sendFormattedMessage(
        "Vor_FK_BEV GetEngineTemperature: EngineOilTemperature value is invalid");
    result["engineOilTemp"] = CObjectWrapper();
  } else {
    int const engineOilTemp = temperatures.engineOilTemp - 48;
    trace.sendFormattedMessage("Vor_FK_BEV GetEngineTemperature: EngineOilTemperature value is %d",
                               engineOilTemp);
    result["engineOilTemp"] = engineOilTemp;
  }
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetInjectionVolume() {
  CKXTraceScope trace(SCOPE(GetInjectionVolume));
  unsigned short raw = 65535;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_InjectionVolume, raw)) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV GetInjectionVolume: InjectionVolume attribute is invalid");
    return CObjectWrapper();
  }
  trace.sendFormattedMessage("Vor_FK_BEV GetInjectionVolume: InjectionVolume=%u", raw);
  CObjectWrapper result = createJSReturnObject();
  fillSingleValueResultDataObject("injectionVolume", raw, static_cast<unsigned short>(65535),
                                  result);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetClutch() {
  CKXTraceScope trace(SCOPE(GetClutch));
  unsigned char raw = 3;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_Clutch, raw)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetClutch: Clutch attribute is invalid");
    return CObjectWrapper();
  }
  trace.sendFormattedMessage("Vor_FK_BEV GetClutch: Clutch=%u", raw);
  CObjectWrapper result = createJSReturnObject();
  fillSingleValueResultDataObject("clutch", raw, static_cast<unsigned char>(3), result);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetBatteryCharge() {
  CKXTraceScope trace(SCOPE(GetBatteryCharge));
  unsigned char raw = 255;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_BatteryCharge, raw)) {
    trace.sendFormattedWarning("Vor_FK_BEV GetBatteryCharge: BatteryCharge value is invalid");
    return CObjectWrapper();
  }
  trace.sendFormattedMessage("Vor_FK_BEV GetBatteryCharge: batteryCharge = %u", raw);
  CObjectWrapper result = createJSReturnObject();
  fillSingleValueResultDataObject("batteryCharge", raw, static_cast<unsigned char>(255), result);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetConsumptionHistory() {
  CKXTraceScope trace(SCOPE(GetConsumptionHistory));
  DConnTRVFennick::tVehicleDynamicHistory history;
  if (!getAttributeValue(DConnTRVFennick::UPD_ID_VehicleDynamicHistory, history)) {
    trace.sendFormattedWarning("Vor_FK_BEV Value of VehicleDynamicHistory is invalid");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  setConsumptionProperty(result, "consumption", history.consumption, mLastKnownConsumption,
                         mLastKnownConsumptionValid);
  fillSingleValueResultDataObject("dynamicMode", history.dynamicMode,
                                  static_cast<unsigned char>(15), result);
  setConsumptionProperty(result, "consumptionAvg8", history.consumptionAvg8,
                         mLastKnownConsumptionAvg8, mLastKnownConsumptionAvg8Valid);
  setConsumptionProperty(result, "consumptionAvg16", history.consumptionAvg16,
                         mLastKnownConsumptionAvg16, mLastKnownConsumptionAvg16Valid);
  fillSingleValueResultDataObject("displayCounter", history.displayCounter,
                                  static_cast<unsigned char>(63), result);
  fillSingleValueResultDataObject("stopOver", history.stopOver, static_cast<unsigned char>(3),
                                  result);
  fillSingleValueResultDataObject("energyEfficiency", history.energyEfficiency,
                                  static_cast<unsigned char>(255), result);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetTrafficSigns() {
  CObjectWrapper result = createJSReturnObject();
  result["sign1"] = createTrafficSignObject(DConnTRVFennick::UPD_ID_TrafficSignInformation1);
  result["sign2"] = createTrafficSignObject(DConnTRVFennick::UPD_ID_TrafficSignInformation2);
  result["sign3"] = createTrafficSignObject(DConnTRVFennick::UPD_ID_TrafficSignInformation3);
  result["sign4"] = createTrafficSignObject(DConnTRVFennick::UPD_ID_TrafficSignInformation4);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::createTrafficSignObject(
    DConnTRVFennick::UpdateIdEnum updateId) {
  CKXTraceScope trace(SCOPE(createTrafficSignObject));
  DConnTRVFennick::tTrafficSignInformation sign;
  if (!getAttributeValue(updateId, sign)) {
    trace.sendFormattedWarning(
        "Vor_FK_BEV createTrafficSignObject: TrafficSignInformation is invalid.");
    return CObjectWrapper();
  }
  trace.sendFormattedMessage(
      "Vor_FK_BEV createTrafficSignObject: TrafficSignInformation=%u, TrafficSignPosition=%u, "
      "TrafficSignPositionVariable=%u, TrafficSignEnvironment=%u",
      sign.signInformation, sign.position, sign.positionVariable, sign.environment);
  CObjectWrapper result = createJSReturnObject();
  fillSingleValueResultDataObject("type", sign.signInformation, static_cast<unsigned char>(63),
                                  result);
  fillSingleValueResultDataObject("position", sign.position, static_cast<unsigned char>(7), result);
  fillSingleValueResultDataObject("installation", sign.positionVariable,
                                  static_cast<unsigned char>(3), result);
  fillSingleValueResultDataObject("conditional", sign.environment, static_cast<unsigned char>(15),
                                  result);
  return result;
}

void CPBEVScriptablePlugin::onVehicleDynamicHistoryUpdate(
    DConnTRVFennick::tVehicleDynamicHistory const& history, XPB::DataStateType state) {
  CKXTraceScope trace(SCOPE(onVehicleDynamicHistoryUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_BEV VehicleDynamicHistory value is invalid");
    return;
  }
  rememberConsumption(history.consumption, mLastKnownConsumption, mLastKnownConsumptionValid);
  rememberConsumption(history.consumptionAvg8, mLastKnownConsumptionAvg8,
                      mLastKnownConsumptionAvg8Valid);
  rememberConsumption(history.consumptionAvg16, mLastKnownConsumptionAvg16,
                      mLastKnownConsumptionAvg16Valid);
  trace.sendFormattedMessage(
      "Vor_FK_BEV VehicleDynamicHistory value is valid. mLastKnownConsumption=%u (%s), "
      "mLastKnownConsumptionAvg8=%u (%s), mLastKnownConsumptionAvg16=%u (%s)",
      mLastKnownConsumption, validityText(mLastKnownConsumptionValid), mLastKnownConsumptionAvg8,
      validityText(mLastKnownConsumptionAvg8Valid), mLastKnownConsumptionAvg16,
      validityText(mLastKnownConsumptionAvg16Valid));
}
