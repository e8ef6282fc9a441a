/*
 * Checks the DSCPBrowserPlugin proxy against a test service: the bytes its requests put on the
 * bus, the decoding of a registration reply, the posting of internal events, and what callers get
 * when there is no peer or no connection. In the bus tests a request made on the test thread is
 * read back from the service's record and compared with hand-built bytes. Replies and events
 * travel the other way, into the overrides of a recording proxy, so those tests settle the bus
 * before they look at its fields. The remaining tests need no bus and check names, versions and
 * value types directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <type_traits>

#include "common/XPB/wire/XPBProxySupport.h"
#include "interfaces/browser/CDSCPBrowserPluginXPBProxy.h"
#include "interfaces/browser/DSCPBrowserPlugin.h"
#include "interfaces/browser/DSCPBrowserPluginServiceCodec.h"
#include "platform/xpb/CXPBConnection.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using Proxy = CDSCPBrowserPluginXPBProxy;
using DSCPBrowserPlugin::tNameValuePair;

// The receive side names each update's parameters exactly: invokers take these member
// pointers to fix a handler's type.
static_assert(std::is_same<decltype(&Proxy::requestRegister),
                           int (Proxy::*)(CKXString const&, CKXString const&,
                                          TKXVector<tNameValuePair> const&, int)>::value,
              "requestRegister");
static_assert(
    std::is_same<decltype(&Proxy::requestDeregister), int (Proxy::*)(unsigned int)>::value,
    "requestDeregister");
static_assert(std::is_same<decltype(&Proxy::responseRegister),
                           void (Proxy::*)(unsigned int, DSCPBrowserPlugin::eResult)>::value,
              "responseRegister");
static_assert(std::is_same<decltype(&Proxy::onConfigPathUpdate),
                           void (Proxy::*)(CKXString const&, XPB::DataStateType)>::value,
              "onConfigPathUpdate");
static_assert(std::is_same<decltype(&Proxy::requestDeregisterFailed),
                           void (Proxy::*)(XPB::ResultType)>::value,
              "requestDeregisterFailed");
// A result travels as one four-byte word, which the tests below spell out as le32(3) and le32(5),
// so another underlying type could change the layout shared with the peer.
static_assert(
    std::is_same<std::underlying_type<DSCPBrowserPlugin::eResult>::type, unsigned int>::value,
    "eResult is 32 bits unsigned");

// Keeps what the callbacks deliver so that a test can compare it afterwards. The fields are atomic
// because the bus thread writes them while the test thread reads them. Each is atomic only by
// itself, so values that belong together, such as registered and registerResult, are a consistent
// pair only once the bus has settled.
class CTestProxy : public Proxy {
 public:
  explicit CTestProxy(char const* roleName = "BrowserPluginCtrl") : Proxy(roleName) {}
  void componentConnected() override {}
  void componentDisconnected() override {}
  // Only the pointer is stored, not what it points to, so the object must stay alive until the
  // event has been delivered.
  void processInternalEvent(int code, void* data) override {
    lastCode = code;
    lastData = data;
  }
  void responseRegister(unsigned int pluginId, DSCPBrowserPlugin::eResult result) override {
    registered = pluginId;
    registerResult = result;
  }
  // Reached when a reply's payload cannot be decoded; it gets the id of that reply in place of the
  // normal callback.
  void responseInvalid(DSCPBrowserPlugin::UpdateIdEnum updateId) override { invalid = updateId; }

  std::atomic<int> lastCode{0};
  std::atomic<void*> lastData{nullptr};
  std::atomic<unsigned int> registered{0};
  std::atomic<unsigned int> registerResult{0};
  // 0 is the id of requestRegister and not of a reply, so it can stand for "no undecodable reply
  // so far".
  std::atomic<unsigned int> invalid{0};
};

class DSCPBrowserPluginProxy : public TProxyOnBus<CTestProxy> {
 protected:
  DSCPBrowserPluginProxy() : TProxyOnBus("DSCPBrowserPlugin", "BrowserPluginCtrl") {}
};

TEST_F(DSCPBrowserPluginProxy, RegisterCarriesTheTwoPairsAndTheProcessId) {
  TKXVector<tNameValuePair> pairs;
  pairs.push_back(tNameValuePair("BrowserId", "1"));
  pairs.push_back(tNameValuePair("WebKitWindowID", "7"));
  // A positive result is the sequence number of the request sent, and the service must see the
  // same number. A request that is not sent gives -1.
  int const sequenceNr = proxy.requestRegister("a/b", "a/b", pairs, 1234);
  ASSERT_GT(sequenceNr, 0);

  // No settle comes before this: the test relies on the service having recorded the request by the
  // time the call returns.
  auto received = service.getRequests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].methodId, 0u);
  EXPECT_EQ(received[0].sequenceNr, sequenceNr);
  // Offsets: 0 and 8 the MIME strings, 16 the count, 20 "BrowserId" (to 33), 36 "1",
  // 44 "WebKitWindowID" (to 62), 64 "7", 72 the process id.
  std::vector<unsigned char> const expected =
      concat({text("a/b", 0), text("a/b", 0), le32(2), text("BrowserId", 2), text("1", 2),
              text("WebKitWindowID", 1), text("7", 2), le32(1234)});
  // The sizes add up as 8 + 8 + 4 + 16 + 8 + 20 + 8 + 4 = 76. "BrowserId", for instance, takes 4
  // for the length, 10 with its NUL and 2 of padding. Checking the total first exposes a wrong
  // padding argument in the expectation itself.
  ASSERT_EQ(expected.size(), 76u);
  EXPECT_EQ(received[0].payload, expected);

  // The peer reads back what was sent.
  CXPBIStream in;
  loadBytes(in, received[0].payload);
  CKXString mime, type;
  TKXVector<tNameValuePair> readPairs;
  int processId = 0;
  // The output variables start empty or at 0, so the values compared below can only come from the
  // payload.
  DSCPBrowserPluginServiceCodec::readRequestRegister(in, mime, type, readPairs, processId);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(mime, "a/b");
  ASSERT_EQ(readPairs.size(), 2u);
  EXPECT_EQ(readPairs[1].name, "WebKitWindowID");
  EXPECT_EQ(readPairs[1].value, "7");
  EXPECT_EQ(processId, 1234);
}

TEST_F(DSCPBrowserPluginProxy, DeregisterCarriesOnlyThePluginId) {
  ASSERT_GT(proxy.requestDeregister(42), 0);
  auto received = service.getRequests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].methodId, 6u);
  // The whole payload is one little-endian word, 2A 00 00 00, with no count or padding around it.
  EXPECT_EQ(received[0].payload, le32(42));
}

TEST_F(DSCPBrowserPluginProxy, RequestsGoOutWithTheirMethodIds) {
  proxy.requestSetWindow(1, 2, 3, 4, 5);
  proxy.requestDataAvailableEvent(9, "");
  // Both requests are out before the record is read, so the indexes below also check that they
  // arrive in the order of the calls.
  auto received = service.getRequests();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].methodId, 1u);
  EXPECT_EQ(received[0].payload, concat({le32(1), le32(2), le32(3), le32(4), le32(5)}));
  EXPECT_EQ(received[1].methodId, 5u);
  // An empty string is a zero length word alone, without even a NUL, so this payload is 8 bytes
  // long.
  EXPECT_EQ(received[1].payload, concat({le32(9), le32(0)}));
}

TEST_F(DSCPBrowserPluginProxy, NothingIsSentWithoutThePeer) {
  service.down();
  // The proxy learns of the peer's departure over the bus. Without this wait the request below
  // could still find it connected.
  ASSERT_TRUE(settle());
  EXPECT_EQ(proxy.requestDeregister(42), -1);
  EXPECT_TRUE(service.getRequests().empty());
}

// A request whose stream cannot hold a value is not sent.
TEST_F(DSCPBrowserPluginProxy, RequestWithAStreamInErrorIsNotSent) {
  // The first write succeeds and the error is set after it, so the stream's state has to be
  // checked once the lambda has finished. The word already written must not go out as a truncated
  // request.
  int const result = XPBWire::sendRequest(proxy, 6u, [](CXPBOStream& stream) {
    stream.write(42u);
    stream.setError(CXPBStreamBase::ERROR_NO_MEMORY);
  });
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(service.getRequests().empty());
}

TEST_F(DSCPBrowserPluginProxy, PostsInternalEventsToTheBusThread) {
  int data = 0;
  EXPECT_EQ(proxy.postInternalEvent(-98765, &data), 1);
  // The event is handled on the bus thread, so the local variable must not go out of scope, nor
  // the fields be read, before the bus is idle.
  ASSERT_TRUE(settle());
  EXPECT_EQ(proxy.lastCode, -98765);
  EXPECT_EQ(proxy.lastData, &data);
}

TEST_F(DSCPBrowserPluginProxy, OwnDispatcherDecodesTheRegistrationReply) {
  CXPBOStream payload;
  DSCPBrowserPluginServiceCodec::writeResponseRegister(payload, 42,
                                                       static_cast<DSCPBrowserPlugin::eResult>(3));
  EXPECT_EQ(bytesOf(payload), concat({le32(42), le32(3)}));
  // The request is made for its side effect: the service records the client handle with it, and
  // the replies below are addressed to that handle.
  ASSERT_TRUE(proxy.requestRegister("a", "a", TKXVector<tNameValuePair>(), 1) > 0);
  int const client = service.getRequests()[0].clientHandle;
  ASSERT_TRUE(service.sendMessage(client, 0x202, 0x80000000u, 1, payload));
  // Only the plugin id, 4 of the 8 bytes a reply needs. The result cannot be read, so
  // responseInvalid is called and responseRegister is not, which leaves registerResult at 3 from
  // the first reply.
  ASSERT_TRUE(service.sendMessage(client, 0x202, 0x80000000u, 1, le32(42).data(), 4));
  ASSERT_TRUE(settle());
  EXPECT_EQ(proxy.registered, 42u);
  EXPECT_EQ(proxy.registerResult, 3u);
  EXPECT_EQ(proxy.invalid, 0x80000000u);  // the short second reply
}

TEST(DSCPBrowserPluginProxyAlone, IdentityWithoutAConnection) {
  CTestProxy proxy;
  EXPECT_STREQ(DSCPBrowserPlugin::SERVICE_NAME, "DSCPBrowserPlugin");
  EXPECT_STREQ(proxy.getServiceName(), "DSCPBrowserPlugin");
  EXPECT_STREQ(proxy.getRoleName(), "BrowserPluginCtrl");
  EXPECT_EQ(proxy.getMajorVersion(), 1);
  EXPECT_EQ(proxy.getMinorVersion(), 0);
  // Without a connection a request reports -1 while an internal event reports 0, so callers cannot
  // test both kinds of call for the same failure value.
  EXPECT_EQ(proxy.requestDeregister(1), -1);
  int data = 0;
  EXPECT_EQ(proxy.postInternalEvent(-98765, &data), 0);
  EXPECT_EQ(proxy.sendInternalEvent(-98765, &data), 0);
}

// Checks the ends of the id ranges and the ids just outside them, where an off-by-one in a name
// table shows first. Requests run from 0 to 6, replies from 0x80000000 to 0x80000006, and
// 0xC0000000 is the only attribute; their tested neighbours give UPD_ID_NOP.
TEST(DSCPBrowserPluginNames, FirstAndLastOfEachRangeAndTheirNeighbours) {
  struct SCase {
    unsigned int id;
    char const* name;
  };
  CTestProxy proxy;
  for (SCase const& c :
       {SCase{0, "UPD_ID_requestRegister"}, SCase{5, "UPD_ID_requestDataAvailableEvent"},
        SCase{6, "UPD_ID_requestDeregister"}, SCase{7, "UPD_ID_NOP"},
        SCase{0x80000000u, "UPD_ID_responseRegister"},
        SCase{0x80000005u, "UPD_ID_responseDeregister"},
        SCase{0x80000006u, "UPD_ID_responseDataAvailableEvent"}, SCase{0x80000007u, "UPD_ID_NOP"},
        SCase{0xC0000000u, "UPD_ID_ConfigPath"}, SCase{0xC0000001u, "UPD_ID_NOP"},
        SCase{0x7FFFFFFEu, "UPD_ID_NOP"}, SCase{0xFFFFFFFEu, "UPD_ID_implVersion"},
        SCase{0xFFFFFFFFu, "UPD_ID_NOP"}}) {
    EXPECT_STREQ(DSCPBrowserPlugin::toString(static_cast<DSCPBrowserPlugin::UpdateIdEnum>(c.id)),
                 c.name)
        << std::hex << c.id;
    // The proxy takes a plain number where the free function takes the enumeration, and both must
    // give the same name.
    EXPECT_STREQ(proxy.getUpdateIDString(c.id), c.name);
  }
}

TEST(DSCPBrowserPluginTypes, ChainReaderOfTheResult) {
  CXPBIStream in;
  loadBytes(in, concat({le32(42), le32(5)}));
  unsigned int pluginId = 0;
  DSCPBrowserPlugin::eResult result{};
  // The type alone selects the reader, and the calls must follow the order on the wire: the id 42
  // first, then the result 5.
  TXPBValueReader<unsigned int>::read(in, pluginId);
  TXPBValueReader<DSCPBrowserPlugin::eResult>::read(in, result);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(pluginId, 42u);
  EXPECT_EQ(static_cast<unsigned int>(result), 5u);
}

TEST(DSCPBrowserPluginTypes, NameValuePairIsAPlainValue) {
  tNameValuePair pair("n", "v");
  tNameValuePair copy(pair);
  // Changing the original after the copy shows that the copy has a string value of its own.
  pair.name = "changed";
  EXPECT_EQ(copy.name, "n");
  // An assignment that cleared its target before copying from the source would lose "v" here.
  copy = copy;
  EXPECT_EQ(copy.value, "v");
  EXPECT_TRUE(tNameValuePair().name.isEmpty());
}

}  // namespace
