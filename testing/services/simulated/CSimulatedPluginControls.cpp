/*
 * Answers a focus request with a focus information instead of a response, and sends the same
 * information unasked through informFocus(). Both write the payload with the same codec function,
 * but the first takes its values from the scenario.
 */
#include "testing/services/simulated/CSimulatedPluginControls.h"

#include "interfaces/browser/BrowserPluginControlsServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = BrowserPluginControlsServiceCodec;
using namespace BrowserPluginControls;

CSimulatedPluginControls::CSimulatedPluginControls(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedPluginControls::~CSimulatedPluginControls() {
  down();
}

// The focus request is answered by the focus information; the forwarding requests by nothing.
void CSimulatedPluginControls::answer(CReceivedRequest const& request, CXPBOStream&,
                                      std::vector<unsigned int>&) {
  if (request.methodId != UPD_ID_requestFocusState || !mScenario.answersFocusState) return;
  CXPBIStream in;
  request.open(in);
  int windowId = 0;
  Codec::readRequestFocusState(in, windowId);
  // A request that cannot be read gives no window id to answer for, so nothing is sent.
  if (!in.isGood()) return;
  Codec::writeInformationFocusChanged(
      informAfterAnswer(UPD_ID_informationFocusChanged), mScenario.hasFocus,
      mScenario.focusWindowId != 0 ? mScenario.focusWindowId : windowId);
}

// The values come from the caller; the scenario's focus fields are neither used nor updated.
void CSimulatedPluginControls::informFocus(bool hasFocus, int windowId) {
  CXPBOStream out;
  Codec::writeInformationFocusChanged(out, hasFocus, windowId);
  inform(UPD_ID_informationFocusChanged, out);
}
