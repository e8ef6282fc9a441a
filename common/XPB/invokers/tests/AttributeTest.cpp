// Attributes read on demand, with virtual time for the bounded first wait, and attributes
// mapped onto a page object's property.
#include <vector>

#include "common/XPB/invokers/tests/RoadFixture.h"
#include "platform/kx/testing/CKXVirtualTime.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/host/CJSFunction.h"

namespace {

// Drives the on-demand reads and mapped properties of an invoker against the fixture's peer,
// mService. The test body plays the plugin thread. SetUp leaves the peer unconnected, so a test
// that needs it calls bringUp() itself. idle() lets the bus deliver, which is enough for cached
// values, while handlers posted to the plugin thread also need pumpUntil().
class AttributeTest : public RoadFixture {
 protected:
  void SetUp() override { start(); }

  // Each sleep lasts until the bus has delivered what is under way.
  static void settleOnSleep(CKXVirtualTime& time) {
    // Delivering inside the sleep makes the outcome independent of real timing: a value the peer
    // already holds is cached before the next poll, so a first read sleeps at most once for it.
    time.onSleep([](size_t, unsigned int) { idle(); });
  }

  // Sleeps of the plugin thread only.
  std::vector<unsigned int> pluginSleeps(CKXVirtualTime const& time) const {
    // The expected counts are exact, so a sleep of another thread must not be mixed in.
    std::vector<unsigned int> result;
    for (SKXSleep const& sleep : time.sleeps()) {
      if (sleep.threadId == mPluginThread) result.push_back(sleep.ms);
    }
    return result;
  }
};

// The wait polls first and sleeps after each miss. A value arriving in sleep index 2 means polls
// 0, 1 and 2 miss, three sleeps pass and poll 3 hits. With no value, five misses give five sleeps,
// 500 ms in all at an interval of 100.
struct SWaitCase {
  char const* name;
  unsigned int interval;
  int arrivesDuringSleep;  // -1: never
  bool found;
  size_t sleeps;
};

TEST_F(AttributeTest, FirstReadWaitsAtMostFivePollIntervals) {
  SWaitCase const cases[] = {
      {"value during the third sleep", 100, 2, true, 3},
      {"never, default interval", 100, -1, false, 5},
      {"never, 200 ms", 200, -1, false, 5},
  };
  bringUp();
  for (SWaitCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves 42 at the peer, which would answer the cases that expect no value.
    mService.clearAttribute(P::ATTRIBUTE_LEVEL);
    CInvokerTestTarget target(instance(), false);
    target.invoker().registerAttribute(P::ATTRIBUTE_LEVEL);
    CKXVirtualTime time;
    time.onSleep([&](size_t index, unsigned int) {
      // The index counts from 0, so 2 is the third sleep, and the cast lets -1 match none.
      if (static_cast<int>(index) == c.arrivesDuringSleep) {
        mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(42));
      }
      idle();
    });
    // A failed read must leave the caller's variable alone, so it starts at 1, a value the peer
    // never sends here.
    unsigned int value = 1;
    EXPECT_EQ(c.found, target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, value, c.interval));
    EXPECT_EQ(c.found ? 42u : 1u, value);
    EXPECT_EQ(std::vector<unsigned int>(c.sleeps, c.interval), pluginSleeps(time));
  }
}

TEST_F(AttributeTest, AfterTheFirstReadTheCacheAnswersWithoutWaiting) {
  bringUp();
  mService.clearAttribute(P::ATTRIBUTE_LEVEL);
  CInvokerTestTarget target(instance(), false);
  target.invoker().registerAttribute(P::ATTRIBUTE_LEVEL);
  // A second entry left in the pending list could make a later read subscribe and wait again.
  target.invoker().registerAttribute(P::ATTRIBUTE_LEVEL);  // stands once
  unsigned int value = 0;
  {
    CKXVirtualTime time;
    settleOnSleep(time);
    // The id leaves the pending list before the wait begins, so even a first read that finds
    // nothing uses up the wait. The subscription it made stands.
    EXPECT_FALSE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, value));
    EXPECT_EQ(5u, pluginSleeps(time).size());
  }
  // No handler is registered. The subscription left by the failed read is what brings this value
  // into the cache.
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(8));
  idle();
  CKXVirtualTime time;
  EXPECT_TRUE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, value));
  EXPECT_EQ(8u, value);
  EXPECT_TRUE(pluginSleeps(time).empty());

  // The subscription ends; its cached value goes with it.
  target.invoker().clearNotification(P::ATTRIBUTE_LEVEL);
  // The id is now neither pending nor subscribed, so the read goes straight to the cache and
  // misses. It does not subscribe again.
  EXPECT_FALSE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, value));
  EXPECT_TRUE(pluginSleeps(time).empty());
}

TEST_F(AttributeTest, ReadOnceSubscribesAfreshWaitsAndWithdrawsEveryTime) {
  struct SCase {
    char const* name;
    bool valueThere;
  } const cases[] = {{"value at the peer", true}, {"no value", false}};
  bringUp();
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    mService.clearAttribute(P::ATTRIBUTE_LEVEL);
    if (c.valueThere) mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(4));
    // The log keeps growing across the cases, so each one compares just the entries added after
    // this point.
    size_t const logBefore = mService.getSubscriptionLog().size();
    CInvokerTestTarget target(instance(), false);
    unsigned int value = 1;
    {
      CKXVirtualTime time;
      settleOnSleep(time);
      EXPECT_EQ(c.valueThere, target.invoker().readAttributeOnce(P::ATTRIBUTE_LEVEL, value, 200));
      std::vector<unsigned int> const sleeps = pluginSleeps(time);
      if (c.valueThere) {
        // Delivery races with the first poll: the value is either cached already, giving no sleep,
        // or arrives during the first sleep.
        EXPECT_LE(sleeps.size(), 1u);
      } else {
        EXPECT_EQ(std::vector<unsigned int>(5, 200), sleeps);
      }
    }
    EXPECT_EQ(c.valueThere ? 4u : 1u, value);
    // The withdrawal has to reach the peer before its log is compared.
    idle();
    typedef std::vector<std::pair<unsigned int, bool> > CLog;
    CLog const log = mService.getSubscriptionLog();
    CLog const expected = {{P::ATTRIBUTE_LEVEL, true}, {P::ATTRIBUTE_LEVEL, false}};
    EXPECT_EQ(expected, CLog(log.begin() + static_cast<long>(logBefore), log.end()));
    // Nothing stays subscribed or cached: a plain read finds nothing.
    CKXVirtualTime time;
    EXPECT_FALSE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, value));
    EXPECT_TRUE(pluginSleeps(time).empty());
  }
}

// A read once of an attribute that a handler of the same invoker follows reads the handler's
// subscription: it neither subscribes again nor withdraws, and later updates still arrive.
TEST_F(AttributeTest, ReadOnceOfAFollowedAttributeLeavesTheHandlersSubscription) {
  bringUp();
  CInvokerTestTarget target(instance(), false);
  // The level handler makes the id notify-able, which sends readAttributeOnce down its path for
  // followed attributes.
  target.registerAll();
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(3));
  ASSERT_TRUE(pumpUntil([&] { return target.count("level") == 1; }));
  // The handler has already run once, so its own subscription is in the log and any growth from
  // here on would come from the read.
  size_t const logBefore = mService.getSubscriptionLog().size();
  unsigned int value = 0;
  {
    CKXVirtualTime time;
    settleOnSleep(time);
    EXPECT_TRUE(target.invoker().readAttributeOnce(P::ATTRIBUTE_LEVEL, value));
    // The handler's subscription has already cached 3, so the first poll hits.
    EXPECT_TRUE(pluginSleeps(time).empty());
  }
  EXPECT_EQ(3u, value);
  idle();
  EXPECT_EQ(logBefore, mService.getSubscriptionLog().size());
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(5));
  // A withdrawn subscription would leave the count at 1.
  ASSERT_TRUE(pumpUntil([&] { return target.count("level") == 2; }));
}

// A second subscriber gets the cached value on the thread its handler was registered for.
TEST_F(AttributeTest, ReplayRunsEachHandlerOnItsOwnThread) {
  bringUp();
  CInvokerTestTarget first(instance(), false);
  first.registerAll();
  // This fills the client's cache through the first target. The late ones below get their call
  // from that cache, as the peer sends nothing new.
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(3));
  ASSERT_TRUE(pumpUntil([&] { return first.count("level") == 1; }));
  for (bool const onBusThread : {true, false}) {
    SCOPED_TRACE(onBusThread ? "bus-thread handler" : "plugin-thread handler");
    CInvokerTestTarget late(instance(), false);
    late.invoker().registerCallback(P::ATTRIBUTE_LEVEL, &P::onLevelUpdate,
                                    &CInvokerTestTarget::onLevel, !onBusThread);
    idle();
    ASSERT_TRUE(pumpUntil([&] { return late.count("level") == 1; }));
    SHandled const replay = late.handled()[0];
    // The arguments are the value and then its data state: 2 here, where the invalid value in the
    // next test gives 1.
    EXPECT_EQ("3,2", replay.arguments);
    EXPECT_EQ(onBusThread, replay.threadId != mPluginThread);
  }
}

// The peer's data state reaches the handlers: an invalid value is delivered as invalid, and a
// mapped property falls back to its invalid value (null).
TEST_F(AttributeTest, InvalidAttributeReachesHandlersAsInvalid) {
  bringUp();
  mService.clearAttribute(P::ATTRIBUTE_MODE);
  CInvokerTestTarget target(instance(), false);
  target.registerAll();
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(4), XPB::DATA_STATE_INVALID);
  ASSERT_TRUE(pumpUntil([&] { return target.count("level") == 1; }));
  // An invalid message still carries its value, so a handler has to look at the state before using
  // the 4.
  EXPECT_EQ("4,1", target.handled()[0].arguments);

  ASSERT_TRUE(mBrowser.call(mPage.toObject(), "mapMode", {mPage}, nullptr));
  CXPBOStream mode;
  mode.write(static_cast<unsigned int>(P::MODE_AUTO));
  mService.setAttribute(P::ATTRIBUTE_MODE, mode);
  // The property is null before the first value too. Without waiting for 5 here, the later wait
  // for null could succeed before the invalid message arrives.
  ASSERT_TRUE(pumpUntil([&] { return property(mPage, "updateState").toInt() == 5; }));
  // The payload is the same as before, so the state alone can cause the change to null.
  mService.setAttribute(P::ATTRIBUTE_MODE, mode, XPB::DATA_STATE_INVALID);
  ASSERT_TRUE(pumpUntil([&] { return property(mPage, "updateState").isNull(); }));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_XPB New state of XPB attribute is invalid. Invalid value will be set"));
}

// The plain read takes the cached value whatever its state; the valid read only a value whose
// last message was valid.
TEST_F(AttributeTest, TheValidReadRefusesAValueLastCachedAsInvalid) {
  struct SMessage {
    unsigned int value;
    XPB::DataStateType state;
  };
  struct Case {
    char const* name;
    std::vector<SMessage> messages;
    unsigned int plain;  // what the plain read gives
    bool valid;          // whether the valid read gives it too
  };
  // Plain and valid reads share one cache. In the second case 9 is invalid and does not replace
  // the bytes of the valid 4, so the plain read gives 4 while the valid read refuses. An invalid
  // value is cached when no valid one came before it, as in the first case.
  std::vector<Case> const cases = {
      {"invalid only", {{4, XPB::DATA_STATE_INVALID}}, 4, false},
      {"valid, then invalid", {{4, XPB::DATA_STATE_VALID}, {9, XPB::DATA_STATE_INVALID}}, 4, false},
      {"invalid, then valid", {{4, XPB::DATA_STATE_INVALID}, {9, XPB::DATA_STATE_VALID}}, 9, true},
  };
  bringUp();
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    mService.clearAttribute(P::ATTRIBUTE_LEVEL);
    CInvokerTestTarget target(instance(), false);
    // Subscribing directly keeps the id off the pending list, so the reads below do not wait and
    // need no virtual time.
    target.invoker().setNotification(P::ATTRIBUTE_LEVEL);
    idle();
    for (SMessage const& message : c.messages) {
      mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(message.value), message.state);
      // Each message is cached before the next is sent, since the order of the states decides the
      // result.
      idle();
    }
    unsigned int plain = 1;
    EXPECT_TRUE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, plain));
    EXPECT_EQ(c.plain, plain);
    unsigned int valid = 1;
    EXPECT_EQ(c.valid, target.invoker().getValidAttributeValue(P::ATTRIBUTE_LEVEL, valid));
    EXPECT_EQ(c.valid ? c.plain : 1u, valid);
  }
}

TEST_F(AttributeTest, IdNotRegisteredNeverWaits) {
  bringUp();
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(5));
  CInvokerTestTarget target(instance(), false);
  CKXVirtualTime time;
  unsigned int value = 1;
  // The peer holds 5, but an unregistered id is not subscribed by a read, so the value never
  // reaches the cache.
  EXPECT_FALSE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, value));
  EXPECT_EQ(1u, value);
  EXPECT_TRUE(pluginSleeps(time).empty());
  EXPECT_TRUE(mService.getSubscriptionLog().empty());
}

TEST_F(AttributeTest, ReadWhileDisconnectedWarnsAndKeepsTheIdPending) {
  CInvokerTestTarget target(instance(), false);
  target.invoker().registerAttribute(P::ATTRIBUTE_LEVEL);
  unsigned int value = 1;
  {
    CKXVirtualTime time;
    // The connection is checked before the pending list is touched, so the id stays registered for
    // the first connected read.
    EXPECT_FALSE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, value));
    EXPECT_TRUE(pluginSleeps(time).empty());
  }
  EXPECT_TRUE(mTrace.containsText("Vor_FK_XPB no XPB connection for '" + description() + "'"));

  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(6));
  bringUp();
  CKXVirtualTime time;
  settleOnSleep(time);
  EXPECT_TRUE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, value));
  EXPECT_EQ(6u, value);
  ASSERT_FALSE(mService.getSubscriptionLog().empty());
  EXPECT_EQ(P::ATTRIBUTE_LEVEL, mService.getSubscriptionLog()[0].first);
}

TEST_F(AttributeTest, CachedMessageTooShortForTheTypeGivesFalse) {
  bringUp();
  CXPBOStream shortValue;
  // Two bytes, where the read of an unsigned int needs four.
  shortValue.write(static_cast<unsigned short>(3));
  mService.setAttribute(P::ATTRIBUTE_LEVEL, shortValue);
  CInvokerTestTarget target(instance(), false);
  target.invoker().registerAttribute(P::ATTRIBUTE_LEVEL);
  CKXVirtualTime time;
  settleOnSleep(time);
  unsigned int value = 77;
  EXPECT_FALSE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, value));
  // The value is read into a local and copied out once the stream is still good, so 77 survives.
  EXPECT_EQ(77u, value);
  unsigned short small = 0;
  // The failed read did not use up the cached message: each read gets its own stream, so the same
  // two bytes now satisfy the shorter type.
  EXPECT_TRUE(target.invoker().getAttributeValue(P::ATTRIBUTE_LEVEL, small));
  EXPECT_EQ(3u, small);
}

TEST_F(AttributeTest, MappedPropertyFollowsTheAttributeWithOneNotificationPerChange) {
  bringUp();
  mService.clearAttribute(P::ATTRIBUTE_MODE);
  // The listener is added before the mapping so that it also sees the mapping's first write, the
  // invalid value null.
  TestHost::CJSFunction* listener = mBrowser.newFunction();
  ASSERT_TRUE(mBrowser.call(mPage.toObject(), "addNotificationOnPropertyUpdate",
                            {TestHost::CVariant("updateState"), TestHost::CVariant(listener)},
                            nullptr));
  ASSERT_TRUE(mBrowser.call(mPage.toObject(), "mapMode", {mPage}, nullptr));
  TestHost::CVariant state;
  ASSERT_TRUE(mBrowser.getProperty(mPage.toObject(), "updateState", &state));
  EXPECT_TRUE(state.isNull());
  ASSERT_EQ(1u, listener->callCount());
  EXPECT_TRUE(listener->calls()[0].args.at(0).isNull());

  CXPBOStream mode;
  mode.write(static_cast<unsigned int>(P::MODE_AUTO));
  mService.setAttribute(P::ATTRIBUTE_MODE, mode);
  ASSERT_TRUE(pumpUntil([&] { return listener->callCount() == 2; }));
  EXPECT_EQ(5, listener->calls()[1].args.at(0).toInt());
  ASSERT_TRUE(mBrowser.getProperty(mPage.toObject(), "updateState", &state));
  EXPECT_EQ(5, state.toInt());

  CXPBOStream on;
  on.write(static_cast<unsigned int>(P::MODE_ON));
  mService.setAttribute(P::ATTRIBUTE_MODE, on);
  ASSERT_TRUE(pumpUntil([&] { return listener->callCount() == 3; }));
  EXPECT_EQ(1, listener->calls()[2].args.at(0).toInt());
  // A further pump gives a surplus notification the chance to show up before the final count.
  mBrowser.pump();
  EXPECT_EQ(3u, listener->callCount());
}

TEST_F(AttributeTest, MappedPropertyGoesBackToTheInvalidValueOnAnInvalidState) {
  TestHost::CJSFunction* listener = mBrowser.newFunction();
  ASSERT_TRUE(mBrowser.call(mPage.toObject(), "addNotificationOnPropertyUpdate",
                            {TestHost::CVariant("updateState"), TestHost::CVariant(listener)},
                            nullptr));
  CObjectWrapper const page(instance(), mPage.toObject());
  // The callback is driven directly, without peer or bus. Its constructor already writes the
  // invalid value, here the null of an empty CObjectWrapper.
  TMappedAttributeCallback<P::EMode, CObjectWrapper> mapped(
      instance(), page, instance().getPlugin()->getIdentifier("updateState"), CObjectWrapper());
  mapped.onXPBAttributeUpdate(P::MODE_AUTO, XPB::DATA_STATE_VALID);
  // MODE_ON would show as 1, but with an invalid state the value is ignored and null is written.
  mapped.onXPBAttributeUpdate(P::MODE_ON, XPB::DATA_STATE_INVALID);

  // The writes happen within the calls above, so no pumping is needed: null from the constructor,
  // 5 from the valid update, null from the invalid one.
  ASSERT_EQ(3u, listener->callCount());
  EXPECT_TRUE(listener->calls()[0].args.at(0).isNull());
  EXPECT_EQ(5, listener->calls()[1].args.at(0).toInt());
  EXPECT_TRUE(listener->calls()[2].args.at(0).isNull());
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_XPB New state of XPB attribute is invalid. Invalid value will be set"));
}

}  // namespace
