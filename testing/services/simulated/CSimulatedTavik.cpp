#include "testing/services/simulated/CSimulatedTavik.h"

#include "interfaces/vehicle/SPTavikServiceCodec.h"

namespace Codec = SPTavikServiceCodec;
using namespace SPTavik;

CSimulatedTavik::CSimulatedTavik(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, 1, 3, &Codec::answerTo) {}

CSimulatedTavik::~CSimulatedTavik() {
  down();
}

void CSimulatedTavik::writeAttribute(unsigned int attributeId, CXPBOStream& out) const {
  switch (attributeId) {
    case UPD_ID_TavikAppState:
      Codec::writeAttributeTavikAppState(out, mScenario.tavikAppState);
      return;
    case UPD_ID_TavikJOYnTrigger:
      Codec::writeAttributeTavikJOYnTrigger(out, mScenario.tavikJOYnTrigger);
      return;
    case UPD_ID_TavikAppListTrigger:
      Codec::writeAttributeTavikAppListTrigger(out, mScenario.tavikAppListTrigger);
      return;
    default:
      return;
  }
}

bool CSimulatedTavik::applyStep(SStep const& step) {
  switch (step.attributeId) {
    case UPD_ID_TavikAppState:
      mScenario.tavikAppState = static_cast<eTavikAppState>(step.value);
      return true;
    case UPD_ID_TavikJOYnTrigger:
      mScenario.tavikJOYnTrigger = static_cast<eTavikJOYnTriggerType>(step.value);
      return true;
    case UPD_ID_TavikAppListTrigger:
      mScenario.tavikAppListTrigger = static_cast<eTavikAppListTriggerType>(step.value);
      return true;
    default:
      return false;
  }
}

void CSimulatedTavik::answer(CReceivedRequest const&, CXPBOStream& out,
                             std::vector<unsigned int>&) {
  Codec::writeResponseExecuteBinaryMessage(out, mScenario.executed);
}
