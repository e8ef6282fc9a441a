#pragma once

#include "interfaces/browser/BpcPluginContoller.h"
#include "interfaces/browser/BpcPluginContollerValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The plugin controller of one screen, whose lists describe the head unit's GAV browser
// (instance 1): its start tab shown with the focus, online, 64 MiB of 256 MiB in use.
struct SBpcPluginControllerScenario : SServiceScenario, BpcPluginContollerValues::SAttributes {
  SBpcPluginControllerScenario() {
    currentlyDisplayed = listOf({FennickTypes::BrowserCurrentlyDisplayed_t(1, 0, true, true)});
    criticalMemoryState = listOf({FennickTypes::CriticalMemoryState_t(
        FennickTypes::BrowserInstances_t(1), FennickTypes::BrowserCriticalLimits_t(0), 64u << 20,
        256u << 20)});
    onlineState =
        listOf({FennickTypes::BrowserOnlineState_t(FennickTypes::BrowserInstances_t(1), true)});
  }
  unsigned int memoryUsed = 64u << 20;
  unsigned int memoryTotal = 256u << 20;
  // The answer of requestAvailableBrowserServices.
  bool gavActive = true;
  bool felActive = false;
  bool widgetActive = false;
  // The answer of requestTabOverviewInfo.
  TKXVector<FennickTypes::BrowserTabInfoParams_t> tabs =
      listOf({FennickTypes::BrowserTabInfoParams_t("Start page")});
  // The item that the user picks from every menu set by requestSetOtpionsMenu (the first);
  // -1 picks none.
  int optionsMenuSelection = 0;
  // The plugin id that the memory and services answers carry; -1: the request's own.
  int answerPluginId = -1;
};

class CSimulatedBpcPluginController
    : public TSimulatedService<SBpcPluginControllerScenario, CBpcPluginContollerXPBProxy> {
 public:
  explicit CSimulatedBpcPluginController(char const* roleName);
  ~CSimulatedBpcPluginController() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
