/*
 * Answers agent, sync and transfer requests by encoding scenario values together with CAB ids from
 * one counter that agents and transfers share. Starting an agent with requestStartCabAgent is the
 * only request that reports a changed attribute. File transfers take another path:
 * runFileTransfer() stores each stage in the transfer attribute under mMutex and publishes it
 * itself.
 */
#include "testing/services/simulated/CSimulatedCab.h"

#include "interfaces/vehicle/DConnQLMCABServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = DConnQLMCABServiceCodec;
using namespace DConnQLMCAB;

namespace {

// The caller's handle that the agent and sync requests begin with.
unsigned long long leadingHandle(CReceivedRequest const& request) {
  // The rest of the payload stays unread, because the answers that use this need only the handle.
  CXPBIStream in;
  request.open(in);
  unsigned long long handle = 0;
  in.read(handle);
  return handle;
}

}  // namespace

CSimulatedCab::CSimulatedCab(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedCab::~CSimulatedCab() {
  down();
}

void CSimulatedCab::runFileTransfer(unsigned short cabId,
                                    std::vector<SFileTransferStep> const& steps) {
  for (SFileTransferStep const& step : steps) {
    {
      // The inner block ends the lock before publish(), which therefore runs without mMutex held.
      std::lock_guard<std::mutex> lock(mMutex);
      setFileTransfer(cabId, step.status, step.processed);
    }
    publish({UPD_ID_AttrCabFileTransferStatus});
  }
  if (!steps.empty()) return;
  {
    // Reached only without given steps. At a length of 100000 this first report says 50000 bytes,
    // running.
    std::lock_guard<std::mutex> lock(mMutex);
    setFileTransfer(cabId, TRANSFER_RUNNING, mScenario.fileTransferLength / 2);
  }
  publish({UPD_ID_AttrCabFileTransferStatus});
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Read under this second lock, so a scenario changed since the running report counts here. Of
    // 100000 bytes, status 0 ends at 100000 and status 2 at 50000, the figure already reported as
    // running.
    unsigned int const end = mScenario.fileTransferEndStatus;
    unsigned int const length = mScenario.fileTransferLength;
    setFileTransfer(cabId, end, end == TRANSFER_FINISHED ? length : length / 2);
  }
  publish({UPD_ID_AttrCabFileTransferStatus});
}

// Replaces the whole attribute, so runFileTransfer() holds mMutex around each call. The HTTP code
// is 200 for every status, a failed one included.
void CSimulatedCab::setFileTransfer(unsigned short cabId, unsigned int status,
                                    unsigned int processed) {
  mScenario.attrCabFileTransferStatus =
      TypeCABFileTransferStatus(cabId, static_cast<eTransferStatus>(status), processed,
                                mScenario.fileTransferLength, HTTP_OK, CKXString());
}

// A step on the agent status sets the status alone, keeping the agent's ids.
bool CSimulatedCab::applyStep(SStep const& step) {
  if (step.attributeId != UPD_ID_AttrCabAgentStatus) return TSimulatedService::applyStep(step);
  // If the agent was started with CAB id 4, a step of value 10 makes the attribute report agent 4
  // as finished.
  mScenario.attrCabAgentStatus.agentStatus = static_cast<eAgentStatus>(step.value);
  return true;
}

void CSimulatedCab::answer(CReceivedRequest const& request, CXPBOStream& out,
                           std::vector<unsigned int>& changed) {
  switch (request.methodId) {
    case UPD_ID_requestStartCabAgent: {
      // Taken from the counter once and kept, so that the published status and the response name
      // the same agent.
      unsigned short const cabId = mNextCabId++;
      mScenario.attrCabAgentStatus =
          TypeCABAgentStatus(cabId, static_cast<eAgentStatus>(mScenario.waitingAgentStatus), cabId);
      changed.push_back(UPD_ID_AttrCabAgentStatus);
      Codec::writeResponseStartCabAgent(out, cabId);
      return;
    }
    case UPD_ID_requestStopCabAgent: {
      CXPBIStream in;
      request.open(in);
      eAppID appId{};
      unsigned short cabId = 0;
      Codec::readRequestStopCabAgent(in, appId, cabId);
      // The status goes into the response alone; AttrCabAgentStatus keeps its value and isn't
      // reported as changed.
      Codec::writeResponseCabAgentStatus(out, cabId, static_cast<eAgentStatus>(0));
      return;
    }
    // An agent or transfer started by a caller's handle: the handle and a new CAB id.
    case UPD_ID_requestStartCabAgentMOST:
    case UPD_ID_requestStartCabAgentParamsNavi:
    case UPD_ID_requestStartCabAgentParamsPIM:
    case UPD_ID_requestStartCabAgentParamsES:
    case UPD_ID_requestStartCabAgentParamsNavi2:
    case UPD_ID_requestStartFileDownload:
      // The counter is the one requestStartCabAgent uses: if an agent got id 1, a file download
      // started next gets 2.
      Codec::writeResponseStartCabAgentMOST(out, leadingHandle(request), mNextCabId++);
      return;
    case UPD_ID_requestStopCabAgentMOST:
      Codec::writeResponseStopCabAgentMOST(out, leadingHandle(request));
      return;
    case UPD_ID_requestCloseSync: {
      CXPBIStream in;
      request.open(in);
      unsigned long long handle = 0;
      unsigned short cabId = 0;
      bool flag = false;
      CKXString text;
      // The flag and the text are decoded along with the rest but not used; the answer returns the
      // handle and the CAB id with fixed values after them.
      Codec::readRequestCloseSync(in, handle, cabId, flag, text);
      Codec::writeResponseCloseSync(out, handle, cabId, 0, true);
      return;
    }
    case UPD_ID_requestEfiFunctionCall:
      Codec::writeResponseEfiFunctionCall(out, static_cast<eEFIResult>(mScenario.efiResult));
      return;
    // A transfer without a handle: a new CAB id.
    case UPD_ID_requestStartHttpTransfer:
    case UPD_ID_requestStartFEL:
    case UPD_ID_requestStartGetHTTPContentLength:
    case UPD_ID_requestStartCustomizedHttpTransfer:
      Codec::writeResponseStartFEL(out, mNextCabId++);
      return;
    case UPD_ID_requestStartStreaming:
      Codec::writeResponseStartStreaming(out, mNextCabId++, TypeSteamingParams());
      return;
    case UPD_ID_requestOpenCustomizedBrowser:
      Codec::writeResponseOpenCustomizedBrowser(out, true);
      return;
    case UPD_ID_requestGetKmlMapPath:
      Codec::writeResponseGetKmlMapPath(out, mScenario.kmlMapPath);
      return;
    default:
      // The navigation and traffic functions: 0; the rest have no answer.
      Codec::writeResponseHybridNavigationFunction(out, 0);
      return;
  }
}
