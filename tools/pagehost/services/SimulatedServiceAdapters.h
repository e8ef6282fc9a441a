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

namespace pagehost {

using CFennick =
    TSimulatedServiceAdapter<CSimulatedFennick, DConnTRVFennick::UpdateIdEnum,
                             DConnTRVFennick::toString,
                             &DConnTRVFennickValues::writeInformation<CInformationReader>>;
using CMusic =
    TSimulatedServiceAdapter<CSimulatedMusic, DMMQLMAuxiliaryInput::UpdateIdEnum,
                             DMMQLMAuxiliaryInput::toString,
                             &DMMQLMAuxiliaryInputValues::writeInformation<CInformationReader>>;
using CStreaming = TSimulatedServiceAdapter<
    CSimulatedStreaming, DMMQLMAuxiliaryInputStreaming::UpdateIdEnum,
    DMMQLMAuxiliaryInputStreaming::toString,
    &DMMQLMAuxiliaryInputStreamingValues::writeInformation<CInformationReader>>;
using CUsso = TSimulatedServiceAdapter<CSimulatedUsso, SPUsso::UpdateIdEnum, SPUsso::toString,
                                       &SPUssoValues::writeInformation<CInformationReader>>;
using CPia = TSimulatedServiceAdapter<
    CSimulatedPia, DCARQLMPiaOnlineProfileControl::UpdateIdEnum,
    DCARQLMPiaOnlineProfileControl::toString,
    &DCARQLMPiaOnlineProfileControlValues::writeInformation<CInformationReader>>;
using CTavik = TSimulatedServiceAdapter<CSimulatedTavik, SPTavik::UpdateIdEnum, SPTavik::toString,
                                        &SPTavikValues::writeInformation<CInformationReader>>;
using CBrowserPlugin =
    TSimulatedServiceAdapter<CSimulatedBrowserPlugin, DSCPBrowserPlugin::UpdateIdEnum,
                             DSCPBrowserPlugin::toString,
                             &DSCPBrowserPluginValues::writeInformation<CInformationReader>>;
using CPluginController =
    TSimulatedServiceAdapter<CSimulatedBpcPluginController, BpcPluginContoller::UpdateIdEnum,
                             BpcPluginContoller::toString,
                             &BpcPluginContollerValues::writeInformation<CInformationReader>>;
using CPluginControls =
    TSimulatedServiceAdapter<CSimulatedPluginControls, BrowserPluginControls::UpdateIdEnum,
                             BrowserPluginControls::toString,
                             &BrowserPluginControlsValues::writeInformation<CInformationReader>>;
using CSearchSpeller =
    TSimulatedServiceAdapter<CSimulatedSearchSpeller, BpcSearchSpeller::UpdateIdEnum,
                             BpcSearchSpeller::toString,
                             &BpcSearchSpellerValues::writeInformation<CInformationReader>>;
using CSocialmedia =
    TSimulatedServiceAdapter<CSimulatedSocialmedia, BpcSocialmedia::UpdateIdEnum,
                             BpcSocialmedia::toString,
                             &BpcSocialmediaValues::writeInformation<CInformationReader>>;
using CPresCtrl =
    TSimulatedServiceAdapter<CSimulatedPresCtrl, SPMainBrowserPresCtrl::UpdateIdEnum,
                             SPMainBrowserPresCtrl::toString,
                             &SPMainBrowserPresCtrlValues::writeInformation<CInformationReader>>;
using CBrowser =
    TSimulatedServiceAdapter<CSimulatedBrowser, DSCPBrowser::UpdateIdEnum, DSCPBrowser::toString,
                             &DSCPBrowserValues::writeInformation<CInformationReader>>;

using CAcm =
    TSimulatedServiceAdapter<CSimulatedAcm, DConnTRVACMPlusPlus::UpdateIdEnum,
                             DConnTRVACMPlusPlus::toString,
                             &DConnTRVACMPlusPlusValues::writeInformation<CInformationReader>>;
using CCab =
    TSimulatedServiceAdapter<CSimulatedCab, DConnQLMCAB::UpdateIdEnum, DConnQLMCAB::toString,
                             &DConnQLMCABValues::writeInformation<CInformationReader>>;
using CDumm =
    TSimulatedServiceAdapter<CSimulatedDumm, DConnTRVDUMM::UpdateIdEnum, DConnTRVDUMM::toString,
                             &DConnTRVDUMMValues::writeInformation<CInformationReader>>;
using CProv =
    TSimulatedServiceAdapter<CSimulatedProv, DConnTRVProvDataModule::UpdateIdEnum,
                             DConnTRVProvDataModule::toString,
                             &DConnTRVProvDataModuleValues::writeInformation<CInformationReader>>;
// The app installation service runs its app downloads on the car's download manager.
class CRdc : public TSimulatedServiceAdapter<CSimulatedRdc, SPRdc::UpdateIdEnum, SPRdc::toString,
                                             &SPRdcValues::writeInformation<CInformationReader>> {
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
class CTeleApp
    : public TSimulatedServiceAdapter<CSimulatedTeleApp, DTeleAppCAB::UpdateIdEnum,
                                      DTeleAppCAB::toString,
                                      &DTeleAppCABValues::writeInformation<CInformationReader>> {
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

}  // namespace pagehost
