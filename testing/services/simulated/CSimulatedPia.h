#pragma once

#include "interfaces/vehicle/DCARQLMPiaOnlineProfileControl.h"
#include "interfaces/vehicle/DCARQLMPiaOnlineProfileControlValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The profile transfer service, idle. A started upload or download reports 1 (running); the
// scenario's steps take it on, for example to 0 (finished) or 2 (failed).
struct SPiaScenario : SServiceScenario, DCARQLMPiaOnlineProfileControlValues::SAttributes {
  CKXString header = "PIA/1.0";
  CKXString profile = "<profile/>";
  // The error of every answer; 0 is none.
  DCARQLMPiaOnlineProfileControl::EPIAError error{};
};

class CSimulatedPia
    : public TSimulatedService<SPiaScenario, CDCARQLMPiaOnlineProfileControlXPBProxy> {
 public:
  explicit CSimulatedPia(char const* roleName);
  ~CSimulatedPia() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
