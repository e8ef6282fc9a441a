#pragma once

#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedBrowserPlugin.h"

// A plugin test with the simulated browser-plugin controller that registers the instances.
class CRegisteringPluginTestFixture : public CPluginTestFixture {
 protected:
  // The controller up: the next registration gets `pluginId`, the later ones count up.
  void bringUpRegistration(unsigned int pluginId) {
    SBrowserPluginScenario scenario;
    scenario.nextPluginId = pluginId;
    mRegistration.setScenario(scenario);
    bringUp(mRegistration);
  }

  CSimulatedBrowserPlugin mRegistration{CSimulatedBrowserPlugin::libraryRole()};
};
