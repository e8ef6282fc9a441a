#pragma once

#include "interfaces/vehicle/DConnTRVFennick.h"
#include "testing/services/simulated/CSimulatedService.h"

// Vehicle data of a car driving at 50 km/h on a level road; raw values as the service sends
// them (the plugins convert them: speed raw / 10.0, outside temperature raw × 0.5 − 40...).
struct SFennickScenario : SServiceScenario {
  unsigned short speedIndicator = 500;  // 50.0 km/h
  unsigned char gear = 3;
  unsigned short longitudinalAccelerationMassCenter = 32500;  // 0.0
  unsigned short lateralAccelerationMassCenter = 32500;       // 0.0
  unsigned short gradientRoadway = 1280;                      // 0.0
  unsigned char carTypeBody = 1;
  DConnTRVFennick::tTyreValues tyrePressure{23, 23, 25, 25};     // bar × 10
  DConnTRVFennick::tTyreValues tyreTemperature{60, 60, 61, 61};  // 20 °C to 21 °C
  unsigned char pressureUnit = 1;                                // bar
  CKXString chassisNumber = "SIMULATED0000001";
  unsigned short engineSpeed = 8000;  // 2000 rpm
  unsigned short vehicleMass = 90;    // 1800 kg
  unsigned char handBrakeLight = 0;
  // 48.0° N, 11.0° E, 50 km/h heading east, 500 m, 2026-06-01 12:00:00.
  DConnTRVFennick::tGpsRawData gpsRawData{131235112, 572662306, 1389, 64, 50, 2026, 6, 1, 12, 0, 0};
  unsigned char directionMecca = 96;
  unsigned char insideTemperature = 126;   // 21.0 °C
  unsigned char outsideTemperature = 110;  // 15.0 °C
  DConnTRVFennick::tServiceInquiry serviceInquiry{0, 0xFFFF};
  DConnTRVFennick::tTankRange tankRange{0, 40, 80, 80, 0, 450};
  DConnTRVFennick::tShowTimeDate showTimeDate{1, 12, 0, 0, 1, 1, 6, 2026};
  unsigned char rseLockState = 0;
  DConnTRVFennick::tCurrentLanguagesHmi currentLanguagesHmi{1, 1};
  unsigned int kmlAppearance = 0;
  bool kmlViewEnabled = false;
  unsigned char kmlMapMode = 0;
  DConnTRVFennick::tSplitScreenState splitScreenState{false, 0, false};
  DConnTRVFennick::tEngineTemperatures engineTemperatures{138, 143};  // 90 °C, 95 °C
  unsigned short injectionVolume = 120;
  unsigned char clutch = 0;
  unsigned char batteryCharge = 80;
  DConnTRVFennick::tNetworkOperator networkOperator{"Simulated Net", "SIM"};
  unsigned char signalStrength = 20;  // 3 bars
  unsigned char registerState = 1;
  DConnTRVFennick::tVehicleDynamicHistory vehicleDynamicHistory{65, 1, 70, 72, 10, 0, 3};
  DConnTRVFennick::tTrafficSignInformation trafficSignInformation1{50, 1, 0, 0};
  DConnTRVFennick::tTrafficSignInformation trafficSignInformation2{};
  DConnTRVFennick::tTrafficSignInformation trafficSignInformation3{};
  DConnTRVFennick::tTrafficSignInformation trafficSignInformation4{};
  DConnTRVFennick::tLoggedAs loggedAs{true, "driver"};
  DConnTRVFennick::tNetworkApplicationState networkApplicationState{0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  TKXVector<unsigned char> availableTelematicServices = listOf<unsigned char>({1, 2, 3});
  unsigned char handBrake = 0;
  unsigned char parkingBrake = 0;
  TKXVector<unsigned char> availableTeleXServices = listOf<unsigned char>({1});
  bool mainAppsCanBeStarted = true;
  // The answer of the three high-sync connection requests.
  bool connectionSuccess = true;
};

class CSimulatedFennick : public TSimulatedService<SFennickScenario, CDConnTRVFennickXPBProxy> {
 public:
  explicit CSimulatedFennick(char const* roleName);
  ~CSimulatedFennick() override;

 protected:
  void writeAttribute(unsigned int attributeId, CXPBOStream& out) const override;
  bool applyStep(SStep const& step) override;
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
