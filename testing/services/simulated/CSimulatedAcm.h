#pragma once

#include "interfaces/vehicle/DConnTRVACMPlusPlus.h"
#include "interfaces/vehicle/DConnTRVACMPlusPlusValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// App codes 1 and 2 on the built-in telematics unit, device 1: code 1 with its connection up at
// the vehicle maker's cost (cost bearer 1), code 2 down at the customer's (2).
TKXVector<DConnTRVACMTypes::CGrantAccessStatus> simulatedGrants();
// Device 1 on "Simulated Net", 262/01 for SIM and network.
TKXVector<DConnTRVACMTypes::CConnectedDeviceList> simulatedDevices();

// The access control manager: every grant names a device of the device list. Requests are
// answered with the result fields below and change nothing.
struct SAcmScenario : SServiceScenario, DConnTRVACMPlusPlusValues::SAttributes {
  SAcmScenario() {
    grantAccessStatus = simulatedGrants();
    connectedDeviceList = simulatedDevices();
  }
  unsigned int grantAccessResult = 0;
  unsigned int releaseAccessStatus = 0;
  unsigned int openIncomingPortResult = 0;
  unsigned int closeIncomingPortResult = 0;
};

class CSimulatedAcm : public TSimulatedService<SAcmScenario, CDConnTRVACMPlusPlusXPBProxy> {
 public:
  explicit CSimulatedAcm(char const* roleName);
  ~CSimulatedAcm() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
