/*
 * Stores the icon path, flag and plugin id of a request in the scenario, where getScenario() lets
 * a test read them back.
 */
#include "testing/services/simulated/CSimulatedSocialmedia.h"

#include "interfaces/browser/BpcSocialmediaServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = BpcSocialmediaServiceCodec;
using namespace BpcSocialmedia;

CSimulatedSocialmedia::CSimulatedSocialmedia(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedSocialmedia::~CSimulatedSocialmedia() {
  down();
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
  // The values are read into locals first, so a request that cannot be read in full leaves the
  // icon kept before as it was.
  if (!in.isGood()) return;
  mScenario.appsIconPath = path;
  mScenario.appsIconFlag = flag;
  mScenario.appsIconPluginId = pluginId;
}
