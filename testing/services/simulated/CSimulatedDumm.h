#pragma once

#include "interfaces/vehicle/DConnTRVDUMM.h"
#include "interfaces/vehicle/DConnTRVDUMMValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The download manager with no transfer, queue or message. Started downloads and uploads are
// listed at once as completed; the app installation service runs its downloads through
// runTransfer().
struct SDummScenario : SServiceScenario, DConnTRVDUMMValues::SAttributes {
  // The size of every transfer the service runs.
  unsigned int transferLength = 100000;
  CKXString downloadDirectory = "/mnt/share/conn/TeleApp/DUMM/";
  CKXString httpStatusLine = "HTTP/1.1 200 OK";
  CKXString componentVersion = "4.0";
};

class CSimulatedDumm : public TSimulatedService<SDummScenario, CDConnTRVDUMMXPBProxy> {
 public:
  // The transfer state of a transfer under way.
  static constexpr unsigned int TRANSFER_RUNNING = 2;
  static constexpr unsigned int TRANSFER_COMPLETED = 6;

  explicit CSimulatedDumm(char const* roleName);
  ~CSimulatedDumm() override;

  // Transfer `transferId` of the scenario's length: published running at half its length,
  // then ended in `endState` (whole for a completed one). Call it outside this service's
  // answers, from any thread.
  void runTransfer(unsigned short transferId, DConnTRVDUMM::ETransferState endState);

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  void setTransfer(unsigned short transferId, unsigned int state, unsigned int processed);
  bool removeTransfer(unsigned short transferId);
  template <typename T>
  static bool removeById(TKXVector<T>& list, unsigned short id);

  unsigned short mNextTransferId = 1;
  unsigned short mNextQueueId = 1;
  unsigned short mNextMessageId = 1;
};
