#pragma once

#include <vector>

#include "common/XPB/core/TRoleName.h"
#include "interfaces/browser/DSCPBrowserPlugin.h"
#include "testing/services/simulated/CSimulatedService.h"

// The controller that plugin instances register with: each registration gets the next plugin
// id, a deregistration forgets it.
struct SBrowserPluginScenario : SServiceScenario {
  CKXString configPath = "/etc/browserplugins";
  // The result of every response; 0 is success. Any other result changes nothing and a
  // registration then gets plugin id 0.
  DSCPBrowserPlugin::eResult result{};
  // The id that the next registration gets; counts up.
  unsigned int nextPluginId = 1;
  // The ids registered and not deregistered, in registration order.
  std::vector<unsigned int> registered;
};

class CSimulatedBrowserPlugin : public CSimulatedService {
 public:
  explicit CSimulatedBrowserPlugin(char const* roleName);
  ~CSimulatedBrowserPlugin() override;

  // The role under which the library's client joins the bus ("ROLEPLUGINCTRL" or its default).
  static char const* libraryRole() { return TRoleName<CDSCPBrowserPluginXPBProxy>::getRoleName(); }

  void setScenario(SBrowserPluginScenario const& scenario);
  SBrowserPluginScenario getScenario() const;

 protected:
  SServiceScenario const& common() const override { return mScenario; }
  void writeAttribute(unsigned int attributeId, CXPBOStream& out) const override;
  bool applyStep(SStep const&) override { return false; }
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  SBrowserPluginScenario mScenario;
};
