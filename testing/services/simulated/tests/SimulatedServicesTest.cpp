// Each simulated service: its defaults at up(), a scenario override, a failing request and a
// silent one, seen by a proxy that reads the payloads with the chains' readers.
#include <gtest/gtest.h>

#include "interfaces/vehicle/CDCARQLMPiaOnlineProfileControlXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputStreamingXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputXPBProxy.h"
#include "interfaces/vehicle/CSPTavikXPBProxy.h"
#include "interfaces/vehicle/CSPUssoXPBProxy.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedMusic.h"
#include "testing/services/simulated/CSimulatedPia.h"
#include "testing/services/simulated/CSimulatedStreaming.h"
#include "testing/services/simulated/CSimulatedTavik.h"
#include "testing/services/simulated/CSimulatedUsso.h"
#include "testing/services/simulated/tests/TSimulated.h"

namespace {

// --- vehicle data ---

using FennickService = TSimulated<CDConnTRVFennickXPBProxy, CSimulatedFennick>;

// Walks from a plain attribute to a struct, a list and a request, so the payload types used here
// are each decoded once from a service that was given no scenario.
TEST_F(FennickService, DefaultsAreValidRawValues) {
  // One stream is reused for the whole test: each subscribe or take fills it with a new message,
  // so its payload has to be read before the next call replaces it.
  CXPBIStream in;
  EXPECT_EQ(subscribe(DConnTRVFennick::UPD_ID_SpeedIndicator, in).resultCode, kValid);
  EXPECT_EQ(read<unsigned short>(in), 500);  // 50 km/h
  subscribe(DConnTRVFennick::UPD_ID_GpsRawData, in);
  DConnTRVFennick::tGpsRawData const gps = read<DConnTRVFennick::tGpsRawData>(in);
  EXPECT_EQ(gps.year, 2026);
  EXPECT_EQ(gps.speed, 1389);
  subscribe(DConnTRVFennick::UPD_ID_AvailableTelematicServices, in);
  EXPECT_EQ(read<TKXVector<unsigned char>>(in).size(), 3u);
  // The positive return value is only the number of the request that was sent. The outcome arrives
  // separately, as a message under the response ID, and its payload is the flag read below.
  EXPECT_GT(proxy.requestControlHighSyncConnection(DConnTRVFennick::tConnectionControl()), 0);
  take(DConnTRVFennick::UPD_ID_responseControlHighSyncConnection, in);
  EXPECT_TRUE(read<bool>(in));
}

TEST_F(FennickService, ScenarioSetsValuesStatesAndAbsence) {
  CXPBIStream in;
  // Subscribing before the scenario is set uses up the message with the default speed, so the take
  // further down can only be satisfied by the change that setScenario causes.
  subscribe(DConnTRVFennick::UPD_ID_SpeedIndicator, in);
  SFennickScenario scenario;
  scenario.speedIndicator = 1234;
  // The two overrides differ in what the subscriber sees: an invalid state still produces a
  // message, with the result code kInvalid, while hasValue = false produces no message at all.
  scenario.attributes[DConnTRVFennick::UPD_ID_Gear].state = XPB::DATA_STATE_INVALID;
  scenario.attributes[DConnTRVFennick::UPD_ID_ChassisNumber].hasValue = false;
  service.setScenario(scenario);
  // A subscriber hears the change at once.
  take(DConnTRVFennick::UPD_ID_SpeedIndicator, in);
  EXPECT_EQ(read<unsigned short>(in), 1234);
  EXPECT_EQ(subscribe(DConnTRVFennick::UPD_ID_Gear, in).resultCode, kInvalid);
  // Notification is set directly on the proxy here, because subscribe hands back a first message
  // and this attribute must not send one.
  EXPECT_TRUE(proxy.setNotification(DConnTRVFennick::UPD_ID_ChassisNumber));
  expectNothing({DConnTRVFennick::UPD_ID_ChassisNumber});
}

TEST_F(FennickService, FailingAndSilentRequests) {
  SFennickScenario scenario;
  // A failing entry pairs the mode with the result code to send. The failure comes back under the
  // request's own ID, not under the response ID that a normal answer uses.
  scenario.requests[DConnTRVFennick::UPD_ID_requestBuildHighSyncConnection] = {ERequestMode::FAIL,
                                                                               XPB::RESULT_BUSY};
  scenario.requests[DConnTRVFennick::UPD_ID_requestRemoveHighSyncConnection].mode =
      ERequestMode::SILENT;
  service.setScenario(scenario);
  // The number returned by the call is kept because the failure must carry the same one; that is
  // how a caller matches it to its request.
  int const sequenceNr = proxy.requestBuildHighSyncConnection(1);
  CXPBIStream in;
  Message const failure = take(DConnTRVFennick::UPD_ID_requestBuildHighSyncConnection, in);
  EXPECT_EQ(failure.resultCode, static_cast<unsigned int>(XPB::RESULT_BUSY));
  EXPECT_EQ(failure.sequenceNr, sequenceNr);
  EXPECT_GT(proxy.requestRemoveHighSyncConnection(1), 0);
  // Both IDs are checked, since a silent request must give neither a failure under the request ID
  // nor an answer under the response ID.
  expectNothing({DConnTRVFennick::UPD_ID_requestRemoveHighSyncConnection,
                 DConnTRVFennick::UPD_ID_responseRemoveHighSyncConnection});
}

// Steps advance on a call only.
TEST_F(FennickService, StepsAdvanceOnlyWhenCalled) {
  CXPBIStream in;
  subscribe(DConnTRVFennick::UPD_ID_SpeedIndicator, in);
  SFennickScenario scenario;
  // A step is an update ID and the value it takes on, here a speed of 0.
  scenario.steps = {{DConnTRVFennick::UPD_ID_SpeedIndicator, 0}};
  service.setScenario(scenario);
  // Setting the scenario sends the speed once by itself. That message is taken out first,
  // otherwise the check for silence on the next line would find it.
  take(DConnTRVFennick::UPD_ID_SpeedIndicator, in);
  expectNothing({DConnTRVFennick::UPD_ID_SpeedIndicator});
  EXPECT_TRUE(service.step());
  take(DConnTRVFennick::UPD_ID_SpeedIndicator, in);
  EXPECT_EQ(read<unsigned short>(in), 0);
  // The list held a single step, so the second call has nothing left to apply and returns false.
  EXPECT_FALSE(service.step());
}

// --- online music ---

using MusicService = TSimulated<CDMMQLMAuxiliaryInputXPBProxy, CSimulatedMusic>;
namespace MT = DMMQLMAuxiliaryInputTypes;

TEST_F(MusicService, DefaultsAreTheCatalogueAndItsFirstTrack) {
  CXPBIStream in;
  subscribe(DMMQLMAuxiliaryInput::UPD_ID_CurrentAudioFileInfo, in);
  MT::tAudioFileInfo const info = read<MT::tAudioFileInfo>(in);
  EXPECT_EQ(info.itemInfo.itemID, "track1");
  EXPECT_EQ(info.playlistPos, 0);
  EXPECT_GT(proxy.requestGetChannelMetadata("channel1", 1, "r1"), 0);
  take(DMMQLMAuxiliaryInput::UPD_ID_responseGetChannelMetadata, in);
  // Payload fields must be read in the order they were written: the result code comes first, then
  // the channel. Skipping the first read would decode the channel from the wrong position.
  EXPECT_EQ(read<unsigned int>(in), 0u);
  EXPECT_EQ(read<MT::tChannel>(in).itemList.size(), 3u);
}

// The playlist and object requests change what later requests read.
TEST_F(MusicService, RequestsChangeTheCatalogue) {
  CXPBIStream in;
  // One known and one unknown ID: the request as a whole still succeeds with 0, and the answer
  // lists the positions that failed. "nothing" stands at index 1, so the list is {1} and only
  // "track3" reaches the playlist.
  TKXVector<CKXString> ids = listOf<CKXString>({"track3", "nothing"});
  EXPECT_GT(proxy.requestSetPlaylist(ids, 1, "r1"), 0);
  take(DMMQLMAuxiliaryInput::UPD_ID_responseSetPlaylist, in);
  EXPECT_EQ(read<unsigned int>(in), 0u);
  TKXVector<int> const failed = read<TKXVector<int>>(in);
  // ASSERT rather than EXPECT, because the next line indexes the list and must not run when it is
  // empty.
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0], 1);
  EXPECT_GT(proxy.requestGetPlaylist("r2", 0, 0), 0);
  take(DMMQLMAuxiliaryInput::UPD_ID_responseGetPlaylist, in);
  // The result code is read and dropped only to move the stream on to the item list.
  read<unsigned int>(in);
  MT::TItemList const playlist = read<MT::TItemList>(in);
  ASSERT_EQ(playlist.size(), 1u);
  EXPECT_EQ(playlist[0].itemID, "track3");

  EXPECT_GT(proxy.requestSetObject("k", "v", "r3"), 0);
  // Setting an object has no response ID of its own here; it is answered with the general request
  // result. Taking that answer first means the object is stored before it is asked for.
  take(DMMQLMAuxiliaryInput::UPD_ID_responseRequestResult, in);
  EXPECT_GT(proxy.requestGetObject("k", "r4"), 0);
  take(DMMQLMAuxiliaryInput::UPD_ID_responseGetObject, in);
  read<unsigned int>(in);
  // The answer holds the result code, then a flag, then the value, so "v" can only be read after
  // both of the others.
  EXPECT_TRUE(read<bool>(in));
  EXPECT_EQ(read<CKXString>(in), "v");
}

TEST_F(MusicService, ScenarioFailingAndSilentRequests) {
  SMusicScenario scenario;
  // This code travels inside the payload of normal answers (7 below), unlike the code in a FAIL
  // entry, which becomes the result code of the message itself (9 below).
  scenario.resultCode = 7;
  scenario.requests[DMMQLMAuxiliaryInput::UPD_ID_requestGetCacheStatus] = {ERequestMode::FAIL, 9};
  scenario.requests[DMMQLMAuxiliaryInput::UPD_ID_requestSkipTrack].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  CXPBIStream in;
  EXPECT_GT(proxy.requestGetCacheStatus("r1"), 0);
  EXPECT_EQ(take(DMMQLMAuxiliaryInput::UPD_ID_requestGetCacheStatus, in).resultCode, 9u);
  EXPECT_GT(proxy.requestSkipTrack(1, "r2"), 0);
  expectNothing({DMMQLMAuxiliaryInput::UPD_ID_requestSkipTrack,
                 DMMQLMAuxiliaryInput::UPD_ID_responseRequestResult});
  // Every answer carries the scenario's result code, and that code changes nothing.
  EXPECT_GT(proxy.requestSetPlaybackSpeed("r3", 50), 0);
  take(DMMQLMAuxiliaryInput::UPD_ID_responseRequestResult, in);
  EXPECT_EQ(read<unsigned int>(in), 7u);
  // The request asked for 50, but with a nonzero result code the speed stays at 100. The answer is
  // taken before this check, so the service has already handled the request.
  EXPECT_EQ(service.getScenario().playbackSpeed, 100);
}

// A held request is answered once released, in the order held.
TEST_F(MusicService, HeldRequestsWaitForRelease) {
  SMusicScenario scenario;
  // HOLD differs from SILENT in that the answer is only postponed: the request counts as held
  // until releaseHeld sends its answer.
  scenario.requests[DMMQLMAuxiliaryInput::UPD_ID_requestGetEntertainmentAPIVersion].mode =
      ERequestMode::HOLD;
  service.setScenario(scenario);
  int const sequenceNr = proxy.requestGetEntertainmentAPIVersion("r1");
  expectNothing({DMMQLMAuxiliaryInput::UPD_ID_responseGetEntertainmentAPIVersion});
  EXPECT_EQ(service.getHeldCount(), 1u);
  service.releaseHeld();
  CXPBIStream in;
  Message const answer = take(DMMQLMAuxiliaryInput::UPD_ID_responseGetEntertainmentAPIVersion, in);
  // The late answer still carries the number of the original call, so a caller can match it even
  // after a delay.
  EXPECT_EQ(answer.sequenceNr, sequenceNr);
  read<unsigned int>(in);
  EXPECT_EQ(read<CKXString>(in), "6.1");
}

// --- radio streaming ---

using StreamingService = TSimulated<CDMMQLMAuxiliaryInputStreamingXPBProxy, CSimulatedStreaming>;
namespace RS = DMMQLMAuxiliaryInputStreaming;

TEST_F(StreamingService, PlayingAStationStartsTheStream) {
  CXPBIStream in;
  // The status subscription is made before playback starts, so the later change from 0 to 1
  // arrives as an update without a second subscription.
  subscribe(RS::UPD_ID_AudioStreamStatus, in);
  EXPECT_EQ(read<RS::tCurrentAudioStreamStatus>(in).playbackStatus, 0u);
  RS::tRadioStation station;
  station.radioStationName = "Simulated FM";
  station.estimatedBitrate = 128;
  EXPECT_GT(proxy.requestPlayRadioStation(station), 0);
  // One request has two effects: the general request result and a new stream status. They are
  // taken separately by ID.
  take(RS::UPD_ID_responseRequestResult, in);
  EXPECT_EQ(read<RS::eResult>(in), 0u);
  take(RS::UPD_ID_AudioStreamStatus, in);
  EXPECT_EQ(read<RS::tCurrentAudioStreamStatus>(in).playbackStatus, 1u);
  // Subscribing only after the start still delivers the current value, and its bitrate of 128 is
  // the one estimated for the requested station.
  subscribe(RS::UPD_ID_BufferStatus, in);
  EXPECT_EQ(read<RS::tDecoderInformation>(in).audioBitrate, 128);
}

TEST_F(StreamingService, ScenarioFailingAndSilentRequests) {
  SStreamingScenario scenario;
  // Three kinds of absence or failure in one scenario: an attribute without a value, a request
  // that fails with code 4, and a request that gets no answer.
  scenario.attributes[RS::UPD_ID_HttpStatus].hasValue = false;
  scenario.requests[RS::UPD_ID_requestSetAppCode] = {ERequestMode::FAIL, 4};
  scenario.requests[RS::UPD_ID_requestSetRadioStations].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  CXPBIStream in;
  EXPECT_GT(proxy.requestSetAppCode(3), 0);
  EXPECT_EQ(take(RS::UPD_ID_requestSetAppCode, in).resultCode, 4u);
  EXPECT_GT(proxy.requestSetRadioStations(RS::TRadioStationsList()), 0);
  EXPECT_TRUE(proxy.setNotification(RS::UPD_ID_HttpStatus));
  // The failed request above was reported under its own ID, so it leaves nothing under the general
  // response ID, and a message there could only come from the silent one.
  expectNothing({RS::UPD_ID_responseRequestResult, RS::UPD_ID_HttpStatus});
}

// --- account ---

using UssoService = TSimulated<CSPUssoXPBProxy, CSimulatedUsso>;

TEST_F(UssoService, DefaultsAndTheLogOutAnswer) {
  CXPBIStream in;
  subscribe(SPUsso::UPD_ID_autologinActivated, in);
  EXPECT_TRUE(read<bool>(in));
  EXPECT_GT(proxy.requestLogOut(0x55), 0);
  take(SPUsso::UPD_ID_responseLogOut, in);
  // The log-out answer starts with the 64-bit value passed in the request, here 0x55, followed by
  // a 16-bit result. The types read must match these widths, or the result would be decoded from
  // the wrong bytes.
  EXPECT_EQ(read<unsigned long long>(in), 0x55u);
  EXPECT_EQ(read<unsigned short>(in), 0);
}

TEST_F(UssoService, ScenarioFailingAndSilentRequests) {
  SUssoScenario scenario;
  scenario.result = 3;
  scenario.requests[SPUsso::UPD_ID_requestTEST] = {ERequestMode::FAIL, 2};
  scenario.requests[SPUsso::UPD_ID_requestGetLastUserNames].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  CXPBIStream in;
  EXPECT_GT(proxy.requestLogOut(0), 0);
  take(SPUsso::UPD_ID_responseLogOut, in);
  // The echoed request value is skipped to reach the result, which is the 3 set in the scenario.
  read<unsigned long long>(in);
  EXPECT_EQ(read<unsigned short>(in), 3);
  EXPECT_GT(proxy.requestTEST("x"), 0);
  EXPECT_EQ(take(SPUsso::UPD_ID_requestTEST, in).resultCode, 2u);
  EXPECT_GT(proxy.requestGetLastUserNames(), 0);
  expectNothing({SPUsso::UPD_ID_responseGetLastUserNames});
}

// --- profile transfer ---

using PiaService = TSimulated<CDCARQLMPiaOnlineProfileControlXPBProxy, CSimulatedPia>;
namespace PIA = DCARQLMPiaOnlineProfileControl;

// Running after the start, then the scenario's next step: finished or failed.
TEST_F(PiaService, UploadRunsThenStepsToItsOutcome) {
  SPiaScenario scenario;
  // Only the outcome is listed as a step. The move from 0 to 1 comes from the start request
  // itself, and the state waits at 1 until step() applies the 2.
  scenario.steps = {{PIA::UPD_ID_PIAUploadProfileState, 2}};
  service.setScenario(scenario);
  CXPBIStream in;
  subscribe(PIA::UPD_ID_PIAUploadProfileState, in);
  EXPECT_EQ(read<PIA::PIAUploadState>(in), 0u);
  EXPECT_GT(proxy.requestPIAStartUploadProfile(), 0);
  take(PIA::UPD_ID_PIAUploadProfileState, in);
  EXPECT_EQ(read<PIA::PIAUploadState>(in), 1u);
  EXPECT_TRUE(service.step());
  take(PIA::UPD_ID_PIAUploadProfileState, in);
  EXPECT_EQ(read<PIA::PIAUploadState>(in), 2u);
}

TEST_F(PiaService, ScenarioFailingAndSilentRequests) {
  SPiaScenario scenario;
  // The header is plain scenario data, returned as the payload of a normal answer, while the two
  // entries below change whether the other requests are answered at all.
  scenario.header = "H2";
  scenario.requests[PIA::UPD_ID_requestPIAImportProfile] = {ERequestMode::FAIL, 1};
  scenario.requests[PIA::UPD_ID_requestPIASetProfile].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  CXPBIStream in;
  EXPECT_GT(proxy.requestPIAGetHeader(PIA::EHeaderType()), 0);
  take(PIA::UPD_ID_responsePIAGetHeader, in);
  EXPECT_EQ(read<CKXString>(in), "H2");
  EXPECT_GT(proxy.requestPIAImportProfile(1, 2), 0);
  EXPECT_EQ(take(PIA::UPD_ID_requestPIAImportProfile, in).resultCode, 1u);
  EXPECT_GT(proxy.requestPIASetProfile("p"), 0);
  expectNothing({PIA::UPD_ID_responsePIASetProfile});
}

// --- triggers ---

using TavikService = TSimulated<CSPTavikXPBProxy, CSimulatedTavik>;

TEST_F(TavikService, TriggerGoesToOneAndBack) {
  STavikScenario scenario;
  scenario.steps = {{SPTavik::UPD_ID_TavikAppListTrigger, 1},
                    {SPTavik::UPD_ID_TavikAppListTrigger, 0}};
  service.setScenario(scenario);
  CXPBIStream in;
  subscribe(SPTavik::UPD_ID_TavikAppListTrigger, in);
  EXPECT_EQ(read<SPTavik::eTavikAppListTriggerType>(in), 0u);
  // The values are expected in the order of the list: the first call gives 1, the second 0. Each
  // call must send its own message, including the one that returns to the starting value.
  for (unsigned int expected : {1u, 0u}) {
    EXPECT_TRUE(service.step());
    take(SPTavik::UPD_ID_TavikAppListTrigger, in);
    EXPECT_EQ(read<SPTavik::eTavikAppListTriggerType>(in), expected);
  }
}

// A step on its own (the page host's timed values) sends its attribute alone: the other
// trigger, still at 1, does not go out again.
TEST_F(TavikService, AStepAloneSendsOnlyItsAttribute) {
  STavikScenario scenario;
  scenario.tavikJOYnTrigger = static_cast<SPTavik::eTavikJOYnTriggerType>(1);
  service.setScenario(scenario);
  CXPBIStream in;
  // Both triggers are subscribed first, which uses up their initial messages. Anything that
  // arrives afterwards is therefore caused by stepAlone.
  subscribe(SPTavik::UPD_ID_TavikJOYnTrigger, in);
  subscribe(SPTavik::UPD_ID_TavikAppListTrigger, in);
  // The step is passed in directly, so it needs no entry in the scenario's own list, which is
  // empty here.
  EXPECT_TRUE(service.stepAlone({SPTavik::UPD_ID_TavikAppListTrigger, 1}));
  take(SPTavik::UPD_ID_TavikAppListTrigger, in);
  EXPECT_EQ(read<SPTavik::eTavikAppListTriggerType>(in), 1u);
  expectNothing({SPTavik::UPD_ID_TavikJOYnTrigger});
  // A response ID is not an attribute that a step can set, so the call is refused with false.
  EXPECT_FALSE(service.stepAlone({SPTavik::UPD_ID_responseExecuteBinaryMessage, 1}));
}

TEST_F(TavikService, ScenarioFailingAndSilentRequests) {
  STavikScenario scenario;
  // This is a normal answer whose payload says false, not a failed request; the failing and silent
  // cases follow with the same scenario object, set again after each change.
  scenario.executed = false;
  service.setScenario(scenario);
  CXPBIStream in;
  EXPECT_GT(proxy.requestExecuteBinaryMessage(CKXBuffer()), 0);
  take(SPTavik::UPD_ID_responseExecuteBinaryMessage, in);
  EXPECT_FALSE(read<bool>(in));
  scenario.requests[SPTavik::UPD_ID_requestExecuteBinaryMessage] = {ERequestMode::FAIL, 6};
  service.setScenario(scenario);
  EXPECT_GT(proxy.requestExecuteBinaryMessage(CKXBuffer()), 0);
  EXPECT_EQ(take(SPTavik::UPD_ID_requestExecuteBinaryMessage, in).resultCode, 6u);
  // Only the mode is replaced. The code 6 from the previous case is still in the entry, but a
  // silent request sends no message that could carry it.
  scenario.requests[SPTavik::UPD_ID_requestExecuteBinaryMessage].mode = ERequestMode::SILENT;
  service.setScenario(scenario);
  EXPECT_GT(proxy.requestExecuteBinaryMessage(CKXBuffer()), 0);
  expectNothing(
      {SPTavik::UPD_ID_requestExecuteBinaryMessage, SPTavik::UPD_ID_responseExecuteBinaryMessage});
}

// The role helper gives the names the library's clients use on the head unit.
TEST(SimulatedRoles, LibraryRolesOfTheHeadUnit) {
  // The roles are compared as text, since EXPECT_EQ on C strings would compare pointers. They
  // can't be derived from the class names: one ends in XPB, and the Pia service uses
  // "PortationMaster".
  EXPECT_STREQ(CSimulatedFennick::libraryRole(), "FennickXPB");
  EXPECT_STREQ(CSimulatedUsso::libraryRole(), "Usso");
  EXPECT_STREQ(CSimulatedPia::libraryRole(), "PortationMaster");
  EXPECT_STREQ(CSimulatedTavik::libraryRole(), "Tavik");
}

}  // namespace
