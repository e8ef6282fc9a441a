/*
 * Keeps transfers, queues and messages as lists in the scenario and answers requests from them,
 * each kind with its own id counter starting at 1. Requests that add or remove an entry name the
 * list in `changed`. runTransfer() works outside the requests: it stores two stages under mMutex
 * and publishes each one itself. Both paths go through setTransfer(), which updates a listed
 * transfer or appends a new one.
 */
#include "testing/services/simulated/CSimulatedDumm.h"

#include <string>

#include "interfaces/vehicle/DConnTRVDUMMServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = DConnTRVDUMMServiceCodec;
using namespace DConnTRVDUMM;

namespace {

// Loading types of a listed transfer. setTransfer() gives new entries the download type, and
// answer() then sets the one that fits the request.
unsigned int const kDownload = 0;
unsigned int const kUpload = 1;

// The u16 that most requests begin with.
unsigned short leadingId(CReceivedRequest const& request) {
  // The stream is local, so a case that needs more values, such as requestCreateQueue, opens the
  // request again and decodes it from its first value.
  CXPBIStream in;
  request.open(in);
  unsigned short id = 0;
  in.read(id);
  return id;
}

// These overloads let removeById() compare ids in both kinds of list, whose id fields have
// different names. They stand before that template so that lookup at its definition finds them.
unsigned short const& idOf(STransfer const& transfer) {
  return transfer.transferId;
}
unsigned short const& idOf(SQueue const& queue) {
  return queue.queueId;
}

}  // namespace

CSimulatedDumm::CSimulatedDumm(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedDumm::~CSimulatedDumm() {
  down();
}

// With a length of 100000 the list first shows 50000 bytes in state 2, then 100000 for
// TRANSFER_COMPLETED or again 50000 for another end state. Each publish() comes after its block
// has released mMutex.
void CSimulatedDumm::runTransfer(unsigned short transferId, ETransferState endState) {
  unsigned int length = 0;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    length = mScenario.transferLength;
    setTransfer(transferId, TRANSFER_RUNNING, length / 2);
  }
  publish({UPD_ID_TransferSet});
  {
    std::lock_guard<std::mutex> lock(mMutex);
    setTransfer(transferId, endState, endState == TRANSFER_COMPLETED ? length : length / 2);
  }
  publish({UPD_ID_TransferSet});
}

void CSimulatedDumm::setTransfer(unsigned short transferId, unsigned int state,
                                 unsigned int processed) {
  STransfer transfer;
  transfer.transferId = transferId;
  transfer.loadingType = static_cast<ELoadingType>(kDownload);
  transfer.state = static_cast<ETransferState>(state);
  transfer.totalLength = mScenario.transferLength;
  transfer.processedLength = processed;
  // A listed transfer keeps its place and its loading type; only state and lengths change, so an
  // upload stays an upload.
  for (STransfer& listed : mScenario.transferSet) {
    if (listed.transferId == transferId) {
      listed.state = transfer.state;
      listed.totalLength = transfer.totalLength;
      listed.processedLength = processed;
      return;
    }
  }
  mScenario.transferSet.push_back(transfer);
}

// Returns right after the first match, so the loop never goes on over a list whose entries have
// shifted. The result tells callers whether there is a change to report.
template <typename T>
bool CSimulatedDumm::removeById(TKXVector<T>& list, unsigned short id) {
  for (size_t k = 0; k < list.size(); ++k) {
    if (idOf(list[k]) == id) {
      list.erase(static_cast<int>(k));
      return true;
    }
  }
  return false;
}

bool CSimulatedDumm::removeTransfer(unsigned short transferId) {
  return removeById(mScenario.transferSet, transferId);
}

void CSimulatedDumm::answer(CReceivedRequest const& request, CXPBOStream& out,
                            std::vector<unsigned int>& changed) {
  // Read for every request, though the start, HTTP, create-queue and version cases make no use of
  // it.
  unsigned short const id = leadingId(request);
  switch (request.methodId) {
    case UPD_ID_requestStartDownload:
    case UPD_ID_requestStartUpload: {
      unsigned short const transferId = mNextTransferId++;
      setTransfer(transferId, TRANSFER_COMPLETED, mScenario.transferLength);
      // setTransfer() appends an id that isn't listed yet, so the new entry is the last one.
      mScenario.transferSet.back().loadingType = static_cast<ELoadingType>(
          request.methodId == UPD_ID_requestStartDownload ? kDownload : kUpload);
      changed.push_back(UPD_ID_TransferSet);
      Codec::writeResponseStartDownload(out, transferId);  // both payloads are the id
      return;
    }
    case UPD_ID_requestGetDownloadedFile: {
      // The id is appended directly, so the directory has to end in a slash: id 3 gives
      // /mnt/share/conn/TeleApp/DUMM/3.
      std::string const path =
          std::string(mScenario.downloadDirectory.c_str()) + std::to_string(id);
      Codec::writeResponseGetDownloadedFile(out, id, path.c_str());
      return;
    }
    case UPD_ID_requestAbortDownload:
    case UPD_ID_requestAbortUpload:
      // An unknown id leaves the list alone and reports no change, but the response still names
      // it.
      if (removeTransfer(id)) changed.push_back(UPD_ID_TransferSet);
      Codec::writeResponseAbortDownload(out, id);
      return;
    case UPD_ID_requestSendHTTPRequest:
      Codec::writeResponseSendHTTPRequest(out, TKXVector<CKXString>(), mScenario.httpStatusLine,
                                          "");
      return;
    case UPD_ID_requestCreateQueue: {
      CXPBIStream in;
      request.open(in);
      CKXString url, name, text;
      unsigned char mode = 0;
      unsigned short interval = 0;
      bool flag = false;
      ELoadInitUnit unit{};
      // All values are decoded in order to get at the name, the only one that the listed queue
      // keeps.
      Codec::readRequestCreateQueue(in, url, name, mode, interval, flag, text, unit);
      SQueue queue;
      queue.queueId = mNextQueueId++;
      queue.name = name;
      queue.state = static_cast<EQueueState>(0);
      mScenario.queueSet.push_back(queue);
      changed.push_back(UPD_ID_QueueSet);
      Codec::writeResponseCreateQueue(out, queue.queueId);
      return;
    }
    case UPD_ID_requestDeleteQueue:
      if (removeById(mScenario.queueSet, id)) changed.push_back(UPD_ID_QueueSet);
      Codec::writeResponseDeleteQueue(out, id);
      return;
    case UPD_ID_requestSendMessage: {
      SMessage message;
      message.messageId = mNextMessageId++;
      message.state = static_cast<EMessageState>(0);
      // The request's leading id is the queue; the response carries the new message's id instead.
      message.queueId = id;
      mScenario.sendMessageSet.push_back(message);
      changed.push_back(UPD_ID_SendMessageSet);
      Codec::writeResponseSendMessage(out, message.messageId);
      return;
    }
    case UPD_ID_requestComponentVersion:
      Codec::writeResponseComponentVersion(out, mScenario.componentVersion);
      return;
    default:
      // Pause, resume, polling and queue updates: the id they name.
      out.write(id);
      return;
  }
}
