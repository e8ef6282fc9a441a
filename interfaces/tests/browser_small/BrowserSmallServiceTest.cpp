// A test service of each interface decodes the library's request with the peer-side codec
// and answers; the answer is decoded by the proxy's own dispatcher and reaches its handler.
#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "interfaces/browser/BpcPluginContollerServiceCodec.h"
#include "interfaces/browser/BpcSearchSpellerServiceCodec.h"
#include "interfaces/browser/BrowserPluginControlsServiceCodec.h"
#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "interfaces/tests/browser_small/BrowserSmallPeerAnswers.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using namespace FennickTypes;

// What the handlers saw, one line each, in order (written on the bus thread).
class CHandlerLog {
 public:
  // Joins the values with single spaces into one line. At least one value is needed, because the
  // last character is removed afterwards and an empty string has none.
  template <typename... A>
  void add(A const&... values) {
    std::ostringstream line;
    // Braces guarantee evaluation from left to right, so the values are written in argument order.
    // Each comma expression yields 0 for the array, and the leading 0 keeps the array valid even
    // without values.
    int unused[] = {0, (line << values << ' ', 0)...};
    (void)unused;
    std::string text = line.str();
    text.pop_back();
    // The line is built in local variables first, so the lock covers only the shared vector.
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back(text);
  }
  // Returns a copy made under the lock, so a test can compare it while the bus thread is still
  // free to add lines.
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
  }

 private:
  // Mutable because the const lines() has to lock it too.
  mutable std::mutex mMutex;
  std::vector<std::string> mLines;
};

// Gives the log a plain character pointer to print. It is used up within the same add call, while
// the handler's argument still exists.
char const* text(CKXString const& value) {
  return value.c_str();
}

// Overrides handlers so that each call leaves a line in the log. Flags and enumerations print as
// numbers, which is the form the expected lines use.
class CControllerProxy : public TTestProxy<CBpcPluginContollerXPBProxy> {
 public:
  using TTestProxy::TTestProxy;
  void informationOptionsMenuSelection(int pluginId, unsigned char item) override {
    // Without the cast the stream would print the byte as a character, and item 1 would become a
    // control character instead of "1".
    log.add("menuSelection", pluginId, static_cast<int>(item));
  }
  void responseMemoryConsumption(int pluginId, unsigned int used, unsigned int total) override {
    log.add("memory", pluginId, used, total);
  }
  void informationShutdown(BrowserInstances_t instance) override { log.add("shutdown", instance); }
  void responseAvailableBrowserServices(int pluginId, bool gav, bool fel, bool widget) override {
    log.add("services", pluginId, gav, fel, widget);
  }
  void informationCertificateStatus(int pluginId, unsigned int error, CKXString const& subject,
                                    CKXString const& issuer, CKXString const& name,
                                    CKXString const& url) override {
    log.add("certificate", pluginId, error, text(subject), text(issuer), text(name), text(url));
  }
  void onCriticalMemoryStateUpdate(CriticalMemoryStateArray const& states,
                                   XPB::DataStateType state) override {
    // Each entry gets its own line, ending with the state of the whole update. An empty array
    // therefore leaves no trace in the log.
    for (auto const& entry : states) {
      log.add("critical", entry.browserInstance, entry.limitState, entry.memoryUsed,
              entry.memoryTotal, state);
    }
  }
  void responseInvalid(BpcPluginContoller::UpdateIdEnum updateId) override {
    // add() builds its own stream and prints numbers in decimal, so the hexadecimal id must be
    // turned into text beforehand.
    std::ostringstream id;
    id << std::hex << static_cast<unsigned int>(updateId);
    log.add("invalid", id.str());
  }
  CHandlerLog log;
};

class ControllerService : public TProxyOnBus<CControllerProxy> {
 protected:
  ControllerService() : TProxyOnBus("BpcPluginContoller", "TestRole") {}
};

TEST_F(ControllerService, RequestsAreDecodedAndAnswersReachTheHandlers) {
  // The handler plays the peer: it decodes the request and sends back the plugin id it read, so
  // the 7 in the log has travelled both ways.
  service.onMethod(0, [](CTestService& s, CReceivedRequest const& r) {
    CXPBIStream in;
    r.open(in);
    int pluginId = 0;
    CKXString title;
    BrowserOptionsMenuList_t items;
    BpcPluginContollerServiceCodec::readRequestSetOtpionsMenu(in, pluginId, title, items);
    // The stream's state tells whether all fields could be read, so it is checked after the codec
    // has run.
    EXPECT_TRUE(in.isGood());
    EXPECT_EQ(title, "Menu");
    // ASSERT leaves only this lambda, not the test. It protects the access to items[1] below; on a
    // wrong size no selection is sent and the final log comparison fails as well.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].itemName, "Two");
    EXPECT_FALSE(items[1].itemEnabled);
    CXPBOStream out;
    BpcPluginContollerServiceCodec::writeInformationOptionsMenuSelection(out, pluginId, 1);
    EXPECT_EQ(bytesOf(out), concat({le32(7), {1}}));  // the item number is a single byte
    // An information is not tied to a request, so inform() takes no request and the proxy must
    // have subscribed to the id. respond() takes the request it answers.
    s.inform(0x80000000u, out);
  });
  service.onMethod(5, &answerMemoryConsumption);
  service.onMethod(7, [](CTestService& s, CReceivedRequest const& r) {
    CXPBIStream in;
    r.open(in);
    int pluginId = 0;
    BpcPluginContollerServiceCodec::readRequestAvailableBrowserServices(in, pluginId);
    CXPBOStream out;
    // The middle flag differs from its neighbours, which makes "1 0 1" in the log sensitive to a
    // shift by one place.
    BpcPluginContollerServiceCodec::writeResponseAvailableBrowserServices(out, pluginId, true,
                                                                          false, true);
    s.respond(r, 0x80000004u, out);
  });
  // Subscriptions come before the first request, otherwise the selection sent while handling it
  // would have no receiver. The responses 0x80000002 and 0x80000004 are missing from the list
  // because they go back to the caller without one.
  for (unsigned int id : {0x80000000u, 0x80000003u, 0x80000006u, 0xC0000001u}) {
    ASSERT_TRUE(proxy.setNotification(id));
  }

  BrowserOptionsMenuList_t items;
  items.push_back(BrowserOptionsMenuParams_t("One", true));
  items.push_back(BrowserOptionsMenuParams_t("Two", false));
  EXPECT_GT(proxy.requestSetOtpionsMenu(7, "Menu", items), 0);
  EXPECT_GT(proxy.requestMemoryConsumption(7), 0);
  EXPECT_GT(proxy.requestAvailableBrowserServices(7), 0);
  // All three answers must be in the log before the service sends anything of its own; this wait
  // gives the expected lines their fixed order.
  ASSERT_TRUE(settle());

  CXPBOStream shutdown;
  BpcPluginContollerServiceCodec::writeInformationShutdown(shutdown,
                                                           static_cast<BrowserInstances_t>(5));
  service.inform(0x80000003u, shutdown);
  CXPBOStream certificate;
  // Four different texts show up any exchange between the neighbouring string parameters.
  BpcPluginContollerServiceCodec::writeInformationCertificateStatus(certificate, 7, 42, "subject",
                                                                    "issuer", "name", "http://u");
  service.inform(0x80000006u, certificate);
  CriticalMemoryStateArray states;
  states.push_back(CriticalMemoryState_t(static_cast<BrowserInstances_t>(2),
                                         static_cast<BrowserCriticalLimits_t>(1), 900, 1000));
  CXPBOStream critical;
  BpcPluginContollerServiceCodec::writeAttributeCriticalMemoryState(critical, states);
  // One count word comes first, then instance 2, limit 1, 900 used and 1000 total.
  EXPECT_EQ(bytesOf(critical), concat({le32(1), le32(2), le32(1), le32(900), le32(1000)}));
  service.setAttribute(0xC0000001u, critical);
  ASSERT_TRUE(settle());

  // The whole log is compared, so an extra, missing or reordered call fails too. The last 2 in the
  // critical line is the data state that came with the update.
  EXPECT_EQ(proxy.log.lines(),
            (std::vector<std::string>{"menuSelection 7 1", "memory 7 1000 4000", "services 7 1 0 1",
                                      "shutdown 5", "certificate 7 42 subject issuer name http://u",
                                      "critical 2 1 900 1000 2"}));
}

// A response that ends too early must not reach its normal handler with made-up values; the
// dispatcher reports its update id to responseInvalid instead.
TEST_F(ControllerService, AShortAnswerIsNotHandled) {
  service.onMethod(5, [](CTestService& s, CReceivedRequest const& r) {
    CXPBOStream out;
    // The explicit types fix the width of each field: two words make 8 bytes, where a full answer
    // has three words and 12 bytes.
    out.write<int>(7);
    out.write<unsigned int>(1000);  // the total is missing
    s.respond(r, 0x80000002u, out);
  });
  // Sending succeeds regardless of the answer, so the sequence number is still above 0.
  EXPECT_GT(proxy.requestMemoryConsumption(7), 0);
  ASSERT_TRUE(settle());
  // The single line proves both halves: the short answer was reported, and
  // responseMemoryConsumption was not called.
  EXPECT_EQ(proxy.log.lines(), (std::vector<std::string>{"invalid 80000002"}));
}

class CControlsProxy : public TTestProxy<CBrowserPluginControlsXPBProxy> {
 public:
  using TTestProxy::TTestProxy;
  void informationFocusChanged(bool hasFocus, int windowId) override {
    log.add("focus", hasFocus, windowId);
  }
  CHandlerLog log;
};

class ControlsService : public TProxyOnBus<CControlsProxy> {
 protected:
  ControlsService() : TProxyOnBus("BrowserPluginControls", "TestRole") {}
};

TEST_F(ControlsService, ForwardedKeysAreDecodedAndTheFocusStateIsAnswered) {
  // This log belongs to the peer's side and is separate from the proxy's. The handler holds a
  // reference to it, so it must stay alive until the handler has run, which the settle() call
  // below waits for.
  CHandlerLog decoded;
  service.onMethod(0, [&decoded](CTestService&, CReceivedRequest const& r) {
    CXPBIStream in;
    r.open(in);
    HardKeysForwardsEventsArray keys;
    int windowId = 0;
    BrowserPluginControlsServiceCodec::readRequestForwardHardKeys(in, keys, windowId);
    EXPECT_TRUE(in.isGood());
    // The keys are logged before the window id, the order in which they travel.
    for (auto const& key : keys) decoded.add("key", key.hardKey, key.forward);
    decoded.add("window", windowId);
  });
  // The focus request is answered with an information instead of a response, which is why the test
  // has to subscribe to 0x80000000 first.
  service.onMethod(3, [](CTestService& s, CReceivedRequest const& r) {
    CXPBIStream in;
    r.open(in);
    int windowId = 0;
    BrowserPluginControlsServiceCodec::readRequestFocusState(in, windowId);
    CXPBOStream out;
    BrowserPluginControlsServiceCodec::writeInformationFocusChanged(out, true, windowId);
    // The flag fills a whole word here, followed by window id 9.
    EXPECT_EQ(bytesOf(out), concat({le32(1), le32(9)}));
    s.inform(0x80000000u, out);
  });
  ASSERT_TRUE(proxy.setNotification(0x80000000u));

  HardKeysForwardsEventsArray keys;
  keys.push_back(HardKeysForwardsEvent_t(static_cast<BrowserHardKeys_t>(3), true));
  keys.push_back(HardKeysForwardsEvent_t(static_cast<BrowserHardKeys_t>(8), false));
  EXPECT_GT(proxy.requestForwardHardKeys(keys, 9), 0);
  EXPECT_GT(proxy.requestFocusState(9), 0);
  ASSERT_TRUE(settle());

  // Each side's log is checked on its own, so the order between peer and proxy entries is left
  // open.
  EXPECT_EQ(decoded.lines(), (std::vector<std::string>{"key 3 1", "key 8 0", "window 9"}));
  EXPECT_EQ(proxy.log.lines(), (std::vector<std::string>{"focus 1 9"}));
}

class CSpellerProxy : public TTestProxy<CBpcSearchSpellerXPBProxy> {
 public:
  using TTestProxy::TTestProxy;
  // The status is a signed int; the test answers -1 to see that the sign survives the trip.
  void responseOpenSearchSpeller(int status) override { log.add("opened", status); }
  void informationSearchSpellerResult(unsigned int pluginId, CKXString const& result,
                                      BPCCommonTypes::EBrowserSpellerStatus status) override {
    log.add("result", pluginId, text(result), status);
  }
  // Logs the state last, behind the three fields of the size.
  void onDisplaySizeUpdate(BrowserDisplaySize_t const& size, XPB::DataStateType state) override {
    log.add("size", size.pluginId, size.xSize, size.ySize, state);
  }
  CHandlerLog log;
};

class SpellerService : public TProxyOnBus<CSpellerProxy> {
 protected:
  SpellerService() : TProxyOnBus("BpcSearchSpeller", "TestRole") {}
};

TEST_F(SpellerService, OpenIsDecodedAndAnsweredWithStatusResultAndSize) {
  // One request sets off three kinds of answer: a response, an information and an attribute. They
  // are sent in the order in which the log expects them.
  service.onMethod(0, [](CTestService& s, CReceivedRequest const& r) {
    CXPBIStream in;
    r.open(in);
    unsigned int pluginId = 0;
    // The braces start the enumeration at 0, so a failed read is compared with a defined value
    // rather than an indeterminate one.
    BPCCommonTypes::EBrowserCharacterSet charset{};
    int maxLength = 0;
    CKXString title;
    BPCCommonTypes::ETypewriterMode mode{};
    CKXString predefined;
    BpcSearchSpellerServiceCodec::readRequestOpenSearchSpeller(in, pluginId, charset, maxLength,
                                                               title, mode, predefined);
    EXPECT_TRUE(in.isGood());
    EXPECT_EQ(charset, 2u);
    EXPECT_EQ(maxLength, 40);
    EXPECT_EQ(title, "Search");
    EXPECT_EQ(mode, 3u);
    EXPECT_EQ(predefined, "ab");
    CXPBOStream response;
    BpcSearchSpellerServiceCodec::writeResponseOpenSearchSpeller(response, -1);
    s.respond(r, 0x80000000u, response);
    CXPBOStream result;
    BpcSearchSpellerServiceCodec::writeInformationSearchSpellerResult(
        result, pluginId, "abc", static_cast<BPCCommonTypes::EBrowserSpellerStatus>(1));
    // "abc" has length 4 with its zero and already ends on a word boundary, so the status follows
    // without padding.
    EXPECT_EQ(bytesOf(result), concat({le32(11), le32(4), {'a', 'b', 'c', 0}, le32(1)}));
    s.inform(0x80000001u, result);
    CXPBOStream size;
    BpcSearchSpellerServiceCodec::writeAttributeDisplaySize(
        size, BrowserDisplaySize_t(pluginId, 800, 480));
    s.setAttribute(0xC0000000u, size);
  });
  // Both subscriptions must exist before the request, since the handler sends the result and the
  // size right away. The response 0x80000000 needs none.
  ASSERT_TRUE(proxy.setNotification(0x80000001u));
  ASSERT_TRUE(proxy.setNotification(0xC0000000u));

  EXPECT_GT(proxy.requestOpenSearchSpeller(11, static_cast<BPCCommonTypes::EBrowserCharacterSet>(2),
                                           40, "Search",
                                           static_cast<BPCCommonTypes::ETypewriterMode>(3), "ab"),
            0);
  ASSERT_TRUE(settle());

  // Exactly one size line is expected, so subscribing before the attribute has a value must not
  // call the handler by itself.
  EXPECT_EQ(proxy.log.lines(),
            (std::vector<std::string>{"opened -1", "result 11 abc 1", "size 11 800 480 2"}));
}

class CSocialmediaProxy : public TTestProxy<CBpcSocialmediaXPBProxy> {
 public:
  using TTestProxy::TTestProxy;
  // Called when the service refuses the request; the log keeps the result code as a number.
  void requestSetBrowserAppsIconFailed(XPB::ResultType result) override {
    log.add("failed", result);
  }
  CHandlerLog log;
};

class SocialmediaService : public TProxyOnBus<CSocialmediaProxy> {
 protected:
  SocialmediaService() : TProxyOnBus("BpcSocialmedia", "TestRole") {}
};

TEST_F(SocialmediaService, IconRequestIsDecodedAndItsFailureReachesTheHandler) {
  // The shared peer function checks the path, flag and plugin id, then refuses, so the arguments
  // sent below must match the ones it expects.
  service.onMethod(0, &refuseBrowserAppsIcon);
  // The call itself still succeeds, because the refusal comes back later and only through the
  // failure handler.
  EXPECT_GT(proxy.requestSetBrowserAppsIcon("/mnt/icon.png", true, 5), 0);
  ASSERT_TRUE(settle());
  // 6 is the numeric value of XPB::RESULT_BUSY, the code the peer refuses with.
  EXPECT_EQ(proxy.log.lines(), (std::vector<std::string>{"failed 6"}));
}

}  // namespace
