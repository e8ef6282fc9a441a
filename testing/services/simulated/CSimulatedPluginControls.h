#pragma once

#include "interfaces/browser/BrowserPluginControls.h"
#include "interfaces/browser/BrowserPluginControlsValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// Key forwarding and focus: the browser is in the foreground.
struct SPluginControlsScenario : SServiceScenario, BrowserPluginControlsValues::SAttributes {
  // The focus that answers requestFocusState, for the window that asked.
  bool hasFocus = true;
  // Whether requestFocusState is answered, and for which window (0: the one that asked).
  bool answersFocusState = true;
  int focusWindowId = 0;
};

class CSimulatedPluginControls
    : public TSimulatedService<SPluginControlsScenario, CBrowserPluginControlsXPBProxy> {
 public:
  explicit CSimulatedPluginControls(char const* roleName);
  ~CSimulatedPluginControls() override;

  // A focus information now, unasked, to every subscriber.
  void informFocus(bool hasFocus, int windowId);

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
