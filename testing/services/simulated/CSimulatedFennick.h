#pragma once

#include "interfaces/vehicle/DConnTRVFennick.h"
#include "interfaces/vehicle/DConnTRVFennickValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// Vehicle data of a car driving at 50 km/h on a level road; raw values as the service sends
// them (the plugins convert them: speed raw / 10.0, outside temperature raw × 0.5 − 40...).
struct SFennickScenario : SServiceScenario, DConnTRVFennickValues::SAttributes {
  SFennickScenario() {
    speedIndicator = 500;  // 50.0 km/h
    gear = 3;
    longitudinalAccelerationMassCenter = 32500;  // 0.0
    lateralAccelerationMassCenter = 32500;       // 0.0
    gradientRoadway = 1280;                      // 0.0
    carTypeBody = 1;
    tyrePressure = {23, 23, 25, 25};     // bar × 10
    tyreTemperature = {60, 60, 61, 61};  // 20 °C to 21 °C
    pressureUnit = 1;                    // bar
    chassisNumber = "SIMULATED0000001";
    engineSpeed = 8000;  // 2000 rpm
    vehicleMass = 90;    // 1800 kg
    handBrakeLight = 0;
    // 48.0° N, 11.0° E, 50 km/h heading east, 500 m, 2026-06-01 12:00:00.
    gpsRawData = {131235112, 572662306, 1389, 64, 50, 2026, 6, 1, 12, 0, 0};
    directionMecca = 96;
    insideTemperature = 126;   // 21.0 °C
    outsideTemperature = 110;  // 15.0 °C
    serviceInquiry = {0, 0xFFFF};
    tankRange = {0, 40, 80, 80, 0, 450};
    showTimeDate = {1, 12, 0, 0, 1, 1, 6, 2026};
    rseLockState = 0;
    currentLanguagesHmi = {1, 1};
    kmlAppearance = 0;
    kmlViewEnabled = false;
    kmlMapMode = 0;
    splitScreenState = {false, 0, false};
    engineTemperatures = {138, 143};  // 90 °C, 95 °C
    injectionVolume = 120;
    clutch = 0;
    batteryCharge = 80;
    networkOperator = {"Simulated Net", "SIM"};
    signalStrength = 20;  // 3 bars
    registerState = 1;
    vehicleDynamicHistory = {65, 1, 70, 72, 10, 0, 3};
    trafficSignInformation1 = {50, 1, 0, 0};
    loggedAs = {true, "driver"};
    networkApplicationState = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    availableTelematicServices = listOf<unsigned char>({1, 2, 3});
    handBrake = 0;
    parkingBrake = 0;
    availableTeleXServices = listOf<unsigned char>({1});
    mainAppsCanBeStarted = true;
  }
  // The answer of the three high-sync connection requests.
  bool connectionSuccess = true;
};

class CSimulatedFennick : public TSimulatedService<SFennickScenario, CDConnTRVFennickXPBProxy> {
 public:
  explicit CSimulatedFennick(char const* roleName);
  ~CSimulatedFennick() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
