/*
 * Gives every request the scenario's `executed` flag as its answer, without reading the request or
 * changing an attribute; triggers change through steps or a new scenario.
 */
#include "testing/services/simulated/CSimulatedTavik.h"

#include "interfaces/vehicle/SPTavikServiceCodec.h"

namespace Codec = SPTavikServiceCodec;
using namespace SPTavik;

CSimulatedTavik::CSimulatedTavik(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedTavik::~CSimulatedTavik() {
  down();
}

void CSimulatedTavik::answer(CReceivedRequest const&, CXPBOStream& out,
                             std::vector<unsigned int>&) {
  Codec::writeResponseExecuteBinaryMessage(out, mScenario.executed);
}
