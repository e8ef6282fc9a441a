#pragma once

#include "common/XPB/core/TRoleName.h"
#include "interfaces/vehicle/SPTavik.h"
#include "testing/services/simulated/CSimulatedService.h"

// The trigger service with no trigger raised; steps raise and lower them.
struct STavikScenario : SServiceScenario {
  SPTavik::eTavikAppState tavikAppState{};
  SPTavik::eTavikJOYnTriggerType tavikJOYnTrigger{};
  SPTavik::eTavikAppListTriggerType tavikAppListTrigger{};
  // The answer of requestExecuteBinaryMessage.
  bool executed = true;
};

class CSimulatedTavik : public CSimulatedService {
 public:
  explicit CSimulatedTavik(char const* roleName);
  ~CSimulatedTavik() override;

  // The role under which the library's client joins the bus on the current platform.
  static char const* libraryRole() { return TRoleName<CSPTavikXPBProxy>::getRoleName(); }

  void setScenario(STavikScenario const& scenario);
  STavikScenario getScenario() const;

 protected:
  SServiceScenario const& common() const override { return mScenario; }
  void writeAttribute(unsigned int attributeId, CXPBOStream& out) const override;
  bool applyStep(SStep const& step) override;
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  STavikScenario mScenario;
};
