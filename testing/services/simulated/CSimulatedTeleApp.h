#pragma once

#include <map>
#include <string>

#include "interfaces/vehicle/DTeleAppCAB.h"
#include "interfaces/vehicle/DTeleAppCABValues.h"
#include "testing/services/simulated/CSimulatedCab.h"
#include "testing/services/simulated/CSimulatedService.h"

// How the service answers one EFI function.
struct SEfiAnswer {
  // 1 the OK answer URL with the parameters, 2 no parameters, 3 the ERR answer URL.
  unsigned int result = 2;
  // For results 1 and 3, after "?" (nothing when empty), for example "Range=120&Unit=1".
  CKXString parameters;
  // The answer's CAB id; for a file download the download id, 0 taking the next free one.
  unsigned short cabId = 0;
};

// The tele-app service: every function call answers by the scenario. A "FileDownload" answered
// with result 1 starts a transfer under its download id on the connected-apps backend.
struct STeleAppScenario : SServiceScenario, DTeleAppCABValues::SAttributes {
  STeleAppScenario() {
    attr_MC_KML_OverlaySummary =
        listOf({DTeleAppCAB::TKMLOverlay(1, 1, DTeleAppCAB::eKMLType(), true, false, 0)});
  }
  SEfiAnswer answer;
  // The reports of every file download's transfer; none: the backend's own (running at half,
  // then ended as its scenario says).
  std::vector<SFileTransferStep> downloadTransfer;
  // Answers of single functions, by function name: the car tells the browser's version and
  // the odometer, takes destinations and refuses vehicle authentication.
  std::map<std::string, SEfiAnswer> functions = {
      {"GetVers", {1, "Vers=102.0", 0}},
      {"GetKilometerStatus", {1, "Kilometers=12480&Units=0", 0}},
      {"SetDestWgs84", {1, "", 0}},
      {"DoVehicleAuth", {3, "", 0}},
  };
};

class CSimulatedTeleApp : public TSimulatedService<STeleAppScenario, CDTeleAppCABXPBProxy> {
 public:
  explicit CSimulatedTeleApp(char const* roleName);
  ~CSimulatedTeleApp() override;

  // A request URL "function://vnd.TRV.<namespace>/<function>?name=value&...&OK=<url>&ERR=<url>"
  // as a peer that decodes its values reads it: nothing after the first "#" (the fragment), the
  // query split at "&", each piece at its first "=" (a piece without one is a name with the
  // empty value), "%XX" in a value the byte of its two hex digits, the first piece of a name
  // taken.
  struct SRequestUrl {
    std::string function;
    std::map<std::string, std::string> parameters;
  };
  static SRequestUrl readRequestUrl(std::string url);

  // The backend that publishes the progress of the file downloads; set before use.
  void setConnectedAppsBackend(CSimulatedCab* backend) { mBackend = backend; }

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  CSimulatedCab* mBackend = nullptr;
  unsigned short mNextDownloadId = 1;
};
