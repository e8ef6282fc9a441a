// The vehicle-side simulated services of testing/services/simulated in the simulated car, each
// under its interface's name.
#include "interfaces/vehicle/DMMQLMAuxiliaryInput.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedMusic.h"
#include "testing/services/simulated/CSimulatedPia.h"
#include "testing/services/simulated/CSimulatedStreaming.h"
#include "testing/services/simulated/CSimulatedTavik.h"
#include "testing/services/simulated/CSimulatedUsso.h"
#include "tools/pagehost/services/TSimulatedServiceAdapter.h"

namespace pagehost {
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

}  // namespace

// Each adapter is registered under its interface's SERVICE_NAME, the name by which a scenario
// service is found. The adapter resolves request, attribute and information names in that
// interface's toString table, so alias and name must come from the same interface.
PAGEHOST_SCENARIO_SERVICE(CFennick, DConnTRVFennick::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CMusic, DMMQLMAuxiliaryInput::SERVICE_NAME);
// Has its own service name and id table, apart from DMMQLMAuxiliaryInput in the line before, so
// state set on one adapter is not set on the other.
PAGEHOST_SCENARIO_SERVICE(CStreaming, DMMQLMAuxiliaryInputStreaming::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CUsso, SPUsso::SERVICE_NAME);
PAGEHOST_SCENARIO_SERVICE(CPia, DCARQLMPiaOnlineProfileControl::SERVICE_NAME);
// None of these six adapters overrides join, so none depends on another and their order has no
// meaning for links between them.
PAGEHOST_SCENARIO_SERVICE(CTavik, SPTavik::SERVICE_NAME);

}  // namespace pagehost
