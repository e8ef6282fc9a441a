/*
 * Checks the exact bytes that each request puts on the bus. A fixture joins one proxy to a test
 * service by service name and role; a test calls a proxy method, takes the received message by its
 * method id and compares the payload with one built by hand from le32 words and raw characters.
 * Each request is taken before the next is sent, which keeps the pairs matched. Nothing is
 * answered here, so the tests look only at the sending half. GoogleTest builds a new fixture for
 * each test, so no request is left over from another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using namespace FennickTypes;
class ControllerRequests : public TProxyOnBus<TTestProxy<CBpcPluginContollerXPBProxy>> {
 protected:
  // Both names equal what the proxy reports through getServiceName and getRoleName.
  ControllerRequests() : TProxyOnBus("BpcPluginContoller", "TestRole") {}
};

class ControlsRequests : public TProxyOnBus<TTestProxy<CBrowserPluginControlsXPBProxy>> {
 protected:
  ControlsRequests() : TProxyOnBus("BrowserPluginControls", "TestRole") {}
};

class SpellerRequests : public TProxyOnBus<TTestProxy<CBpcSearchSpellerXPBProxy>> {
 protected:
  SpellerRequests() : TProxyOnBus("BpcSearchSpeller", "TestRole") {}
};

class SocialmediaRequests : public TProxyOnBus<TTestProxy<CBpcSocialmediaXPBProxy>> {
 protected:
  SocialmediaRequests() : TProxyOnBus("BpcSocialmedia", "TestRole") {}
};

TEST_F(ControllerRequests, OptionsMenuWritesIdTitleAndItems) {
  struct SCase {
    char const* title;
    std::vector<BrowserOptionsMenuParams_t> items;
    Bytes expected;
  };
  // A string is a length that counts its closing zero, then the characters, padded to four bytes
  // before the next word: "Menu" has length 5 and fills 8 bytes. An empty string is the single
  // word 0, without even a terminator. In the last case the count 2 is followed by length 2, A
  // with three zeros and flag 1, then length 0 and flag 0.
  std::vector<SCase> const cases = {
      // Empty menu: the plugin id, the title and the count 0, nothing after it.
      {"Menu", {}, concat({le32(7), le32(5), {'M', 'e', 'n', 'u', 0, 0, 0, 0}, le32(0)})},
      {"", {}, concat({le32(7), le32(0), le32(0)})},
      // Each item: its name, then its enabled flag as a word.
      {"",
       {BrowserOptionsMenuParams_t("A", true), BrowserOptionsMenuParams_t("", false)},
       concat({le32(7), le32(0), le32(2), le32(2), {'A', 0, 0, 0}, le32(1), le32(0), le32(0)})},
  };
  for (SCase const& c : cases) {
    // The list starts empty for each case, so items of one case cannot reach the next payload.
    BrowserOptionsMenuList_t items;
    for (auto const& item : c.items) items.push_back(item);
    int const sequenceNr = proxy.requestSetOtpionsMenu(7, c.title, items);
    EXPECT_GT(sequenceNr, 0);
    CReceivedRequest request = takeRequest(0u);
    // Matching the returned number with the received one ties this message to this very call.
    EXPECT_EQ(request.sequenceNr, sequenceNr);
    EXPECT_EQ(request.payload, c.expected) << c.items.size();
  }
}

// Ids 0, 3 and 4 are absent because those requests carry more than the plugin id and have their
// own tests.
TEST_F(ControllerRequests, OneArgumentRequestsCarryOneWord) {
  using Proxy = TTestProxy<CBpcPluginContollerXPBProxy>;
  struct SCase {
    unsigned int methodId;
    // Wrapping the calls in one function type lets a single loop drive differently named methods.
    std::function<int(Proxy&, int)> send;
  };
  std::vector<SCase> const cases = {
      {1, [](Proxy& p, int id) { return p.requestCallHomeUrl(id); }},
      {2, [](Proxy& p, int id) { return p.requestReadOutPressed(id); }},
      {5, [](Proxy& p, int id) { return p.requestMemoryConsumption(id); }},
      {6, [](Proxy& p, int id) { return p.requestTabOverviewInfo(id); }},
      {7, [](Proxy& p, int id) { return p.requestAvailableBrowserServices(id); }},
  };
  for (SCase const& c : cases) {
    // A negative id shows that the sign survives: -2 in 32-bit two's complement is 0xFFFFFFFE, the
    // word expected below.
    EXPECT_GT(c.send(proxy, -2), 0);
    CReceivedRequest request = takeRequest(c.methodId);
    EXPECT_EQ(request.payload, le32(0xFFFFFFFEu)) << c.methodId;
  }
}

TEST_F(ControllerRequests, AudioAndVardelloCarryIdFlagAndEnumeration) {
  // The flag takes a whole word, and the enumeration goes out as its plain number, here 9 in the
  // third word.
  EXPECT_GT(proxy.requestBrowserAudioRequired(3, true, static_cast<BrowserAudioType_t>(9)), 0);
  CReceivedRequest request = takeRequest(3u);
  EXPECT_EQ(request.payload, concat({le32(3), le32(1), le32(9)}));

  EXPECT_GT(proxy.requestVardelloReady(4, false, static_cast<VardelloReadyError_t>(2)), 0);
  request = takeRequest(4u);
  EXPECT_EQ(request.payload, concat({le32(4), le32(0), le32(2)}));
}

TEST_F(ControllerRequests, NothingIsSentOnceThePeerIsGone) {
  service.down();
  // The loss must have reached the proxy before the next call; without this wait the request could
  // still find a connection.
  ASSERT_TRUE(settle());
  EXPECT_EQ(proxy.requestMemoryConsumption(1), -1);
  // The -1 alone speaks for the proxy; the count confirms from the service's side that no message
  // arrived.
  EXPECT_EQ(service.getRequestCount(), 0);
}

using ControlsProxy = TTestProxy<CBrowserPluginControlsXPBProxy>;

// Each forwarding request with the events (key 5, forward) and (key 6, not forward), or none.
struct SForwardCase {
  unsigned int methodId;
  // The flag picks the two events or an empty list, so both tests below can share the same three
  // cases.
  std::function<int(ControlsProxy&, bool withEvents, int windowId)> send;
};

// The three requests use different event and list types that cannot share a container. Each lambda
// builds its own list and hides it behind a common signature.
std::vector<SForwardCase> forwardCases() {
  return {
      {0,
       [](ControlsProxy& p, bool withEvents, int windowId) {
         HardKeysForwardsEventsArray events;
         if (withEvents) {
           events.push_back(HardKeysForwardsEvent_t(static_cast<BrowserHardKeys_t>(5), true));
           events.push_back(HardKeysForwardsEvent_t(static_cast<BrowserHardKeys_t>(6), false));
         }
         return p.requestForwardHardKeys(events, windowId);
       }},
      {1,
       [](ControlsProxy& p, bool withEvents, int windowId) {
         MFLKeysForwardEventsArray events;
         if (withEvents) {
           events.push_back(MFLKeysForwardEvent_t(static_cast<BrowserMFLKeys_t>(5), true));
           events.push_back(MFLKeysForwardEvent_t(static_cast<BrowserMFLKeys_t>(6), false));
         }
         return p.requestForwardMFLKeys(events, windowId);
       }},
      {2,
       [](ControlsProxy& p, bool withEvents, int windowId) {
         RotexShiftsForwardEventsArray events;
         if (withEvents) {
           events.push_back(RotexShiftsForwardEvent_t(static_cast<BrowserRotexShifts_t>(5), true));
           events.push_back(RotexShiftsForwardEvent_t(static_cast<BrowserRotexShifts_t>(6), false));
         }
         return p.requestForwadRotexShifts(events, windowId);
       }},
  };
}

// An empty list still writes its count, so the window id is the second word and the payload is 8
// bytes long.
TEST_F(ControlsRequests, EmptyForwardListWritesCountThenWindowId) {
  for (SForwardCase const& c : forwardCases()) {
    EXPECT_GT(c.send(proxy, false, 0x1234), 0);
    CReceivedRequest request = takeRequest(c.methodId);
    EXPECT_EQ(request.payload, concat({le32(0), le32(0x1234)})) << c.methodId;
  }
}

// Count 2, then key 5 with flag 1 and key 6 with flag 0, make five words; the window id 9 follows
// as the sixth, 24 bytes in all.
TEST_F(ControlsRequests, TwoEventsTakeFiveWordsBeforeTheWindowId) {
  for (SForwardCase const& c : forwardCases()) {
    EXPECT_GT(c.send(proxy, true, 9), 0);
    CReceivedRequest request = takeRequest(c.methodId);
    EXPECT_EQ(request.payload, concat({le32(2), le32(5), le32(1), le32(6), le32(0), le32(9)}))
        << c.methodId;
  }
}

TEST_F(ControlsRequests, FocusStateCarriesOnlyTheWindowId) {
  // -3 becomes 0xFFFFFFFD on the wire.
  EXPECT_GT(proxy.requestFocusState(-3), 0);
  CReceivedRequest request = takeRequest(3u);
  EXPECT_EQ(request.payload, le32(0xFFFFFFFDu));
}

// Declared order on the wire: plugin id, character set, maximum length, title, typewriter
// mode, predefined text.
TEST_F(SpellerRequests, OpenSearchSpellerKeepsTheDeclaredOrder) {
  // The numbers 11, 2, 40 and 3 all differ, so two swapped fields would change the payload.
  auto const charset = static_cast<BPCCommonTypes::EBrowserCharacterSet>(2);
  auto const mode = static_cast<BPCCommonTypes::ETypewriterMode>(3);
  EXPECT_GT(proxy.requestOpenSearchSpeller(11, charset, 40, "", mode, ""), 0);
  CReceivedRequest request = takeRequest(0u);
  EXPECT_EQ(request.payload, concat({le32(11), le32(2), le32(40), le32(0), le32(3), le32(0)}));

  // The id 0x80000000 does not fit a positive int and shows that all 32 bits pass unchanged.
  // Different texts make a swap of the two strings visible.
  EXPECT_GT(proxy.requestOpenSearchSpeller(0x80000000u, charset, 40, "ab", mode, "x"), 0);
  request = takeRequest(0u);
  // Padding appears only where another word follows: "ab" has length 3 and gets one extra zero
  // before the mode, while "x" ends the message with its 2 bytes and no padding.
  EXPECT_EQ(request.payload, concat({le32(0x80000000u),
                                     le32(2),
                                     le32(40),
                                     le32(3),
                                     {'a', 'b', 0, 0},
                                     le32(3),
                                     le32(2),
                                     {'x', 0}}));
}

TEST_F(SocialmediaRequests, AppsIconWritesPathFirstAndPluginIdLast) {
  EXPECT_GT(proxy.requestSetBrowserAppsIcon("/p", true, 5), 0);
  CReceivedRequest request = takeRequest(0u);
  // "/p" counts 3 bytes with its zero, and one padding byte brings the flag back to a word
  // boundary.
  EXPECT_EQ(request.payload, concat({le32(3), {'/', 'p', 0, 0}, le32(1), le32(5)}));
}

}  // namespace
