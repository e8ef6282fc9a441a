#pragma once

#include "common/XPB/core/TRoleName.h"
#include "interfaces/browser/BrowserPluginControls.h"
#include "testing/services/simulated/CSimulatedService.h"

// Key forwarding and focus: the browser is in the foreground.
struct SPluginControlsScenario : SServiceScenario {
  // The focus that answers requestFocusState, for the window that asked.
  bool hasFocus = true;
  // Whether requestFocusState is answered, and for which window (0: the one that asked).
  bool answersFocusState = true;
  int focusWindowId = 0;
};

class CSimulatedPluginControls : public CSimulatedService {
 public:
  explicit CSimulatedPluginControls(char const* roleName);
  ~CSimulatedPluginControls() override;

  // The role under which the library's client joins the bus on the current platform.
  static char const* libraryRole() {
    return TRoleName<CBrowserPluginControlsXPBProxy>::getRoleName();
  }

  void setScenario(SPluginControlsScenario const& scenario);
  SPluginControlsScenario getScenario() const;

  // A focus information now, unasked, to every subscriber.
  void informFocus(bool hasFocus, int windowId);

 protected:
  SServiceScenario const& common() const override { return mScenario; }
  void writeAttribute(unsigned int, CXPBOStream&) const override {}
  bool applyStep(SStep const&) override { return false; }
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  SPluginControlsScenario mScenario;
};
