/*
 * Writes the response payloads of a simulated service. answer() picks the codec writer by method
 * id and gives it the result number held in mScenario, so the scenario decides the outcome of a
 * request. Two free functions build fixed lists of access grants and connected devices around the
 * same device value, so the lists agree with each other.
 */
#include "testing/services/simulated/CSimulatedAcm.h"

#include "interfaces/vehicle/DConnTRVACMPlusPlusServiceCodec.h"

namespace Codec = DConnTRVACMPlusPlusServiceCodec;
using namespace DConnTRVACMPlusPlus;
using namespace DConnTRVACMTypes;
namespace Common = DConnTRVDataComCommonTypes;

namespace {

Common::eDevice const kTelematicsUnit = static_cast<Common::eDevice>(1);

CGrantAccessStatus grant(unsigned char appCode, unsigned int costBearer,
                         unsigned int accessStateData) {
  CGrantAccessStatus status;
  status.appCode = appCode;
  status.accessStateData = static_cast<eAccessStateData>(accessStateData);
  status.costBearers = listOf({static_cast<eCostBearer>(costBearer)});
  status.connectedDevice = kTelematicsUnit;
  return status;
}

}  // namespace

TKXVector<CGrantAccessStatus> simulatedGrants() {
  // The arguments are app code, cost bearer and access state: app code 2 gets bearer 2 with state
  // 0.
  return listOf({grant(1, 1, 1), grant(2, 2, 0)});
}

TKXVector<CConnectedDeviceList> simulatedDevices() {
  CConnectedDeviceList device;
  device.device = kTelematicsUnit;
  device.field2 = "TCB";
  device.costBearer = static_cast<eCostBearer>(1);
  device.deviceState = static_cast<eConnectedDeviceState>(2);
  device.deviceNetwork = static_cast<eConnectedDeviceNetwork>(1);
  device.operatorName = "Simulated Net";
  // Kept as text, so a code such as "01" does not lose its leading zero.
  device.smcc = "262";
  device.smnc = "01";
  device.nmcc = "262";
  device.nmnc = "01";
  return listOf({device});
}

CSimulatedAcm::CSimulatedAcm(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedAcm::~CSimulatedAcm() {
  // Goes down while this class is still whole: once this destructor has finished, a virtual call
  // would no longer reach the answer() below.
  down();
}

void CSimulatedAcm::answer(CReceivedRequest const& request, CXPBOStream& out,
                           std::vector<unsigned int>&) {
  switch (request.methodId) {
    case UPD_ID_requestGrantAccess:
      Codec::writeResponseGrantAccess(out,
                                      static_cast<eGrantAccessResult>(mScenario.grantAccessResult));
      return;
    case UPD_ID_requestReleaseAccess:
      Codec::writeResponseReleaseAccess(
          out, static_cast<eReleaseAccessStatus>(mScenario.releaseAccessStatus));
      return;
    case UPD_ID_requestOpenIncomingPort:
      Codec::writeResponseOpenIncomingPort(
          out, static_cast<eOpenIncomingPortResult>(mScenario.openIncomingPortResult));
      return;
    case UPD_ID_requestCloseIncomingPort:
      Codec::writeResponseCloseIncomingPort(
          out, static_cast<eCloseIncomingPortResult>(mScenario.closeIncomingPortResult));
      return;
    default:
      // `out` is left untouched here.
      return;  // the clamp, connection problem and linkway error reports have no answer
  }
}
