// The library's own clients end to end on the head unit's browser: the twelve vehicle-side
// simulated services up under the roles the library uses there, every vehicle client
// connected, and one request per interface from the plugin thread through the invokers to its
// service and the answer back to a handler.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/XPB/core/CXPBClientConnection.h"
#include "interfaces/ClientRegistry.h"
#include "interfaces/vehicle/CDCARQLMPiaOnlineProfileControlXPBProxy.h"
#include "interfaces/vehicle/CDConnQLMCABXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVACMPlusPlusXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVDUMMXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVProvDataModuleXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputStreamingXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputXPBProxy.h"
#include "interfaces/vehicle/CDTeleAppCABXPBProxy.h"
#include "interfaces/vehicle/CSPRdcXPBProxy.h"
#include "interfaces/vehicle/CSPTavikXPBProxy.h"
#include "interfaces/vehicle/CSPUssoXPBProxy.h"
#include "testing/plugin/TPluginRoad.h"
#include "testing/services/simulated/CSimulatedAcm.h"
#include "testing/services/simulated/CSimulatedCab.h"
#include "testing/services/simulated/CSimulatedDumm.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedMusic.h"
#include "testing/services/simulated/CSimulatedPia.h"
#include "testing/services/simulated/CSimulatedProv.h"
#include "testing/services/simulated/CSimulatedRdc.h"
#include "testing/services/simulated/CSimulatedStreaming.h"
#include "testing/services/simulated/CSimulatedTavik.h"
#include "testing/services/simulated/CSimulatedTeleApp.h"
#include "testing/services/simulated/CSimulatedUsso.h"

namespace {

// The fixture's constructor passes this same string to TPluginRoad, so the registration below and
// the embedded plugin have to share it.
char const kMimeType[] = "application/x-fennick-registry-road";
FENNICK_REGISTER_PLUGIN(CPRoadPlugin, kMimeType, false);

// One invoker per vehicle-side interface on the library's own clients, with the handler of
// one answer each; everything runs on the plugin thread.
class CRegistryRoadTarget {
 public:
  // The invokers receive *this while the members declared after them, seen among them, are not yet
  // constructed. Registration therefore waits for the constructor body, which runs once every
  // member exists.
  explicit CRegistryRoadTarget(CPluginInstanceProxy const& instance)
      : fennick(instance, *this),
        music(instance, *this),
        streaming(instance, *this),
        usso(instance, *this),
        pia(instance, *this),
        tavik(instance, *this),
        cab(instance, *this),
        teleApp(instance, *this),
        dumm(instance, *this),
        prov(instance, *this),
        acm(instance, *this),
        rdc(instance, *this) {
    using T = CRegistryRoadTarget;
    // Each registration joins three things that must agree: the update id of the answer, the proxy
    // method that carries it, and a handler taking the same arguments. The handlers record under
    // the name that the tests use to wait for them.
    fennick.registerCallback(DConnTRVFennick::UPD_ID_responseControlHighSyncConnection,
                             &CDConnTRVFennickXPBProxy::responseControlHighSyncConnection,
                             &T::onConnectionControlled);
    music.registerCallback(DMMQLMAuxiliaryInput::UPD_ID_responseGetEntertainmentAPIVersion,
                           &CDMMQLMAuxiliaryInputXPBProxy::responseGetEntertainmentAPIVersion,
                           &T::onApiVersion);
    streaming.registerCallback(DMMQLMAuxiliaryInputStreaming::UPD_ID_responseRequestResult,
                               &CDMMQLMAuxiliaryInputStreamingXPBProxy::responseRequestResult,
                               &T::onStreamingResult);
    usso.registerCallback(SPUsso::UPD_ID_responseLogOut, &CSPUssoXPBProxy::responseLogOut,
                          &T::onLogOut);
    pia.registerCallback(DCARQLMPiaOnlineProfileControl::UPD_ID_responsePIAGetHeader,
                         &CDCARQLMPiaOnlineProfileControlXPBProxy::responsePIAGetHeader,
                         &T::onHeader);
    tavik.registerCallback(SPTavik::UPD_ID_responseExecuteBinaryMessage,
                           &CSPTavikXPBProxy::responseExecuteBinaryMessage, &T::onExecuted);
    cab.registerCallback(DConnQLMCAB::UPD_ID_responseStartCabAgent,
                         &CDConnQLMCABXPBProxy::responseStartCabAgent, &T::onAgentStarted);
    teleApp.registerCallback(DTeleAppCAB::UPD_ID_responseEfiFunctionSyncCall,
                             &CDTeleAppCABXPBProxy::responseEfiFunctionSyncCall,
                             &T::onFunctionAnswered);
    dumm.registerCallback(DConnTRVDUMM::UPD_ID_responseComponentVersion,
                          &CDConnTRVDUMMXPBProxy::responseComponentVersion, &T::onVersion);
    // One handler serves every failed request of this invoker. It receives the request's index and
    // the result code, not the arguments of a particular response.
    dumm.registerAllRequestMethodsFailed(&T::onDownloadRequestFailed);
    prov.registerCallback(DConnTRVProvDataModule::UPD_ID_responseConfigEntry,
                          &CDConnTRVProvDataModuleXPBProxy::responseConfigEntry, &T::onConfigEntry);
    acm.registerCallback(DConnTRVACMPlusPlus::UPD_ID_responseGrantAccess,
                         &CDConnTRVACMPlusPlusXPBProxy::responseGrantAccess, &T::onGranted);
    rdc.registerCallback(SPRdc::UPD_ID_responseReadAppList, &CSPRdcXPBProxy::responseReadAppList,
                         &T::onAppList);
  }

  // A boolean is recorded as 1 or 0, so the expected value 1 means success.
  void onConnectionControlled(bool success) { see("fennick", success, fennick); }
  // SSeen holds a number, so text answers are compared here and recorded as 1 for a match or 0 for
  // a mismatch. The onHeader, onVersion and onConfigEntry handlers do the same.
  void onApiVersion(unsigned int, CKXString const& version) {
    see("music", version == "6.1", music);
  }
  // The enumeration is recorded as its number; the test expects 0 from the simulated service.
  void onStreamingResult(DMMQLMAuxiliaryInputStreaming::eResult result) {
    see("streaming", result, streaming);
  }
  // Only the 16-bit result is recorded; the leading 64-bit argument is ignored.
  void onLogOut(unsigned long long, unsigned short result) { see("usso", result, usso); }
  void onHeader(CKXString const& header, DCARQLMPiaOnlineProfileControl::EPIAError) {
    see("pia", header == "PIA/1.0", pia);
  }
  void onExecuted(bool executed) { see("tavik", executed, tavik); }
  void onAgentStarted(unsigned short cabId) { see("cab", cabId, cab); }
  // Just the result is kept, so a change in the returned text or in the 16-bit argument would go
  // unnoticed by this test.
  void onFunctionAnswered(CKXString const&, unsigned short, DTeleAppCAB::eEFIResult result) {
    see("teleApp", result, teleApp);
  }
  void onVersion(CKXString const& version) { see("dumm", version == "4.0", dumm); }
  // Uses its own key, "dummFailed", so a failure can't be mistaken for the version answer stored
  // under "dumm". The result code goes into a separate field because SSeen has room for one value,
  // which here is the request index.
  void onDownloadRequestFailed(unsigned int requestIndex, XPB::ResultType result) {
    see("dummFailed", requestIndex, dumm);
    downloadFailure = result;
  }
  void onConfigEntry(CKXString const& value, DConnTRVProvisioningTypes::eParameterStatus) {
    see("prov", value == "https://apps.simulated/main", prov);
  }
  void onGranted(DConnTRVACMTypes::eGrantAccessResult result) { see("acm", result, acm); }
  // Gives 1 only when the call succeeded and the list is empty; a successful answer with data in
  // it would record 0.
  void onAppList(CKXBuffer const& appList, bool success) {
    see("rdc", success && appList.getSize() == 0, rdc);
  }

  TXPBAsyncInvoker<CDConnTRVFennickXPBProxy, CRegistryRoadTarget> fennick;
  TXPBAsyncInvoker<CDMMQLMAuxiliaryInputXPBProxy, CRegistryRoadTarget> music;
  TXPBAsyncInvoker<CDMMQLMAuxiliaryInputStreamingXPBProxy, CRegistryRoadTarget> streaming;
  TXPBAsyncInvoker<CSPUssoXPBProxy, CRegistryRoadTarget> usso;
  TXPBAsyncInvoker<CDCARQLMPiaOnlineProfileControlXPBProxy, CRegistryRoadTarget> pia;
  TXPBAsyncInvoker<CSPTavikXPBProxy, CRegistryRoadTarget> tavik;
  TXPBAsyncInvoker<CDConnQLMCABXPBProxy, CRegistryRoadTarget> cab;
  TXPBAsyncInvoker<CDTeleAppCABXPBProxy, CRegistryRoadTarget> teleApp;
  TXPBAsyncInvoker<CDConnTRVDUMMXPBProxy, CRegistryRoadTarget> dumm;
  TXPBAsyncInvoker<CDConnTRVProvDataModuleXPBProxy, CRegistryRoadTarget> prov;
  TXPBAsyncInvoker<CDConnTRVACMPlusPlusXPBProxy, CRegistryRoadTarget> acm;
  TXPBAsyncInvoker<CSPRdcXPBProxy, CRegistryRoadTarget> rdc;
  // Keyed by handler name. A second answer under the same name replaces the first, so a test
  // should send one request per name before it waits.
  std::map<std::string, SSeen> seen;
  // Starts as RESULT_OK, so finding RESULT_BUSY later proves that the failure handler ran.
  XPB::ResultType downloadFailure = XPB::RESULT_OK;

 private:
  // A template because each invoker is a different type. The sequence number is read while the
  // handler runs, when it belongs to the answer being delivered; the tests compare it with the
  // number callRequest returned.
  template <class I>
  void see(char const* name, long long value, I const& invoker) {
    seen[name] = SSeen{value, invoker.getClientSequenceNr()};
  }
};

// Brings up the twelve simulated services, embeds the plugin and builds a CRegistryRoadTarget on
// it. Tests send through the target's invokers and wait for the answers with seen().
class RegistryRoad : public TPluginRoad<CRegistryRoadTarget> {
 protected:
  // Each service takes its role from libraryRole(), the role under which the library's own client
  // looks for it. With another role the client would find no partner.
  RegistryRoad()
      : TPluginRoad(kMimeType),
        mFennick(CSimulatedFennick::libraryRole()),
        mMusic(CSimulatedMusic::libraryRole()),
        mStreaming(CSimulatedStreaming::libraryRole()),
        mUsso(CSimulatedUsso::libraryRole()),
        mPia(CSimulatedPia::libraryRole()),
        mTavik(CSimulatedTavik::libraryRole()),
        mCab(CSimulatedCab::libraryRole()),
        mTeleApp(CSimulatedTeleApp::libraryRole()),
        mDumm(CSimulatedDumm::libraryRole()),
        mProv(CSimulatedProv::libraryRole()),
        mAcm(CSimulatedAcm::libraryRole()),
        mRdc(CSimulatedRdc::libraryRole()) {}

  // The order matters: the services are up before the plugin is embedded, the connection is taken
  // from that plugin, and the target comes last because its invokers need the plugin instance. A
  // failed fatal check here ends SetUp, and GoogleTest then skips the test body.
  void SetUp() override {
    ASSERT_TRUE(bringUpPeers());
    CPRoadPlugin* plugin = embedRoadPlugin();
    ASSERT_NE(nullptr, plugin);
    mConnection = plugin->getInstance().getPlugin()->getXPBConnection();
    ASSERT_NE(nullptr, mConnection);
    buildTarget(*plugin);
  }

  // Hands out pointers to members, so the services stay owned by the fixture. As a virtual
  // function it can reach this override only after the base constructor has finished, which is why
  // the services are brought up from SetUp. A new service must be added here as well as to the
  // members.
  std::vector<CSimulatedService*> peers() override {
    return {&mFennick, &mMusic,   &mStreaming, &mUsso, &mPia, &mTavik,
            &mCab,     &mTeleApp, &mDumm,      &mProv, &mAcm, &mRdc};
  }
  // Reports the state at this moment without pumping, so the connections must already stand when
  // SetUp returns. A missing client counts as not connected.
  template <class P>
  bool connected() {
    TXPBClient<P>* client = mConnection->getXPBClient<P>();
    return client != nullptr && client->isXPBConnected();
  }
  // Until the handler `name` has been called.
  SSeen seen(char const* name) {
    // The wait can end without the answer, so the map is searched again afterwards. A missing
    // entry is reported as a failure and yields a default SSeen, and the end iterator is never
    // dereferenced. EXPECT is used since a fatal assertion can't be placed in a function that
    // returns a value.
    pumpUntil([&] { return mTarget->seen.count(name) != 0; });
    auto const found = mTarget->seen.find(name);
    EXPECT_NE(found, mTarget->seen.end()) << name;
    return found == mTarget->seen.end() ? SSeen() : found->second;
  }

  // Declared in the order of the constructor's initialiser list, which is the order in which they
  // are constructed whatever the list says.
  CSimulatedFennick mFennick;
  CSimulatedMusic mMusic;
  CSimulatedStreaming mStreaming;
  CSimulatedUsso mUsso;
  CSimulatedPia mPia;
  CSimulatedTavik mTavik;
  CSimulatedCab mCab;
  CSimulatedTeleApp mTeleApp;
  CSimulatedDumm mDumm;
  CSimulatedProv mProv;
  CSimulatedAcm mAcm;
  CSimulatedRdc mRdc;
  // Borrowed from the plugin and null until SetUp has embedded it; the fixture doesn't delete it.
  CXPBClientConnection* mConnection = nullptr;
};

TEST_F(RegistryRoad, EveryVehicleClientConnectsUnderItsHeadUnitRole) {
  // These three roles are spelled out because the services get their roles from libraryRole() and
  // would follow a wrong value there without notice.
  EXPECT_STREQ(CSimulatedCab::libraryRole(), "Cab");
  EXPECT_STREQ(CSimulatedTeleApp::libraryRole(), "CabInt");
  EXPECT_STREQ(CSimulatedMusic::libraryRole(), "AuxInVD1");
  EXPECT_TRUE(connected<CDConnTRVFennickXPBProxy>());
  EXPECT_TRUE(connected<CDMMQLMAuxiliaryInputXPBProxy>());
  EXPECT_TRUE(connected<CDMMQLMAuxiliaryInputStreamingXPBProxy>());
  EXPECT_TRUE(connected<CSPUssoXPBProxy>());
  EXPECT_TRUE(connected<CDCARQLMPiaOnlineProfileControlXPBProxy>());
  EXPECT_TRUE(connected<CSPTavikXPBProxy>());
  EXPECT_TRUE(connected<CDConnQLMCABXPBProxy>());
  EXPECT_TRUE(connected<CDTeleAppCABXPBProxy>());
  EXPECT_TRUE(connected<CDConnTRVDUMMXPBProxy>());
  EXPECT_TRUE(connected<CDConnTRVProvDataModuleXPBProxy>());
  EXPECT_TRUE(connected<CDConnTRVACMPlusPlusXPBProxy>());
  EXPECT_TRUE(connected<CSPRdcXPBProxy>());
  // The connection holds the twelve vehicle clients checked above and the seven browser-side ones,
  // which have no simulated partner in this fixture.
  EXPECT_EQ(mConnection->getClients().size(), 19u);
}

// All twelve requests go out before any answer is awaited, so the answers may arrive in any order.
// Each is matched by name and then by sequence number.
TEST_F(RegistryRoad, OneRequestPerInterfaceIsAnswered) {
  CRegistryRoadTarget& t = *mTarget;
  std::map<std::string, int> sent;
  // callRequest returns the sequence number of the request; the loop below requires it to be above
  // 0 and to come back with the answer.
  sent["fennick"] = t.fennick.callRequest(
      &CDConnTRVFennickXPBProxy::requestControlHighSyncConnection,
      DConnTRVFennick::tConnectionControl(1, DConnTRVFennick::eConnectionControl()));
  sent["music"] = t.music.callRequest(
      &CDMMQLMAuxiliaryInputXPBProxy::requestGetEntertainmentAPIVersion, CKXString("r1"));
  sent["streaming"] =
      t.streaming.callRequest(&CDMMQLMAuxiliaryInputStreamingXPBProxy::requestSetAppCode, 3u);
  sent["usso"] = t.usso.callRequest(&CSPUssoXPBProxy::requestLogOut, 0ull);
  sent["pia"] = t.pia.callRequest(&CDCARQLMPiaOnlineProfileControlXPBProxy::requestPIAGetHeader,
                                  DCARQLMPiaOnlineProfileControl::EHeaderType());
  sent["tavik"] = t.tavik.callRequest(&CSPTavikXPBProxy::requestExecuteBinaryMessage, CKXBuffer());
  sent["cab"] = t.cab.callRequest(&CDConnQLMCABXPBProxy::requestStartCabAgent,
                                  DConnQLMCAB::eAppID(178), true);
  // The function is addressed by a URL that also names the targets for success and error. The
  // service's default answer carries result 2, and that is the value expected below.
  sent["teleApp"] = t.teleApp.callRequest(
      &CDTeleAppCABXPBProxy::requestEfiFunctionSyncCall,
      CKXString("function://vnd.TRV.Navi/GetCruisingRange?OK=about:evi.GetCruisingRange.ok&"
                "ERR=about:evi.GetCruisingRange.error"));
  sent["dumm"] = t.dumm.callRequest(&CDConnTRVDUMMXPBProxy::requestComponentVersion);
  // The key matters: the service answers it with the address that onConfigEntry compares, which
  // makes the recorded value 1.
  sent["prov"] = t.prov.callRequest(&CDConnTRVProvDataModuleXPBProxy::requestConfigEntry,
                                    CKXString("browser_mainapp_url"));
  sent["acm"] = t.acm.callRequest(&CDConnTRVACMPlusPlusXPBProxy::requestGrantAccess,
                                  static_cast<unsigned char>(1),
                                  DConnTRVACMTypes::eGrantReleaseReqAccessType(),
                                  DConnTRVDataComCommonTypes::eSourceNICID(), CKXString(""));
  sent["rdc"] = t.rdc.callRequest(&CSPRdcXPBProxy::requestReadAppList);
  // The answers: the services' defaults.
  std::map<std::string, long long> const expected = {
      {"fennick", 1}, {"music", 1},   {"streaming", 0}, {"usso", 0}, {"pia", 1}, {"tavik", 1},
      {"cab", 1},     {"teleApp", 2}, {"dumm", 1},      {"prov", 1}, {"acm", 0}, {"rdc", 1}};
  // Guards the loop: a name used twice would overwrite its entry and leave fewer than twelve, and
  // one request would go unchecked.
  ASSERT_EQ(sent.size(), 12u);
  for (auto const& entry : sent) {
    SCOPED_TRACE(entry.first);
    EXPECT_GT(entry.second, 0);
    // Pumps until this answer is in. Answers to later entries may be delivered during the same
    // wait, and their own call then finds them at once.
    SSeen const answer = seen(entry.first.c_str());
    EXPECT_EQ(answer.sequenceNr, entry.second);
    // at() throws for a name missing from the expected map, so a request added above needs an
    // entry there too.
    EXPECT_EQ(answer.value, expected.at(entry.first));
  }
}

// The download manager's failure carries an i32; the road hands the failure to the handler of
// any failed request with the request's index and result, whatever the payload.
TEST_F(RegistryRoad, DownloadManagerFailureReachesTheAnyRequestHandler) {
  // Installed before the request is sent, so the service answers this one method with a failure in
  // place of its default.
  mDumm.onMethod(DConnTRVDUMM::UPD_ID_requestAbortDownload, [](CTestService& s,
                                                               CReceivedRequest const& r) {
    // The payload is the i32 -5 in little-endian order. The any-request handler has no parameter
    // for it, so it must not disturb the delivery.
    unsigned char const value[] = {0xFB, 0xFF, 0xFF, 0xFF};
    // The reply repeats the request's own method id and sequence number and differs from a normal
    // answer by its result code. The id becomes the index the handler sees, and the sequence
    // number ties the failure to the call.
    s.sendMessage(r.clientHandle, XPB::RESULT_BUSY, r.methodId, r.sequenceNr, value, sizeof value);
  });
  int const sequenceNr = mTarget->dumm.callRequest(&CDConnTRVDUMMXPBProxy::requestAbortDownload,
                                                   static_cast<unsigned short>(9));
  // Fatal, because without a sent request the wait below would have nothing to wait for.
  ASSERT_GT(sequenceNr, 0);
  SSeen const failed = seen("dummFailed");
  // The index handed to the handler is the update id of the request, not that of a response.
  EXPECT_EQ(failed.value, DConnTRVDUMM::UPD_ID_requestAbortDownload);
  EXPECT_EQ(failed.sequenceNr, sequenceNr);
  EXPECT_EQ(mTarget->downloadFailure, XPB::RESULT_BUSY);
}

}  // namespace
