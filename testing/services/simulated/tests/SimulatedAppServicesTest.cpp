// The simulated services of the connected apps, tele-apps, downloads, app installation,
// provisioning and access control: the flows the plugins rely on, seen by proxies on one
// connection that log every message in the order it arrives.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "interfaces/vehicle/CDConnQLMCABXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVACMPlusPlusXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVDUMMXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVProvDataModuleXPBProxy.h"
#include "interfaces/vehicle/CDTeleAppCABXPBProxy.h"
#include "interfaces/vehicle/CSPRdcXPBProxy.h"
#include "testing/services/simulated/CSimulatedAcm.h"
#include "testing/services/simulated/CSimulatedCab.h"
#include "testing/services/simulated/CSimulatedDumm.h"
#include "testing/services/simulated/CSimulatedProv.h"
#include "testing/services/simulated/CSimulatedRdc.h"
#include "testing/services/simulated/CSimulatedTeleApp.h"
#include "testing/services/simulated/tests/TRecordingProxy.h"

namespace {

// One role for proxies and services alike: a proxy finds its service by it, and the different
// service types keep the two pairs of a test apart.
char const kRole[] = "SimulatedRole";

// Update ids in the order the connection delivered them, over every proxy of the test.
class COrderLog {
 public:
  // Runs in the thread that delivers messages, while the test calls take() from its own; the mutex
  // guards the vector between them.
  void add(unsigned int updateId) {
    std::lock_guard<std::mutex> lock(mMutex);
    mIds.push_back(updateId);
  }
  // Returns the ids and empties the log in one step under the lock, so a test sees just what came
  // since the last call and no id is lost in between.
  std::vector<unsigned int> take() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<unsigned int> ids;
    ids.swap(mIds);
    return ids;
  }

 private:
  std::mutex mMutex;
  std::vector<unsigned int> mIds;
};

// A recording proxy that also writes the id of each message into a log shared with the other
// proxy. The recordings are kept per proxy, so the order across two proxies can be seen only in
// that log.
template <class P>
class TLoggingProxy : public TRecordingProxy<P> {
 public:
  explicit TLoggingProxy(COrderLog& log) : TRecordingProxy<P>(kRole), mLog(log) {}
  void processResponse(CXPBIStream& stream) override {
    // Logged before the message is recorded: once a test can take a message, its id is already in
    // the log.
    mLog.add(stream.getUpdateId());
    TRecordingProxy<P>::processResponse(stream);
  }
  // The next message of `updateId`, its payload loaded into `in`.
  typename TRecordingProxy<P>::SMessage next(unsigned int updateId, CXPBIStream& in) {
    typename TRecordingProxy<P>::SMessage message;
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. If
    // no message came, the test goes on with an empty one and is marked as failed with the id in
    // hex.
    EXPECT_TRUE(this->take(updateId, message)) << std::hex << updateId;
    loadBytes(in, message.payload);
    return message;
  }

 private:
  // Held by reference, so the log must outlive the proxy; the fixture declares it before both.
  COrderLog& mLog;
};

// Reads the next value of the payload. Calls on one stream continue where the last one stopped, so
// a test has to read the fields in the order they were written and with their exact types.
template <typename T>
T read(CXPBIStream& in) {
  // Value-initialised, so that a failed read of a plain number returns zero and not an undefined
  // value.
  T value{};
  TXPBValueReader<T>::read(in, value);
  // Reports a payload that is too short or of another layout at the read that noticed it.
  EXPECT_TRUE(in.isGood());
  return value;
}

// Two proxies and their simulated services on one connection.
template <class P1, class S1, class P2, class S2>
class TTwoServices : public ::testing::Test {
 protected:
  TTwoServices() : first(log), second(log), firstService(kRole), secondService(kRole) {}

  void SetUp() override {
    // The proxies join the connection before the services come up. settle() then waits for the
    // start-up messages, and emptying the log keeps them out of the order the tests compare.
    ASSERT_TRUE(connection.add(first));
    ASSERT_TRUE(connection.add(second));
    ASSERT_TRUE(firstService.up());
    ASSERT_TRUE(secondService.up());
    ASSERT_TRUE(settle());
    log.take();
  }
  void TearDown() override {
    // The services go down first, and settle() delivers what that causes while both proxies are
    // still on the connection; removing them earlier would leave those messages without a
    // receiver.
    firstService.down();
    secondService.down();
    settle();
    connection.remove(first);
    connection.remove(second);
  }
  bool settle() { return CXPBBus::waitUntilIdle(5000); }

  // The order of the members matters: the log is constructed before the proxies that refer to it,
  // and destroyed after them.
  COrderLog log;
  CXPBConnection connection;
  TLoggingProxy<P1> first;
  TLoggingProxy<P2> second;
  // Declared after the connection and the proxies, so it is destroyed before them and the thread
  // does not outlive what it serves.
  CTestBusThread busThread{connection};
  S1 firstService;
  S2 secondService;
};

// --- app installation with the download manager ---

class AppInstallation
    : public TTwoServices<CSPRdcXPBProxy, CSimulatedRdc, CDConnTRVDUMMXPBProxy, CSimulatedDumm> {
 protected:
  void SetUp() override {
    // Connected before the base SetUp() brings the services up, so that an installation has its
    // download manager from the first request on.
    firstService.setDownloadManager(&secondService);
    TTwoServices::SetUp();
    ASSERT_TRUE(first.setNotification(SPRdc::UPD_ID_informationApplicationDownload));
    ASSERT_TRUE(first.setNotification(SPRdc::UPD_ID_NewMainApplicationPathAvailable));
    ASSERT_TRUE(second.setNotification(DConnTRVDUMM::UPD_ID_TransferSet));
    ASSERT_TRUE(settle());
    // Switching the notifications on delivers the kept values; they are dropped from the log here
    // and from the recordings below. The download announcement is an information without a kept
    // value, so next() is not called for it.
    log.take();
    CXPBIStream in;
    first.next(SPRdc::UPD_ID_NewMainApplicationPathAvailable, in);  // the kept values
    second.next(DConnTRVDUMM::UPD_ID_TransferSet, in);
  }
  // Fixed address, hash and version: the tests vary just the id and whether the app is the main
  // app, which decides if a new path is published. Returns the sequence number of the request.
  int install(char const* applicationId, bool isMainApp) {
    return first.requestInstallApplication(SPRdc::InstallInfo(
        applicationId, "https://apps.simulated/a.zip", "h", "1.0", SPRdc::eTask(), isMainApp));
  }
  DConnTRVDUMM::STransfer nextTransfer() {
    CXPBIStream in;
    second.next(DConnTRVDUMM::UPD_ID_TransferSet, in);
    TKXVector<DConnTRVDUMM::STransfer> const transfers =
        read<TKXVector<DConnTRVDUMM::STransfer>>(in);
    EXPECT_EQ(transfers.size(), 1u);
    // The size check above does not stop the function, so an empty list must not be indexed; a
    // default transfer lets the caller's comparisons fail instead.
    return transfers.empty() ? DConnTRVDUMM::STransfer() : transfers[0];
  }
};

// The announcement, the transfer's progress and end, the main app's path, then the answer;
// the installed app is listed and has a local URL.
TEST_F(AppInstallation, MainAppInOrder) {
  int const sequenceNr = install("main", true);
  ASSERT_GT(sequenceNr, 0);
  // The answer is the last of the five messages, so the log is complete only when the bus is idle.
  ASSERT_TRUE(settle());
  EXPECT_EQ(log.take(),
            (std::vector<unsigned int>{
                SPRdc::UPD_ID_informationApplicationDownload, DConnTRVDUMM::UPD_ID_TransferSet,
                DConnTRVDUMM::UPD_ID_TransferSet, SPRdc::UPD_ID_NewMainApplicationPathAvailable,
                SPRdc::UPD_ID_responseInstallApplication}));
  // Reading the log did not consume the messages: each proxy still has its own recording, from
  // which the contents are checked now.
  CXPBIStream in;
  first.next(SPRdc::UPD_ID_informationApplicationDownload, in);
  EXPECT_EQ(read<CKXString>(in), "main");
  unsigned short const downloadId = read<unsigned short>(in);
  DConnTRVDUMM::STransfer const running = nextTransfer();
  // The id in the announcement is the one the download manager reports under; it is what links the
  // two services for a client.
  EXPECT_EQ(running.transferId, downloadId);
  EXPECT_EQ(running.state, CSimulatedDumm::TRANSFER_RUNNING);
  // Checks for half of the total by doubling, since halving an odd total would round.
  EXPECT_EQ(running.processedLength * 2, running.totalLength);
  DConnTRVDUMM::STransfer const done = nextTransfer();
  EXPECT_EQ(done.state, CSimulatedDumm::TRANSFER_COMPLETED);
  EXPECT_EQ(done.processedLength, done.totalLength);
  first.next(SPRdc::UPD_ID_NewMainApplicationPathAvailable, in);
  EXPECT_EQ(read<CKXString>(in), "/mnt/share/conn/AppFS/MainApp/main");
  EXPECT_EQ(first.next(SPRdc::UPD_ID_responseInstallApplication, in).sequenceNr, sequenceNr);
  EXPECT_TRUE(read<bool>(in));

  EXPECT_GT(first.requestGetInstalledApplicationsList(), 0);
  first.next(SPRdc::UPD_ID_responseGetInstalledApplicationsList, in);
  SPRdc::ApplicationList const apps = read<SPRdc::ApplicationList>(in);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].applicationId, "main");
  EXPECT_EQ(apps[0].version, "1.0");
  EXPECT_GT(first.requestGetLocalAppUrl("main", ""), 0);
  first.next(SPRdc::UPD_ID_responseGetLocalAppUrl, in);
  // The local URL must equal the path in the list, so a client gets the same place from both
  // requests.
  EXPECT_EQ(read<CKXString>(in), apps[0].path);
  // An unknown id is answered too, with an empty URL, so a client has to test for that and not
  // wait for a failure.
  EXPECT_GT(first.requestGetLocalAppUrl("other", ""), 0);
  first.next(SPRdc::UPD_ID_responseGetLocalAppUrl, in);
  EXPECT_EQ(read<CKXString>(in), "");
}

// A failed download: no path, no app, and the answer's success flag is false.
TEST_F(AppInstallation, FailedTransferInstallsNothing) {
  SRdcScenario scenario;
  // The state of the transfer's last report. Being other than TRANSFER_COMPLETED, it makes the
  // installation fail.
  scenario.transferEndState = 7;
  firstService.setScenario(scenario);
  ASSERT_TRUE(settle());
  log.take();
  CXPBIStream in;
  // Setting a scenario publishes the path again. That message is taken here; otherwise it would
  // stay in the recording ahead of later ones.
  first.next(SPRdc::UPD_ID_NewMainApplicationPathAvailable, in);
  install("app", true);
  ASSERT_TRUE(settle());
  // The app is asked for as a main app, yet no path message stands between the last transfer
  // report and the answer.
  EXPECT_EQ(log.take(),
            (std::vector<unsigned int>{
                SPRdc::UPD_ID_informationApplicationDownload, DConnTRVDUMM::UPD_ID_TransferSet,
                DConnTRVDUMM::UPD_ID_TransferSet, SPRdc::UPD_ID_responseInstallApplication}));
  // Takes the report of the running transfer, so that the next one is the end with state 7.
  nextTransfer();
  EXPECT_EQ(nextTransfer().state, 7u);
  first.next(SPRdc::UPD_ID_responseInstallApplication, in);
  EXPECT_FALSE(read<bool>(in));
  EXPECT_TRUE(firstService.getScenario().installedApps.empty());
}

// The stored list reads back; a removal takes the app off the list.
TEST_F(AppInstallation, StoredListAndRemoval) {
  // The zero at the end counts as data: the list is kept as bytes, and the size 3 read back shows
  // that it is not cut at the zero as a string would be.
  unsigned char const list[] = {'[', ']', 0};
  EXPECT_GT(first.requestStoreAppList(CKXBuffer(list, 3)), 0);
  CXPBIStream in;
  first.next(SPRdc::UPD_ID_responseStoreAppList, in);
  EXPECT_TRUE(read<bool>(in));
  EXPECT_GT(first.requestReadAppList(), 0);
  first.next(SPRdc::UPD_ID_responseReadAppList, in);
  EXPECT_EQ(read<CKXBuffer>(in).getSize(), 3u);

  install("app", false);
  first.next(SPRdc::UPD_ID_responseInstallApplication, in);
  // The same request also removes: task 1 takes the app off the list, while install() sends the
  // default task. Address and hash are left empty, as nothing is downloaded.
  EXPECT_GT(first.requestInstallApplication(
                SPRdc::InstallInfo("app", "", "", "1.0", SPRdc::eTask(1), false)),
            0);
  first.next(SPRdc::UPD_ID_responseInstallApplication, in);
  // A removal is answered like an installation, with the success flag first, so a client must
  // remember which of the two it asked for.
  EXPECT_TRUE(read<bool>(in));
  EXPECT_TRUE(firstService.getScenario().installedApps.empty());
}

// --- connected-apps backend and tele-app service ---

class TeleAppAndBackend : public TTwoServices<CDTeleAppCABXPBProxy, CSimulatedTeleApp,
                                              CDConnQLMCABXPBProxy, CSimulatedCab> {
 protected:
  void SetUp() override {
    // Without the backend a file download would have nobody to publish its progress, so it is set
    // before the services come up.
    firstService.setConnectedAppsBackend(&secondService);
    TTwoServices::SetUp();
  }
  // The answer of one call: URL, CAB id, result.
  struct SAnswer {
    CKXString url;
    unsigned short cabId = 0;
    unsigned int result = 0;
  };
  // Sends one function URL and unpacks the answer. next() takes one response per call, so calls in
  // a row do not mix up their answers.
  SAnswer call(char const* url) {
    EXPECT_GT(first.requestEfiFunctionSyncCall(url), 0);
    CXPBIStream in;
    first.next(DTeleAppCAB::UPD_ID_responseEfiFunctionSyncCall, in);
    SAnswer answer;
    answer.url = read<CKXString>(in);
    answer.cabId = read<unsigned short>(in);
    answer.result = read<DTeleAppCAB::eEFIResult>(in);
    return answer;
  }
  // Takes one status message per call, so a test must call it once for each publication, also for
  // those whose contents do not matter.
  DConnQLMCAB::TypeCABAgentStatus nextAgentStatus() {
    CXPBIStream in;
    second.next(DConnQLMCAB::UPD_ID_AttrCabAgentStatus, in);
    return read<DConnQLMCAB::TypeCABAgentStatus>(in);
  }
};

// The values of OK and ERR are the addresses an answer is built from; the tests expect one of them
// back, with or without parameters.
char const kRangeUrl[] =
    "function://vnd.TRV.Navi/GetCruisingRange?_Unit=Unit&_Range=Range&"
    "OK=about:evi.GetCruisingRange.ok&ERR=about:evi.GetCruisingRange.error";

TEST_F(TeleAppAndBackend, EfiCallAnswersInItsThreeForms) {
  // The default scenario has no entry for this function, so the general answer applies: result 2
  // and an empty URL.
  SAnswer const plain = call(kRangeUrl);
  EXPECT_EQ(plain.result, 2u);
  EXPECT_EQ(plain.url, "");

  STeleAppScenario scenario;
  // Adds a fifth entry to the default functions. For result 1 the answer is the OK address, a "?"
  // and these parameters.
  scenario.functions["GetCruisingRange"] = {1, "Range=120&Unit=1", 0};
  firstService.setScenario(scenario);
  SAnswer const ok = call(kRangeUrl);
  EXPECT_EQ(ok.result, 1u);
  EXPECT_EQ(ok.url, "about:evi.GetCruisingRange.ok?Range=120&Unit=1");

  // Result 3 chooses the ERR address, and with empty parameters not even the "?" is appended.
  scenario.functions["GetCruisingRange"] = {3, "", 0};
  firstService.setScenario(scenario);
  SAnswer const error = call(kRangeUrl);
  EXPECT_EQ(error.result, 3u);
  EXPECT_EQ(error.url, "about:evi.GetCruisingRange.error");
}

// The answer URLs come from the request read as a URL: the first OK and ERR parameters,
// nothing of the fragment, each value decoded.
TEST_F(TeleAppAndBackend, AnswerURLsAreReadAsAPeerReadsTheURL) {
  struct Case {
    char const* url;
    char const* answer;
  };
  // First case: OK occurs twice and the first wins. Second: "#" cuts off the rest, OK included, so
  // the URL is empty. Third: the query is split before decoding, so "%26" and "%23" become part of
  // Descr and neither start a parameter nor a fragment. Fourth: "%3a" gives ":", "%25" gives "%",
  // and the final "%2" has no second digit and stays as it is.
  Case const cases[] = {
      {"function://vnd.TRV.Navi/SetDestWgs84?Descr=a&OK=about:x&OK=about:evi.SetDestWgs84.ok&"
       "ERR=about:evi.SetDestWgs84.error",
       "about:x"},
      {"function://vnd.TRV.Navi/SetDestWgs84?Descr=a#b&OK=about:evi.SetDestWgs84.ok&"
       "ERR=about:evi.SetDestWgs84.error",
       ""},
      {"function://vnd.TRV.Navi/SetDestWgs84?Descr=a%26OK=x%23b&OK=about:evi.SetDestWgs84.ok&"
       "ERR=about:evi.SetDestWgs84.error",
       "about:evi.SetDestWgs84.ok"},
      {"function://vnd.TRV.Navi/SetDestWgs84?OK=about%3aevi.x%25%2&ERR=about:evi.y",
       "about:evi.x%%2"},
  };
  for (Case const& c : cases) {
    SAnswer const answer = call(c.url);
    // The result is 1 even where no OK address was found: the scenario decides the result, the
    // request just supplies the address.
    EXPECT_EQ(answer.result, 1u) << c.url;
    EXPECT_EQ(answer.url, c.answer) << c.url;
  }
}

// A download answered OK gets a download id, under which the backend reports the progress.
TEST_F(TeleAppAndBackend, FileDownloadProgressUnderItsId) {
  ASSERT_TRUE(second.setNotification(DConnQLMCAB::UPD_ID_AttrCabFileTransferStatus));
  CXPBIStream in;
  second.next(DConnQLMCAB::UPD_ID_AttrCabFileTransferStatus, in);  // the kept value
  char const url[] =
      "function://vnd.TRV.Navi/FileDownload?URL=https://x/f&LocalPath=/mnt/p&"
      "OK=about:evi.FileDownload.ok&ERR=about:evi.FileDownload.error";
  EXPECT_EQ(call(url).result, 2u);  // the default starts nothing

  STeleAppScenario scenario;
  // CAB id 0 leaves the choice of the download id to the service, which is why the answer below
  // must name another number than 0.
  scenario.functions["FileDownload"] = {1, "", 0};
  firstService.setScenario(scenario);
  SAnswer const answer = call(url);
  EXPECT_EQ(answer.url, "about:evi.FileDownload.ok");
  EXPECT_NE(answer.cabId, 0);
  // The backend's own course has two reports, running and then finished, both under the id from
  // the answer.
  for (unsigned int status : {CSimulatedCab::TRANSFER_RUNNING, CSimulatedCab::TRANSFER_FINISHED}) {
    second.next(DConnQLMCAB::UPD_ID_AttrCabFileTransferStatus, in);
    DConnQLMCAB::TypeCABFileTransferStatus const progress =
        read<DConnQLMCAB::TypeCABFileTransferStatus>(in);
    EXPECT_EQ(progress.cabId, answer.cabId);
    EXPECT_EQ(progress.transferStatus, status);
    EXPECT_EQ(progress.httpStatusCode, CSimulatedCab::HTTP_OK);
  }
  // Waiting for the idle bus allows a timeout of 0 in the take() below: a third report would have
  // been recorded by now.
  ASSERT_TRUE(settle());
  TRecordingProxy<CDConnQLMCABXPBProxy>::SMessage message;
  EXPECT_FALSE(second.take(DConnQLMCAB::UPD_ID_AttrCabFileTransferStatus, message, 0));
}

// The scenario's transfer reports replace the backend's own, one publication each, in order.
TEST_F(TeleAppAndBackend, FileDownloadReportsTheScenarioTransfer) {
  ASSERT_TRUE(second.setNotification(DConnQLMCAB::UPD_ID_AttrCabFileTransferStatus));
  CXPBIStream in;
  second.next(DConnQLMCAB::UPD_ID_AttrCabFileTransferStatus, in);  // the kept value
  STeleAppScenario scenario;
  // A CAB id other than 0 is used as given, so the answer and the reports must all carry 7.
  scenario.functions["FileDownload"] = {1, "", 7};
  // Each step holds a status and the processed length: a quarter, three quarters, then the whole.
  // The total is expected to be 100000 in each report, the length the last step reaches.
  scenario.downloadTransfer = {{1, 25000}, {1, 75000}, {0, 100000}};
  firstService.setScenario(scenario);
  SAnswer const answer = call(
      "function://vnd.TRV.Navi/FileDownload?URL=https://x/f&LocalPath=/mnt/p&"
      "OK=about:evi.FileDownload.ok&ERR=about:evi.FileDownload.error");
  EXPECT_EQ(answer.cabId, 7);
  for (SFileTransferStep const& step : scenario.downloadTransfer) {
    second.next(DConnQLMCAB::UPD_ID_AttrCabFileTransferStatus, in);
    DConnQLMCAB::TypeCABFileTransferStatus const progress =
        read<DConnQLMCAB::TypeCABFileTransferStatus>(in);
    EXPECT_EQ(progress.cabId, 7);
    EXPECT_EQ(progress.transferStatus, step.status);
    EXPECT_EQ(progress.processedLength, step.processed);
    EXPECT_EQ(progress.totalLength, 100000u);
  }
  ASSERT_TRUE(settle());
  TRecordingProxy<CDConnQLMCABXPBProxy>::SMessage message;
  EXPECT_FALSE(second.take(DConnQLMCAB::UPD_ID_AttrCabFileTransferStatus, message, 0));
}

// A started agent waits; the scenario's step ends it with 10 (finished) or 5 (failed).
TEST_F(TeleAppAndBackend, CabAgentEndsAsTheScenarioSays) {
  ASSERT_TRUE(second.setNotification(DConnQLMCAB::UPD_ID_AttrCabAgentStatus));
  nextAgentStatus();  // the kept value
  // Two passes on the same service: each sets a new scenario and starts its own agent, so the
  // second also shows that nothing is left over from the first.
  for (unsigned int end : {10u, 5u}) {
    SCabScenario scenario;
    scenario.steps = {{DConnQLMCAB::UPD_ID_AttrCabAgentStatus, end}};
    secondService.setScenario(scenario);
    // Setting the scenario publishes the status once more. Left in the recording, it would be
    // taken for the waiting agent's status below.
    nextAgentStatus();
    EXPECT_GT(second.requestStartCabAgent(DConnQLMCAB::eAppID(178), true), 0);
    CXPBIStream in;
    second.next(DConnQLMCAB::UPD_ID_responseStartCabAgent, in);
    unsigned short const cabId = read<unsigned short>(in);
    DConnQLMCAB::TypeCABAgentStatus const waiting = nextAgentStatus();
    EXPECT_EQ(waiting.cabId, cabId);
    EXPECT_EQ(waiting.agentStatus, 1u);
    EXPECT_EQ(waiting.cabId2, cabId);
    // step() carries out the next entry of the scenario's steps. Until then the agent keeps
    // waiting, so the test decides when it ends and can check the state before it.
    EXPECT_TRUE(secondService.step());
    DConnQLMCAB::TypeCABAgentStatus const ended = nextAgentStatus();
    // The step changes the status and leaves the CAB id alone, so a client can still tell which
    // agent ended.
    EXPECT_EQ(ended.cabId, cabId);
    EXPECT_EQ(ended.agentStatus, end);
  }
}

// --- provisioning and access control ---

class ProvisioningAndAccess : public TTwoServices<CDConnTRVProvDataModuleXPBProxy, CSimulatedProv,
                                                  CDConnTRVACMPlusPlusXPBProxy, CSimulatedAcm> {};

namespace PT = DConnTRVProvisioningTypes;

// First the published defaults, then the update state on its way from 0 to 3 by a request and back
// to 0 by a scenario step.
TEST_F(ProvisioningAndAccess, ProvisioningPublishesItsDataAndMovesTheUpdateState) {
  CXPBIStream in;
  ASSERT_TRUE(first.setNotification(DConnTRVProvDataModule::UPD_ID_ConfigParams));
  first.next(DConnTRVProvDataModule::UPD_ID_ConfigParams, in);
  PT::ConfigDataList const params = read<PT::ConfigDataList>(in);
  // The size must be certain before params[3] is read; the position of the entry is part of what
  // is checked.
  ASSERT_EQ(params.size(), 7u);
  EXPECT_EQ(params[3].name, "browser_mainapp_defretry");
  ASSERT_TRUE(first.setNotification(DConnTRVProvDataModule::UPD_ID_PortalAccessDataSets));
  first.next(DConnTRVProvDataModule::UPD_ID_PortalAccessDataSets, in);
  EXPECT_EQ(read<PT::MultPortalAccessDataSets>(in).size(), 1u);
  ASSERT_TRUE(first.setNotification(DConnTRVProvDataModule::UPD_ID_ProvisioningAttemptState));
  first.next(DConnTRVProvDataModule::UPD_ID_ProvisioningAttemptState, in);
  EXPECT_EQ(read<PT::TProvisioningAttempt>(in).lastSuccessfulAttemptTime, "2026-06-01T12:00:00Z");

  ASSERT_TRUE(first.setNotification(DConnTRVProvDataModule::UPD_ID_ProvisioningUpdateState));
  first.next(DConnTRVProvDataModule::UPD_ID_ProvisioningUpdateState, in);
  EXPECT_EQ(read<PT::eProvisioningUpdateState>(in), 0u);
  SProvScenario scenario;
  // The state that a provisioning control request moves to; the step below it leads back to 0 when
  // the test asks for it.
  scenario.controlUpdateState = 3;
  scenario.steps = {{DConnTRVProvDataModule::UPD_ID_ProvisioningUpdateState, 0}};
  firstService.setScenario(scenario);
  // The message caused by setScenario(); its value is not read, it only has to be out of the way
  // before the request.
  first.next(DConnTRVProvDataModule::UPD_ID_ProvisioningUpdateState, in);
  EXPECT_GT(first.requestProvisioningControl(PT::eProvisioningTask(1)), 0);
  first.next(DConnTRVProvDataModule::UPD_ID_ProvisioningUpdateState, in);
  EXPECT_EQ(read<PT::eProvisioningUpdateState>(in), 3u);
  EXPECT_TRUE(firstService.step());
  first.next(DConnTRVProvDataModule::UPD_ID_ProvisioningUpdateState, in);
  EXPECT_EQ(read<PT::eProvisioningUpdateState>(in), 0u);
}

// Requests 4, 5 and 7 get no answer; a configuration entry is looked up by name.
TEST_F(ProvisioningAndAccess, ProvisioningAnswersOnlyTheLookups) {
  EXPECT_GT(first.requestOTAFileFromDiagnose("/f"), 0);
  EXPECT_GT(first.requestResetToDefaultFromDiagnose(), 0);
  EXPECT_GT(first.requestProvisioningControl(PT::eProvisioningTask(1)), 0);
  EXPECT_GT(first.requestConfigEntry("browser_speedlock_vmax"), 0);
  ASSERT_TRUE(settle());
  // No notification is switched on in this test, so a change of the update state reaches nobody
  // and the log can hold responses and failures alone. The four requests leave exactly one entry.
  EXPECT_EQ(log.take(),
            std::vector<unsigned int>{DConnTRVProvDataModule::UPD_ID_responseConfigEntry});
  CXPBIStream in;
  first.next(DConnTRVProvDataModule::UPD_ID_responseConfigEntry, in);
  // The value is text even for a number, and the status after it says whether the name was found;
  // here it is 0.
  EXPECT_EQ(read<CKXString>(in), "5");
  EXPECT_EQ(read<PT::eParameterStatus>(in), 0u);
}

// Every grant names a device of the device list.
TEST_F(ProvisioningAndAccess, EveryGrantNamesAConnectedDevice) {
  CXPBIStream in;
  ASSERT_TRUE(second.setNotification(DConnTRVACMPlusPlus::UPD_ID_GrantAccessStatus));
  second.next(DConnTRVACMPlusPlus::UPD_ID_GrantAccessStatus, in);
  DConnTRVACMTypes::TGrantAccessStatus const grants =
      read<DConnTRVACMTypes::TGrantAccessStatus>(in);
  ASSERT_TRUE(second.setNotification(DConnTRVACMPlusPlus::UPD_ID_ConnectedDeviceList));
  second.next(DConnTRVACMPlusPlus::UPD_ID_ConnectedDeviceList, in);
  DConnTRVACMTypes::TConnectedDeviceList const devices =
      read<DConnTRVACMTypes::TConnectedDeviceList>(in);
  ASSERT_EQ(grants.size(), 2u);
  // Looks up the device of each grant in the list. A grant that names an unlisted device fails
  // with its app code in the message.
  for (DConnTRVACMTypes::CGrantAccessStatus const& grant : grants) {
    bool found = false;
    for (DConnTRVACMTypes::CConnectedDeviceList const& device : devices) {
      found = found || device.device == grant.connectedDevice;
    }
    EXPECT_TRUE(found) << int(grant.appCode);
  }
  EXPECT_EQ(devices[0].smcc, "262");

  SAcmScenario scenario;
  // The result of a grant request is set to 4, while the release request fails with code 6: the
  // first is a normal response with a payload, the second just a result code under the request's
  // id.
  scenario.grantAccessResult = 4;
  scenario.requests[DConnTRVACMPlusPlus::UPD_ID_requestReleaseAccess] = {ERequestMode::FAIL, 6};
  secondService.setScenario(scenario);
  EXPECT_GT(second.requestGrantAccess(1, DConnTRVACMTypes::eGrantReleaseReqAccessType(),
                                      DConnTRVDataComCommonTypes::eSourceNICID(), "x"),
            0);
  second.next(DConnTRVACMPlusPlus::UPD_ID_responseGrantAccess, in);
  EXPECT_EQ(read<DConnTRVACMTypes::eGrantAccessResult>(in), 4u);
  EXPECT_GT(second.requestReleaseAccess(1, DConnTRVACMTypes::eGrantReleaseReqAccessType(),
                                        DConnTRVDataComCommonTypes::eSourceNICID(), true),
            0);
  EXPECT_EQ(second.next(DConnTRVACMPlusPlus::UPD_ID_requestReleaseAccess, in).resultCode, 6u);
}

TEST(SimulatedAppRoles, LibraryRolesWithoutABrowser) {
  // No head-unit browser in this test: the screen-dependent roles are empty.
  EXPECT_STREQ(CSimulatedCab::libraryRole(), "");
  // These three roles do not depend on a browser, so they are complete even here.
  EXPECT_STREQ(CSimulatedDumm::libraryRole(), "DUMM");
  EXPECT_STREQ(CSimulatedRdc::libraryRole(), "RDC");
  EXPECT_STREQ(CSimulatedProv::libraryRole(), "ProvDataModuleQLM");
}

}  // namespace
