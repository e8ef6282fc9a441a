#pragma once

// The simulated services of testing/services/simulated, browser side and vehicle side, as the
// simulated car drives them: one adapter per interface.
#include "interfaces/vehicle/DMMQLMAuxiliaryInput.h"
#include "testing/services/simulated/CSimulatedAcm.h"
#include "testing/services/simulated/CSimulatedBpcPluginController.h"
#include "testing/services/simulated/CSimulatedBrowser.h"
#include "testing/services/simulated/CSimulatedBrowserPlugin.h"
#include "testing/services/simulated/CSimulatedCab.h"
#include "testing/services/simulated/CSimulatedDumm.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedMusic.h"
#include "testing/services/simulated/CSimulatedPia.h"
#include "testing/services/simulated/CSimulatedPluginControls.h"
#include "testing/services/simulated/CSimulatedPresCtrl.h"
#include "testing/services/simulated/CSimulatedProv.h"
#include "testing/services/simulated/CSimulatedRdc.h"
#include "testing/services/simulated/CSimulatedSearchSpeller.h"
#include "testing/services/simulated/CSimulatedSocialmedia.h"
#include "testing/services/simulated/CSimulatedStreaming.h"
#include "testing/services/simulated/CSimulatedTavik.h"
#include "testing/services/simulated/CSimulatedTeleApp.h"
#include "testing/services/simulated/CSimulatedUsso.h"
#include "tools/pagehost/services/TSimulatedServiceAdapter.h"

// How the tele-app answers one function, as a scenario gives it.
struct SScenarioFunction {
  SEfiAnswer answer;
  TKXVector<SFileTransferStep> transfer;
};

template <typename TVisit>
bool visitFields(SScenarioFunction& value, TVisit& visit) {
  return visit("result", value.answer.result) && visit("parameters", value.answer.parameters) &&
         visit("cabId", value.answer.cabId) && visit("transfer", value.transfer);
}

template <typename TVisit>
bool visitFields(SFileTransferStep& value, TVisit& visit) {
  return visit("status", value.status) && visit("processed", value.processed);
}

namespace PageHost {

// The adapter of a simulated service for its interface, from what the interface's generated
// code gives: its update ids, their names and its writeInformation (in InterfaceValues).
#define PAGEHOST_SIMULATED_ADAPTER(Service, Interface)                            \
  TSimulatedServiceAdapter<Service, Interface::UpdateIdEnum, Interface::toString, \
                           &Interface##Values::writeInformation<CInformationReader>>

using CFennick = PAGEHOST_SIMULATED_ADAPTER(CSimulatedFennick, DConnTRVFennick);
using CMusic = PAGEHOST_SIMULATED_ADAPTER(CSimulatedMusic, DMMQLMAuxiliaryInput);
using CStreaming = PAGEHOST_SIMULATED_ADAPTER(CSimulatedStreaming, DMMQLMAuxiliaryInputStreaming);
using CUsso = PAGEHOST_SIMULATED_ADAPTER(CSimulatedUsso, SPUsso);
using CPia = PAGEHOST_SIMULATED_ADAPTER(CSimulatedPia, DCARQLMPiaOnlineProfileControl);
using CTavik = PAGEHOST_SIMULATED_ADAPTER(CSimulatedTavik, SPTavik);
using CBrowserPlugin = PAGEHOST_SIMULATED_ADAPTER(CSimulatedBrowserPlugin, DSCPBrowserPlugin);
using CPluginController = PAGEHOST_SIMULATED_ADAPTER(CSimulatedBpcPluginController,
                                                     BpcPluginContoller);
using CPluginControls = PAGEHOST_SIMULATED_ADAPTER(CSimulatedPluginControls, BrowserPluginControls);
using CSearchSpeller = PAGEHOST_SIMULATED_ADAPTER(CSimulatedSearchSpeller, BpcSearchSpeller);
using CSocialmedia = PAGEHOST_SIMULATED_ADAPTER(CSimulatedSocialmedia, BpcSocialmedia);
using CPresCtrl = PAGEHOST_SIMULATED_ADAPTER(CSimulatedPresCtrl, SPMainBrowserPresCtrl);
using CBrowser = PAGEHOST_SIMULATED_ADAPTER(CSimulatedBrowser, DSCPBrowser);

using CAcm = PAGEHOST_SIMULATED_ADAPTER(CSimulatedAcm, DConnTRVACMPlusPlus);
using CCab = PAGEHOST_SIMULATED_ADAPTER(CSimulatedCab, DConnQLMCAB);
using CDumm = PAGEHOST_SIMULATED_ADAPTER(CSimulatedDumm, DConnTRVDUMM);
using CProv = PAGEHOST_SIMULATED_ADAPTER(CSimulatedProv, DConnTRVProvDataModule);
// The app installation service runs its app downloads on the car's download manager.
class CRdc : public PAGEHOST_SIMULATED_ADAPTER(CSimulatedRdc, SPRdc) {
 public:
  void join(ScenarioServiceMap const& services) override {
    auto const found = services.find(DConnTRVDUMM::SERVICE_NAME);
    CDumm* const downloadManager =
        found == services.end() ? nullptr : dynamic_cast<CDumm*>(found->second.get());
    if (downloadManager != nullptr) service().setDownloadManager(&downloadManager->service());
  }
};
// The tele-app answers each function as the scenario says: {"result": 1, "parameters":
// "Range=120", "cabId": 0}; a "FileDownload" may add its "transfer": [{"status": 1,
// "processed": 50000}, ...], the reports of the download.
class CTeleApp : public PAGEHOST_SIMULATED_ADAPTER(CSimulatedTeleApp, DTeleAppCAB) {
 public:
  // File downloads report their progress on the car's connected-apps backend.
  void join(ScenarioServiceMap const& services) override {
    auto const found = services.find(DConnQLMCAB::SERVICE_NAME);
    CCab* const backend =
        found == services.end() ? nullptr : dynamic_cast<CCab*>(found->second.get());
    if (backend != nullptr) service().setConnectedAppsBackend(&backend->service());
  }
  bool setFunction(std::string const& name, CJsonValue const& value, std::string& error) override {
    SScenarioFunction function;
    CScenarioValueReader reader;
    if (!reader.read(value, function)) {
      error = "function \"" + name + "\": " + reader.error();
      return false;
    }
    if (!function.transfer.empty() && name != "FileDownload") {
      error = "function \"" + name + "\": only a FileDownload has a \"transfer\"";
      return false;
    }
    STeleAppScenario scenario = service().getScenario();
    scenario.functions[name] = function.answer;
    if (name == "FileDownload") {
      scenario.downloadTransfer.assign(function.transfer.begin(), function.transfer.end());
    }
    scenario.steps.clear();
    service().setScenario(scenario);
    return true;
  }
};

}  // namespace PageHost
