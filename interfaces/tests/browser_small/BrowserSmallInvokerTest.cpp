// One request of each interface goes out through the library's invokers; a test service
// decodes it with the peer-side codec and answers, and the answer reaches the plugin's handler
// through the client, its response processor and the invoker.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstance.h"
#include "common/Framework/TScriptableObjectCreator.h"
#include "common/Framework/TScriptableObjectWithVersion.h"
#include "common/XPB/invokers/TXPBAsyncInvoker.h"
#include "interfaces/browser/BpcPluginContollerServiceCodec.h"
#include "interfaces/browser/BpcSearchSpellerServiceCodec.h"
#include "interfaces/browser/BrowserPluginControlsServiceCodec.h"
#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "interfaces/tests/browser_small/BrowserSmallPeerAnswers.h"
#include "platform/npapi/npfunctions.h"
#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"
#include "testing/plugin/TPluginRoad.h"
#include "testing/services/CTestService.h"

// The generated proxies with roles of their own, so that clients of the library's registry,
// once linked in, stay out of the way.
FENNICK_ROAD_PROXY(CControllerTestProxy, CBpcPluginContollerXPBProxy, "BpcPluginController_test");
FENNICK_ROAD_PROXY(CControlsTestProxy, CBrowserPluginControlsXPBProxy, "Fennick_test");
FENNICK_ROAD_PROXY(CSpellerTestProxy, CBpcSearchSpellerXPBProxy, "BpcSearchSpeller_test");
FENNICK_ROAD_PROXY(CSocialmediaTestProxy, CBpcSocialmediaXPBProxy, "BpcSocialmedia_test");

namespace {

using namespace FennickTypes;

// Used both to register the plugin and to embed it; the two must agree or SetUp() gets no plugin
// object.
char const kHostMimeType[] = "application/x-fennick-browser-small-test";

// Gives the test a live plugin instance; the handlers live in CBrowserSideTarget.
class CPBrowserSmallHostPlugin : public TScriptableObjectWithVersion<CPBrowserSmallHostPlugin> {
 public:
  explicit CPBrowserSmallHostPlugin(CPluginInstanceProxy const& instance)
      : TScriptableObjectWithVersion(instance, *this, "CPBrowserSmallHostPlugin",
                                     CKXVersion(1, 0, 0)) {}
};

// Initialising this constant performs the registration, before any test body runs. SetUp() checks
// the result.
bool const sRegistered = registerScriptablePlugin<CPBrowserSmallHostPlugin>(kHostMimeType, false);

// One recorded handler call. The line holds a word and the arguments, separated by spaces, as in
// "memory 7 1000 4000", so a test can compare a whole call with one string.
struct SHandled {
  std::string line;
  // The number of the request being answered, or -1 for informations and attributes, which are
  // recorded without one.
  int clientSequenceNr;
  bool onPluginThread;
};

// A plugin object of the four interfaces, written as the plugins are: one invoker each, its
// handlers registered in its constructor, each call recorded with its thread.
class CBrowserSideTarget {
 public:
  typedef CBpcPluginContollerXPBProxy Controller;
  typedef CBrowserPluginControlsXPBProxy Controls;
  typedef CBpcSearchSpellerXPBProxy Speller;
  typedef CBpcSocialmediaXPBProxy Socialmedia;
  // The invokers are built on the test proxies, while the callbacks name members of the generated
  // ones; onRoad is given both.
  typedef CControllerTestProxy C;
  typedef CControlsTestProxy K;
  typedef CSpellerTestProxy S;

  // Has to run on the plugin's thread: the id stored here is what later calls are compared with to
  // fill onPluginThread.
  explicit CBrowserSideTarget(CPluginInstanceProxy const& instance)
      : mPluginThread(std::this_thread::get_id()),
        controller(instance, *this),
        controls(instance, *this),
        speller(instance, *this),
        socialmedia(instance, *this) {
    typedef CBrowserSideTarget Self;
    // A registration ties an update id to the proxy's handler and to the method of this class that
    // receives the decoded arguments. Their parameter lists have to match. Informations are
    // registered with INFORMATION_CALLBACK in front, while responses and attributes go without it.
    controller.registerCallback(BpcPluginContoller::UPD_ID_responseMemoryConsumption,
                                onRoad<C>(&Controller::responseMemoryConsumption),
                                &Self::responseMemoryConsumption);
    controller.registerCallback(BpcPluginContoller::UPD_ID_criticalMemoryState,
                                onRoad<C>(&Controller::onCriticalMemoryStateUpdate),
                                &Self::onCriticalMemoryStateUpdate);
    // The focus is taken on the bus thread, as the plugins do.
    controls.registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK,
                              BrowserPluginControls::UPD_ID_informationFocusChanged,
                              onRoad<K>(&Controls::informationFocusChanged),
                              &Self::informationFocusChanged, false);
    speller.registerCallback(BpcSearchSpeller::UPD_ID_responseOpenSearchSpeller,
                             onRoad<S>(&Speller::responseOpenSearchSpeller),
                             &Self::responseOpenSearchSpeller);
    speller.registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK,
                             BpcSearchSpeller::UPD_ID_informationSearchSpellerResult,
                             onRoad<S>(&Speller::informationSearchSpellerResult),
                             &Self::informationSearchSpellerResult);
    speller.registerCallback(BpcSearchSpeller::UPD_ID_displaySize,
                             onRoad<S>(&Speller::onDisplaySizeUpdate), &Self::onDisplaySizeUpdate);
    // A single handler takes the failures of this interface's requests, so it is given the request
    // id to tell them apart.
    socialmedia.registerAllRequestMethodsFailed(&Self::requestSocialmediaFailed);
  }

  // The sequence number is read inside the handler, while the call is being handled. The tests
  // compare it with the value callRequest() returned.
  void responseMemoryConsumption(int pluginId, unsigned int used, unsigned int total) {
    record(controller.getClientSequenceNr(), "memory", pluginId, used, total);
  }
  void onCriticalMemoryStateUpdate(CriticalMemoryStateArray const& states,
                                   XPB::DataStateType state) {
    // Adds one line for each array entry, so an update with two entries counts as two in
    // pumpUntilHandled() and an empty array leaves no trace.
    for (auto const& entry : states) {
      record(-1, "critical", entry.browserInstance, entry.limitState, entry.memoryUsed,
             entry.memoryTotal, state);
    }
  }
  void informationFocusChanged(bool hasFocus, int windowId) {
    record(-1, "focus", hasFocus, windowId);
  }
  void responseOpenSearchSpeller(int status) {
    record(speller.getClientSequenceNr(), "opened", status);
  }
  void informationSearchSpellerResult(unsigned int pluginId, CKXString const& result,
                                      BPCCommonTypes::EBrowserSpellerStatus status) {
    // c_str() selects the toText() overload for text; the template would try to convert the string
    // object to a number.
    record(-1, "result", pluginId, result.c_str(), status);
  }
  void onDisplaySizeUpdate(BrowserDisplaySize_t const& size, XPB::DataStateType state) {
    record(-1, "size", size.pluginId, size.xSize, size.ySize, state);
  }
  void requestSocialmediaFailed(unsigned int requestId, XPB::ResultType result) {
    record(socialmedia.getClientSequenceNr(), "failed", requestId, result);
  }

  // Returns a copy made under the lock, since the bus thread can append while the test thread
  // reads.
  std::vector<SHandled> handled() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mHandled;
  }

 private:
  template <typename... A>
  void record(int clientSequenceNr, A const&... values) {
    std::string line;
    // A braced list is evaluated from left to right, which keeps the arguments in order. The
    // leading 0 keeps the array from being empty when there are no values, and the comma
    // expression turns each append into an int.
    int unused[] = {0, (line += toText(values) + " ", 0)...};
    (void)unused;
    // Drops the space after the last value. It needs at least one value, because pop_back() on an
    // empty string is undefined.
    line.pop_back();
    // Handlers run on two threads, the plugin's and the bus's, so the list is guarded. The line
    // itself is local and is built before the lock is taken.
    std::lock_guard<std::mutex> lock(mMutex);
    mHandled.push_back(
        SHandled{line, clientSequenceNr, std::this_thread::get_id() == mPluginThread});
  }
  static std::string toText(char const* value) { return value; }
  template <typename T>
  static std::string toText(T value) {
    // The explicit cast lets enums, scoped ones included, and bools share one path: true is
    // written as 1 and an enum as its number.
    return std::to_string(static_cast<long long>(value));
  }

  std::thread::id const mPluginThread;
  // Mutable so that the const method handled() can lock it.
  mutable std::mutex mMutex;
  std::vector<SHandled> mHandled;

 public:
  // Members are built in declaration order and destroyed in reverse. The mutex and the list above
  // therefore exist before the invokers do and outlive them, which matters because the handlers
  // the invokers call use both.
  TXPBAsyncInvoker<CControllerTestProxy, CBrowserSideTarget> controller;
  TXPBAsyncInvoker<CControlsTestProxy, CBrowserSideTarget> controls;
  TXPBAsyncInvoker<CSpellerTestProxy, CBrowserSideTarget> speller;
  TXPBAsyncInvoker<CSocialmediaTestProxy, CBrowserSideTarget> socialmedia;
};

// The library loaded in the test browser, with the four peers up under their service names
// and the test roles.
class BrowserSmallInvokers : public CPluginTestFixture {
 protected:
  // The role strings repeat those given to the test proxies at the top; name and role have to stay
  // the same on both sides.
  BrowserSmallInvokers()
      : controllerService(service("BpcPluginContoller", "BpcPluginController_test")),
        controlsService(service("BrowserPluginControls", "Fennick_test")),
        spellerService(service("BpcSearchSpeller", "BpcSearchSpeller_test")),
        socialmediaService(service("BpcSocialmedia", "BpcSocialmedia_test")) {}

  void SetUp() override {
    ASSERT_TRUE(sRegistered);
    // The peers come up before the library is started, so they are already there when the target
    // creates its invokers.
    for (CTestService* peer :
         {&controllerService, &controlsService, &spellerService, &socialmediaService}) {
      ASSERT_TRUE(peer->up());
    }
    start({NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue});
    // A fatal assertion inside a helper leaves only that helper, so the outcome of start() has to
    // be checked here before going on.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(embed(kHostMimeType).isObject());
    // In NPAPI, pdata is the plugin's private pointer for an instance. The cast relies on the
    // library keeping its CPluginInstance there.
    CPluginInstance* instance = static_cast<CPluginInstance*>(lastInstance()->npp()->pdata);
    ASSERT_NE(instance, nullptr);
    idle();
    // The invokers need a live plugin instance, so the target can be built only after embed() has
    // succeeded.
    target.reset(new CBrowserSideTarget(CPluginInstanceProxy(*instance->getPlugin(), *instance)));
    idle();
  }

  void TearDown() override {
    // The invokers were built on the plugin instance, so they go before the base class tears down
    // its part.
    target.reset();
    CPluginTestFixture::TearDown();
  }

  // Runs the plugin thread's queue until the target has handled `count` calls.
  bool pumpUntilHandled(size_t count) {
    // The count covers the whole test, not the lines since the last call, because the list is
    // never cleared: after waiting for 1, the next message is awaited with 2. The comparison is >=
    // since one turn may handle several calls.
    return pumpUntil([&] { return target->handled().size() >= count; });
  }

  CTestService& controllerService;
  CTestService& controlsService;
  CTestService& spellerService;
  CTestService& socialmediaService;
  std::unique_ptr<CBrowserSideTarget> target;
};

TEST_F(BrowserSmallInvokers, ControllerAnswersMemoryConsumptionAndCriticalState) {
  controllerService.onMethod(5, &answerMemoryConsumption);
  // The returned number identifies the request, and the recorded answer has to carry the same one.
  // A negative value means that the request was not sent.
  int const sequenceNr = target->controller.callRequest(
      onRoad<CControllerTestProxy>(&CBpcPluginContollerXPBProxy::requestMemoryConsumption), 7);
  ASSERT_GE(sequenceNr, 0);
  ASSERT_TRUE(pumpUntilHandled(1));

  CriticalMemoryStateArray states;
  states.push_back(CriticalMemoryState_t(static_cast<BrowserInstances_t>(5),
                                         static_cast<BrowserCriticalLimits_t>(1), 900, 1000));
  CXPBOStream critical;
  BpcPluginContollerServiceCodec::writeAttributeCriticalMemoryState(critical, states);
  // Sent without a request from the plugin: setting the attribute at the peer is enough to reach
  // the registered handler.
  controllerService.setAttribute(BpcPluginContoller::UPD_ID_criticalMemoryState, critical);
  ASSERT_TRUE(pumpUntilHandled(2));

  auto const handled = target->handled();
  EXPECT_EQ(handled[0].line, "memory 7 1000 4000");
  EXPECT_EQ(handled[0].clientSequenceNr, sequenceNr);
  EXPECT_TRUE(handled[0].onPluginThread);
  // The first four numbers are the fields of the pushed entry, 5, 1, 900 and 1000. The closing 2
  // is the data state handed to the handler with the attribute.
  EXPECT_EQ(handled[1].line, "critical 5 1 900 1000 2");
  EXPECT_TRUE(handled[1].onPluginThread);
}

TEST_F(BrowserSmallInvokers, ControlsAnswerTheFocusStateOnTheBusThread) {
  // The peer replies with an information, not a response, so the answer is not tied to the
  // request. It echoes the decoded window id, and the 100 in the recorded line shows that the id
  // survived both directions.
  controlsService.onMethod(3, [](CTestService& s, CReceivedRequest const& r) {
    CXPBIStream in;
    r.open(in);
    int windowId = 0;
    BrowserPluginControlsServiceCodec::readRequestFocusState(in, windowId);
    CXPBOStream out;
    BrowserPluginControlsServiceCodec::writeInformationFocusChanged(out, true, windowId);
    s.inform(BrowserPluginControls::UPD_ID_informationFocusChanged, out);
  });
  ASSERT_GE(
      target->controls.callRequest(
          onRoad<CControlsTestProxy>(&CBrowserPluginControlsXPBProxy::requestFocusState), 100),
      0);
  // Nothing comes to the plugin thread: the bus delivers the answer itself.
  ASSERT_TRUE(CXPBBus::waitUntilIdle(5000));
  auto const handled = target->handled();
  // Asserted before handled[0] is read, since an empty list would make that access invalid.
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].line, "focus 1 100");
  // Follows from the false given as the last argument when informationFocusChanged was registered.
  // The handler then runs on the delivering thread, so whatever it touches must be guarded, as
  // record() does.
  EXPECT_FALSE(handled[0].onPluginThread);
}

TEST_F(BrowserSmallInvokers, SpellerAnswersOpenWithStatusResultAndSize) {
  // Sends decoded arguments back through three kinds of message: maxLength as the response status,
  // the plugin id, predefined text and mode in the information, and the plugin id and charset in
  // the attribute. A field decoded from the wrong place would change one of the recorded lines.
  spellerService.onMethod(0, [](CTestService& s, CReceivedRequest const& r) {
    CXPBIStream in;
    r.open(in);
    unsigned int pluginId = 0;
    BPCCommonTypes::EBrowserCharacterSet charset{};
    int maxLength = 0;
    CKXString title, predefined;
    BPCCommonTypes::ETypewriterMode mode{};
    BpcSearchSpellerServiceCodec::readRequestOpenSearchSpeller(in, pluginId, charset, maxLength,
                                                               title, mode, predefined);
    CXPBOStream response;
    BpcSearchSpellerServiceCodec::writeResponseOpenSearchSpeller(response, maxLength);
    s.respond(r, BpcSearchSpeller::UPD_ID_responseOpenSearchSpeller, response);
    CXPBOStream result;
    BpcSearchSpellerServiceCodec::writeInformationSearchSpellerResult(
        result, pluginId, predefined, static_cast<BPCCommonTypes::EBrowserSpellerStatus>(mode));
    s.inform(BpcSearchSpeller::UPD_ID_informationSearchSpellerResult, result);
    CXPBOStream size;
    BpcSearchSpellerServiceCodec::writeAttributeDisplaySize(
        size, BrowserDisplaySize_t(pluginId, 800, static_cast<int>(charset)));
    s.setAttribute(BpcSearchSpeller::UPD_ID_displaySize, size);
  });
  // The values differ from one another, so each can be recognised in the answers: 40 returns as
  // the status, 3 as the speller status and 480 as the height.
  int const sequenceNr = target->speller.callRequest(
      onRoad<CSpellerTestProxy>(&CBpcSearchSpellerXPBProxy::requestOpenSearchSpeller), 11u,
      static_cast<BPCCommonTypes::EBrowserCharacterSet>(480), 40, CKXString("Search"),
      static_cast<BPCCommonTypes::ETypewriterMode>(3), CKXString("typed"));
  ASSERT_GE(sequenceNr, 0);
  // Three lines are awaited because one request causes a response, an information and an attribute
  // update. The checks below rely on their arriving in the order the peer sent them.
  ASSERT_TRUE(pumpUntilHandled(3));
  auto const handled = target->handled();
  EXPECT_EQ(handled[0].line, "opened 40");
  EXPECT_EQ(handled[0].clientSequenceNr, sequenceNr);
  EXPECT_EQ(handled[1].line, "result 11 typed 3");
  EXPECT_EQ(handled[2].line, "size 11 800 480 2");
}

TEST_F(BrowserSmallInvokers, SocialmediaFailureReachesTheRequestFailedHandler) {
  // The peer refuses method 0, so no normal answer comes and the invoker has to take the failure
  // path.
  socialmediaService.onMethod(0, &refuseBrowserAppsIcon);
  int const sequenceNr = target->socialmedia.callRequest(
      onRoad<CSocialmediaTestProxy>(&CBpcSocialmediaXPBProxy::requestSetBrowserAppsIcon),
      CKXString("/mnt/icon.png"), true, 5);
  ASSERT_GE(sequenceNr, 0);
  ASSERT_TRUE(pumpUntilHandled(1));
  auto const handled = target->handled();
  // The 0 is the id of the failed request, the same number the peer's refusal is set for, and the
  // 6 is the result code passed to the handler.
  EXPECT_EQ(handled[0].line, "failed 0 6");
  // A failure carries the sequence number of its request just as an answer does, so a caller can
  // match it to the call that failed.
  EXPECT_EQ(handled[0].clientSequenceNr, sequenceNr);
  EXPECT_TRUE(handled[0].onPluginThread);
}

}  // namespace
