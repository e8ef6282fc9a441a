#pragma once

#include <vector>

#include "interfaces/browser/DSCPBrowserPlugin.h"
#include "interfaces/browser/DSCPBrowserPluginValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The controller that plugin instances register with: each registration gets the next plugin
// id, a deregistration forgets it.
struct SBrowserPluginScenario : SServiceScenario, DSCPBrowserPluginValues::SAttributes {
  SBrowserPluginScenario() { configPath = "/etc/browserplugins"; }
  // The result of every response; 0 is success. Any other result changes nothing and a
  // registration then gets plugin id 0.
  DSCPBrowserPlugin::eResult result{};
  // The id that the next registration gets; counts up.
  unsigned int nextPluginId = 1;
  // The ids registered and not deregistered, in registration order.
  std::vector<unsigned int> registered;
};

class CSimulatedBrowserPlugin
    : public TSimulatedService<SBrowserPluginScenario, CDSCPBrowserPluginXPBProxy> {
 public:
  explicit CSimulatedBrowserPlugin(char const* roleName);
  ~CSimulatedBrowserPlugin() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
