#pragma once

#include "interfaces/vehicle/SPRdc.h"
#include "interfaces/vehicle/SPRdcValues.h"
#include "testing/services/simulated/CSimulatedService.h"

class CSimulatedDumm;

// The app installation service with no app installed and no stored list. An installation
// announces its download, runs it on the download manager (when one is given), then, for a
// main app that was installed, sets the main app's path, and answers last.
struct SRdcScenario : SServiceScenario, SPRdcValues::SAttributes {
  TKXVector<SPRdc::ApplicationInfo> installedApps;
  CKXBuffer appList;
  // The success flag of every answer; an installation also needs its download completed.
  bool success = true;
  // How every app download ends: 6 completed, or 4 or 7 failed.
  unsigned int transferEndState = 6;
  CKXString appDirectory = "/mnt/share/conn/AppFS/Apps/";
  CKXString mainAppDirectory = "/mnt/share/conn/AppFS/MainApp/";
};

class CSimulatedRdc : public TSimulatedService<SRdcScenario, CSPRdcXPBProxy> {
 public:
  explicit CSimulatedRdc(char const* roleName);
  ~CSimulatedRdc() override;

  // The download manager that lists the app downloads; set before the service is used.
  void setDownloadManager(CSimulatedDumm* downloadManager) { mDownloadManager = downloadManager; }

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  bool install(SPRdc::InstallInfo const& info);
  void removeApp(CKXString const& applicationId);

  CSimulatedDumm* mDownloadManager = nullptr;
  unsigned short mNextDownloadId = 1;
};
