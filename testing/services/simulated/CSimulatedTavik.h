#pragma once

#include "interfaces/vehicle/SPTavik.h"
#include "interfaces/vehicle/SPTavikValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The trigger service with no trigger raised; steps raise and lower them.
struct STavikScenario : SServiceScenario, SPTavikValues::SAttributes {
  // The answer of requestExecuteBinaryMessage.
  bool executed = true;
};

class CSimulatedTavik : public TSimulatedService<STavikScenario, CSPTavikXPBProxy> {
 public:
  explicit CSimulatedTavik(char const* roleName);
  ~CSimulatedTavik() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
