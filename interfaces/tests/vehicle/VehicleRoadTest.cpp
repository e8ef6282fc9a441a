// The six vehicle-side interfaces end to end: requests from the plugin thread through the
// invokers and the library's bus thread to the simulated services, and their answers back to
// handlers on the plugin thread. The proxies are thin subclasses of the generated ones with a
// role of their own, so that the library's own clients of these interfaces stay out of the way.
#include <gtest/gtest.h>

#include "interfaces/vehicle/CDCARQLMPiaOnlineProfileControlXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputStreamingXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputXPBProxy.h"
#include "interfaces/vehicle/CSPTavikXPBProxy.h"
#include "interfaces/vehicle/CSPUssoXPBProxy.h"
#include "testing/plugin/TPluginRoad.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedMusic.h"
#include "testing/services/simulated/CSimulatedPia.h"
#include "testing/services/simulated/CSimulatedStreaming.h"
#include "testing/services/simulated/CSimulatedTavik.h"
#include "testing/services/simulated/CSimulatedUsso.h"

// Drives every interface from a plugin instance and checks that each answer finds its way back to
// the request that caused it. A test sends through an invoker of CRoadTarget and pumps until a
// handler has noted the message in an SSeen, as a value and a sequence number, which it compares
// with the number callRequest returned. Attributes need no request: registering their callback
// subscribes to them. The role strings given here are repeated for the simulated services in
// VehicleRoad, and the two sets must agree for a proxy to meet its service.
FENNICK_ROAD_PROXY(CFennickRoadProxy, CDConnTRVFennickXPBProxy, "FennickXPB_road");
FENNICK_ROAD_PROXY(CMusicRoadProxy, CDMMQLMAuxiliaryInputXPBProxy, "AuxInVD_road");
FENNICK_ROAD_PROXY(CStreamingRoadProxy, CDMMQLMAuxiliaryInputStreamingXPBProxy,
                   "AuxInVDStream_road");
FENNICK_ROAD_PROXY(CUssoRoadProxy, CSPUssoXPBProxy, "Usso_road");
FENNICK_ROAD_PROXY(CPiaRoadProxy, CDCARQLMPiaOnlineProfileControlXPBProxy, "PortationMaster_road");
FENNICK_ROAD_PROXY(CTavikRoadProxy, CSPTavikXPBProxy, "Tavik_road");

namespace {

// Both the plugin registration and the fixture's TPluginRoad base take this constant, so the type
// that is embedded is the one registered here.
char const kRoadMimeType[] = "application/x-fennick-vehicle-road";
FENNICK_REGISTER_PLUGIN(CPRoadPlugin, kRoadMimeType, false);

namespace MT = DMMQLMAuxiliaryInputTypes;
namespace RS = DMMQLMAuxiliaryInputStreaming;
namespace PIA = DCARQLMPiaOnlineProfileControl;

// Handlers of the six interfaces, as a plugin writes them; everything runs on the plugin thread.
class CRoadTarget {
 public:
  // The callbacks are registered in the body, when every member is built, so a handler has its
  // SSeen ready however early a message comes. Each registration ties together an id, the proxy
  // method of the same message and the handler whose parameters fit that method; change the three
  // together.
  explicit CRoadTarget(CPluginInstanceProxy const& instance)
      : fennick(instance, *this),
        music(instance, *this),
        streaming(instance, *this),
        usso(instance, *this),
        pia(instance, *this),
        tavik(instance, *this) {
    using F = CFennickRoadProxy;
    fennick.registerCallback(
        DConnTRVFennick::UPD_ID_responseControlHighSyncConnection,
        onRoad<F>(&CDConnTRVFennickXPBProxy::responseControlHighSyncConnection),
        &CRoadTarget::onConnectionControlled);
    // An attribute, not an answer: its first value arrives without a request, and its handler gets
    // the data state as an extra argument.
    fennick.registerCallback(DConnTRVFennick::UPD_ID_SpeedIndicator,
                             onRoad<F>(&CDConnTRVFennickXPBProxy::onSpeedIndicatorUpdate),
                             &CRoadTarget::onSpeed);
    using M = CMusicRoadProxy;
    // The answer to requestSetSkipMode comes through this shared response as a bare result code,
    // whereas requestGetFingerprint has a response of its own.
    music.registerCallback(DMMQLMAuxiliaryInput::UPD_ID_responseRequestResult,
                           onRoad<M>(&CDMMQLMAuxiliaryInputXPBProxy::responseRequestResult),
                           &CRoadTarget::onRequestResult);
    music.registerCallback(DMMQLMAuxiliaryInput::UPD_ID_responseGetFingerprint,
                           onRoad<M>(&CDMMQLMAuxiliaryInputXPBProxy::responseGetFingerprint),
                           &CRoadTarget::onFingerprint);
    music.registerCallback(DMMQLMAuxiliaryInput::UPD_ID_SkipMode,
                           onRoad<M>(&CDMMQLMAuxiliaryInputXPBProxy::onSkipModeUpdate),
                           &CRoadTarget::onSkipMode);
    // One handler for the failure of any music request; the request index tells which one it was.
    // The other five invokers register no such handler, so a failed request there shows only as a
    // wait for an answer that does not come.
    music.registerAllRequestMethodsFailed(&CRoadTarget::onMusicFailed);
    using S = CStreamingRoadProxy;
    streaming.registerCallback(
        RS::UPD_ID_responseRequestResult,
        onRoad<S>(&CDMMQLMAuxiliaryInputStreamingXPBProxy::responseRequestResult),
        &CRoadTarget::onStreamingResult);
    streaming.registerCallback(
        RS::UPD_ID_AudioStreamStatus,
        onRoad<S>(&CDMMQLMAuxiliaryInputStreamingXPBProxy::onAudioStreamStatusUpdate),
        &CRoadTarget::onStreamStatus);
    usso.registerCallback(SPUsso::UPD_ID_responseLogOut,
                          onRoad<CUssoRoadProxy>(&CSPUssoXPBProxy::responseLogOut),
                          &CRoadTarget::onLogOut);
    using A = CPiaRoadProxy;
    pia.registerCallback(PIA::UPD_ID_responsePIAGetProfile,
                         onRoad<A>(&CDCARQLMPiaOnlineProfileControlXPBProxy::responsePIAGetProfile),
                         &CRoadTarget::onProfile);
    pia.registerCallback(
        PIA::UPD_ID_PIAUploadProfileState,
        onRoad<A>(&CDCARQLMPiaOnlineProfileControlXPBProxy::onPIAUploadProfileStateUpdate),
        &CRoadTarget::onUploadState);
    using T = CTavikRoadProxy;
    tavik.registerCallback(SPTavik::UPD_ID_responseExecuteBinaryMessage,
                           onRoad<T>(&CSPTavikXPBProxy::responseExecuteBinaryMessage),
                           &CRoadTarget::onExecuted);
    tavik.registerCallback(SPTavik::UPD_ID_TavikAppListTrigger,
                           onRoad<T>(&CSPTavikXPBProxy::onTavikAppListTriggerUpdate),
                           &CRoadTarget::onAppListTrigger);
  }

  void onConnectionControlled(bool success) { see(connectionControlled, success, fennick); }
  void onSpeed(unsigned short raw, XPB::DataStateType state) {
    // An update in another state leaves `speed` untouched, so a wait on it ends only with a valid
    // reading. The other attribute handlers note the value whatever its state.
    if (state == XPB::DATA_STATE_VALID) see(speed, raw, fennick);
  }
  void onRequestResult(unsigned int resultCode) { see(requestResult, resultCode, music); }
  void onFingerprint(unsigned int, CKXString const& value) {
    // An SSeen holds one number, so a text is reduced to its length in bytes; onProfile does the
    // same.
    see(fingerprint, value.getByteLength(), music);
  }
  void onSkipMode(unsigned int mode, XPB::DataStateType) { see(skipMode, mode, music); }
  // The result has no place in the SSeen and goes to musicFailure. Handlers and the pumping test
  // share the plugin thread, so once the test sees the failure, both parts are set.
  void onMusicFailed(unsigned int requestIndex, XPB::ResultType result) {
    see(musicFailed, requestIndex, music);
    musicFailure = result;
  }
  void onStreamingResult(RS::eResult result) { see(streamingResult, result, streaming); }
  void onStreamStatus(RS::tCurrentAudioStreamStatus const& status, XPB::DataStateType) {
    see(streamStatus, status.playbackStatus, streaming);
  }
  void onLogOut(unsigned long long, unsigned short result) { see(logOut, result, usso); }
  void onProfile(CKXString const& profile, PIA::EPIAError) {
    see(profileLength, profile.getByteLength(), pia);
  }
  void onUploadState(PIA::PIAUploadState state, XPB::DataStateType) {
    see(uploadState, state, pia);
  }
  // The bool is stored as 1 or 0, which is what the tests compare with.
  void onExecuted(bool success) { see(executed, success, tavik); }
  void onAppListTrigger(SPTavik::eTavikAppListTriggerType trigger, XPB::DataStateType) {
    see(appListTrigger, trigger, tavik);
  }

  TXPBAsyncInvoker<CFennickRoadProxy, CRoadTarget> fennick;
  TXPBAsyncInvoker<CMusicRoadProxy, CRoadTarget> music;
  TXPBAsyncInvoker<CStreamingRoadProxy, CRoadTarget> streaming;
  TXPBAsyncInvoker<CUssoRoadProxy, CRoadTarget> usso;
  TXPBAsyncInvoker<CPiaRoadProxy, CRoadTarget> pia;
  TXPBAsyncInvoker<CTavikRoadProxy, CRoadTarget> tavik;
  // Each keeps just the latest message of its handler, and a newer one overwrites it. A sequence
  // number of -2 means that no message has come yet.
  SSeen connectionControlled, speed, requestResult, fingerprint, skipMode, musicFailed;
  SSeen streamingResult, streamStatus, logOut, profileLength, uploadState, executed;
  SSeen appListTrigger;
  // Starts as RESULT_OK, so that RESULT_BUSY in a test can only come from the failure handler.
  XPB::ResultType musicFailure = XPB::RESULT_OK;

 private:
  // Call it from within a handler, with the invoker that delivered the message: the sequence
  // number is asked of that invoker at this moment, and another one would give a number unrelated
  // to the value.
  template <class I>
  void see(SSeen& seen, long long value, I const& invoker) {
    seen.value = value;
    seen.sequenceNr = invoker.getClientSequenceNr();
  }
};

class VehicleRoad : public TPluginRoad<CRoadTarget> {
 protected:
  // Each role must equal the string of the matching road proxy above.
  VehicleRoad()
      : TPluginRoad(kRoadMimeType),
        mFennick("FennickXPB_road"),
        mMusic("AuxInVD_road"),
        mStreaming("AuxInVDStream_road"),
        mUsso("Usso_road"),
        mPia("PortationMaster_road"),
        mTavik("Tavik_road") {}

  // The order matters: the target subscribes while it is being built, so the services are brought
  // up before it. A failed ASSERT here leaves SetUp early, and the test body is then not run, so
  // no test touches a target that was not built.
  void SetUp() override {
    CPRoadPlugin* plugin = embedRoadPlugin();
    ASSERT_NE(nullptr, plugin);
    ASSERT_TRUE(bringUpPeers());
    buildTarget(*plugin);
  }

  // The pointers refer to members of this fixture, which keeps ownership. A further service has to
  // be added here as well as among the members.
  std::vector<CSimulatedService*> peers() override {
    return {&mFennick, &mMusic, &mStreaming, &mUsso, &mPia, &mTavik};
  }
  // Until the handler has seen a value (a first one, or `value`).
  bool seen(SSeen const& seen) {
    // Any message satisfies this form, so it suits a handler that has had none before; once one
    // has come, it returns true at once.
    return pumpUntil([&] { return seen.sequenceNr != -2; });
  }
  // For attributes, whose first value comes unasked: waits for one particular value and looks past
  // others. It also succeeds at once if that value is already there, so a test expecting a change
  // must first see the old value replaced.
  bool seen(SSeen const& seen, long long value) {
    return pumpUntil([&] { return seen.value == value; });
  }

  CSimulatedFennick mFennick;
  CSimulatedMusic mMusic;
  CSimulatedStreaming mStreaming;
  CSimulatedUsso mUsso;
  CSimulatedPia mPia;
  CSimulatedTavik mTavik;
};

TEST_F(VehicleRoad, VehicleDataConnectionControlAndSpeed) {
  ASSERT_TRUE(seen(mTarget->speed, 500));  // subscribed at registration
  // callRequest returns the sequence number at once; the answer reaches the handler only while the
  // test pumps.
  int const sequenceNr = mTarget->fennick.callRequest(
      onRoad<CFennickRoadProxy>(&CDConnTRVFennickXPBProxy::requestControlHighSyncConnection),
      DConnTRVFennick::tConnectionControl(5, static_cast<DConnTRVFennick::eConnectionControl>(2)));
  ASSERT_GT(sequenceNr, 0);
  ASSERT_TRUE(seen(mTarget->connectionControlled));
  EXPECT_EQ(mTarget->connectionControlled.value, 1);
  EXPECT_EQ(mTarget->connectionControlled.sequenceNr, sequenceNr);
}

// Two requests answered in reverse order each reach their own sequence number, one through
// responseRequestResult; the request's change comes as an attribute update; then a failure.
TEST_F(VehicleRoad, MusicAnswersInReverseOrderUpdateAndFailure) {
  ASSERT_TRUE(seen(mTarget->skipMode, 0));  // subscribed at registration
  SMusicScenario scenario;
  // HOLD keeps the answer back until releaseHeld, which lets the later request overtake this one.
  // FAIL makes the other request end in the result given beside it. Both must be in place before
  // the requests are sent.
  scenario.requests[DMMQLMAuxiliaryInput::UPD_ID_requestSetSkipMode].mode = ERequestMode::HOLD;
  scenario.requests[DMMQLMAuxiliaryInput::UPD_ID_requestGetCacheStatus] = {ERequestMode::FAIL,
                                                                           XPB::RESULT_BUSY};
  mMusic.setScenario(scenario);
  using M = CMusicRoadProxy;
  int const first = mTarget->music.callRequest(
      onRoad<M>(&CDMMQLMAuxiliaryInputXPBProxy::requestSetSkipMode), CKXString("r1"), 2u);
  int const second = mTarget->music.callRequest(
      onRoad<M>(&CDMMQLMAuxiliaryInputXPBProxy::requestGetFingerprint), CKXString("r2"), 8u);
  ASSERT_GT(first, 0);
  // Numbers rise in the order of sending, whatever the order of the answers.
  ASSERT_GT(second, first);
  ASSERT_TRUE(seen(mTarget->fingerprint));
  // The 8 passed to requestGetFingerprint comes back as a text of 8 bytes.
  EXPECT_EQ(mTarget->fingerprint.value, 8);
  EXPECT_EQ(mTarget->fingerprint.sequenceNr, second);
  // Without this check the test would pass even if the first request had been answered without
  // being held.
  EXPECT_EQ(mTarget->requestResult.sequenceNr, -2);  // not answered yet

  mMusic.releaseHeld();
  ASSERT_TRUE(seen(mTarget->requestResult));
  // The result and the attribute update are two messages, so each has its own wait and either may
  // come first. The mode goes from 0 to the 2 that was requested.
  ASSERT_TRUE(seen(mTarget->skipMode, 2));
  EXPECT_EQ(mTarget->requestResult.value, 0);
  EXPECT_EQ(mTarget->requestResult.sequenceNr, first);
  EXPECT_EQ(mTarget->skipMode.value, 2);

  int const failing = mTarget->music.callRequest(
      onRoad<M>(&CDMMQLMAuxiliaryInputXPBProxy::requestGetCacheStatus), CKXString("r3"));
  ASSERT_TRUE(seen(mTarget->musicFailed));
  // The index handed to the failure handler is the request's own UPD_ID, the same key that the
  // scenario uses.
  EXPECT_EQ(mTarget->musicFailed.value, DMMQLMAuxiliaryInput::UPD_ID_requestGetCacheStatus);
  EXPECT_EQ(mTarget->musicFailed.sequenceNr, failing);
  EXPECT_EQ(mTarget->musicFailure, XPB::RESULT_BUSY);
}

TEST_F(VehicleRoad, StreamingPlaysAStation) {
  ASSERT_TRUE(seen(mTarget->streamStatus, 0));  // stopped
  RS::tRadioStation station;
  station.estimatedBitrate = 128;
  int const sequenceNr = mTarget->streaming.callRequest(
      onRoad<CStreamingRoadProxy>(&CDMMQLMAuxiliaryInputStreamingXPBProxy::requestPlayRadioStation),
      station);
  ASSERT_TRUE(seen(mTarget->streamingResult));
  // The result only answers the request; that the station plays is seen from the status going from
  // 0 to 1.
  ASSERT_TRUE(seen(mTarget->streamStatus, 1));
  EXPECT_EQ(mTarget->streamingResult.value, 0);
  EXPECT_EQ(mTarget->streamingResult.sequenceNr, sequenceNr);
}

TEST_F(VehicleRoad, AccountLogOut) {
  int const sequenceNr =
      mTarget->usso.callRequest(onRoad<CUssoRoadProxy>(&CSPUssoXPBProxy::requestLogOut), 0ull);
  ASSERT_TRUE(seen(mTarget->logOut));
  EXPECT_EQ(mTarget->logOut.value, 0);
  EXPECT_EQ(mTarget->logOut.sequenceNr, sequenceNr);
}

// The upload state goes to 1 on the start request, then to the scenario's outcome on a step.
TEST_F(VehicleRoad, ProfileAndUploadStates) {
  SPiaScenario scenario;
  // A step pairs an attribute with the value it takes when step() is called, so the test decides
  // when the upload ends.
  scenario.steps = {{PIA::UPD_ID_PIAUploadProfileState, 0}};
  mPia.setScenario(scenario);
  ASSERT_TRUE(seen(mTarget->uploadState, 0));
  using A = CPiaRoadProxy;
  int const sequenceNr = mTarget->pia.callRequest(
      onRoad<A>(&CDCARQLMPiaOnlineProfileControlXPBProxy::requestPIAGetProfile),
      static_cast<PIA::EIDListType>(1), CKXBuffer(), static_cast<unsigned char>(0));
  ASSERT_TRUE(seen(mTarget->profileLength));
  EXPECT_EQ(mTarget->profileLength.value, 10);  // "<profile/>"
  EXPECT_EQ(mTarget->profileLength.sequenceNr, sequenceNr);
  // The returned number is not kept: the effect is followed through the upload state, which
  // belongs to no single request.
  mTarget->pia.callRequest(
      onRoad<A>(&CDCARQLMPiaOnlineProfileControlXPBProxy::requestPIAStartUploadProfile));
  // The outcome is 0, the same as the initial state. Waiting for 1 in between is what gives the
  // last wait its meaning: without it, the old 0 would satisfy that wait before the step had any
  // effect.
  ASSERT_TRUE(seen(mTarget->uploadState, 1));
  ASSERT_TRUE(mPia.step());
  ASSERT_TRUE(seen(mTarget->uploadState, 0));
}

TEST_F(VehicleRoad, TriggerMessageAndAppListTrigger) {
  STavikScenario scenario;
  // The trigger is raised by the step, not by the request: it is 0 at first and becomes 1 only
  // after step(), once the answer to the message has been checked.
  scenario.steps = {{SPTavik::UPD_ID_TavikAppListTrigger, 1}};
  mTavik.setScenario(scenario);
  ASSERT_TRUE(seen(mTarget->appListTrigger, 0));
  int const sequenceNr = mTarget->tavik.callRequest(
      onRoad<CTavikRoadProxy>(&CSPTavikXPBProxy::requestExecuteBinaryMessage), CKXBuffer());
  ASSERT_TRUE(seen(mTarget->executed));
  // 1 is the handler's `success` being true, here for a message with an empty buffer.
  EXPECT_EQ(mTarget->executed.value, 1);
  EXPECT_EQ(mTarget->executed.sequenceNr, sequenceNr);
  ASSERT_TRUE(mTavik.step());
  ASSERT_TRUE(seen(mTarget->appListTrigger, 1));
}

}  // namespace
