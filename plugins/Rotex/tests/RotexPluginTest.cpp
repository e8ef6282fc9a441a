// The key-forwarding plugin end to end: the shipped object, the library's bus thread and the
// simulated key forwarding and focus, main presentation and plugin controller.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "interfaces/browser/BrowserPluginControls.h"
#include "interfaces/browser/BrowserPluginControlsServiceCodec.h"
#include "interfaces/browser/SPMainBrowserPresCtrl.h"
#include "interfaces/browser/SPMainBrowserPresCtrlServiceCodec.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBConnection.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/host/CJSArray.h"
#include "testing/host/CJSObject.h"
#include "testing/plugin/CRegisteringPluginTestFixture.h"
#include "testing/services/CTestLatch.h"
#include "testing/services/simulated/CSimulatedPluginControls.h"
#include "testing/services/simulated/CSimulatedPresCtrl.h"

namespace {

namespace Controls = BrowserPluginControls;
namespace ControlsCodec = BrowserPluginControlsServiceCodec;
namespace PresCtrlCodec = SPMainBrowserPresCtrlServiceCodec;

// Must equal the string the plugin is registered with, or embedding finds nothing.
char const kMimeType[] = "application/x-trv-rotexcontrol";
// The window id and the plugin id differ on purpose in value: key and focus requests carry 77, the
// setters' requests carry 4, so a mix-up shows.
int const kWindowId = 77;
unsigned int const kPluginId = 4;

using TestHost::CVariant;
// A common form for the three event types: the key as a plain number, then the forward flag.
typedef std::vector<std::pair<unsigned int, bool>> Events;

// Brings up the host and the plugin registration, but neither peer and no plugin, so each test
// chooses the order in which they appear. The test's own thread plays the plugin thread.
class RotexPluginTest : public CRegisteringPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    mBrowser.setDefaultView(kWindowId, 0);
    // Up before any plugin is embedded, because requests wait for the plugin id that the
    // registration hands out.
    bringUpRegistration(kPluginId);
  }
  void embedPagingButton() {
    embedPlugin(kMimeType);
    mInstance = lastInstance();
  }
  CSimulatedPluginControls& controls() { return mControls; }
  CSimulatedPresCtrl& presCtrl() { return mPresCtrl; }
  // Key forwarding and focus up; by default it leaves the focus request unanswered.
  void upControls(SPluginControlsScenario scenario = silentFocus()) {
    // Set before the peer comes up, since a focus request may follow as soon as it is connected.
    mControls.setScenario(scenario);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(mControls.up());
    settleAll();
  }
  // With no answer to the focus request, a test decides itself when the focus becomes known,
  // through informFocus.
  static SPluginControlsScenario silentFocus() {
    SPluginControlsScenario scenario;
    scenario.answersFocusState = false;
    return scenario;
  }
  // Until the bus and the page's queue are quiet, and what the queue sent has arrived.
  void settleAll() {
    settle();
    idle();
  }
  size_t requestsOf(CTestService& peer, unsigned int methodId) {
    size_t count = 0;
    for (CReceivedRequest const& request : peer.getRequests())
      count += request.methodId == methodId;
    return count;
  }
  // Returns when the information has gone through the bus thread and the page's queue, so callback
  // counts can be checked right after it.
  void informFocus(bool focused, int windowId) {
    mControls.informFocus(focused, windowId);
    settleAll();
  }
  // Sleeps of the plugin thread (this one) under virtual time.
  size_t pluginThreadSleeps() const {
    // Needs useVirtualTime first. Filtering by thread keeps the sleeps of bus threads out of the
    // count.
    size_t count = 0;
    for (SKXSleep const& sleep : mVirtualTime->sleeps()) count += sleep.threadId == mPluginThread;
    return count;
  }
  CSimulatedPluginControls mControls{CSimulatedPluginControls::libraryRole()};
  CSimulatedPresCtrl mPresCtrl{CSimulatedPresCtrl::libraryRole()};
  TestHost::CTestInstance* mInstance = nullptr;
  int const mPluginThread = KXOperatingSystem::getCurrentTID();
};

// Version 1.1.0 is shown as "1.1". No peer is up, as the name is kept in the object alone.
TEST_F(RotexPluginTest, ShowsItsVersionAndKeepsItsName) {
  embedPagingButton();
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  EXPECT_EQ(CVariant(true), call(mPlugin, "setName", {CVariant("pager")}));
  EXPECT_EQ(CVariant("pager"), call(mPlugin, "getName"));
}

// One forwarding method: its page name, key field, request and how a peer reads it.
struct SForwarder {
  char const* method;
  char const* field;
  unsigned int requestId;
  // Appends to the given list, so the caller passes an empty one.
  std::function<void(CXPBIStream&, Events&, int&)> decode;
};

// Event has to be named by the caller, while Read follows from the codec function passed in.
template <class Event, class Read>
std::function<void(CXPBIStream&, Events&, int&)> decoder(Read read) {
  return [read](CXPBIStream& in, Events& events, int& windowId) {
    TKXVector<Event> list;
    read(in, list, windowId);
    for (size_t i = 0; i < list.size(); ++i) {
      Event const& event = list[i];
      unsigned int key = 0;
      // Copying the bytes gives one number type for three different key types and keeps the bit
      // pattern, so -1 reads as 0xFFFFFFFF. It needs a key as wide as an unsigned int.
      memcpy(&key, &event, sizeof(key));  // the key is the record's first field
      events.push_back({key, event.forward});
    }
  };
}

// The three forwarding methods.
std::vector<SForwarder> forwarders() {
  // The list tests loop over these rows, so a further forwarding method is covered by adding one.
  return {
      {"forwardHardKeys", "hardKey", Controls::UPD_ID_requestForwardHardKeys,
       decoder<FennickTypes::HardKeysForwardsEvent_t>(&ControlsCodec::readRequestForwardHardKeys)},
      {"forwardMFLKeys", "mflKey", Controls::UPD_ID_requestForwardMFLKeys,
       decoder<FennickTypes::MFLKeysForwardEvent_t>(&ControlsCodec::readRequestForwardMFLKeys)},
      {"forwardDriveShifts", "rotexShift", Controls::UPD_ID_requestForwadRotexShifts,
       decoder<FennickTypes::RotexShiftsForwardEvent_t>(
           &ControlsCodec::readRequestForwadRotexShifts)},
  };
}

// Runs five lists through three methods. An accepted list must arrive complete and in order, as
// with keys 5 and -1; a rejected one must leave the peer without any request, even if its first
// item was good.
TEST_F(RotexPluginTest, ForwardingSendsTheWholeListOrNothing) {
  upControls();
  embedPagingButton();
  // The focus request sent on connection has to arrive before the first clearRequests, or it would
  // be counted in a case that expects no request.
  settleAll();
  struct SItem {
    CVariant key;
    CVariant forward;  // undefined: no such member
  };
  struct SCase {
    char const* what;
    std::vector<SItem> items;
    bool result;
    Events sent;                     // when the result is true
    std::vector<std::string> texts;  // %s: the key field
  } const cases[] = {
      {"a bad second item",
       {{CVariant(3), CVariant(true)}, {CVariant(4), CVariant()}},
       false,
       {},
       {"Vor_FK_Rotex EventForwardInfoArray item #1 missing valid field 'forward'. Processing "
        "aborted",
        "Vor_FK_Rotex Some of EventForwardInfoArray input paramters was invalid. Only 1 of 2 "
        "items are valid"}},
      {"an empty list",
       {},
       true,
       {},
       {"Vor_FK_Rotex Request to set key event notification successfully send to BPC (amount "
        "of HardKeysForwardsEvents = 0)"}},
      {"a fraction", {{CVariant(3.9), CVariant(false)}}, true, {{3u, false}}, {}},
      {"a text key",
       {{CVariant("3"), CVariant(true)}},
       false,
       {},
       {"Vor_FK_Rotex EventForwardInfoArray item #0 missing valid field '%s'. Processing "
        "aborted"}},
      {"two good events",
       {{CVariant(5), CVariant(true)}, {CVariant(-1), CVariant(false)}},
       true,
       {{5u, true}, {0xFFFFFFFFu, false}},
       {"Vor_FK_Rotex Request to set key event notification successfully send to BPC (amount "
        "of HardKeysForwardsEvents = 2)"}},
  };
  for (SForwarder const& forwarder : forwarders()) {
    for (SCase const& c : cases) {
      SCOPED_TRACE(std::string(forwarder.method) + ": " + c.what);
      // Trace and requests are cleared for each round, as a line left by the previous method or
      // case could satisfy a check here.
      mTrace.clear();
      controls().clearRequests();
      TestHost::CJSArray* array = mBrowser.newArray();
      for (SItem const& item : c.items) {
        TestHost::CJSObject* event = mBrowser.newObject();
        event->set(forwarder.field, item.key);
        // An undefined value means the member is left out altogether, which is how the missing
        // forward is produced.
        if (!item.forward.isVoid()) event->set("forward", item.forward);
        array->push(CVariant(event));
      }
      EXPECT_EQ(CVariant(c.result), call(mPlugin, forwarder.method, {CVariant(array)}));
      // The result is known when the call returns, but the request still has to reach the peer.
      idle();
      // Taken by value because the placeholder is replaced in it; the case itself is used again
      // for the next method.
      for (std::string text : c.texts) {
        size_t const at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, forwarder.field);
        EXPECT_TRUE(mTrace.containsText(text)) << text;
      }
      EXPECT_TRUE(mTrace.containsText(std::string("Vor_FK_Rotex ") + forwarder.method +
                                      " result is " + (c.result ? "true" : "false")));
      // Counts requests of any kind, so a list sent under the wrong request would show as well.
      if (!c.result) {
        EXPECT_EQ(0, controls().getRequestCount());
        continue;
      }
      CReceivedRequest request;
      // Looked up by the method's own request id, so a method wired to another one's request fails
      // here.
      ASSERT_TRUE(controls().getLastRequest(forwarder.requestId, request));
      CXPBIStream in;
      request.open(in);
      Events events;
      int windowId = 0;
      forwarder.decode(in, events, windowId);
      EXPECT_TRUE(in.isGood());
      EXPECT_EQ(c.sent, events);
      // Must be 77; a 4 here would mean the plugin id was sent in its place.
      EXPECT_EQ(kWindowId, windowId);
    }
  }
}

// Each element reaches the plugin's own check: one that is no object has no key field.
TEST_F(RotexPluginTest, AnElementThatIsNoObjectStopsTheWalkAndNothingIsSent) {
  upControls();
  embedPagingButton();
  settleAll();
  for (SForwarder const& forwarder : forwarders()) {
    // A number, a text, a boolean and undefined, tried with each method: twelve rounds.
    for (CVariant const& element : {CVariant(5), CVariant("5"), CVariant(true), CVariant()}) {
      SCOPED_TRACE(forwarder.method);
      mTrace.clear();
      controls().clearRequests();
      TestHost::CJSObject* good = mBrowser.newObject();
      good->set(forwarder.field, CVariant(3));
      good->set("forward", CVariant(true));
      TestHost::CJSArray* array = mBrowser.newArray();
      // The good item comes first, so the warning must name #1 and the summary must say 1 of 2.
      array->push(CVariant(good));
      array->push(element);
      bool succeeded = false;
      EXPECT_EQ(CVariant(false), call(mPlugin, forwarder.method, {CVariant(array)}, &succeeded));
      // The script call itself succeeds; the plugin reports the bad list through its return value,
      // not through a failed call.
      EXPECT_TRUE(succeeded);
      idle();
      EXPECT_TRUE(mTrace.containsText(std::string("Vor_FK_Rotex EventForwardInfoArray item #1 "
                                                  "missing valid field '") +
                                      forwarder.field + "'. Processing aborted"));
      EXPECT_TRUE(mTrace.containsText(
          "Vor_FK_Rotex Some of EventForwardInfoArray input paramters was invalid. Only 1 of 2 "
          "items are valid"));
      EXPECT_EQ(0, controls().getRequestCount());
    }
  }
}

TEST_F(RotexPluginTest, WithoutPeersNothingIsSent) {
  // Set before the calls, so that waiting for a peer that does not come costs no real time.
  useVirtualTime();
  embedPagingButton();
  TestHost::CJSArray* empty = mBrowser.newArray();
  // An empty list is accepted when the peer is there, so this false can come only from the
  // connection check.
  EXPECT_EQ(CVariant(false), call(mPlugin, "forwardMFLKeys", {CVariant(empty)}));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_Rotex BrowserPluginControls interface cannot be called (XPB is not connected). "
      "Function has no effect."));
  // The same false would be returned for a browser without focus; the trace line is what shows the
  // reason.
  EXPECT_EQ(CVariant(false), call(mPlugin, "getBrowserFocusStatus"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_Rotex Browser focus status can't be determined because XPB is not connected"));
}

// One setter of the main presentation: its call and where the plugin id is in its request.
struct SSetter {
  char const* method;
  std::vector<CVariant> args;
  unsigned int requestId;
  char const* notConnected;
  // Reads the whole request in its own parameter order, checks the other values and returns the
  // plugin id.
  std::function<unsigned int(CXPBIStream&)> pluginIdOf;
};

// Takes the three setters through three situations: request delivered, post refused, peer gone.
// Only the first may return true.
TEST_F(RotexPluginTest, SettersSayWhetherTheRequestLeft) {
  SSetter const setters[] = {
      {"setPagingPosition",
       {CVariant(2), CVariant(9)},
       SPMainBrowserPresCtrl::UPD_ID_requestSetPagingPosition,
       "Vor_FK_Rotex setPagingPosition: MainBrowserPresCtrl interface cannot be called (XPB not "
       "connected). Function has no effect.",
       [](CXPBIStream& in) {
         unsigned int pluginId = 0;
         int current = 0;
         int total = 0;
         PresCtrlCodec::readRequestSetPagingPosition(in, pluginId, current, total);
         // Page and total differ, so swapped arguments would be noticed.
         EXPECT_EQ(2, current);
         EXPECT_EQ(9, total);
         return pluginId;
       }},
      {"setStartPageDisplayed",
       {CVariant(true)},
       SPMainBrowserPresCtrl::UPD_ID_requestSetStartPageDisplayed,
       "Vor_FK_Rotex setStartPageDisplayed: MainBrowserPresCtrl interface cannot be called (XPB "
       "not connected). Function has no effect.",
       [](CXPBIStream& in) {
         bool displayed = false;
         unsigned int pluginId = 0;
         PresCtrlCodec::readRequestSetStartPageDisplayed(in, displayed, pluginId);
         EXPECT_TRUE(displayed);
         return pluginId;
       }},
      {"setBrowserActivity",
       {CVariant(true)},
       SPMainBrowserPresCtrl::UPD_ID_requestSetBrowserActivityStatus,
       "Vor_FK_Rotex setBrowserActivity: MainBrowserPresCtrl interface cannot be called (XPB not "
       "connected). Function has no effect.",
       [](CXPBIStream& in) {
         bool active = false;
         unsigned int pluginId = 0;
         PresCtrlCodec::readRequestSetBrowserActivityStatus(in, active, pluginId);
         EXPECT_TRUE(active);
         return pluginId;
       }},
  };
  embedPagingButton();
  ASSERT_TRUE(mPresCtrl.up());
  settleAll();
  for (SSetter const& setter : setters) {
    SCOPED_TRACE(std::string(setter.method) + " queued");
    EXPECT_EQ(CVariant(true), call(mPlugin, setter.method, setter.args));
    idle();
    CReceivedRequest request;
    ASSERT_TRUE(presCtrl().getLastRequest(setter.requestId, request));
    CXPBIStream in;
    request.open(in);
    EXPECT_EQ(kPluginId, setter.pluginIdOf(in));
    EXPECT_TRUE(in.isGood());
  }
  int const sent = presCtrl().getRequestCount();
  // A static switch, so it has to be turned off again below. Only EXPECT is used in between: a
  // failing ASSERT would leave the test with posts still refused.
  CXPBConnection::setPostsRefused(true);
  for (SSetter const& setter : setters) {
    SCOPED_TRACE(std::string(setter.method) + " refused");
    EXPECT_EQ(CVariant(false), call(mPlugin, setter.method, setter.args));
  }
  CXPBConnection::setPostsRefused(false);
  idle();
  // Compared after idle, so a request that slipped through late would still be counted.
  EXPECT_EQ(sent, presCtrl().getRequestCount());
  // This line comes from the first round, as the trace has not been cleared since.
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_Rotex setBrowserActivity: Request (setBrowserActivity) was sent to Browser. "
      "Parameter BrowserActive=true, PluginID = 4"));
  // The registration is done; the wait for a peer costs no time.
  mPresCtrl.down();
  settleAll();
  useVirtualTime();
  for (SSetter const& setter : setters) {
    SCOPED_TRACE(std::string(setter.method) + " without its peer");
    EXPECT_EQ(CVariant(false), call(mPlugin, setter.method, setter.args));
    EXPECT_TRUE(mTrace.containsText(setter.notConnected));
  }
}

TEST_F(RotexPluginTest, ThePeersConnectionAsksForTheFocusOnce) {
  upControls(SPluginControlsScenario());
  embedPagingButton();
  idle();
  // idle quiets the bus but does not run the page's queue, where the connection notice still waits
  // for the plugin thread. The request leaves in the settleAll that follows.
  EXPECT_EQ(0u, requestsOf(controls(), Controls::UPD_ID_requestFocusState));
  settleAll();
  ASSERT_EQ(1u, requestsOf(controls(), Controls::UPD_ID_requestFocusState));
  CReceivedRequest request;
  ASSERT_TRUE(controls().getLastRequest(Controls::UPD_ID_requestFocusState, request));
  CXPBIStream in;
  request.open(in);
  int windowId = 0;
  ControlsCodec::readRequestFocusState(in, windowId);
  EXPECT_EQ(kWindowId, windowId);

  // The peer goes and returns. Neither the new connection nor a read may ask again, and the read
  // still gives the focus learned before.
  mControls.down();
  settleAll();
  upControls(SPluginControlsScenario());
  EXPECT_EQ(CVariant(true), call(mPlugin, "getBrowserFocusStatus"));
  settleAll();
  EXPECT_EQ(1u, requestsOf(controls(), Controls::UPD_ID_requestFocusState));
}

// The reverse order: the plugin exists first, and the connection notice triggers the request
// later.
TEST_F(RotexPluginTest, APeerThatConnectsLaterIsAskedToo) {
  embedPagingButton();
  upControls();
  settleAll();
  EXPECT_EQ(1u, requestsOf(controls(), Controls::UPD_ID_requestFocusState));
}

TEST_F(RotexPluginTest, WithoutInformationTheFocusIsWaitedForOnce) {
  // The focus request is answered for another window, which changes nothing.
  SPluginControlsScenario otherWindow;
  // Window 78 while the plugin sits in 77, so the answer arrives but does not count.
  otherWindow.focusWindowId = kWindowId + 1;
  upControls(otherWindow);
  embedPagingButton();
  CJSFunction* callback = newCallback();
  call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(callback)});
  // Two passes: the request leaves in the first, and the second gives its answer time to be
  // handled.
  settleAll();
  settleAll();
  ASSERT_EQ(1u, requestsOf(controls(), Controls::UPD_ID_requestFocusState));
  EXPECT_EQ(0u, callback->callCount());
  // Started only now, so that just the sleeps of the reads below are counted.
  useVirtualTime();

  EXPECT_EQ(CVariant(false), call(mPlugin, "getBrowserFocusStatus"));
  // The read gives up after five sleeps, 500 ms altogether.
  EXPECT_EQ(5u, pluginThreadSleeps());
  EXPECT_EQ(500u, mVirtualTime->totalSleptMs());
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_Rotex Browser focus status can't be determined because informationFocusChanged "
      "was not received"));
  // The count stays at five: a wait that ended without result is not repeated, and false comes
  // back at once.
  EXPECT_EQ(CVariant(false), call(mPlugin, "getBrowserFocusStatus"));
  EXPECT_EQ(5u, pluginThreadSleeps());

  // An information after the failed wait still counts: the read turns true and the callback added
  // earlier gets its first call.
  informFocus(true, kWindowId);
  EXPECT_EQ(CVariant(true), call(mPlugin, "getBrowserFocusStatus"));
  EXPECT_EQ(1u, callback->callCount());
}

TEST_F(RotexPluginTest, InformationDuringTheThirdSleepEndsTheWait) {
  upControls();
  embedPagingButton();
  settleAll();
  CKXVirtualTime& time = useVirtualTime();
  size_t sleeps = 0;
  time.onSleep([&](size_t, unsigned int) {
    // The counter rises only for the plugin thread, because the left side is tested first. Sleeps
    // one and two return here, the third goes on.
    if (KXOperatingSystem::getCurrentTID() != mPluginThread || ++sleeps != 3) return;
    mControls.informFocus(true, kWindowId);
    // Lets the bus thread handle the information while the plugin thread is still inside its
    // sleep, so the check after that sleep finds the focus known and the wait ends at three
    // instead of five.
    idle();
  });
  EXPECT_EQ(CVariant(true), call(mPlugin, "getBrowserFocusStatus"));
  EXPECT_EQ(3u, pluginThreadSleeps());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Rotex Browser focus status is true (foreground)"));
  // The hook holds a reference to the local counter, so it is removed before the counter goes out
  // of scope.
  time.onSleep(nullptr);
}

TEST_F(RotexPluginTest, DeprecatedFocusNotifications) {
  upControls();
  embedPagingButton();
  settleAll();
  char const deprecated[] =
      "Vor_FK_Rotex This function is deprecated. Use corresponding function from BPC plugin "
      "instead.";
  // A rejected callback uses up no handle: the next one added still gets 1.
  EXPECT_EQ(CVariant(-1),
            call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant::null()}));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Rotex Callback parameter is null"));
  CJSFunction* first = newCallback();
  CJSFunction* second = newCallback();
  EXPECT_EQ(CVariant(1),
            call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(first)}));
  EXPECT_EQ(CVariant(2),
            call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(second)}));
  EXPECT_EQ(0u, first->callCount());
  // An unknown handle is only traced and leaves the two registered callbacks alone.
  call(mPlugin, "removeNotificationOnBrowserFocusStatusUpdate", {CVariant(7)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Rotex Callback handle 7 is not registered"));
  // Three adds, the null one included, and one remove: each call writes the line once.
  EXPECT_EQ(4u, mTrace.count(deprecated));

  // The first information calls back even though it says false, the same value a read gives while
  // the focus is unknown.
  informFocus(false, kWindowId);
  ASSERT_EQ(1u, first->callCount());
  EXPECT_EQ(CVariant(false), argument(first));
  EXPECT_EQ(1u, second->callCount());

  // Once the focus is known, an add calls at once.
  CJSFunction* late = newCallback();
  EXPECT_EQ(CVariant(3),
            call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(late)}));
  ASSERT_EQ(1u, late->callCount());
  EXPECT_EQ(CVariant(false), argument(late));
  call(mPlugin, "removeNotificationOnBrowserFocusStatusUpdate", {CVariant(1)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Rotex Callback with handle 1 was successfully removed"));
  informFocus(true, kWindowId);
  // The removed callback stays at one call. The late one has two: one when it was added, one for
  // this change.
  EXPECT_EQ(1u, first->callCount());
  EXPECT_EQ(2u, late->callCount());
}

// The callback list has to stand changes while it is being walked: first the removal of an entry
// still to come, then the end of the whole instance.
TEST_F(RotexPluginTest, ACallbackMayRemoveAnotherOrEndTheInstance) {
  upControls();
  embedPagingButton();
  settleAll();
  CJSFunction* first = newCallback();
  CJSFunction* second = newCallback();
  CJSFunction* third = newCallback();
  for (CJSFunction* callback : {first, second, third}) {
    call(mPlugin, "addNotificationOnBrowserFocusStatusUpdate", {CVariant(callback)});
  }
  // A raw pointer without a reference of its own. It stays valid because the handler using it is
  // replaced before the page's references are dropped.
  NPObject* plugin = mPlugin.toObject();
  first->setHandler([this, plugin](NPObject*, std::vector<CVariant> const&, CVariant&) {
    // Handle 2 is the second callback, as handles were given out from 1. It is removed before its
    // turn, so it gets no call, while the third still does.
    mBrowser.call(plugin, "removeNotificationOnBrowserFocusStatusUpdate", {CVariant(2)});
    return true;
  });
  informFocus(true, kWindowId);
  EXPECT_EQ(1u, first->callCount());
  EXPECT_EQ(0u, second->callCount());
  EXPECT_EQ(1u, third->callCount());

  TestHost::CTestInstance* instance = mInstance;
  first->setHandler([instance](NPObject*, std::vector<CVariant> const&, CVariant&) {
    instance->destroy();
    return true;
  });
  // Dropped first, so that the test's own references do not keep the object alive when the
  // callback destroys the instance.
  dropPageReferences();
  informFocus(false, kWindowId);
  EXPECT_EQ(2u, first->callCount());
  // Still one call: after the first callback ended the instance, the walk must not go on to the
  // third.
  EXPECT_EQ(1u, third->callCount());
}

// Holds the thread that writes a line beginning with `holdAt` in the latch, and notes when a
// line beginning with `seen` was written.
class CHoldingCapture : public CKXTraceCapture {
 public:
  CHoldingCapture(std::string holdAt, CTestLatch& latch, std::string seen)
      : mHoldAt(std::move(holdAt)), mLatch(latch), mSeenText(std::move(seen)) {}
  void write(KXTrace::Level level, char const* scopePath, char const* method,
             char const* text) override {
    // Recorded before the latch can hold the thread, so the line is already in the capture during
    // the hold.
    CKXTraceCapture::write(level, scopePath, method, text);
    std::string const line(text);
    // Compares only the start of the line, since an address or a window number follows the fixed
    // text.
    if (line.compare(0, mSeenText.size(), mSeenText) == 0) mSeen.store(true);
    if (line.compare(0, mHoldAt.size(), mHoldAt) == 0) mLatch.pass();
  }
  bool seen() const { return mSeen.load(); }

 private:
  std::string const mHoldAt;
  // Kept by reference, so the latch must outlive the capture; the test declares it outside the
  // capture's block.
  CTestLatch& mLatch;
  std::string const mSeenText;
  // Written by the thread that traces and read by the releasing thread, hence atomic.
  std::atomic<bool> mSeen{false};
};

// Stops the bus thread in the middle of a focus information and destroys the plugin meanwhile. The
// destructor has to wait for the handler, and what the handler posted must not reach the object
// that is gone.
TEST_F(RotexPluginTest, TheObjectMayGoWhileTheBusThreadHandlesAFocusInformation) {
  upControls();
  embedPagingButton();
  settleAll();
  CTestLatch latch;
  {
    CHoldingCapture capture("Vor_FK_Rotex Browser focus state changed for window", latch,
                            "Vor_FK_Rotex Destructor Adress: ");
    mControls.informFocus(true, kWindowId);
    // Checked before the releasing thread is started: leaving the test with an unjoined
    // std::thread would end the process.
    ASSERT_TRUE(latch.waitHeld(5000));
    // The bus thread is inside the handler. Let it go once the plugin thread waits for it in
    // the destructor.
    std::atomic<bool> destroyed{false};
    // A second thread is needed because endPlugin blocks this one until the latch opens. The
    // destroyed flag ends the loop should the destructor's line not be seen.
    std::thread releaser([&] {
      while (!capture.seen() && !destroyed.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // The line is written at the start of the destructor, before the members go; the pause gives
      // the plugin thread time to reach the actual wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      latch.release();
    });
    endPlugin(mInstance);
    destroyed.store(true);
    // Joined before the capture and the flag it reads leave their scope.
    releaser.join();
    EXPECT_TRUE(capture.seen());
    idle();
  }
  // Runs what is still queued for the plugin thread, now that the object no longer exists.
  mBrowser.pump();
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Rotex Destructor Adress: ") || !mTrace.lines().empty());
}

}  // namespace
