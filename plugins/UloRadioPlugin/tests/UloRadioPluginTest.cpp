// The internet radio plugin of libfennick.so, loaded through the test browser's loader, against
// the simulated streaming and vehicle-data services on the process's one bus.
#include <string>
#include <utility>
#include <vector>

#include "interfaces/vehicle/DConnTRVFennick.h"
#include "interfaces/vehicle/DMMQLMAuxiliaryInputStreaming.h"
#include "platform/xpb/CXPBConnection.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/TProxyOnBus.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedStreaming.h"

namespace {

using testhost::CVariant;
namespace Streaming = DMMQLMAuxiliaryInputStreaming;

char const kMimeType[] = "application/x-trv-uloradioplugin";
// The part of the trace line after the sequence number, so it matches whatever the number was.
char const kNotFound[] = "was not found in callback data map. Callback will not be called.";

// Both simulated services exist from the start but stay down until bringUpBoth. A test can
// therefore set a scenario before the plugin sees any value, or leave the services down.
class UloRadioPluginTest : public CPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    embedPlugin(kMimeType);
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void bringUpBoth() {
    ASSERT_TRUE(mStreaming.up());
    ASSERT_TRUE(mFennick.up());
    settle();
  }

  // A station object of the page with every field; `change` edits it before use.
  CVariant station(std::function<void(testhost::CJSObject&)> const& change = {}) {
    testhost::CJSObject* object = mBrowser.newObject();
    object->set("radioStationID", CVariant("7"));
    object->set("radioStationName", CVariant(""));
    object->set("radioStationGenreid", CVariant(""));
    object->set("radioStationGenreName", CVariant(""));
    object->set("radioStationSlogan", CVariant(""));
    object->set("sourceURL", CVariant(""));
    object->set("estimatedBitrate", CVariant(128));
    // Too large for 16 bits on purpose: the plugin sends 70000 - 65536 = 4464. The empty strings
    // above count as present, so the object is accepted as a station.
    object->set("minBuffer", CVariant(70000));
    if (change) change(*object);
    return CVariant(static_cast<NPObject*>(object));
  }
  // Checks only that the script call succeeded, which it does even when the station is refused.
  // The tests look at `callback` for the outcome.
  void play(CVariant const& theStation, CJSFunction* callback, CVariant const& streamStatus,
            CVariant const& bufferStatus) {
    bool succeeded = false;
    call(mPlugin, "playRadioStation", {theStation, CVariant(callback), streamStatus, bufferStatus},
         &succeeded);
    EXPECT_TRUE(succeeded);
  }
  // Reads {success} from the n-th answer. An unsent request is answered with null instead, so
  // those tests check the argument itself.
  static CVariant success(CJSFunction const* callback, size_t n = 0) {
    return member(argument(callback, n), "success");
  }

  CSimulatedStreaming mStreaming{CSimulatedStreaming::libraryRole()};
  CSimulatedFennick mFennick{CSimulatedFennick::libraryRole()};
};

TEST_F(UloRadioPluginTest, ShipsWithItsVersionMethodsAndNullStatusProperties) {
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  for (char const* method : {"setAppCode", "playRadioStation", "buildHighSyncConnection",
                             "removeHighSyncConnection", "highSyncConnectionControl"}) {
    EXPECT_TRUE(mBrowser.hasMethod(mPlugin.toObject(), method)) << method;
  }
  // No service is up in this test, so these are the values the constructor set.
  EXPECT_TRUE(property(mPlugin, "AudioStreamStatus").isNull());
  EXPECT_TRUE(property(mPlugin, "BufferStatus").isNull());
}

TEST_F(UloRadioPluginTest, RequestsCarryTheirArgumentsCutOrUnchanged) {
  bringUpBoth();
  // The payloads show what is cut and what is not. The app code -1 travels as 0xFFFFFFFF, and an
  // id or minBuffer of 70000 as 4464. In the station, the "7" is followed by 20 zero bytes for the
  // five empty strings, then the bit rate in four bytes and the buffer in two.
  struct {
    char const* method;
    std::vector<CVariant> arguments;
    CTestService* peer;
    unsigned int methodId;
    Bytes payload;
  } const cases[] = {
      {"setAppCode",
       {CVariant(-1)},
       &mStreaming,
       Streaming::UPD_ID_requestSetAppCode,
       le32(0xFFFFFFFFu)},
      {"playRadioStation",
       {station(), CVariant::null(), CVariant::null()},
       &mStreaming,
       Streaming::UPD_ID_requestPlayRadioStation,
       concat({text("7", 2), zeros(20), le32(128), le16(4464)})},
      {"buildHighSyncConnection",
       {CVariant(70000)},
       &mFennick,
       DConnTRVFennick::UPD_ID_requestBuildHighSyncConnection,
       le16(4464)},
      {"removeHighSyncConnection",
       {CVariant(70000)},
       &mFennick,
       DConnTRVFennick::UPD_ID_requestRemoveHighSyncConnection,
       le16(4464)},
      {"highSyncConnectionControl",
       {CVariant(5), CVariant(2)},
       &mFennick,
       DConnTRVFennick::UPD_ID_requestControlHighSyncConnection,
       concat({le16(5), zeros(2), le32(2)})},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.method);
    CJSFunction* callback = newCallback();
    std::vector<CVariant> arguments = c.arguments;
    // The callback follows the first argument (the station, the id or the app code), except
    // for the control, whose two numbers come first.
    arguments.insert(
        arguments.begin() + (std::string(c.method) == "highSyncConnectionControl" ? 2 : 1),
        CVariant(callback));
    // Three of the cases share one peer and two the other. Without the clearing,
    // waitForRequests(1) could be met by the request of an earlier case.
    c.peer->clearRequests();
    bool succeeded = false;
    call(mPlugin, c.method, arguments, &succeeded);
    EXPECT_TRUE(succeeded);
    ASSERT_TRUE(c.peer->waitForRequests(1, 5000));
    EXPECT_EQ(c.payload, lastPayload(*c.peer, c.methodId));
    ASSERT_TRUE(waitForCalls(callback));
    EXPECT_EQ(CVariant(true), success(callback));
  }
}

// The services answer every request here, but with a negative result at first. Result 3 shows that
// any value other than 0 counts as a failure, not just the 1 the plugin uses for failed requests.
TEST_F(UloRadioPluginTest, AnswersCarryTheServicesResults) {
  SStreamingScenario streaming;
  streaming.result = static_cast<Streaming::eResult>(3);
  mStreaming.setScenario(streaming);
  SFennickScenario fennick;
  fennick.connectionSuccess = false;
  mFennick.setScenario(fennick);
  bringUpBoth();
  std::vector<std::pair<char const*, std::vector<CVariant>>> const requests = {
      {"setAppCode", {CVariant(5)}},
      {"buildHighSyncConnection", {CVariant(1)}},
      {"removeHighSyncConnection", {CVariant(1)}},
      {"highSyncConnectionControl", {CVariant(1), CVariant(2)}},
  };
  // The failing pass comes first because the services were brought up with that scenario. The
  // second pass changes the scenario while they keep running.
  for (bool const succeeds : {false, true}) {
    if (succeeds) {
      streaming.result = static_cast<Streaming::eResult>(0);
      mStreaming.setScenario(streaming);
      fennick.connectionSuccess = true;
      mFennick.setScenario(fennick);
    }
    for (auto const& request : requests) {
      SCOPED_TRACE(std::string(request.first) + (succeeds ? " succeeds" : " fails"));
      CJSFunction* callback = newCallback();
      std::vector<CVariant> arguments = request.second;
      arguments.push_back(CVariant(callback));
      call(mPlugin, request.first, arguments);
      ASSERT_TRUE(waitForCalls(callback));
      EXPECT_EQ(CVariant(succeeds), success(callback));
    }
  }
}

// A failure reaches every radio object of the client: the requester answers false, the
// others find no such request.
TEST_F(UloRadioPluginTest, FailedRequestsAnswerFalseAndOnlyTheirRequester) {
  SStreamingScenario streaming;
  streaming.requests[Streaming::UPD_ID_requestPlayRadioStation] = {ERequestMode::FAIL, 3};
  streaming.requests[Streaming::UPD_ID_requestSetAppCode] = {ERequestMode::FAIL, 3};
  mStreaming.setScenario(streaming);
  SFennickScenario fennick;
  // Relies on the three high-sync requests having the ids 0 to 2.
  for (unsigned int id = 0; id < 3; ++id) fennick.requests[id] = {ERequestMode::FAIL, 3};
  mFennick.setScenario(fennick);
  bringUpBoth();
  // A second radio object in the same client, which receives the failures but has no callback
  // filed for them.
  CVariant other = embed(kMimeType);
  struct {
    char const* method;
    std::vector<CVariant> arguments;
    char const* error;
  } const cases[] = {
      {"buildHighSyncConnection",
       {CVariant(1)},
       "Vor_FK_UloRadio requestBuildHighSyncConnection failed"},
      {"removeHighSyncConnection",
       {CVariant(1)},
       "Vor_FK_UloRadio requestRemoveHighSyncConnection failed"},
      {"highSyncConnectionControl",
       {CVariant(1), CVariant(2)},
       "Vor_FK_UloRadio requestControlHighSyncConnection failed"},
      {"playRadioStation", {station()}, "Vor_FK_UloRadio requestPlayRadioStation failed"},
      {"setAppCode", {CVariant(1)}, "Vor_FK_UloRadio requestSetAppCode failed"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.method);
    // The counts below are per case, so lines of the case before must not remain.
    mTrace.clear();
    CJSFunction* callback = newCallback();
    std::vector<CVariant> arguments = c.arguments;
    arguments.push_back(CVariant(callback));
    // The station call alone takes two more arguments after its callback; null leaves it without
    // status callbacks.
    if (std::string(c.method) == "playRadioStation") {
      arguments.push_back(CVariant::null());
      arguments.push_back(CVariant::null());
    }
    call(mPlugin, c.method, arguments);
    ASSERT_TRUE(waitForCalls(callback));
    EXPECT_EQ(CVariant(false), success(callback));
    // Two lines, one from each object. The requester's callback may run before the second object
    // has handled the failure, hence the pumping until both are there.
    ASSERT_TRUE(pumpUntil([&] { return mTrace.count(c.error) == 2; }));
    // Only the second object misses the number. Two such lines would mean that the requester had
    // lost its callback.
    EXPECT_EQ(1u, linesContaining(kNotFound));
  }
  other = CVariant();
}

TEST_F(UloRadioPluginTest, WithoutTheirServicesEveryCallbackGetsNullAtOnce) {
  // Adds up the connection waits, so the test can check how often the plugin waited for a missing
  // service.
  CKXVirtualTime& time = useVirtualTime();
  struct {
    char const* method;
    std::vector<CVariant> arguments;
  } const cases[] = {
      {"setAppCode", {CVariant(5)}},
      {"playRadioStation", {station()}},
      {"buildHighSyncConnection", {CVariant(1)}},
      {"removeHighSyncConnection", {CVariant(1)}},
      {"highSyncConnectionControl", {CVariant(1), CVariant(2)}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.method);
    CJSFunction* callback = newCallback();
    std::vector<CVariant> arguments = c.arguments;
    arguments.push_back(CVariant(callback));
    if (std::string(c.method) == "playRadioStation") {
      arguments.push_back(CVariant::null());
      arguments.push_back(CVariant::null());
    }
    call(mPlugin, c.method, arguments);
    // Nothing was pumped since the call, so the answer must have come from within the call itself.
    ASSERT_EQ(1u, callback->callCount());
    EXPECT_TRUE(argument(callback).isNull());
  }
  // Each client waited once for its peer: 5 x 10 ms and 9 x 100 ms.
  EXPECT_EQ(2u * 950u, time.totalSleptMs());
  // Pumping first gives a request that was queued by mistake the chance to show up in the count.
  mBrowser.pump();
  EXPECT_EQ(0u, mStreaming.getRequestCount() + mFennick.getRequestCount());
}

TEST_F(UloRadioPluginTest, BadStationsAreAnsweredWithNullAndKeepTheStatusCallbacks) {
  bringUpBoth();
  CJSFunction* kept = newCallback();
  CJSFunction* first = newCallback();
  // This good station puts `kept` in place as the buffer status callback; the bad stations that
  // follow must not displace it.
  play(station(), first, CVariant::null(), CVariant(kept));
  ASSERT_TRUE(waitForCalls(kept));
  ASSERT_TRUE(mStreaming.waitForRequests(1, 5000));
  // Each entry is a name for the trace and an edit that spoils an otherwise complete station.
  std::vector<std::pair<std::string, std::function<void(testhost::CJSObject&)>>> bad;
  for (char const* field :
       {"radioStationID", "radioStationName", "radioStationGenreid", "radioStationGenreName",
        "radioStationSlogan", "sourceURL", "estimatedBitrate", "minBuffer"}) {
    // `field` is captured by value because the edit runs only after this loop has ended.
    bad.push_back({std::string("without ") + field,
                   [field](testhost::CJSObject& object) { object.removeMember(field); }});
  }
  // Types are not converted: the text "128" does not pass as a number, nor does the number 5 below
  // pass as a name.
  bad.push_back({"a text for the bit rate", [](testhost::CJSObject& object) {
                   object.set("estimatedBitrate", CVariant("128"));
                 }});
  bad.push_back({"a number for the name",
                 [](testhost::CJSObject& object) { object.set("radioStationName", CVariant(5)); }});
  for (auto const& c : bad) {
    SCOPED_TRACE(c.first);
    CJSFunction* callback = newCallback();
    CJSFunction* ignored = newCallback();
    play(station(c.second), callback, CVariant(ignored), CVariant(ignored));
    // An ASSERT, because the next line reads the argument of that call.
    ASSERT_EQ(1u, callback->callCount());
    EXPECT_TRUE(argument(callback).isNull());
    EXPECT_TRUE(mTrace.containsText(
        "Vor_FK_UloRadio playRadioStation: convertJSObject2UloRadioType has failed"));
    // Otherwise the message of one bad station would satisfy the check for the next.
    mTrace.clear();
  }
  settle();
  // The one request is that of the good station at the top; no bad station reached the service.
  EXPECT_EQ(1u, mStreaming.getRequestCount());
  // The status callbacks of the sent station stay.
  kept->clearCalls();
  SStreamingScenario scenario = mStreaming.getScenario();
  scenario.bufferStatus.audioQueued = 1;
  mStreaming.setScenario(scenario);
  ASSERT_TRUE(waitForCalls(kept));
  EXPECT_EQ(CVariant(1), member(argument(kept), "audioQueued"));
}

// A station whose request the bus thread does not take: its callback gets null at once, and
// its status callbacks still replace those of the station before, for every later update.
TEST_F(UloRadioPluginTest, AStationThatIsNotQueuedStillTakesOverTheStatusCallbacks) {
  bringUpBoth();
  CJSFunction* previous = newCallback();
  play(station(), newCallback(), CVariant(previous), CVariant(previous));
  // `previous` serves as both status callbacks, so two calls are awaited before the test goes on.
  ASSERT_TRUE(waitForCalls(previous, 2));
  settle();
  CJSFunction* callback = newCallback();
  CJSFunction* streamStatus = newCallback();
  CJSFunction* bufferStatus = newCallback();
  mTrace.clear();
  // Refuses posts for this one call only, which makes the plugin's request return the sequence
  // number -1.
  CXPBConnection::setPostsRefused(true);
  play(station(), callback, CVariant(streamStatus), CVariant(bufferStatus));
  CXPBConnection::setPostsRefused(false);
  ASSERT_EQ(1u, callback->callCount());
  EXPECT_TRUE(argument(callback).isNull());
  // The line is written after the null answer was given, and it shows both the -1 and the station
  // that was not sent.
  EXPECT_EQ(1u, linesContaining("Vor_FK_UloRadio playRadioStation: requestPlayRadioStation(), "
                                "SeqNr=-1, {radioStationId: 7,"));

  // Taken before the new values are set, so any later call to the replaced callback would show as
  // a difference.
  size_t const previousCalls = previous->callCount();
  SStreamingScenario scenario = mStreaming.getScenario();
  scenario.bufferStatus.audioQueued = 3;
  scenario.audioStreamStatus.playbackStatus = static_cast<Streaming::ePlaybackStatus>(2);
  mStreaming.setScenario(scenario);
  ASSERT_TRUE(waitForCalls(bufferStatus));
  ASSERT_TRUE(waitForCalls(streamStatus));
  EXPECT_EQ(CVariant(3), member(argument(bufferStatus), "audioQueued"));
  EXPECT_EQ(CVariant(2), member(argument(streamStatus), "playbackStatus"));
  EXPECT_EQ(previousCalls, previous->callCount());
  // The single request belongs to the first station.
  EXPECT_EQ(1, mStreaming.getRequestCount());
}

// The immediate null answer plays another station: that one, the last accepted, keeps the
// status callbacks.
TEST_F(UloRadioPluginTest, AStationPlayedFromTheNullAnswerKeepsTheStatusCallbacks) {
  bringUpBoth();
  CJSFunction* refused = newCallback();
  CJSFunction* inner = newCallback();
  CJSFunction* answer = newCallback();
  // Runs inside the outer play, after that one has stored its own status callbacks. Posts are
  // allowed again first, so that the inner station is really sent.
  answer->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    CXPBConnection::setPostsRefused(false);
    play(station(), newCallback(), CVariant::null(), CVariant(inner));
    return true;
  });
  CXPBConnection::setPostsRefused(true);
  play(station(), answer, CVariant::null(), CVariant(refused));
  // The handler normally did this already. The switch is static, so it must not stay on for later
  // tests if the handler did not run.
  CXPBConnection::setPostsRefused(false);
  ASSERT_EQ(1u, answer->callCount());
  ASSERT_TRUE(waitForCalls(inner));
  settle();
  // `refused` was stored first and then overwritten by the inner station. Were the outer play to
  // store its callbacks after the answer, it would be called here instead of `inner`.
  EXPECT_EQ(0u, refused->callCount());
  EXPECT_EQ(1, mStreaming.getRequestCount());
}

TEST_F(UloRadioPluginTest, StatusUpdatesReachThePropertiesAndTheStatusCallbacks) {
  bringUpBoth();
  // Before any station: the property only.
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "BufferStatus").isObject(); }));
  EXPECT_EQ(CVariant(0), member(property(mPlugin, "BufferStatus"), "audioQueued"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_UloRadio responseCall: warning null callback"));

  CJSFunction* streamStatus = newCallback();
  CJSFunction* bufferStatus = newCallback();
  play(station(), newCallback(), CVariant(streamStatus), CVariant(bufferStatus));
  ASSERT_TRUE(waitForCalls(streamStatus));
  ASSERT_TRUE(waitForCalls(bufferStatus));
  // The last call is examined because earlier ones may carry the status from before the station
  // started.
  CVariant const stream = argument(streamStatus, streamStatus->callCount() - 1);
  EXPECT_EQ(CVariant(1), member(stream, "playbackStatus"));
  EXPECT_EQ(CVariant(0), member(stream, "errorCode"));
  CVariant const buffer = argument(bufferStatus, bufferStatus->callCount() - 1);
  EXPECT_EQ(CVariant(4096), member(buffer, "audioQueued"));
  EXPECT_EQ(CVariant(128), member(buffer, "audioBitrate"));
  EXPECT_EQ(CVariant("mp3"), member(buffer, "audioCodec"));
  EXPECT_EQ(CVariant(1), member(property(mPlugin, "AudioStreamStatus"), "playbackStatus"));
  EXPECT_EQ(CVariant(4096), member(property(mPlugin, "BufferStatus"), "audioQueued"));

  // A second station replaces both callbacks, with null too.
  CJSFunction* replacement = newCallback();
  play(station(), newCallback(), CVariant(replacement), CVariant::null());
  ASSERT_TRUE(waitForCalls(replacement));
  settle();
  // Counted after settle(), so updates still on their way to the old callback do not disturb the
  // comparison.
  size_t const bufferCalls = bufferStatus->callCount();
  mTrace.clear();
  SStreamingScenario scenario = mStreaming.getScenario();
  scenario.bufferStatus.audioQueued = 2;
  mStreaming.setScenario(scenario);
  // The property shows that the update has arrived; only then does an unchanged call count mean
  // that the old callback was left out.
  ASSERT_TRUE(pumpUntil(
      [&] { return member(property(mPlugin, "BufferStatus"), "audioQueued") == CVariant(2); }));
  EXPECT_EQ(bufferCalls, bufferStatus->callCount());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_UloRadio responseCall: warning null callback"));
}

// An invalid value still reaches the page as an object, only with null fields. That differs from
// the property's null before the first update.
TEST_F(UloRadioPluginTest, InvalidStatusValuesReachThePageAsNullFields) {
  SStreamingScenario scenario;
  scenario.attributes[Streaming::UPD_ID_BufferStatus].state = XPB::DATA_STATE_INVALID;
  scenario.attributes[Streaming::UPD_ID_AudioStreamStatus].state = XPB::DATA_STATE_INVALID;
  // Set before the services come up, so the plugin does not get a valid value first.
  mStreaming.setScenario(scenario);
  CJSFunction* streamStatus = newCallback();
  CJSFunction* bufferStatus = newCallback();
  bringUpBoth();
  play(station(), newCallback(), CVariant(streamStatus), CVariant(bufferStatus));
  ASSERT_TRUE(waitForCalls(streamStatus));
  ASSERT_TRUE(waitForCalls(bufferStatus));
  CVariant const buffer = argument(bufferStatus, bufferStatus->callCount() - 1);
  for (char const* field : {"audioQueued", "audioBitrate", "audioCodec"}) {
    EXPECT_TRUE(member(buffer, field).isNull()) << field;
  }
  CVariant const stream = argument(streamStatus, streamStatus->callCount() - 1);
  for (char const* field : {"playbackStatus", "errorCode"}) {
    EXPECT_TRUE(member(stream, field).isNull()) << field;
  }
  EXPECT_TRUE(member(property(mPlugin, "BufferStatus"), "audioQueued").isNull());
}

TEST_F(UloRadioPluginTest, AnswersQueuedForADestroyedInstanceDoNotRun) {
  bringUpBoth();
  CJSFunction* callback = newCallback();
  CJSFunction* bufferStatus = newCallback();
  play(station(), callback, CVariant::null(), CVariant(bufferStatus));
  ASSERT_TRUE(mStreaming.waitForRequests(1, 5000));
  idle();  // the answer and the updates wait in the browser's queue
  // The page's references go first, then the instance is destroyed with its answers still queued.
  // pump() then runs the queue, and neither callback may be reached.
  mPlugin = CVariant();
  mPageObjects.clear();
  ASSERT_EQ(NPERR_NO_ERROR, lastInstance()->destroy());
  mBrowser.pump();
  EXPECT_EQ(0u, callback->callCount());
  EXPECT_EQ(0u, bufferStatus->callCount());
}

// A page notification of the status property that removes the element: the status callback
// is not called for the gone instance.
TEST_F(UloRadioPluginTest, APropertyNotificationThatEndsTheInstanceEndsTheUpdate) {
  bringUpBoth();
  CJSFunction* bufferStatus = newCallback();
  play(station(), newCallback(), CVariant::null(), CVariant(bufferStatus));
  ASSERT_TRUE(waitForCalls(bufferStatus));
  // Lets the updates caused by playing arrive before the notification is registered and the calls
  // are counted.
  settle();
  CJSFunction* remover = newCallback();
  // Kept in a variable because the handler and the checks below need it after the plugin was
  // removed.
  testhost::CTestInstance* instance = lastInstance();
  // Runs inside the plugin's setProperty. It ignores any value but the 9 set below, so the
  // instance ends in the middle of exactly that update, and the isAlive check keeps it from being
  // destroyed twice.
  remover->setHandler([&](NPObject*, std::vector<CVariant> const& args, CVariant&) {
    if (args.empty() || !args[0].isObject() || !instance->isAlive()) return true;
    if (member(args[0], "audioQueued") != CVariant(9)) return true;
    mPlugin = CVariant();
    mPageObjects.clear();
    instance->destroy();
    return true;
  });
  call(mPlugin, "addNotificationOnPropertyUpdate", {CVariant("BufferStatus"), CVariant(remover)});
  size_t const before = bufferStatus->callCount();
  SStreamingScenario scenario = mStreaming.getScenario();
  scenario.bufferStatus.audioQueued = 9;
  mStreaming.setScenario(scenario);
  ASSERT_TRUE(pumpUntil([&] { return !instance->isAlive(); }));
  settle();
  // The property was set but the callback for the same update was not called: the plugin stopped
  // at its guard check between the two.
  EXPECT_EQ(before, bufferStatus->callCount());
  // Also checks that nothing called into the plugin object after its instance was destroyed, which
  // the framework would have traced.
  EXPECT_EQ(0u,
            mTrace.count("Vor_FK_Framework invokeDefault is called after plugin instance has been "
                         "destroyed"));
}

}  // namespace
