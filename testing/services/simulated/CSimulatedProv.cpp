/*
 * Answers provisioning requests from a list of name and value pairs in the scenario. The outcome
 * of a lookup is told by the status next to the value, and both status codes come from the
 * scenario. The control request has no response and shows only as a changed update state.
 */
#include "testing/services/simulated/CSimulatedProv.h"

#include "interfaces/vehicle/DConnTRVProvDataModuleServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = DConnTRVProvDataModuleServiceCodec;
using namespace DConnTRVProvDataModule;
using namespace DConnTRVProvisioningTypes;

// Numbers are given as text too, since each value is sent as a string.
TKXVector<ConfigData> simulatedConfigParams() {
  return listOf(
      {ConfigData("browser_applist_url", "https://apps.simulated/applist"),
       ConfigData("browser_mainapp_url", "https://apps.simulated/main"),
       ConfigData("browser_mainapp_config", "{}"), ConfigData("browser_mainapp_defretry", "3"),
       ConfigData("browser_mainapp_defretry_timeout", "30"),
       ConfigData("browser_speedlock_type", "1"), ConfigData("browser_speedlock_vmax", "5")});
}

CSimulatedProv::CSimulatedProv(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedProv::~CSimulatedProv() {
  down();
}

void CSimulatedProv::answer(CReceivedRequest const& request, CXPBOStream& out,
                            std::vector<unsigned int>& changed) {
  CXPBIStream in;
  request.open(in);
  eParameterStatus const found = static_cast<eParameterStatus>(mScenario.foundStatus);
  eParameterStatus const notFound = static_cast<eParameterStatus>(mScenario.notFoundStatus);
  switch (request.methodId) {
    case UPD_ID_requestConfigEntry: {
      CKXString name;
      Codec::readRequestConfigEntry(in, name);
      for (ConfigData const& parameter : mScenario.configParams) {
        // The first entry with the name wins, so a later duplicate has no effect.
        if (parameter.name == name) {
          Codec::writeResponseConfigEntry(out, parameter.value, found);
          return;
        }
      }
      Codec::writeResponseConfigEntry(out, "", notFound);
      return;
    }
    case UPD_ID_requestNetAccessEntryAll:
    case UPD_ID_requestPortalAccessEntryAll:
      // Both requests share one writer and get an empty table, yet with the found status, unlike a
      // single entry that is missing.
      Codec::writeResponseNetAccessEntryAll(out, AllValuesPerKey(), found);
      return;
    case UPD_ID_requestProvisioningControl:
      // The state jumps straight to the one the scenario prescribes; the request's own values are
      // not read.
      mScenario.provisioningUpdateState =
          static_cast<eProvisioningUpdateState>(mScenario.controlUpdateState);
      changed.push_back(UPD_ID_ProvisioningUpdateState);
      return;
    default:
      // The single entries: none is known. The diagnosis requests have no answer.
      Codec::writeResponseVpEntry(out, "", notFound);
      return;
  }
}
