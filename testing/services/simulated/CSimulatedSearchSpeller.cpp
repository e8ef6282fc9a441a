/*
 * Answers a request to open the speller with the scenario's status and, if it opened, follows with
 * the scenario's fixed text as the user's result. informResult() sends the same result without a
 * request.
 */
#include "testing/services/simulated/CSimulatedSearchSpeller.h"

#include "interfaces/browser/BpcSearchSpellerServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = BpcSearchSpellerServiceCodec;
using namespace BpcSearchSpeller;

CSimulatedSearchSpeller::CSimulatedSearchSpeller(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedSearchSpeller::~CSimulatedSearchSpeller() {
  down();
}

void CSimulatedSearchSpeller::answer(CReceivedRequest const& request, CXPBOStream& out,
                                     std::vector<unsigned int>&) {
  Codec::writeResponseOpenSearchSpeller(out, mScenario.openStatus);
  if (mScenario.openStatus != 0 || !mScenario.sendsResult) return;
  CXPBIStream in;
  request.open(in);
  unsigned int pluginId = 0;
  in.read(pluginId);
  // Without a readable plugin id there is nobody to address the result to; the open answer written
  // above still goes out.
  if (!in.isGood()) return;
  Codec::writeInformationSearchSpellerResult(
      informAfterAnswer(UPD_ID_informationSearchSpellerResult), pluginId, mScenario.resultText,
      mScenario.spellerStatus);
}

void CSimulatedSearchSpeller::informResult(unsigned int pluginId) {
  CXPBOStream out;
  {
    // The lock covers only the reading of the scenario; the message is sent after it is released.
    std::lock_guard<std::mutex> lock(mMutex);
    Codec::writeInformationSearchSpellerResult(out, pluginId, mScenario.resultText,
                                               mScenario.spellerStatus);
  }
  inform(UPD_ID_informationSearchSpellerResult, out);
}
