/*
 * Declares a simulated service that remembers the last icon set for the browser's apps entry,
 * beside the interface's generated attributes.
 */
#pragma once

#include "interfaces/browser/BpcSocialmedia.h"
#include "interfaces/browser/BpcSocialmediaValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The browser's apps entry, whose icon requestSetBrowserAppsIcon sets.
struct SSocialmediaScenario : SServiceScenario, BpcSocialmediaValues::SAttributes {
  CKXString appsIconPath;  // none set yet
  // Path, flag and plugin id are replaced together, by a request that was read without error.
  bool appsIconFlag = false;
  int appsIconPluginId = 0;
};

class CSimulatedSocialmedia
    : public TSimulatedService<SSocialmediaScenario, CBpcSocialmediaXPBProxy> {
 public:
  explicit CSimulatedSocialmedia(char const* roleName);
  ~CSimulatedSocialmedia() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
