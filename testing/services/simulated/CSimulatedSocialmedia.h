#pragma once

#include "common/XPB/core/TRoleName.h"
#include "interfaces/browser/BpcSocialmedia.h"
#include "testing/services/simulated/CSimulatedService.h"

// The browser's apps entry, whose icon requestSetBrowserAppsIcon sets.
struct SSocialmediaScenario : SServiceScenario {
  CKXString appsIconPath;  // none set yet
  bool appsIconFlag = false;
  int appsIconPluginId = 0;
};

class CSimulatedSocialmedia : public CSimulatedService {
 public:
  explicit CSimulatedSocialmedia(char const* roleName);
  ~CSimulatedSocialmedia() override;

  // The role under which the library's client joins the bus on the current platform.
  static char const* libraryRole() { return TRoleName<CBpcSocialmediaXPBProxy>::getRoleName(); }

  void setScenario(SSocialmediaScenario const& scenario);
  SSocialmediaScenario getScenario() const;

 protected:
  SServiceScenario const& common() const override { return mScenario; }
  void writeAttribute(unsigned int, CXPBOStream&) const override {}
  bool applyStep(SStep const&) override { return false; }
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  SSocialmediaScenario mScenario;
};
