#pragma once

#include "interfaces/vehicle/DConnQLMCAB.h"
#include "interfaces/vehicle/DConnQLMCABValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The connected-apps backend with no agent running. A started agent gets a new CAB id and
// reports a waiting status; a step on AttrCabAgentStatus sets the agent's next status (10
// finished, 3 to 9 failed). The tele-app service runs its file downloads through
// runFileTransfer().
// One report of a file transfer: its status (0 finished, 1 running, 2 failed, ...) and the bytes
// done so far, of the scenario's transfer length.
struct SFileTransferStep {
  unsigned int status = 1;
  unsigned int processed = 0;
};

struct SCabScenario : SServiceScenario, DConnQLMCABValues::SAttributes {
  SCabScenario() { atr_To_HMI_ExitBrowser = false; }
  // The status a started agent reports first: a waiting one (0 to 2, or above 10).
  unsigned int waitingAgentStatus = 1;
  // The answer of requestEfiFunctionCall.
  unsigned int efiResult = 2;
  // A file transfer: its size, and how it ends (0 finished, 2 failed).
  unsigned int fileTransferLength = 100000;
  unsigned int fileTransferEndStatus = 0;
  CKXString kmlMapPath = "/mnt/share/conn/TeleApp/kml/map.kml";
};

class CSimulatedCab : public TSimulatedService<SCabScenario, CDConnQLMCABXPBProxy> {
 public:
  static constexpr unsigned int TRANSFER_FINISHED = 0;
  static constexpr unsigned int TRANSFER_RUNNING = 1;
  static constexpr unsigned int HTTP_OK = 200;

  explicit CSimulatedCab(char const* roleName);
  ~CSimulatedCab() override;

  // The transfer `cabId` of the scenario's size: published running at half its size, then
  // ended as the scenario says (whole when finished); or, when `steps` are given, published
  // once per step. Call it outside this service's answers, from any thread.
  void runFileTransfer(unsigned short cabId, std::vector<SFileTransferStep> const& steps = {});

 protected:
  bool applyStep(SStep const& step) override;
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  void setFileTransfer(unsigned short cabId, unsigned int status, unsigned int processed);

  unsigned short mNextCabId = 1;
};
