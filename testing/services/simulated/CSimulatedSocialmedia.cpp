#include "testing/services/simulated/CSimulatedSocialmedia.h"

#include "interfaces/browser/BpcSocialmediaServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = BpcSocialmediaServiceCodec;
using namespace BpcSocialmedia;

CSimulatedSocialmedia::CSimulatedSocialmedia(char const* roleName)
    : CSimulatedService(SERVICE_NAME, roleName, 1, 0, &Codec::answerTo) {}

CSimulatedSocialmedia::~CSimulatedSocialmedia() {
  down();
}

void CSimulatedSocialmedia::setScenario(SSocialmediaScenario const& scenario) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mScenario = scenario;
  }
  scenarioChanged();
}

SSocialmediaScenario CSimulatedSocialmedia::getScenario() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mScenario;
}

// No answer: the icon is kept.
void CSimulatedSocialmedia::answer(CReceivedRequest const& request, CXPBOStream&,
                                   std::vector<unsigned int>&) {
  CXPBIStream in;
  request.open(in);
  CKXString path;
  bool flag = false;
  int pluginId = 0;
  Codec::readRequestSetBrowserAppsIcon(in, path, flag, pluginId);
  if (!in.isGood()) return;
  mScenario.appsIconPath = path;
  mScenario.appsIconFlag = flag;
  mScenario.appsIconPluginId = pluginId;
}
