// The example plugin end to end: the page calls the plugin of a shared object built like
// libfennick.so, loaded through the loader; a test service in this process plays its peer on
// the same bus; trace capture and virtual time installed here see the loaded object.
#include <link.h>
#include <string.h>

#include "interfaces/example/FennickExampleServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/example/CPExampleScriptablePlugin.h"
#include "testing/plugin/CPluginTestFixture.h"

namespace {

using TestHost::CVariant;

// SetUp embeds the plugin but leaves the peer down. A test first sets how the peer behaves and
// then calls bringUp; without that call, requests fail as not connected.
class ExamplePluginTest : public CPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    embedPlugin(kExamplePluginMimeType);
  }

  CTestService& peer() { return service(FennickExample::SERVICE_NAME, "FennickExample"); }
  // The peer echoes every text back.
  void echoEverything() {
    // The text is decoded from the request and encoded anew for the response, so an echo test
    // covers the codec in both directions.
    peer().onMethod(FennickExample::UPD_ID_requestEcho,
                    [](CTestService& s, CReceivedRequest const& request) {
                      CXPBIStream in;
                      request.open(in);
                      CKXString text;
                      FennickExampleServiceCodec::readRequestEcho(in, text);
                      CXPBOStream out;
                      FennickExampleServiceCodec::writeResponseEcho(out, text);
                      s.respond(request, FennickExample::UPD_ID_responseEcho, out);
                    });
  }
};

TEST_F(ExamplePluginTest, EchoIsAnsweredThroughTheCallback) {
  echoEverything();
  bringUp(peer());
  CJSFunction* callback = newCallback();
  // True says only that the request was posted; the text comes later through the callback, hence
  // the wait.
  EXPECT_EQ(CVariant(true), call(mPlugin, "echo", {CVariant("hello"), CVariant(callback)}));
  ASSERT_TRUE(waitForCalls(callback));
  CVariant answer = argument(callback);
  EXPECT_EQ(CVariant("hello"), member(answer, "result"));
  EXPECT_EQ(CVariant(0), member(answer, "errorCode"));
  // The loaded object's trace reached this process's capture.
  EXPECT_FALSE(mTrace.lines().empty());
}

TEST_F(ExamplePluginTest, FailedEchoAnswersWithTheResultCode) {
  peer().failTo(FennickExample::UPD_ID_requestEcho, XPB::RESULT_BUSY);
  bringUp(peer());
  CJSFunction* callback = newCallback();
  call(mPlugin, "echo", {CVariant("x"), CVariant(callback)});
  ASSERT_TRUE(waitForCalls(callback));
  // requestFailed passes an empty text along with the code, so the page gets an object of the same
  // shape as on success.
  EXPECT_EQ(CVariant(""), member(argument(callback), "result"));
  EXPECT_EQ(CVariant(static_cast<int>(XPB::RESULT_BUSY)), member(argument(callback), "errorCode"));
}

TEST_F(ExamplePluginTest, WithoutItsPeerTheEchoFailsAsNotConnected) {
  CJSFunction* callback = newCallback();
  // Posting succeeds even with no peer; the missing connection shows up later as an error code in
  // the callback.
  EXPECT_EQ(CVariant(true), call(mPlugin, "echo", {CVariant("x"), CVariant(callback)}));
  ASSERT_TRUE(waitForCalls(callback));
  EXPECT_EQ(CVariant(static_cast<int>(XPB::RESULT_NOT_CONNECTED)),
            member(argument(callback), "errorCode"));
  // Another pump gives a wrongly repeated answer the chance to arrive before the calls are
  // counted.
  mBrowser.pump();
  EXPECT_EQ(1u, callback->callCount());
}

TEST_F(ExamplePluginTest, ResetReachesThePeerWithItsArgument) {
  bringUp(peer());
  struct {
    CVariant argument;
    // 3000000000 is above 2^31-1 but fits 32 unsigned bits, so it must arrive unchanged, while -5
    // is clamped to 0.
    unsigned int sent;
  } const cases[] = {{CVariant(7), 7u}, {CVariant(3000000000.0), 3000000000u}, {CVariant(-5), 0u}};
  int requests = 0;
  for (auto const& c : cases) {
    EXPECT_EQ(CVariant(true), call(mPlugin, "reset", {c.argument}));
    // The awaited count is a running total over the cases, 1, 2 and then 3, so the request read
    // next belongs to this case.
    ASSERT_TRUE(peer().waitForRequests(++requests, 5000));
    CReceivedRequest request;
    ASSERT_TRUE(peer().getLastRequest(FennickExample::UPD_ID_requestReset, request));
    CXPBIStream in;
    request.open(in);
    // Starts at 1, which no case sends, so a read that leaves it untouched fails even where 0 is
    // expected.
    unsigned int start = 1;
    FennickExampleServiceCodec::readRequestReset(in, start);
    EXPECT_EQ(c.sent, start);
  }
}

TEST_F(ExamplePluginTest, TickFiresTheEventAndIsRemembered) {
  bringUp(peer());
  CJSFunction* listener = newCallback();
  // The listener has to be in place before the peer sends the tick, as the event goes out when the
  // tick is handled.
  CVariant handle = call(mPlugin, "addNotificationOnEvent", {CVariant("tick"), CVariant(listener)});
  EXPECT_EQ(CVariant(1), handle);
  CXPBOStream out;
  FennickExampleServiceCodec::writeInformationTick(out, 41);
  peer().inform(FennickExample::UPD_ID_informationTick, out);
  ASSERT_TRUE(waitForCalls(listener));
  EXPECT_EQ(CVariant(41), argument(listener));
  EXPECT_EQ(CVariant(41), call(mPlugin, "getTicks"));

  // Counts above 2^31-1 stay positive.
  CXPBOStream high;
  // 0x80000001 is 2147483649; taken as a signed 32-bit number it would reach the page as
  // -2147483647.
  FennickExampleServiceCodec::writeInformationTick(high, 0x80000001u);
  peer().inform(FennickExample::UPD_ID_informationTick, high);
  // The 2 includes the call for the first tick, so the new count is the argument of call index 1.
  ASSERT_TRUE(waitForCalls(listener, 2));
  EXPECT_EQ(CVariant(2147483649.0), argument(listener, 1));
  EXPECT_EQ(CVariant(2147483649.0), call(mPlugin, "getTicks"));
}

TEST_F(ExamplePluginTest, ModePropertyFollowsTheAttribute) {
  // With the peer still down, this reads the null set by the constructor.
  EXPECT_TRUE(property(mPlugin, "mode").isNull());
  CXPBOStream value;
  FennickExampleServiceCodec::writeAttributeMode(value, FennickExample::MODE_ON);
  // Set before the peer comes up, so the plugin has to pick up a value that was there before it
  // connected.
  peer().setAttribute(FennickExample::UPD_ID_Mode, value);
  bringUp(peer());
  // The update comes over the bus some time after bringUp, so the property is polled; MODE_ON
  // reads as the number 1 in script.
  ASSERT_TRUE(pumpUntil([&] { return property(mPlugin, "mode") == CVariant(1); }));
}

// Counts the objects loaded in this process whose path contains the name. The match is by
// substring, so a name that is part of another library's path would count that one too.
int loadedCopies(char const* name) {
  struct SCount {
    char const* name;
    int count;
  } count{name, 0};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        SCount* counted = static_cast<SCount*>(data);
        if (info->dlpi_name != nullptr && strstr(info->dlpi_name, counted->name) != nullptr) {
          ++counted->count;
        }
        // Zero lets the iteration go on; another value would end it at the first object.
        return 0;
      },
      &count);
  return count.count;
}

// A second copy of a library would bring its own static state, and what the test installs in one
// copy would not be seen by a plugin using the other. A count of 0 fails as well: the library must
// be loaded as a shared object.
TEST_F(ExamplePluginTest, TheLoadedObjectSharesTheProcessBaseAndBusLibraries) {
  EXPECT_EQ(1, loadedCopies("libfennick_example.so"));
  EXPECT_EQ(1, loadedCopies("libfennick_kx.so"));
  EXPECT_EQ(1, loadedCopies("libfennick_xpb.so"));
}

}  // namespace
