#pragma once

#include "common/XPB/core/TRoleName.h"
#include "interfaces/browser/BpcSearchSpeller.h"
#include "testing/services/simulated/CSimulatedService.h"

// The search speller, whose user enters a fixed text, and the display size of plugin 1 (the
// first plugin id that the simulated plugin controller hands out).
struct SSearchSpellerScenario : SServiceScenario {
  FennickTypes::BrowserDisplaySize_t displaySize{1, 800, 480};
  // The status of responseOpenSearchSpeller; 0 is opened. A speller that did not open sends
  // no result.
  int openStatus = 0;
  // The result that follows an opened speller, for the plugin id that opened it.
  bool sendsResult = true;
  CKXString resultText = "simulated search";
  BPCCommonTypes::EBrowserSpellerStatus spellerStatus{};
};

class CSimulatedSearchSpeller : public CSimulatedService {
 public:
  explicit CSimulatedSearchSpeller(char const* roleName);
  ~CSimulatedSearchSpeller() override;

  // The role under which the library's client joins the bus on the current platform.
  static char const* libraryRole() { return TRoleName<CBpcSearchSpellerXPBProxy>::getRoleName(); }

  void setScenario(SSearchSpellerScenario const& scenario);
  SSearchSpellerScenario getScenario() const;

  // The scenario's result for `pluginId` now, unasked, to every subscriber.
  void informResult(unsigned int pluginId);

 protected:
  SServiceScenario const& common() const override { return mScenario; }
  void writeAttribute(unsigned int attributeId, CXPBOStream& out) const override;
  bool applyStep(SStep const&) override { return false; }
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  SSearchSpellerScenario mScenario;
};
