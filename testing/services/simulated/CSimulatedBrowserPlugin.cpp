/*
 * Hands out rising plugin ids and keeps the list of those still registered. The scenario's result
 * goes into every response, and unless it is 0 the ids and the list stay untouched.
 */
#include "testing/services/simulated/CSimulatedBrowserPlugin.h"

#include <algorithm>

#include "interfaces/browser/DSCPBrowserPluginServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = DSCPBrowserPluginServiceCodec;
using namespace DSCPBrowserPlugin;

CSimulatedBrowserPlugin::CSimulatedBrowserPlugin(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedBrowserPlugin::~CSimulatedBrowserPlugin() {
  down();
}

// Every response but the registration's carries only the result.
void CSimulatedBrowserPlugin::answer(CReceivedRequest const& request, CXPBOStream& out,
                                     std::vector<unsigned int>&) {
  bool const succeeds = mScenario.result == 0;
  if (request.methodId == UPD_ID_requestRegister) {
    unsigned int pluginId = 0;
    // A refused registration uses up no id, so the next one that succeeds continues the sequence
    // without a gap.
    if (succeeds) {
      pluginId = mScenario.nextPluginId++;
      mScenario.registered.push_back(pluginId);
    }
    Codec::writeResponseRegister(out, pluginId, mScenario.result);
    return;
  }
  if (request.methodId == UPD_ID_requestDeregister && succeeds) {
    CXPBIStream in;
    request.open(in);
    unsigned int pluginId = 0;
    Codec::readRequestDeregister(in, pluginId);
    std::vector<unsigned int>& registered = mScenario.registered;
    if (in.isGood()) {
      // Closes the gap and keeps the others in registration order; an id that isn't listed removes
      // nothing, and the response is the same.
      registered.erase(std::remove(registered.begin(), registered.end(), pluginId),
                       registered.end());
    }
  }
  Codec::XPBWriteEResult(out, mScenario.result);
}
