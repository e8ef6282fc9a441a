/*
 * Answers the requests of a simulated app installation service from its scenario's list of
 * installed apps. answer() picks the case by method id, reads the payload with the codec, changes
 * the scenario and writes the response. An installation also queues messages through
 * beforeAnswer(), which the base class runs after unlocking and before the response. Whatever
 * answer() calls directly runs under the base class's mMutex, so the helpers take no lock and must
 * not publish on the spot.
 */
#include "testing/services/simulated/CSimulatedRdc.h"

#include "interfaces/vehicle/SPRdcServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/services/simulated/CSimulatedDumm.h"

namespace Codec = SPRdcServiceCodec;
using namespace SPRdc;

namespace {

unsigned int const kInstall = 0;
unsigned int const kRemove = 1;
unsigned int const kRemoveAll = 0;

// With the scenario's default end state of 6 an installation goes through; with 4 or 7 it stops
// before the app list is touched.
bool completed(unsigned int transferState) {
  return transferState == 6 || transferState == 11;
}

// Adds no separator, so the directory must bring its own: "/mnt/share/conn/AppFS/Apps/" and
// "radio" give "/mnt/share/conn/AppFS/Apps/radio".
CKXString joined(CKXString const& directory, CKXString const& name) {
  CKXString path(directory);
  path.append(name);
  return path;
}

}  // namespace

CSimulatedRdc::CSimulatedRdc(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedRdc::~CSimulatedRdc() {
  down();
}

// Erases the first entry with this id and returns at once, since the erase shifts the entries
// behind it. An unknown id changes nothing.
void CSimulatedRdc::removeApp(CKXString const& applicationId) {
  TKXVector<ApplicationInfo>& apps = mScenario.installedApps;
  for (size_t k = 0; k < apps.size(); ++k) {
    if (apps[k].applicationId == applicationId) {
      apps.erase(static_cast<int>(k));
      return;
    }
  }
}

// The messages go out before the answer: the download's announcement, its transfer on the
// download manager, the main app's path.
bool CSimulatedRdc::install(InstallInfo const& info) {
  unsigned short const downloadId = mNextDownloadId++;
  unsigned int const endState = mScenario.transferEndState;
  CKXString const applicationId = info.applicationId;
  // The id is captured by copy because the action runs after answer() has returned, when its
  // InstallInfo is gone.
  beforeAnswer([this, applicationId, downloadId] {
    CXPBOStream out;
    Codec::writeInformationApplicationDownload(out, applicationId, downloadId);
    inform(UPD_ID_informationApplicationDownload, out);
  });
  if (mDownloadManager != nullptr) {
    CSimulatedDumm* const downloadManager = mDownloadManager;
    beforeAnswer([downloadManager, downloadId, endState] {
      downloadManager->runTransfer(downloadId, static_cast<DConnTRVDUMM::ETransferState>(endState));
    });
  }
  // The messages queued so far still go out after a failed download, and an earlier installation
  // of the same app stays listed.
  if (!completed(endState)) return false;
  CKXString const path = joined(
      info.isMainApp ? mScenario.mainAppDirectory : mScenario.appDirectory, info.applicationId);
  // An app installed again replaces its old entry instead of standing in the list twice.
  removeApp(info.applicationId);
  mScenario.installedApps.push_back(ApplicationInfo(path, info.applicationId, info.version));
  if (info.isMainApp) {
    mScenario.newMainApplicationPathAvailable = path;
    // publish() locks mMutex, which is held here, so the call has to be queued. Adding the id to
    // `changed` would send the path after the answer instead.
    beforeAnswer([this] { publish({UPD_ID_NewMainApplicationPathAvailable}); });
  }
  return true;
}

void CSimulatedRdc::answer(CReceivedRequest const& request, CXPBOStream& out,
                           std::vector<unsigned int>& changed) {
  CXPBIStream in;
  request.open(in);
  bool const success = mScenario.success;
  switch (request.methodId) {
    case UPD_ID_requestInstallApplication: {
      InstallInfo info;
      Codec::readRequestInstallApplication(in, info);
      bool done = success;
      if (info.task == kInstall) {
        // install() stands first so that its messages and its list change happen even when
        // `success` is false; the flag then only turns the answer.
        done = install(info) && success;
      } else if (info.task == kRemove) {
        removeApp(info.applicationId);
      }
      Codec::writeResponseInstallApplication(out, done);
      return;
    }
    case UPD_ID_requestGetInstalledApplicationsList:
      Codec::writeResponseGetInstalledApplicationsList(out, mScenario.installedApps, success);
      return;
    case UPD_ID_requestGetLocalAppUrl: {
      CKXString applicationId, version, url;
      Codec::readRequestGetLocalAppUrl(in, applicationId, version);
      // The loop runs on after a match, so the last matching entry gives the URL. An empty version
      // matches every version, and no match leaves the URL empty.
      for (ApplicationInfo const& app : mScenario.installedApps) {
        if (app.applicationId == applicationId && (version.isEmpty() || app.version == version)) {
          url = app.path;
        }
      }
      Codec::writeResponseGetLocalAppUrl(out, url, success);
      return;
    }
    case UPD_ID_requestStoreAppList: {
      CKXBuffer appList;
      Codec::readRequestStoreAppList(in, appList);
      if (success) mScenario.appList = appList;
      Codec::writeResponseStoreAppList(out, success);
      return;
    }
    case UPD_ID_requestReadAppList:
      Codec::writeResponseReadAppList(out, mScenario.appList, success);
      return;
    case UPD_ID_requestCleanUpApps: {
      eCleanupTask task{};
      Codec::readRequestCleanUpApps(in, task);
      if (success && task == kRemoveAll) mScenario.installedApps = TKXVector<ApplicationInfo>();
      Codec::writeResponseCleanUpApps(out, success);
      return;
    }
    case UPD_ID_requestPurgeMainAppFolder:
      // A path that is already empty does not change, so nothing is published for it.
      if (success && !mScenario.newMainApplicationPathAvailable.isEmpty()) {
        mScenario.newMainApplicationPathAvailable = CKXString();
        changed.push_back(UPD_ID_NewMainApplicationPathAvailable);
      }
      Codec::writeResponsePurgeMainAppFolder(out, success);
      return;
    default:
      return;
  }
}
