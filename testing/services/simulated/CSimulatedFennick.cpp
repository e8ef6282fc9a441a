#include "testing/services/simulated/CSimulatedFennick.h"

#include "interfaces/vehicle/DConnTRVFennickServiceCodec.h"

namespace Codec = DConnTRVFennickServiceCodec;

CSimulatedFennick::CSimulatedFennick(char const* roleName)
    : TSimulatedService(DConnTRVFennick::SERVICE_NAME, roleName, 3, 45, &Codec::answerTo) {}

CSimulatedFennick::~CSimulatedFennick() {
  down();
}

void CSimulatedFennick::writeAttribute(unsigned int attributeId, CXPBOStream& out) const {
  switch (attributeId) {
    case DConnTRVFennick::UPD_ID_SpeedIndicator:
      Codec::writeAttributeSpeedIndicator(out, mScenario.speedIndicator);
      return;
    case DConnTRVFennick::UPD_ID_Gear:
      Codec::writeAttributeGear(out, mScenario.gear);
      return;
    case DConnTRVFennick::UPD_ID_LongitudinalAccelerationMassCenter:
      Codec::writeAttributeLongitudinalAccelerationMassCenter(
          out, mScenario.longitudinalAccelerationMassCenter);
      return;
    case DConnTRVFennick::UPD_ID_LateralAccelerationMassCenter:
      Codec::writeAttributeLateralAccelerationMassCenter(out,
                                                         mScenario.lateralAccelerationMassCenter);
      return;
    case DConnTRVFennick::UPD_ID_GradientRoadway:
      Codec::writeAttributeGradientRoadway(out, mScenario.gradientRoadway);
      return;
    case DConnTRVFennick::UPD_ID_CarTypeBody:
      Codec::writeAttributeCarTypeBody(out, mScenario.carTypeBody);
      return;
    case DConnTRVFennick::UPD_ID_TyrePressure:
      Codec::writeAttributeTyrePressure(out, mScenario.tyrePressure);
      return;
    case DConnTRVFennick::UPD_ID_TyreTemperature:
      Codec::writeAttributeTyreTemperature(out, mScenario.tyreTemperature);
      return;
    case DConnTRVFennick::UPD_ID_PressureUnit:
      Codec::writeAttributePressureUnit(out, mScenario.pressureUnit);
      return;
    case DConnTRVFennick::UPD_ID_ChassisNumber:
      Codec::writeAttributeChassisNumber(out, mScenario.chassisNumber);
      return;
    case DConnTRVFennick::UPD_ID_EngineSpeed:
      Codec::writeAttributeEngineSpeed(out, mScenario.engineSpeed);
      return;
    case DConnTRVFennick::UPD_ID_VehicleMass:
      Codec::writeAttributeVehicleMass(out, mScenario.vehicleMass);
      return;
    case DConnTRVFennick::UPD_ID_HandBrakeLight:
      Codec::writeAttributeHandBrakeLight(out, mScenario.handBrakeLight);
      return;
    case DConnTRVFennick::UPD_ID_GpsRawData:
      Codec::writeAttributeGpsRawData(out, mScenario.gpsRawData);
      return;
    case DConnTRVFennick::UPD_ID_DirectionMecca:
      Codec::writeAttributeDirectionMecca(out, mScenario.directionMecca);
      return;
    case DConnTRVFennick::UPD_ID_InsideTemperature:
      Codec::writeAttributeInsideTemperature(out, mScenario.insideTemperature);
      return;
    case DConnTRVFennick::UPD_ID_OutsideTemperature:
      Codec::writeAttributeOutsideTemperature(out, mScenario.outsideTemperature);
      return;
    case DConnTRVFennick::UPD_ID_serviceInquiry:
      Codec::writeAttributeServiceInquiry(out, mScenario.serviceInquiry);
      return;
    case DConnTRVFennick::UPD_ID_TankRange:
      Codec::writeAttributeTankRange(out, mScenario.tankRange);
      return;
    case DConnTRVFennick::UPD_ID_ShowTimeDate:
      Codec::writeAttributeShowTimeDate(out, mScenario.showTimeDate);
      return;
    case DConnTRVFennick::UPD_ID_RseLockState:
      Codec::writeAttributeRseLockState(out, mScenario.rseLockState);
      return;
    case DConnTRVFennick::UPD_ID_CurrentLanguagesHmi:
      Codec::writeAttributeCurrentLanguagesHmi(out, mScenario.currentLanguagesHmi);
      return;
    case DConnTRVFennick::UPD_ID_KmlAppearance:
      Codec::writeAttributeKmlAppearance(out, mScenario.kmlAppearance);
      return;
    case DConnTRVFennick::UPD_ID_KmlViewEnabled:
      Codec::writeAttributeKmlViewEnabled(out, mScenario.kmlViewEnabled);
      return;
    case DConnTRVFennick::UPD_ID_KmlMapMode:
      Codec::writeAttributeKmlMapMode(out, mScenario.kmlMapMode);
      return;
    case DConnTRVFennick::UPD_ID_SplitScreenState:
      Codec::writeAttributeSplitScreenState(out, mScenario.splitScreenState);
      return;
    case DConnTRVFennick::UPD_ID_EngineTemperatures:
      Codec::writeAttributeEngineTemperatures(out, mScenario.engineTemperatures);
      return;
    case DConnTRVFennick::UPD_ID_InjectionVolume:
      Codec::writeAttributeInjectionVolume(out, mScenario.injectionVolume);
      return;
    case DConnTRVFennick::UPD_ID_Clutch:
      Codec::writeAttributeClutch(out, mScenario.clutch);
      return;
    case DConnTRVFennick::UPD_ID_BatteryCharge:
      Codec::writeAttributeBatteryCharge(out, mScenario.batteryCharge);
      return;
    case DConnTRVFennick::UPD_ID_NetworkOperator:
      Codec::writeAttributeNetworkOperator(out, mScenario.networkOperator);
      return;
    case DConnTRVFennick::UPD_ID_SignalStrength:
      Codec::writeAttributeSignalStrength(out, mScenario.signalStrength);
      return;
    case DConnTRVFennick::UPD_ID_RegisterState:
      Codec::writeAttributeRegisterState(out, mScenario.registerState);
      return;
    case DConnTRVFennick::UPD_ID_VehicleDynamicHistory:
      Codec::writeAttributeVehicleDynamicHistory(out, mScenario.vehicleDynamicHistory);
      return;
    case DConnTRVFennick::UPD_ID_TrafficSignInformation1:
      Codec::writeAttributeTrafficSignInformation1(out, mScenario.trafficSignInformation1);
      return;
    case DConnTRVFennick::UPD_ID_TrafficSignInformation2:
      Codec::writeAttributeTrafficSignInformation2(out, mScenario.trafficSignInformation2);
      return;
    case DConnTRVFennick::UPD_ID_TrafficSignInformation3:
      Codec::writeAttributeTrafficSignInformation3(out, mScenario.trafficSignInformation3);
      return;
    case DConnTRVFennick::UPD_ID_TrafficSignInformation4:
      Codec::writeAttributeTrafficSignInformation4(out, mScenario.trafficSignInformation4);
      return;
    case DConnTRVFennick::UPD_ID_LoggedAs:
      Codec::writeAttributeLoggedAs(out, mScenario.loggedAs);
      return;
    case DConnTRVFennick::UPD_ID_NetworkApplicationState:
      Codec::writeAttributeNetworkApplicationState(out, mScenario.networkApplicationState);
      return;
    case DConnTRVFennick::UPD_ID_AvailableTelematicServices:
      Codec::writeAttributeAvailableTelematicServices(out, mScenario.availableTelematicServices);
      return;
    case DConnTRVFennick::UPD_ID_HandBrake:
      Codec::writeAttributeHandBrake(out, mScenario.handBrake);
      return;
    case DConnTRVFennick::UPD_ID_ParkingBrake:
      Codec::writeAttributeParkingBrake(out, mScenario.parkingBrake);
      return;
    case DConnTRVFennick::UPD_ID_AvailableTeleXServices:
      Codec::writeAttributeAvailableTeleXServices(out, mScenario.availableTeleXServices);
      return;
    case DConnTRVFennick::UPD_ID_MainAppsCanBeStarted:
      Codec::writeAttributeMainAppsCanBeStarted(out, mScenario.mainAppsCanBeStarted);
      return;
    default:
      return;
  }
}

bool CSimulatedFennick::applyStep(SStep const& step) {
  switch (step.attributeId) {
    case DConnTRVFennick::UPD_ID_SpeedIndicator:
      mScenario.speedIndicator = static_cast<unsigned short>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_Gear:
      mScenario.gear = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_LongitudinalAccelerationMassCenter:
      mScenario.longitudinalAccelerationMassCenter = static_cast<unsigned short>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_LateralAccelerationMassCenter:
      mScenario.lateralAccelerationMassCenter = static_cast<unsigned short>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_GradientRoadway:
      mScenario.gradientRoadway = static_cast<unsigned short>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_CarTypeBody:
      mScenario.carTypeBody = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_PressureUnit:
      mScenario.pressureUnit = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_EngineSpeed:
      mScenario.engineSpeed = static_cast<unsigned short>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_VehicleMass:
      mScenario.vehicleMass = static_cast<unsigned short>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_HandBrakeLight:
      mScenario.handBrakeLight = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_DirectionMecca:
      mScenario.directionMecca = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_InsideTemperature:
      mScenario.insideTemperature = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_OutsideTemperature:
      mScenario.outsideTemperature = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_RseLockState:
      mScenario.rseLockState = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_KmlAppearance:
      mScenario.kmlAppearance = static_cast<unsigned int>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_KmlViewEnabled:
      mScenario.kmlViewEnabled = step.value != 0;
      return true;
    case DConnTRVFennick::UPD_ID_KmlMapMode:
      mScenario.kmlMapMode = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_InjectionVolume:
      mScenario.injectionVolume = static_cast<unsigned short>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_Clutch:
      mScenario.clutch = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_BatteryCharge:
      mScenario.batteryCharge = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_SignalStrength:
      mScenario.signalStrength = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_RegisterState:
      mScenario.registerState = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_HandBrake:
      mScenario.handBrake = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_ParkingBrake:
      mScenario.parkingBrake = static_cast<unsigned char>(step.value);
      return true;
    case DConnTRVFennick::UPD_ID_MainAppsCanBeStarted:
      mScenario.mainAppsCanBeStarted = step.value != 0;
      return true;
    default:
      return false;
  }
}

// Each connection request gets the scenario's success flag.
void CSimulatedFennick::answer(CReceivedRequest const&, CXPBOStream& out,
                               std::vector<unsigned int>&) {
  Codec::writeResponseBuildHighSyncConnection(out, mScenario.connectionSuccess);
}
