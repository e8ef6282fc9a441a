/*
 * Answers every request with one bool, the scenario's connectionSuccess, whatever its method id or
 * payload, and reports no changed attribute, so requests leave the vehicle data as it is.
 */
#include "testing/services/simulated/CSimulatedFennick.h"

#include "interfaces/vehicle/DConnTRVFennickServiceCodec.h"

namespace Codec = DConnTRVFennickServiceCodec;

CSimulatedFennick::CSimulatedFennick(char const* roleName)
    : TSimulatedService(DConnTRVFennick::SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedFennick::~CSimulatedFennick() {
  down();
}

// Each connection request gets the scenario's success flag.
void CSimulatedFennick::answer(CReceivedRequest const&, CXPBOStream& out,
                               std::vector<unsigned int>&) {
  Codec::writeResponseBuildHighSyncConnection(out, mScenario.connectionSuccess);
}
