#pragma once

#include "interfaces/vehicle/SPUsso.h"
#include "interfaces/vehicle/SPUssoValues.h"
#include "interfaces/vehicle/UssoTypes.h"
#include "testing/services/simulated/CSimulatedService.h"

// The account service with a signed-in user.
struct SUssoScenario : SServiceScenario, SPUssoValues::SAttributes {
  SUssoScenario() { autologinActivated = true; }
  // The u16 result of every request that answers with a handle; 0 is success.
  unsigned short result = 0;
  // The answer of requestUserAuthenticated, requestAuthenticateUser and its auto-login form.
  bool authenticated = true;
  UssoTypes::SLastUserNames lastUserNames = listOf<CKXString>({"driver", "guest"});
};

class CSimulatedUsso : public TSimulatedService<SUssoScenario, CSPUssoXPBProxy> {
 public:
  explicit CSimulatedUsso(char const* roleName);
  ~CSimulatedUsso() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
