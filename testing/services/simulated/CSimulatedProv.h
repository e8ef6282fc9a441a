#pragma once

#include "interfaces/vehicle/DConnTRVProvDataModule.h"
#include "interfaces/vehicle/DConnTRVProvDataModuleValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The browser's configuration parameters as the provisioning plugin reads them.
TKXVector<DConnTRVProvisioningTypes::ConfigData> simulatedConfigParams();

// The provisioning data module after one successful provisioning: the browser's parameters,
// one portal access data set, both states 0. requestProvisioningControl sets the update state
// to controlUpdateState; steps on the two states take them on.
struct SProvScenario : SServiceScenario, DConnTRVProvDataModuleValues::SAttributes {
  SProvScenario() {
    portalAccessDataSets = listOf({listOf({DConnTRVProvisioningTypes::PortalAccessData(
        "portal", "driver", "https://portal.simulated")})});
    configParams = simulatedConfigParams();
    provisioningAttemptState = {DConnTRVProvisioningTypes::eAttemptResult(1),
                                "",
                                "2026-06-01T12:00:00Z",
                                "",
                                "",
                                "",
                                DConnTRVProvisioningTypes::eProvisioningDataState(1),
                                DConnTRVProvisioningTypes::eOTATrigger()};
  }
  unsigned int controlUpdateState = 1;
  // The status that ends a lookup answer.
  unsigned int foundStatus = 0;
  unsigned int notFoundStatus = 1;
};

class CSimulatedProv : public TSimulatedService<SProvScenario, CDConnTRVProvDataModuleXPBProxy> {
 public:
  explicit CSimulatedProv(char const* roleName);
  ~CSimulatedProv() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
