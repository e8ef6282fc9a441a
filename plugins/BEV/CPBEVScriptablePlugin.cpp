/*
 * Lets scripts read vehicle data through a plugin object: a getter typically polls an attribute,
 * converts the raw number and returns an object with named members, or null when the read fails.
 * Single-value getters are rows of constants run by readScalar, records with several fields go
 * through readRecord and a fill function, and methods that combine reads do the steps themselves.
 * Consumption is the stateful part: the history callback, subscribed in the constructor, stores
 * last-known values that GetConsumptionHistory falls back on. A null member marks one field
 * without a reading and leaves the others usable.
 */
#include "plugins/BEV/CPBEVScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_BEV_CPBEVScriptablePlugin

// The scopes used through KX_SCOPE below are named here, so a new traced method needs its name in
// this list. GetVIN traces under the spelling getVIN, and GetTrafficSigns has no scope because its
// tracing happens in createTrafficSignObject.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, GetCarType, GetBatteryCharge,
                       GetVehicleMass, GetEngineSpeed, GetEngineTemperature, GetGear,
                       GetInjectionVolume, GetSpeed, GetClutch, GetDirectionMecca,
                       GetTyreTemperature, GetTyrePressure, GetInsideTemperature,
                       GetOutsideTemperature, GetGpsData, GetServiceInquiry, GetTankRange,
                       GetRoadGradient, createTrafficSignObject, GetAcceleration,
                       onVehicleDynamicHistoryUpdate, GetConsumptionHistory, getVIN);

char const kBEVPluginMimeType[] = "application/x-trv-bevplugin";

FENNICK_REGISTER_PLUGIN(CPBEVScriptablePlugin, kBEVPluginMimeType, false);

namespace {

namespace F = DConnTRVFennick;

// Each getter's read waits up to five polls of this interval for a first value.
unsigned int const kPollIntervalMs = 200;

// Consumption values in tenths: 1021 is valid without a new value, 1022 and 1023 invalid.
unsigned short const kConsumptionNoNewValue = 1021;
// Also the start value of the three last-known fields, where it means that nothing has been stored
// yet; rememberConsumption tests for exactly this number.
unsigned short const kConsumptionInvalid = 1022;
unsigned short const kConsumptionNotAvailable = 1023;

// All three markers count here, including 1021, because none of them is a number to show: divided
// by ten, 1021 would appear as a plausible 102.1.
bool isConsumptionMarker(unsigned short value) {
  return value == kConsumptionNoNewValue || value == kConsumptionInvalid ||
         value == kConsumptionNotAvailable;
}

// Takes a consumption field of a valid update into the last-known value and its flag. A
// field without a new value keeps the stored one valid, but only once one was stored: the
// initial 1023 is no value to show.
void rememberConsumption(unsigned short field, unsigned short& lastKnown, bool& lastKnownValid) {
  // The flag is set from the field first and may be withdrawn below. 1021 passes this test, since
  // it says that the earlier value still holds.
  lastKnownValid = field != kConsumptionInvalid && field != kConsumptionNotAvailable;
  // An invalid field clears the flag but leaves the stored number alone. With 75 stored, 1022
  // makes it invalid, and a later 1021 makes the same 75 valid again.
  if (!lastKnownValid) return;
  if (field != kConsumptionNoNewValue) {
    lastKnown = field;
  } else if (lastKnown == kConsumptionNotAvailable) {
    lastKnownValid = false;
  }
}

// Returns string literals, so the pointers stay good for the whole trace call that prints them.
char const* validityText(bool valid) {
  return valid ? "valid" : "invalid";
}

// A raw tyre value that carries no reading.
bool isTyreValueInvalid(unsigned short raw) {
  // Both 65534 and 65535 count as no reading, so the test must come before any scaling or offset;
  // 65535 - 40 would otherwise look like a temperature.
  return raw == 0xFFFE || raw == 0xFFFF;
}

// Raw angles and GPS positions are fractions of a full turn.
double const kTurnPerByte = 360.0 * 0.00390625;
// The divisor is 2 to the power of 32 and is written as a double because it does not fit a 32-bit
// integer. A raw 536870912 is an eighth of a turn, which gives 45 degrees.
double const kTurnPerInt32 = 360.0 / 4294967296.0;

// The raw acceleration that carries no reading.
unsigned short const kNoAcceleration = 65535;

// An engine temperature that carries no reading.
unsigned char const kNoEngineTemperature = 255;

// What a raw value equal to a scalar getter's preset gives.
enum class ENoValue {
  NONE,         // the getter has no marker: the preset is a value like any other
  NULL_MEMBER,  // the member is null
  NULL_OBJECT,  // the result is null, with the read-failed warning
};

// Where a scalar getter reads: its scope, its attribute, the raw value preset before the read
// (the marker of no value, as `marker` says) and the member it sets.
template <class T>
struct SScalarSource {
  // Held by reference, so the scope definition must outlive the table row that names it.
  CKXTraceScopeDef const& scope;
  F::UpdateIdEnum attribute;
  // Its type also decides the type of the variable that readScalar reads into, so T has to suit
  // the attribute.
  T noValue;
  ENoValue marker;
  char const* member;
};

// A scalar getter's texts, nullptr for none: `readFailed` (warning); `rawValue` (message with
// the raw value as %u, before the object is built); `invalidValue` (warning for the marker);
// `value` (message with the converted value: %d for an int, %lf for a double).
struct SScalarTexts {
  // Has no default because readScalar prints it without a null check; the other three texts are
  // tested first and may be left out.
  char const* readFailed;
  char const* rawValue = nullptr;
  char const* invalidValue = nullptr;
  char const* value = nullptr;
};

// A getter that shows one scalar attribute as one member: `convert` makes the member of a raw
// value other than the marker (an int for an integer member, a double for a number).
template <class T, class R>
struct SScalarGetter {
  SScalarSource<T> source;
  // A plain function pointer, so a lambda given here must not capture anything. R also has to
  // agree with the format in texts.value, because the converted value is passed to it unchanged.
  R (*convert)(T raw);
  SScalarTexts texts;
};

// Widens the raw number to int, so that an unsigned char reaches the result as a number type and
// not as a character type.
template <class T>
int asInteger(T raw) {
  return static_cast<int>(raw);
}

typedef unsigned char u8;
typedef unsigned short u16;

// Raw tenths: 1234 becomes 123.4. Dividing by 10.0 rather than 10 keeps the fraction.
SScalarGetter<u16, double> const kSpeed = {
    {KX_SCOPE(GetSpeed), F::UPD_ID_SpeedIndicator, 4095, ENoValue::NULL_MEMBER, "speed"},
    [](u16 raw) { return raw / 10.0; },
    {"Vor_FK_BEV GetSpeed: SpeedIndicator attribute is invalid",
     "Vor_FK_BEV GetSpeed: SpeedIndicator=%u"}};
// 15 gives a null member. Only the read failure has a text, so neither a good gear nor the marker
// leaves a message.
SScalarGetter<u8, int> const kGear = {
    {KX_SCOPE(GetGear), F::UPD_ID_Gear, 15, ENoValue::NULL_MEMBER, "gear"},
    &asInteger<u8>,
    {"Vor_FK_BEV GetGear: Gear attribute is invalid"}};
// Steps of 0.05 from -64: raw 1280 gives 0.0 and raw 1380 gives 5.0. The raw value is unsigned, so
// negative gradients exist only through the offset.
SScalarGetter<u16, double> const kRoadGradient = {
    {KX_SCOPE(GetRoadGradient), F::UPD_ID_GradientRoadway, 4095, ENoValue::NULL_MEMBER, "gradient"},
    [](u16 raw) { return raw / 20.0 - 64.0; },
    {"Vor_FK_BEV GetRoadGradient: RoadGradient attribute is invalid"}};
// The one row with NULL_OBJECT: a raw 255 makes the whole result null, so a script sees an unknown
// car type exactly as it sees a failed read.
SScalarGetter<u8, int> const kCarType = {
    {KX_SCOPE(GetCarType), F::UPD_ID_CarTypeBody, 255, ENoValue::NULL_OBJECT, "carType"},
    &asInteger<u8>,
    {"Vor_FK_BEV GetCarType: CarTypeBody value is invalid", "Vor_FK_BEV GetCarType: carType = %u"}};
// The raw value counts quarters, and the shift drops the remainder: 3001 gives 750. The marker
// 65535 is compared before the shift, after which it would be 16383.
SScalarGetter<u16, int> const kEngineSpeed = {
    {KX_SCOPE(GetEngineSpeed), F::UPD_ID_EngineSpeed, 65535, ENoValue::NULL_MEMBER, "speed"},
    [](u16 raw) { return raw >> 2; },
    {"Vor_FK_BEV GetEngineSpeed: EngineSpeed attribute is invalid", nullptr,
     "Vor_FK_BEV GetEngineSpeed: EngineSpeed value is invalid",
     "Vor_FK_BEV GetEngineSpeed: EngineSpeed is %d"}};
// Steps of 20: raw 100 gives 2000. The product is computed as int, so the largest regular raw
// value, 4094, gives 81880 without wrapping at 16 bits.
SScalarGetter<u16, int> const kVehicleMass = {
    {KX_SCOPE(GetVehicleMass), F::UPD_ID_VehicleMass, 4095, ENoValue::NULL_MEMBER, "weight"},
    [](u16 raw) { return raw * 20; },
    {"Vor_FK_BEV GetVehicleMass: VehicleMass attribute is invalid", nullptr,
     "Vor_FK_BEV GetVehicleMass: VehicleMass value is invalid",
     "Vor_FK_BEV GetVehicleMass: VehicleMass is %d"}};
// Zero is a real direction here, so the row uses NONE and 0 comes out as an angle of 0.0. Raw 64
// is a quarter turn and gives 90.0.
SScalarGetter<u8, double> const kDirectionMecca = {
    {KX_SCOPE(GetDirectionMecca), F::UPD_ID_DirectionMecca, 0, ENoValue::NONE, "angle"},
    [](u8 raw) { return raw * kTurnPerByte; },
    {"Vor_FK_BEV GetDirectionMecca: DirectionMecca attribute is invalid", nullptr, nullptr,
     "Vor_FK_BEV GetDirectionMecca: Angle is %lf"}};
// Steps of about a sixth, starting at zero: raw 120 gives 20.004, and the highest regular raw
// value, 254, gives about 42.3. Values below zero cannot be expressed.
SScalarGetter<u8, double> const kInsideTemperature = {
    {KX_SCOPE(GetInsideTemperature), F::UPD_ID_InsideTemperature, 255, ENoValue::NULL_MEMBER,
     "temperature"},
    [](u8 raw) { return raw * 0.1667; },
    {"Vor_FK_BEV GetInsideTemperature: InsideTemperature attribute is invalid", nullptr,
     "Vor_FK_BEV GetInsideTemperature: InsideTemperature value is invalid",
     "Vor_FK_BEV GetInsideTemperature: InsideTemperature is %lf"}};
// Half steps from -40: raw 80 gives 0.0 and raw 130 gives 25.0. Unlike the inside temperature, the
// offset allows values below zero.
SScalarGetter<u8, double> const kOutsideTemperature = {
    {KX_SCOPE(GetOutsideTemperature), F::UPD_ID_OutsideTemperature, 255, ENoValue::NULL_MEMBER,
     "temperature"},
    [](u8 raw) { return raw * 0.5 - 40.0; },
    {"Vor_FK_BEV GetOutsideTemperature: OutsideTemperature attribute is invalid", nullptr,
     "Vor_FK_BEV GetOutsideTemperature: OutsideTemperature value is invalid",
     "Vor_FK_BEV GetOutsideTemperature: OutsideTemperature is %lf"}};
// Passed on without scaling, so the raw text already shows the final number and no separate value
// text is set. It also shows 65535 when the member becomes null.
SScalarGetter<u16, int> const kInjectionVolume = {
    {KX_SCOPE(GetInjectionVolume), F::UPD_ID_InjectionVolume, 65535, ENoValue::NULL_MEMBER,
     "injectionVolume"},
    &asInteger<u16>,
    {"Vor_FK_BEV GetInjectionVolume: InjectionVolume attribute is invalid",
     "Vor_FK_BEV GetInjectionVolume: InjectionVolume=%u"}};
// 3 gives a null member; other raw values go out unchanged.
SScalarGetter<u8, int> const kClutch = {
    {KX_SCOPE(GetClutch), F::UPD_ID_Clutch, 3, ENoValue::NULL_MEMBER, "clutch"},
    &asInteger<u8>,
    {"Vor_FK_BEV GetClutch: Clutch attribute is invalid", "Vor_FK_BEV GetClutch: Clutch=%u"}};
// 255 gives a null member inside a valid object, while a failed read gives no object at all.
SScalarGetter<u8, int> const kBatteryCharge = {
    {KX_SCOPE(GetBatteryCharge), F::UPD_ID_BatteryCharge, 255, ENoValue::NULL_MEMBER,
     "batteryCharge"},
    &asInteger<u8>,
    {"Vor_FK_BEV GetBatteryCharge: BatteryCharge value is invalid",
     "Vor_FK_BEV GetBatteryCharge: batteryCharge = %u"}};

}  // namespace

// The last-known values start as 1023 with their flags false, which is what lets
// rememberConsumption tell an early "no new value" from one that follows a stored number.
CPBEVScriptablePlugin::CPBEVScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPBEVScriptablePlugin", CKXVersion(1, 3, 0)),
      mLastKnownConsumption(kConsumptionNotAvailable),
      mLastKnownConsumptionValid(false),
      mLastKnownConsumptionAvg8(kConsumptionNotAvailable),
      mLastKnownConsumptionAvg8Valid(false),
      mLastKnownConsumptionAvg16(kConsumptionNotAvailable),
      mLastKnownConsumptionAvg16Valid(false),
      mInvoker(instance, *this) {
  // Without this subscription the last-known values would keep their start state, and
  // GetConsumptionHistory would return null for a consumption field that holds a marker.
  mInvoker.on<&CDConnTRVFennickXPBProxy::onVehicleDynamicHistoryUpdate>(
      &CPBEVScriptablePlugin::onVehicleDynamicHistoryUpdate);
  // The strings are the names that scripts call, so changing one breaks its callers even if the
  // C++ method keeps its name. createTrafficSignObject and the history callback are left out
  // because they serve only inside this class.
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
  CKXTraceScope trace(KX_SCOPE(constructor));
  trace.sendFormattedMessage("Vor_FK_BEV Constructor adress: %p completed",
                             static_cast<void*>(this));
}

CPBEVScriptablePlugin::~CPBEVScriptablePlugin() {
  // The destructor body runs before the members are destroyed, so mInvoker still exists when this
  // message is sent.
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_BEV Destructor adress: %p completed",
                             static_cast<void*>(this));
}

// The single path to the invoker's one-time read, so the poll interval is the same for all
// getters. The value may be used only after a true result, or when the caller has preset it.
template <class T>
bool CPBEVScriptablePlugin::getAttributeValue(unsigned int updateId, T& value) {
  return mInvoker.readAttributeOnce(updateId, value, kPollIntervalMs);
}

// Gives false after one warning, so callers can chain reads with || and return at the first
// failure without tracing again. The text goes through "%s", so a percent sign in it is not taken
// as a format.
template <class T>
bool CPBEVScriptablePlugin::readOrWarn(CKXTraceScope const& trace, unsigned int updateId, T& value,
                                       char const* readFailed) {
  if (getAttributeValue(updateId, value)) return true;
  trace.sendFormattedWarning("%s", readFailed);
  return false;
}

// Runs one table row: preset, read, check for the marker, convert, store. The order matters,
// because a marker that reached convert would look like a reading; a speed of 4095 would show as
// 409.5.
template <class Getter>
CObjectWrapper CPBEVScriptablePlugin::readScalar(Getter const& getter) {
  auto const& source = getter.source;
  SScalarTexts const& texts = getter.texts;
  CKXTraceScope trace(source.scope);
  auto raw = source.noValue;
  bool const isRead = getAttributeValue(source.attribute, raw);
  // Without the NONE test, a row whose preset is an ordinary value would lose it: a direction of 0
  // would turn into null.
  bool const isMarker = source.marker != ENoValue::NONE && raw == source.noValue;
  // A failed read and a NULL_OBJECT marker share this exit and its warning, so neither the script
  // nor the trace can tell them apart.
  if (!isRead || (isMarker && source.marker == ENoValue::NULL_OBJECT)) {
    trace.sendFormattedWarning("%s", texts.readFailed);
    return CObjectWrapper();
  }
  // Sent before the marker is handled, so the trace also shows markers: a speed without a reading
  // logs 4095. The cast makes the argument fit the %u in the text.
  if (texts.rawValue != nullptr) {
    trace.sendFormattedMessage(texts.rawValue, static_cast<unsigned int>(raw));
  }
  CObjectWrapper result = createJSReturnObject();
  // The object is still returned, so a script can tell "read, but no value" (null member) from
  // "not read" (null result).
  if (isMarker) {
    if (texts.invalidValue != nullptr) trace.sendFormattedWarning("%s", texts.invalidValue);
    result[source.member] = CObjectWrapper();
    return result;
  }
  auto const value = getter.convert(raw);
  // The argument is an int or a double depending on the row's R, so the text must use %d or %lf to
  // match.
  if (texts.value != nullptr) trace.sendFormattedMessage(texts.value, value);
  result[source.member] = value;
  return result;
}

// The record type cannot be deduced from the arguments, so callers name it, as in
// readRecord<F::tTankRange>. The fill function receives the open trace, which keeps its messages
// under the caller's scope.
template <class T, class Fill>
CObjectWrapper CPBEVScriptablePlugin::readRecord(CKXTraceScopeDef const& scope,
                                                 unsigned int updateId, char const* readFailed,
                                                 Fill const& fill) {
  CKXTraceScope trace(scope);
  T record;
  // The record is not preset, so its fields must not be touched unless the read succeeded; fill
  // therefore runs after this check.
  if (!readOrWarn(trace, updateId, record, readFailed)) return CObjectWrapper();
  CObjectWrapper result = createJSReturnObject();
  fill(trace, record, result);
  return result;
}

// Both arguments deduce the same T, which is why callers cast the marker: a bare 255 is an int and
// would not match an unsigned char field. R appears in no argument, so it must be named or come
// from the default in the declaration.
template <class T, class R>
void CPBEVScriptablePlugin::fillSingleValueResultDataObject(char const* name, T const& value,
                                                            T const& invalidValue,
                                                            CObjectWrapper const& object) {
  if (object.isNull()) return;
  // Compared in the raw type before the conversion to R, so the marker is matched exactly as it
  // was received.
  if (value == invalidValue) {
    object[name] = CObjectWrapper();
  } else {
    object[name] = static_cast<R>(value);
  }
}

// Chooses among three results: a regular value is shown as it is, a marker is replaced by the
// last-known value if that is valid, and otherwise the member is null. With 75 stored and valid, a
// raw 1021 gives 7.5, and so do 1022 and 1023.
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

// The raw value holds tenths of the vehicle's unit, and factor turns that unit into bar. Raw 2300
// with factor 0.01 is 230.0 kPa, so the member becomes 2.3.
void CPBEVScriptablePlugin::setTyrePressure(CObjectWrapper const& object, char const* name,
                                            unsigned short raw, double factor) {
  if (isTyreValueInvalid(raw)) {
    object[name] = CObjectWrapper();
  } else {
    object[name] = raw / 10.0 * factor;
  }
}

// Offset of 40 in whole steps: raw 65 gives 25. The cast to int comes before the subtraction, so
// raw values below 40 give negative numbers.
void CPBEVScriptablePlugin::setTyreTemperature(CObjectWrapper const& object, char const* name,
                                               unsigned short raw) {
  if (isTyreValueInvalid(raw)) {
    object[name] = CObjectWrapper();
  } else {
    object[name] = static_cast<int>(raw) - 40;
  }
}

// The argument named value is a format that must contain one %d for the converted temperature,
// while invalidValue is plain text. Raw 138 gives 90, and raw 0 gives -48.
void CPBEVScriptablePlugin::setEngineTemperature(CKXTraceScope const& trace,
                                                 CObjectWrapper const& object, char const* name,
                                                 unsigned char raw, char const* invalidValue,
                                                 char const* value) {
  if (raw == kNoEngineTemperature) {
    trace.sendFormattedMessage("%s", invalidValue);
    object[name] = CObjectWrapper();
  } else {
    int const temperature = raw - 48;
    trace.sendFormattedMessage(value, temperature);
    object[name] = temperature;
  }
}

// The marker is tested before halving, since 255 >> 1 would give a believable 127. An odd half is
// dropped: raw 41 gives 20.
void CPBEVScriptablePlugin::setHalfTankLevel(CObjectWrapper const& object, char const* name,
                                             unsigned char raw) {
  // The side levels come in half units; 255 stays the invalid marker of the raw value.
  if (raw == 255) {
    object[name] = CObjectWrapper();
  } else {
    object[name] = raw >> 1;
  }
}

// Treats a failed read and the marker 65535 alike: one warning and false. After false, raw may
// hold 0 or the marker, so callers must not convert it.
bool CPBEVScriptablePlugin::readAcceleration(CKXTraceScope const& trace, unsigned int updateId,
                                             unsigned short& raw, char const* invalid) {
  raw = 0;
  if (getAttributeValue(updateId, raw) && raw != kNoAcceleration) return true;
  trace.sendFormattedWarning("%s", invalid);
  return false;
}

CObjectWrapper CPBEVScriptablePlugin::GetSpeed() {
  return readScalar(kSpeed);
}

CObjectWrapper CPBEVScriptablePlugin::GetGear() {
  return readScalar(kGear);
}

CObjectWrapper CPBEVScriptablePlugin::GetRoadGradient() {
  return readScalar(kRoadGradient);
}

CObjectWrapper CPBEVScriptablePlugin::GetCarType() {
  return readScalar(kCarType);
}

CObjectWrapper CPBEVScriptablePlugin::GetEngineSpeed() {
  return readScalar(kEngineSpeed);
}

CObjectWrapper CPBEVScriptablePlugin::GetVehicleMass() {
  return readScalar(kVehicleMass);
}

CObjectWrapper CPBEVScriptablePlugin::GetDirectionMecca() {
  return readScalar(kDirectionMecca);
}

CObjectWrapper CPBEVScriptablePlugin::GetInsideTemperature() {
  return readScalar(kInsideTemperature);
}

CObjectWrapper CPBEVScriptablePlugin::GetOutsideTemperature() {
  return readScalar(kOutsideTemperature);
}

CObjectWrapper CPBEVScriptablePlugin::GetInjectionVolume() {
  return readScalar(kInjectionVolume);
}

CObjectWrapper CPBEVScriptablePlugin::GetClutch() {
  return readScalar(kClutch);
}

CObjectWrapper CPBEVScriptablePlugin::GetBatteryCharge() {
  return readScalar(kBatteryCharge);
}

CObjectWrapper CPBEVScriptablePlugin::GetAcceleration() {
  CKXTraceScope trace(KX_SCOPE(GetAcceleration));
  unsigned short longitudinal = 0;
  unsigned short lateral = 0;
  // Both axes are needed for a result. If the longitudinal read fails, the lateral one is not
  // attempted, and the script gets null instead of half a vector.
  if (!readAcceleration(
          trace, F::UPD_ID_LongitudinalAccelerationMassCenter, longitudinal,
          "Vor_FK_BEV GetAcceleration: LongitudinalAccelerationMassCenter value is invalid.") ||
      !readAcceleration(
          trace, F::UPD_ID_LateralAccelerationMassCenter, lateral,
          "Vor_FK_BEV GetAcceleration: LateralAccelerationMassCenter value is invalid.")) {
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  // Steps of 0.002 from -65: raw 32500 gives 0.0 and raw 32750 gives 0.5.
  result["longitudinal"] = longitudinal / 500.0 - 65.0;
  result["lateral"] = lateral / 500.0 - 65.0;
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetTyrePressure() {
  CKXTraceScope trace(KX_SCOPE(GetTyrePressure));
  unsigned char unit = 0;
  F::tTyreValues pressure;
  // The unit is read first because the pressures cannot be converted without it; if that fails,
  // the pressures are not read.
  if (!readOrWarn(trace, F::UPD_ID_PressureUnit, unit,
                  "Vor_FK_BEV GetTyrePressure: PressureUnit value is invalid.") ||
      !readOrWarn(trace, F::UPD_ID_TyrePressure, pressure,
                  "Vor_FK_BEV GetTyrePressure: TyrePressure value is invalid.")) {
    return CObjectWrapper();
  }
  double factor = 1.0;
  // The unit code selects the factor to bar, and the members are in bar in each accepted case.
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
      // Raw 330 is 33.0 psi, which gives about 2.275 bar.
      break;
    default:
      trace.sendFormattedWarning(
          "Vor_FK_BEV GetTyrePressure: Air pressure unit is invalid or not specified. Cannot "
          "convert values to bar.");
      // With an unknown unit the numbers would be misleading, so the whole result is null even
      // though the pressures were read.
      return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  // Each wheel is checked separately, so one sensor without a reading makes its own member null
  // and leaves the other three.
  setTyrePressure(result, "pressureFL", pressure.frontLeft, factor);
  setTyrePressure(result, "pressureFR", pressure.frontRight, factor);
  setTyrePressure(result, "pressureRL", pressure.rearLeft, factor);
  setTyrePressure(result, "pressureRR", pressure.rearRight, factor);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::GetTyreTemperature() {
  // The fill function captures nothing, so the helpers it calls must stay static members. Both
  // tyre getters use the same record type, but here the fields hold temperatures.
  return readRecord<F::tTyreValues>(
      KX_SCOPE(GetTyreTemperature), F::UPD_ID_TyreTemperature,
      "Vor_FK_BEV GetTyreTemperature: TyreTemperature attribute is invalid",
      [](CKXTraceScope const&, F::tTyreValues const& temperature, CObjectWrapper const& result) {
        setTyreTemperature(result, "tempFL", temperature.frontLeft);
        setTyreTemperature(result, "tempFR", temperature.frontRight);
        setTyreTemperature(result, "tempRL", temperature.rearLeft);
        setTyreTemperature(result, "tempRR", temperature.rearRight);
      });
}

// Returns a string rather than an object, so a failed read shows as an empty string and scripts
// must not test for null.
CKXString CPBEVScriptablePlugin::GetVIN() {
  CKXTraceScope trace(KX_SCOPE(getVIN));
  CKXString vin;
  if (!readOrWarn(trace, F::UPD_ID_ChassisNumber, vin,
                  "Vor_FK_BEV getVIN: VIN value is invalid.")) {
    return CKXString();
  }
  trace.sendFormattedMessage("Vor_FK_BEV getVIN: VIN is '%s'.", vin.c_str());
  return vin;
}

CObjectWrapper CPBEVScriptablePlugin::GetGpsData() {
  return readRecord<F::tGpsRawData>(
      KX_SCOPE(GetGpsData), F::UPD_ID_GpsRawData,
      "Vor_FK_BEV GetGpsData: GpsRawData attribute is invalid",
      [](CKXTraceScope const&, F::tGpsRawData const& gps, CObjectWrapper const& result) {
        // Both positions use the same scale: raw 1073741824 is a quarter turn and gives 90
        // degrees.
        result["long"] = gps.longitude * kTurnPerInt32;
        result["lat"] = gps.latitude * kTurnPerInt32;
        // Raw 1000 gives 36.0. Unlike the two positions, the heading below is an 8-bit fraction of
        // a turn, so raw 128 gives 180 degrees.
        result["speed"] = gps.speed * 0.036;
        result["heading"] = gps.heading * kTurnPerByte;
        result["height"] = gps.height * 10;
        // The date and time parts are copied as integers without a marker check, so no single part
        // becomes null; only a failed read removes them, together with the whole object.
        result["year"] = static_cast<int>(gps.year);
        result["month"] = static_cast<int>(gps.month);
        result["day"] = static_cast<int>(gps.day);
        result["hour"] = static_cast<int>(gps.hour);
        result["minute"] = static_cast<int>(gps.minute);
        result["second"] = static_cast<int>(gps.second);
      });
}

CObjectWrapper CPBEVScriptablePlugin::GetServiceInquiry() {
  return readRecord<F::tServiceInquiry>(
      KX_SCOPE(GetServiceInquiry), F::UPD_ID_serviceInquiry,
      "Vor_FK_BEV GetServiceInquiry: ServiceInquiry attribute is invalid",
      [](CKXTraceScope const&, F::tServiceInquiry const& inquiry, CObjectWrapper const& result) {
        // Has no marker and is passed on as it is, while the function id becomes null at 65535.
        result["sourceAddress"] = static_cast<int>(inquiry.sourceAddress);
        fillSingleValueResultDataObject("idFunctionInquiry", inquiry.idFunctionInquiry,
                                        static_cast<unsigned short>(0xFFFF), result);
      });
}

CObjectWrapper CPBEVScriptablePlugin::GetTankRange() {
  return readRecord<F::tTankRange>(
      KX_SCOPE(GetTankRange), F::UPD_ID_TankRange,
      "Vor_FK_BEV GetTankRange: TankRange attribute is invalid",
      [](CKXTraceScope const&, F::tTankRange const& tank, CObjectWrapper const& result) {
        // Each field has its own marker, so the same number can mean different things: 3 is null
        // for criticalCoolant but a level of 3 for totalTankLevel.
        fillSingleValueResultDataObject("criticalCoolant", tank.criticalCoolant,
                                        static_cast<unsigned char>(3), result);
        fillSingleValueResultDataObject("totalTankLevel", tank.totalTankLevel,
                                        static_cast<unsigned char>(255), result);
        // The side levels are halved and the total is not: a raw 80 is shown as 40 on a side but
        // as 80 in the total.
        setHalfTankLevel(result, "leftTankLevel", tank.leftTankLevel);
        setHalfTankLevel(result, "rightTankLevel", tank.rightTankLevel);
        fillSingleValueResultDataObject("spareActive", tank.spareActive,
                                        static_cast<unsigned char>(3), result);
        fillSingleValueResultDataObject("tankRange", tank.tankRange,
                                        static_cast<unsigned short>(4095), result);
      });
}

CObjectWrapper CPBEVScriptablePlugin::GetEngineTemperature() {
  return readRecord<F::tEngineTemperatures>(
      KX_SCOPE(GetEngineTemperature), F::UPD_ID_EngineTemperatures,
      "Vor_FK_BEV GetEngineTemperature: EngineTemperatures attribute is invalid",
      [](CKXTraceScope const& trace, F::tEngineTemperatures const& temperatures,
         CObjectWrapper const& result) {
        // The two temperatures are judged independently, so a missing oil temperature still leaves
        // the engine temperature.
        setEngineTemperature(trace, result, "engineTemp", temperatures.engineTemp,
                             "Vor_FK_BEV GetEngineTemperature: EngineTemperature value is invalid",
                             "Vor_FK_BEV GetEngineTemperature: EngineTemperature value is %d");
        setEngineTemperature(
            trace, result, "engineOilTemp", temperatures.engineOilTemp,
            "Vor_FK_BEV GetEngineTemperature: EngineOilTemperature value is invalid",
            "Vor_FK_BEV GetEngineTemperature: EngineOilTemperature value is %d");
      });
}

// Reads a fresh record and fills its gaps from the values kept by onVehicleDynamicHistoryUpdate.
// The stored values help only with single fields: if the read itself fails, the result is null
// even when they are valid.
CObjectWrapper CPBEVScriptablePlugin::GetConsumptionHistory() {
  return readRecord<F::tVehicleDynamicHistory>(
      KX_SCOPE(GetConsumptionHistory), F::UPD_ID_VehicleDynamicHistory,
      "Vor_FK_BEV Value of VehicleDynamicHistory is invalid",
      [this](CKXTraceScope const&, F::tVehicleDynamicHistory const& history,
             CObjectWrapper const& result) {
        setConsumptionProperty(result, "consumption", history.consumption, mLastKnownConsumption,
                               mLastKnownConsumptionValid);
        // Has no last-known value to fall back on, so its marker 15 gives null at once; the
        // counter, stop and efficiency fields below work the same way.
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
      });
}

// The result is an object even if no sign can be read, because a failed sign only makes its own
// member null. The four reads run one after another, so their waiting times add up.
CObjectWrapper CPBEVScriptablePlugin::GetTrafficSigns() {
  CObjectWrapper result = createJSReturnObject();
  result["sign1"] = createTrafficSignObject(F::UPD_ID_TrafficSignInformation1);
  result["sign2"] = createTrafficSignObject(F::UPD_ID_TrafficSignInformation2);
  result["sign3"] = createTrafficSignObject(F::UPD_ID_TrafficSignInformation3);
  result["sign4"] = createTrafficSignObject(F::UPD_ID_TrafficSignInformation4);
  return result;
}

CObjectWrapper CPBEVScriptablePlugin::createTrafficSignObject(F::UpdateIdEnum updateId) {
  return readRecord<F::tTrafficSignInformation>(
      KX_SCOPE(createTrafficSignObject), updateId,
      "Vor_FK_BEV createTrafficSignObject: TrafficSignInformation is invalid.",
      [](CKXTraceScope const& trace, F::tTrafficSignInformation const& sign,
         CObjectWrapper const& result) {
        // Logs the raw fields before markers become null, so a sign with 63 in the trace has a
        // null type in the result.
        trace.sendFormattedMessage(
            "Vor_FK_BEV createTrafficSignObject: TrafficSignInformation=%u, "
            "TrafficSignPosition=%u, TrafficSignPositionVariable=%u, TrafficSignEnvironment=%u",
            sign.signInformation, sign.position, sign.positionVariable, sign.environment);
        fillSingleValueResultDataObject("type", sign.signInformation,
                                        static_cast<unsigned char>(63), result);
        fillSingleValueResultDataObject("position", sign.position, static_cast<unsigned char>(7),
                                        result);
        // The script names differ from the record's fields: positionVariable becomes installation
        // and environment becomes conditional.
        fillSingleValueResultDataObject("installation", sign.positionVariable,
                                        static_cast<unsigned char>(3), result);
        fillSingleValueResultDataObject("conditional", sign.environment,
                                        static_cast<unsigned char>(15), result);
      });
}

void CPBEVScriptablePlugin::onVehicleDynamicHistoryUpdate(F::tVehicleDynamicHistory const& history,
                                                          XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onVehicleDynamicHistoryUpdate));
  // Returns before anything is stored, so an update that is not valid as a whole leaves the
  // last-known values and their flags as they were. Only a marker inside a valid update can clear
  // a flag.
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_BEV VehicleDynamicHistory value is invalid");
    return;
  }
  // The three values are tracked separately: with 75, 1022 and 1021 in one update, the first is
  // stored, the second loses its flag, and the third keeps what it had.
  rememberConsumption(history.consumption, mLastKnownConsumption, mLastKnownConsumptionValid);
  rememberConsumption(history.consumptionAvg8, mLastKnownConsumptionAvg8,
                      mLastKnownConsumptionAvg8Valid);
  rememberConsumption(history.consumptionAvg16, mLastKnownConsumptionAvg16,
                      mLastKnownConsumptionAvg16Valid);
  // Prints the stored numbers after the update, even those flagged invalid. If the first update
  // brings 1021, the trace shows 1023 (invalid).
  trace.sendFormattedMessage(
      "Vor_FK_BEV VehicleDynamicHistory value is valid. mLastKnownConsumption=%u (%s), "
      "mLastKnownConsumptionAvg8=%u (%s), mLastKnownConsumptionAvg16=%u (%s)",
      mLastKnownConsumption, validityText(mLastKnownConsumptionValid), mLastKnownConsumptionAvg8,
      validityText(mLastKnownConsumptionAvg8Valid), mLastKnownConsumptionAvg16,
      validityText(mLastKnownConsumptionAvg16Valid));
}
