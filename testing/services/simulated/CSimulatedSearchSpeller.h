#pragma once

#include "interfaces/browser/BpcSearchSpeller.h"
#include "interfaces/browser/BpcSearchSpellerValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The search speller, whose user enters a fixed text, and the display size of plugin 1 (the
// first plugin id that the simulated plugin controller hands out).
struct SSearchSpellerScenario : SServiceScenario, BpcSearchSpellerValues::SAttributes {
  SSearchSpellerScenario() { displaySize = {1, 800, 480}; }
  // The status of responseOpenSearchSpeller; 0 is opened. A speller that did not open sends
  // no result.
  int openStatus = 0;
  // The result that follows an opened speller, for the plugin id that opened it.
  bool sendsResult = true;
  CKXString resultText = "simulated search";
  BPCCommonTypes::EBrowserSpellerStatus spellerStatus{};
};

class CSimulatedSearchSpeller
    : public TSimulatedService<SSearchSpellerScenario, CBpcSearchSpellerXPBProxy> {
 public:
  explicit CSimulatedSearchSpeller(char const* roleName);
  ~CSimulatedSearchSpeller() override;

  // The scenario's result for `pluginId` now, unasked, to every subscriber.
  void informResult(unsigned int pluginId);

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
