#pragma once

#include "interfaces/browser/DSCPBrowser.h"
#include "interfaces/browser/DSCPBrowserValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The browser engine with an empty history and no cookies; loads succeed with HTTP 200.
struct SBrowserScenario : SServiceScenario, DSCPBrowserValues::SAttributes {
  SBrowserScenario() {
    httpStatusCode = {0, 200};  // window, status of its last load
  }
  // The bool of every response that has one.
  bool success = true;
  // The status that requestLoadUrl publishes for its window.
  unsigned int httpStatusOnLoad = 200;
  // The window id that the next requestNewWindow gets; counts up.
  int nextWindowId = 1;
  CKXString version = "102.0";
  int versionMajor = 102;
  int versionMinor = 0;
  int versionBuild = 0;
  DSCPBrowser::eInitBrowser_t initResult{};
  DSCPBrowser::ePreferencesStatus_t preferencesStatus{};
  // One history for all windows: loads append to it, back and forward move in it.
  TKXVector<CKXString> history;
  int historyIndex = -1;  // the current entry; -1 when the history is empty
  unsigned int cookieCount = 0;
  unsigned int memoryConsumption = 64u << 20;
  double downlinkSpeed = 1000.0;
  double uplinkSpeed = 250.0;
};

class CSimulatedBrowser : public TSimulatedService<SBrowserScenario, CDSCPBrowserXPBProxy> {
 public:
  explicit CSimulatedBrowser(char const* roleName);
  ~CSimulatedBrowser() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  bool answerFromScenario(unsigned int requestId, CXPBOStream& out);
  void answerWithRequestValues(unsigned int requestId, CXPBIStream& in, CXPBOStream& out,
                               std::vector<unsigned int>& changed);
  // The current entry becomes `index`, kept inside the history.
  void moveInHistory(long long index);
};
