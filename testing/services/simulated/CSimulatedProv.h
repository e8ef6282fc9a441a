#pragma once

#include "interfaces/vehicle/DConnTRVProvDataModule.h"
#include "testing/services/simulated/CSimulatedService.h"

// The browser's configuration parameters as the provisioning plugin reads them.
TKXVector<DConnTRVProvisioningTypes::ConfigData> simulatedConfigParams();

// The provisioning data module after one successful provisioning: the browser's parameters,
// one portal access data set, both states 0. requestProvisioningControl sets the update state
// to controlUpdateState; steps on the two states take them on.
struct SProvScenario : SServiceScenario {
  DConnTRVProvisioningTypes::eProvisioningUpdateState provisioningUpdateState{};
  DConnTRVProvisioningTypes::eProvisioningDataState provisioningDataState{};
  DConnTRVProvisioningTypes::ACL acl;
  DConnTRVProvisioningTypes::MultPortalAccessDataSets portalAccessDataSets =
      listOf({listOf({DConnTRVProvisioningTypes::PortalAccessData("portal", "driver",
                                                                  "https://portal.simulated")})});
  DConnTRVProvisioningTypes::MultAccessDataSets accessDataSets;
  DConnTRVProvisioningTypes::PortalAccessDataList vp;
  DConnTRVProvisioningTypes::ConfigDataList configParams = simulatedConfigParams();
  DConnTRVProvisioningTypes::ProvHeader mbProvVersionDAS;
  DConnTRVProvisioningTypes::ProvHeader mbProvVersionOTA;
  DConnTRVProvisioningTypes::ProxyIDs proxyIDs;
  DConnTRVProvisioningTypes::TopURLs topURLs;
  DConnTRVProvisioningTypes::TProvisioningAttempt provisioningAttemptState{
      DConnTRVProvisioningTypes::eAttemptResult(1),
      "",
      "2026-06-01T12:00:00Z",
      "",
      "",
      "",
      DConnTRVProvisioningTypes::eProvisioningDataState(1),
      DConnTRVProvisioningTypes::eOTATrigger()};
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
  void writeAttribute(unsigned int attributeId, CXPBOStream& out) const override;
  bool applyStep(SStep const& step) override;
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
