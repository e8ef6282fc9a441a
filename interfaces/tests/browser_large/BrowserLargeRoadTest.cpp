// The two interfaces end to end: requests from the plugin thread through the invokers and the
// library's bus thread to a test service, and the decoded answers back to handlers on the
// plugin thread. The proxies are thin subclasses of the generated ones with a role of their
// own, so that the library's own clients of these interfaces stay out of the way.
#include <gtest/gtest.h>

#include <memory>

#include "common/XPB/invokers/TXPBAsyncInvoker.h"
#include "interfaces/browser/CDSCPBrowserXPBProxy.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"
#include "interfaces/browser/DSCPBrowserServiceCodec.h"
#include "interfaces/browser/SPMainBrowserPresCtrlServiceCodec.h"
#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"
#include "testing/host/CVariant.h"
#include "testing/plugin/TPluginRoad.h"
#include "testing/services/CTestService.h"
#include "testing/services/TProxyOnBus.h"

// The roles given here must match those with which the fixture creates its services, or proxy and
// service do not find each other.
FENNICK_ROAD_PROXY(CDSCPBrowserRoadProxy, CDSCPBrowserXPBProxy, "DSCPBrowser_road");
FENNICK_ROAD_PROXY(CSPMainBrowserPresCtrlRoadProxy, CSPMainBrowserPresCtrlXPBProxy, "Browser_road");

namespace {

// Names the plugin class when it is registered and again when the page is embedded, so both places
// must use this one constant.
char const kRoadMimeType[] = "application/x-fennick-browser-large-road";

FENNICK_REGISTER_PLUGIN(CPRoadPlugin, kRoadMimeType, false);

// Handlers of both interfaces, as a plugin writes them; everything runs on the plugin thread.
class CRoadTarget {
 public:
  // The invokers are typed on the road proxies while the member pointers below belong to the
  // generated base classes, so each onRoad call names the road proxy it is meant for.
  typedef CDSCPBrowserRoadProxy B;
  typedef CSPMainBrowserPresCtrlRoadProxy M;

  // Connects the handlers before a test can make a request. The invokers are declared ahead of the
  // result fields and are handed *this before those fields are initialised; the registrations wait
  // for the constructor's body, when all members exist.
  explicit CRoadTarget(CPluginInstanceProxy const& instance)
      : browser(instance, *this), presentation(instance, *this) {
    // The id selects the update and the member pointer fixes the handler's parameter types, so the
    // two must name the same update, and the handler must match that signature.
    browser.registerCallback(DSCPBrowser::UPD_ID_responseGetHistory,
                             onRoad<B>(&CDSCPBrowserXPBProxy::responseGetHistory),
                             &CRoadTarget::onHistory);
    presentation.registerCallback(SPMainBrowserPresCtrl::UPD_ID_responseGetSurfaceId,
                                  onRoad<M>(&CSPMainBrowserPresCtrlXPBProxy::responseGetSurfaceId),
                                  &CRoadTarget::onSurfaceId);
    // This registration names its kind explicitly, unlike the others. It and the one for appCode
    // lead to subscriptions at the service, which the test waits for before it sends either of
    // them.
    presentation.registerCallback(
        NXPBCommonHelpers::INFORMATION_CALLBACK,
        SPMainBrowserPresCtrl::UPD_ID_informationPlaybackControl,
        onRoad<M>(&CSPMainBrowserPresCtrlXPBProxy::informationPlaybackControl),
        &CRoadTarget::onPlayback);
    presentation.registerCallback(SPMainBrowserPresCtrl::UPD_ID_appCode,
                                  onRoad<M>(&CSPMainBrowserPresCtrlXPBProxy::onAppCodeUpdate),
                                  &CRoadTarget::onAppCode);
    // One handler serves the failures of the requests made through this invoker. It is told the
    // request's number, not that of the reply that failed to come.
    presentation.registerAllRequestMethodsFailed(&CRoadTarget::onFailed);
  }

  // Each handler raises calls once per delivery, because the tests wait for a running total. A
  // handler that left it out would make pumpUntil give up even though its values had arrived.
  void onHistory(TKXVector<CKXString> const& entries, int current, int count) {
    history = entries;
    historyCurrent = current;
    historyCount = count;
    ++calls;
  }
  void onSurfaceId(unsigned int id, SPMainBrowserPresCtrl::EGetSurfaceIdError error) {
    surfaceId = id;
    surfaceError = static_cast<unsigned int>(error);
    ++calls;
  }
  void onPlayback(SPMainBrowserPresCtrl::EPlaybackAction action) {
    playback = static_cast<unsigned int>(action);
    ++calls;
  }
  void onAppCode(unsigned char value, XPB::DataStateType state) {
    appCode = value;
    appCodeState = state;
    ++calls;
  }
  void onFailed(unsigned int requestId, XPB::ResultType result) {
    failedRequest = requestId;
    failedResult = static_cast<unsigned int>(result);
    ++calls;
  }

  TXPBAsyncInvoker<B, CRoadTarget> browser;
  TXPBAsyncInvoker<M, CRoadTarget> presentation;
  int calls = 0;
  TKXVector<CKXString> history;
  int historyCurrent = 0;
  int historyCount = 0;
  unsigned int surfaceId = 0;
  // 99 differs from the values the test expects, 0 for the error and 2 for the action, so a
  // handler that did not run cannot pass for one that did.
  unsigned int surfaceError = 99;
  unsigned int playback = 99;
  unsigned char appCode = 0;
  XPB::DataStateType appCodeState = XPB::DataStateType();
  unsigned int failedRequest = 0;
  unsigned int failedResult = 0;
};

// Sets up a host with an embedded page, both services and a target on the page's plugin instance.
// The plugin pointer does not own anything: it refers to the object behind page and must not be
// used after page is cleared.
class BrowserLargeRoad : public CPluginTestFixture {
 protected:
  BrowserLargeRoad()
      : browser(mBrowser),
        browserService(service("DSCPBrowser", "DSCPBrowser_road")),
        presentationService(service("SPMainBrowserPresCtrl", "Browser_road")) {}

  void SetUp() override {
    start({NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue});
    // A fatal assertion in a helper returns from that helper only, so a failed start has to be
    // looked for here before the page is embedded.
    ASSERT_FALSE(HasFatalFailure());
    page = embed(kRoadMimeType);
    ASSERT_TRUE(page.isObject());
    // The cast to CPRoadPlugin relies on kRoadMimeType being registered for that class; the check
    // after it stops the set-up if no native object was found behind the script object.
    plugin = static_cast<CPRoadPlugin*>(CScriptableObjectBase::dynamicCast(page.toObject()));
    ASSERT_NE(nullptr, plugin);
    bringUp(browserService);
    bringUp(presentationService);
    // Comes last because the invokers need the plugin's instance, and because both peers are
    // brought up before the handlers are registered.
    target.reset(new CRoadTarget(plugin->getInstance()));
  }
  void TearDown() override {
    // Takes things down in the reverse order. The invokers were built on the plugin instance, so
    // they go before the page lets go of it, and both go before the base fixture ends the host.
    // After a set-up that stopped early both steps act on empty members and do nothing.
    target.reset();
    page = TestHost::CVariant();
    CPluginTestFixture::TearDown();
  }

  bool pumpUntil(int calls) {
    // Compares with the total since set-up, so successive steps pass 1, 2, 3 and 4. The handlers
    // run on the plugin thread, hence pumping and not a blocking wait. This method hides the
    // base's version, which takes a predicate, so that one has to be called by its qualified name.
    return CPluginTestFixture::pumpUntil([&] { return target->calls >= calls; });
  }

  TestHost::CTestBrowser& browser;
  CTestService& browserService;
  CTestService& presentationService;
  TestHost::CVariant page;
  CPRoadPlugin* plugin = nullptr;
  std::unique_ptr<CRoadTarget> target;
};

TEST_F(BrowserLargeRoad, BrowserHistoryRequestAndAnswer) {
  browserService.onMethod(DSCPBrowser::UPD_ID_requestGetHistory,
                          [](CTestService& peer, CReceivedRequest const& request) {
                            CXPBIStream in;
                            request.open(in);
                            int window = 0;
                            DSCPBrowserServiceCodec::readRequestGetHistory(in, window);
                            TKXVector<CKXString> entries;
                            entries.push_back("http://one");
                            CXPBOStream out;
                            // The window number read from the request goes back as the current
                            // index, so the 4 checked at the end proves that the argument made the
                            // whole round trip.
                            DSCPBrowserServiceCodec::writeResponseGetHistory(out, entries, window,
                                                                             1);
                            peer.respond(request, DSCPBrowser::UPD_ID_responseGetHistory, out);
                          });
  // The arguments of the request follow the member pointer. A positive result means that the
  // request was sent; the answer comes later through onHistory.
  ASSERT_GT(target->browser.callRequest(
                onRoad<CRoadTarget::B>(&CDSCPBrowserXPBProxy::requestGetHistory), 4),
            0);
  ASSERT_TRUE(pumpUntil(1));
  CReceivedRequest request;
  ASSERT_TRUE(browserService.getLastRequest(DSCPBrowser::UPD_ID_requestGetHistory, request));
  EXPECT_EQ(request.payload, le32(4));
  ASSERT_EQ(target->history.size(), 1u);
  EXPECT_EQ(target->history[0], "http://one");
  EXPECT_EQ(target->historyCurrent, 4);
  EXPECT_EQ(target->historyCount, 1);
}

TEST_F(BrowserLargeRoad, PresentationSurfaceIdPlaybackAppCodeAndFailure) {
  presentationService.onMethod(
      SPMainBrowserPresCtrl::UPD_ID_requestGetSurfaceId,
      [](CTestService& peer, CReceivedRequest const& request) {
        CXPBIStream in;
        request.open(in);
        CKXString appId;
        SPMainBrowserPresCtrlServiceCodec::readRequestGetSurfaceId(in, appId);
        CXPBOStream out;
        // The id is 31 only if the string was decoded as "app" and 0 otherwise, so the value seen
        // by the handler also checks the request's payload.
        SPMainBrowserPresCtrlServiceCodec::writeResponseGetSurfaceId(
            out, appId == "app" ? 31u : 0u,
            static_cast<SPMainBrowserPresCtrl::EGetSurfaceIdError>(0));
        peer.respond(request, SPMainBrowserPresCtrl::UPD_ID_responseGetSurfaceId, out);
      });
  ASSERT_GT(target->presentation.callRequest(
                onRoad<CRoadTarget::M>(&CSPMainBrowserPresCtrlXPBProxy::requestGetSurfaceId),
                CKXString("app")),
            0);
  ASSERT_TRUE(pumpUntil(1));
  EXPECT_EQ(target->surfaceId, 31u);
  EXPECT_EQ(target->surfaceError, 0u);

  // A message sent before the subscription has reached the service would find no receiver, and the
  // pumping below would wait in vain.
  ASSERT_TRUE(presentationService.waitForSubscription(
      SPMainBrowserPresCtrl::UPD_ID_informationPlaybackControl, 5000));
  ASSERT_TRUE(presentationService.waitForSubscription(SPMainBrowserPresCtrl::UPD_ID_appCode, 5000));
  CXPBOStream playback;
  SPMainBrowserPresCtrlServiceCodec::writeInformationPlaybackControl(
      playback, static_cast<SPMainBrowserPresCtrl::EPlaybackAction>(2));
  // The expected 1 corresponds to the single client that has subscribed, the target's invoker.
  EXPECT_EQ(1, presentationService.inform(SPMainBrowserPresCtrl::UPD_ID_informationPlaybackControl,
                                          playback));
  ASSERT_TRUE(pumpUntil(2));
  EXPECT_EQ(target->playback, 2u);

  CXPBOStream appCode;
  SPMainBrowserPresCtrlServiceCodec::writeAttributeAppCode(appCode, 9);
  // An unsigned char takes one byte, and no padding follows it at the end of a payload.
  EXPECT_EQ(bytesOf(appCode), byte(9));
  presentationService.setAttribute(SPMainBrowserPresCtrl::UPD_ID_appCode, appCode);
  ASSERT_TRUE(pumpUntil(3));
  EXPECT_EQ(target->appCode, 9);
  EXPECT_EQ(target->appCodeState, XPB::DATA_STATE_VALID);

  // From here on the service answers this request with the result 0x10 and not with a reply. The
  // fourth call is therefore onFailed, with request 15 and that same result.
  presentationService.failTo(SPMainBrowserPresCtrl::UPD_ID_requestSetPagingPosition, 0x10);
  ASSERT_GT(target->presentation.callRequest(
                onRoad<CRoadTarget::M>(&CSPMainBrowserPresCtrlXPBProxy::requestSetPagingPosition),
                7u, 1, 3),
            0);
  ASSERT_TRUE(pumpUntil(4));
  EXPECT_EQ(target->failedRequest, 15u);
  EXPECT_EQ(target->failedResult, 0x10u);
  CReceivedRequest request;
  // A request that is made to fail is recorded like the others, so its three arguments can still
  // be checked: 12 bytes, one word each.
  ASSERT_TRUE(presentationService.getLastRequest(
      SPMainBrowserPresCtrl::UPD_ID_requestSetPagingPosition, request));
  EXPECT_EQ(request.payload, concat({le32(7), le32(1), le32(3)}));
}

}  // namespace
