/*
 * Answers a plugin controller's requests from the scenario: the plugin id is read first, then the
 * method id picks the response to encode. No request alters the scenario or reports a changed
 * attribute.
 */
#include "testing/services/simulated/CSimulatedBpcPluginController.h"

#include "interfaces/browser/BpcPluginContollerServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = BpcPluginContollerServiceCodec;
using namespace BpcPluginContoller;

CSimulatedBpcPluginController::CSimulatedBpcPluginController(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedBpcPluginController::~CSimulatedBpcPluginController() {
  down();
}

// Every request begins with the plugin id; the answers carry it back.
void CSimulatedBpcPluginController::answer(CReceivedRequest const& request, CXPBOStream& out,
                                           std::vector<unsigned int>&) {
  CXPBIStream in;
  request.open(in);
  int pluginId = 0;
  in.read(pluginId);
  // Any value from 0 up replaces the request's id: with answerPluginId 7, plugin 3 gets an answer
  // for 7; with -1, for 3.
  int const answerId = mScenario.answerPluginId >= 0 ? mScenario.answerPluginId : pluginId;
  switch (request.methodId) {
    case UPD_ID_requestMemoryConsumption:
      Codec::writeResponseMemoryConsumption(out, answerId, mScenario.memoryUsed,
                                            mScenario.memoryTotal);
      return;
    case UPD_ID_requestTabOverviewInfo:
      Codec::writeResponseTabOverviewInfo(out, pluginId, mScenario.tabs);
      return;
    case UPD_ID_requestAvailableBrowserServices:
      Codec::writeResponseAvailableBrowserServices(out, answerId, mScenario.gavActive,
                                                   mScenario.felActive, mScenario.widgetActive);
      return;
    case UPD_ID_requestSetOtpionsMenu:
      // The selection needs a picked item and a plugin id that was read whole. It goes to a stream
      // of its own, not to `out`, and names the request's own plugin even when answerPluginId is
      // set.
      if (mScenario.optionsMenuSelection >= 0 && in.isGood()) {
        Codec::writeInformationOptionsMenuSelection(
            informAfterAnswer(UPD_ID_informationOptionsMenuSelection), pluginId,
            static_cast<unsigned char>(mScenario.optionsMenuSelection));
      }
      return;
    default:
      return;
  }
}
