// The simulated services of testing/services/simulated, browser side and vehicle side, in the
// simulated car, each under its interface's name.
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

namespace PageHost {
namespace {

using CFennick = TSimulatedServiceAdapter<CSimulatedFennick, DConnTRVFennick::UpdateIdEnum,
                                          DConnTRVFennick::toString>;
using CMusic = TSimulatedServiceAdapter<CSimulatedMusic, DMMQLMAuxiliaryInput::UpdateIdEnum,
                                        DMMQLMAuxiliaryInput::toString>;
using CStreaming =
    TSimulatedServiceAdapter<CSimulatedStreaming, DMMQLMAuxiliaryInputStreaming::UpdateIdEnum,
                             DMMQLMAuxiliaryInputStreaming::toString>;
using CUsso = TSimulatedServiceAdapter<CSimulatedUsso, SPUsso::UpdateIdEnum, SPUsso::toString>;
using CPia = TSimulatedServiceAdapter<CSimulatedPia, DCARQLMPiaOnlineProfileControl::UpdateIdEnum,
                                      DCARQLMPiaOnlineProfileControl::toString>;
using CTavik = TSimulatedServiceAdapter<CSimulatedTavik, SPTavik::UpdateIdEnum, SPTavik::toString>;
using CBrowserPlugin =
    TSimulatedServiceAdapter<CSimulatedBrowserPlugin, DSCPBrowserPlugin::UpdateIdEnum,
                             DSCPBrowserPlugin::toString>;
using CPluginController =
    TSimulatedServiceAdapter<CSimulatedBpcPluginController, BpcPluginContoller::UpdateIdEnum,
                             BpcPluginContoller::toString>;
using CPluginControls =
    TSimulatedServiceAdapter<CSimulatedPluginControls, BrowserPluginControls::UpdateIdEnum,
                             BrowserPluginControls::toString>;
using CSearchSpeller =
    TSimulatedServiceAdapter<CSimulatedSearchSpeller, BpcSearchSpeller::UpdateIdEnum,
                             BpcSearchSpeller::toString>;
using CSocialmedia = TSimulatedServiceAdapter<CSimulatedSocialmedia, BpcSocialmedia::UpdateIdEnum,
                                              BpcSocialmedia::toString>;
using CPresCtrl = TSimulatedServiceAdapter<CSimulatedPresCtrl, SPMainBrowserPresCtrl::UpdateIdEnum,
                                           SPMainBrowserPresCtrl::toString>;
using CBrowser =
    TSimulatedServiceAdapter<CSimulatedBrowser, DSCPBrowser::UpdateIdEnum, DSCPBrowser::toString>;

using CAcm = TSimulatedServiceAdapter<CSimulatedAcm, DConnTRVACMPlusPlus::UpdateIdEnum,
                                      DConnTRVACMPlusPlus::toString>;
using CCab =
    TSimulatedServiceAdapter<CSimulatedCab, DConnQLMCAB::UpdateIdEnum, DConnQLMCAB::toString>;
using CDumm =
    TSimulatedServiceAdapter<CSimulatedDumm, DConnTRVDUMM::UpdateIdEnum, DConnTRVDUMM::toString>;
using CProv = TSimulatedServiceAdapter<CSimulatedProv, DConnTRVProvDataModule::UpdateIdEnum,
                                       DConnTRVProvDataModule::toString>;
// The app installation service runs its app downloads on the car's download manager.
class CRdc : public TSimulatedServiceAdapter<CSimulatedRdc, SPRdc::UpdateIdEnum, SPRdc::toString> {
 public:
  // Links two adapters of the same simulated car by looking the other one up by name. The CDumm
  // adapter must already be in `services` when this runs, because the lookup is made once per call
  // and not repeated later.
  void join(ScenarioServiceMap const& services) override {
    // The key is the same SERVICE_NAME constant that CDumm is registered with below; changing only
    // one of the two would leave the lookup without a result.
    auto const found = services.find(DConnTRVDUMM::SERVICE_NAME);
    // The result is null both when the name is absent and when the object under it is not a CDumm,
    // for example another implementation registered for that interface. The map's pointer keeps
    // ownership; only a plain pointer is taken here.
    CDumm* const downloadManager =
        found == services.end() ? nullptr : dynamic_cast<CDumm*>(found->second.get());
    // Without a download manager the setter is not called and join reports nothing. The address
    // passed is that of the service inside the CDumm adapter, so it is valid only while that
    // adapter lives.
    if (downloadManager != nullptr) service().setDownloadManager(&downloadManager->service());
  }
};
using CTeleApp =
    TSimulatedServiceAdapter<CSimulatedTeleApp, DTeleAppCAB::UpdateIdEnum, DTeleAppCAB::toString>;

}  // namespace

// Each line from here on pairs an adapter with its interface's own SERVICE_NAME, so the name is
// not typed a second time. A new service needs both an alias above and a line here. The adapter's
// constructor takes no arguments, because it gets its role from the simulated service's
// libraryRole().
PAGEHOST_SCENARIO_SERVICE(CFennick, DConnTRVFennick::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CMusic, DMMQLMAuxiliaryInput::SERVICE_NAME);
// A separate interface from DMMQLMAuxiliaryInput, with its own service name, update ids and
// simulated service, so the two are driven independently by a scenario.
PAGEHOST_SCENARIO_SERVICE(CStreaming, DMMQLMAuxiliaryInputStreaming::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CUsso, SPUsso::SERVICE_NAME);
// Scenario names are resolved through the toString given in the alias: the adapter puts "UPD_ID_"
// before the name and tries ids upward from a base, 0 for requests and 0xC0000000 for attributes.
// The third attribute in a table therefore has the id 0xC0000002.
PAGEHOST_SCENARIO_SERVICE(CPia, DCARQLMPiaOnlineProfileControl::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CTavik, SPTavik::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CBrowserPlugin, DSCPBrowserPlugin::SERVICE_NAME);
// The alias and this line must name the same interface; otherwise the service would appear under
// one interface's name while its ids were resolved in another's table.
PAGEHOST_SCENARIO_SERVICE(CPluginController, BpcPluginContoller::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CPluginControls, BrowserPluginControls::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CSearchSpeller, BpcSearchSpeller::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CSocialmedia, BpcSocialmedia::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CPresCtrl, SPMainBrowserPresCtrl::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CBrowser, DSCPBrowser::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CAcm, DConnTRVACMPlusPlus::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CCab, DConnQLMCAB::SERVICE_NAME);
// CRdc::join finds this adapter by this name and casts it to this very type, so registering a
// different class here would leave CRdc without its download manager.
PAGEHOST_SCENARIO_SERVICE(CDumm, DConnTRVDUMM::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CProv, DConnTRVProvDataModule::SERVICE_NAME);
// The one adapter in this list with a join of its own. Its place after CDumm is not what connects
// them: join searches the finished map by name.
PAGEHOST_SCENARIO_SERVICE(CRdc, SPRdc::SERVICE_NAME);
// This is the plain adapter, so it overrides neither join nor setFunction and adds no link to
// another service.
PAGEHOST_SCENARIO_SERVICE(CTeleApp, DTeleAppCAB::SERVICE_NAME);

}  // namespace PageHost
