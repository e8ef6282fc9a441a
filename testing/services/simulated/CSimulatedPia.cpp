/*
 * Answers profile requests from the header, profile and error kept in the scenario. A stored
 * profile is what later get requests return. Starting an upload or download writes no response; it
 * only sets the state attribute and lists it in `changed`.
 */
#include "testing/services/simulated/CSimulatedPia.h"

#include "interfaces/vehicle/DCARQLMPiaOnlineProfileControlServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = DCARQLMPiaOnlineProfileControlServiceCodec;
using namespace DCARQLMPiaOnlineProfileControl;

namespace {

unsigned int const kRunning = 1;

}  // namespace

CSimulatedPia::CSimulatedPia(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedPia::~CSimulatedPia() {
  // Runs before the derived part of the object is gone, while answer() can still be reached
  // through a virtual call.
  down();
}

void CSimulatedPia::answer(CReceivedRequest const& request, CXPBOStream& out,
                           std::vector<unsigned int>& changed) {
  switch (request.methodId) {
    case UPD_ID_requestPIAGetHeader:
      Codec::writeResponsePIAGetHeader(out, mScenario.header, mScenario.error);
      return;
    case UPD_ID_requestPIAGetProfile:
      Codec::writeResponsePIAGetProfile(out, mScenario.profile, mScenario.error);
      return;
    case UPD_ID_requestPIASetProfile: {
      CXPBIStream in;
      request.open(in);
      CKXString profile;
      Codec::readRequestPIASetProfile(in, profile);
      // The profile is replaced only by a request that was read without error and while the
      // scenario reports none; otherwise the previous profile stays.
      if (in.isGood() && mScenario.error == 0) mScenario.profile = profile;
      Codec::writeResponsePIASetProfile(out, mScenario.error);
      return;
    }
    case UPD_ID_requestPIAImportProfile:
      Codec::writeResponsePIAImportProfile(out, mScenario.error);
      return;
    case UPD_ID_requestPIAStartUploadProfile:
      mScenario.piaUploadProfileState = static_cast<PIAUploadState>(kRunning);
      changed.push_back(UPD_ID_PIAUploadProfileState);
      return;
    case UPD_ID_requestPIAStartDownloadProfile:
      mScenario.piaDownloadProfileState = static_cast<PIADownloadState>(kRunning);
      changed.push_back(UPD_ID_PIADownloadProfileState);
      return;
    default:
      return;
  }
}
