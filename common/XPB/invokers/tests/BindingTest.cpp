// Handlers bound by proxy member (on<&P::member>) against the same handlers registered with
// their ids and kinds spelled out (registerCallback): the same registrations, the same
// deliveries.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/XPB/invokers/tests/RoadFixture.h"
#include "platform/xpb/CXPBOStream.h"

namespace {

// Whether member M has an update trait, that is whether on<M> can compile at all.
template <auto M, class = void>
struct THasUpdateTrait : std::false_type {};
// Chosen when TXPBUpdate<M>::id names something. For a member without a specialization that holds
// an id the expression is ill-formed, so the compiler drops this candidate without an error and
// the false primary template answers.
template <auto M>
struct THasUpdateTrait<M, std::void_t<decltype(TXPBUpdate<M>::id)> > : std::true_type {};

static_assert(THasUpdateTrait<&P::informationNews>::value, "a traited member binds");
static_assert(!THasUpdateTrait<&P::requestEcho>::value, "a request member has no update");
// The proxy has an id constant for this one, INFORMATION_HELD, but no TXPBUpdate specialization,
// so its handler has to be registered through registerCallback with the id written out.
static_assert(!THasUpdateTrait<&P::informationHeld>::value, "an untraited member does not bind");

// Whether on<M> takes a handler of type H: only one with the member's parameters.
template <auto M, class H, class = void>
struct TBinds : std::false_type {};
// The call to on<M> is never run, since only its type is formed. A handler that does not fit gives
// false here only if on<M> rejects it in its declaration; an error inside its body would stop the
// build instead.
template <auto M, class H>
struct TBinds<M, H,
              std::void_t<decltype(std::declval<CInvokerTestTarget::Invoker&>().template on<M>(
                  std::declval<H>()))> > : std::true_type {};

static_assert(TBinds<&P::informationNews, decltype(&CInvokerTestTarget::onNews)>::value,
              "the member's parameters bind");
static_assert(!TBinds<&P::informationNews, decltype(&CInvokerTestTarget::onEcho)>::value,
              "other parameters do not");
static_assert(!TBinds<&P::onLevelUpdate, decltype(&CInvokerTestTarget::onNews)>::value,
              "an attribute handler takes the value and its data state");

class BindingTest : public RoadFixture {
 protected:
  // Starts the fixture and no more: a test that needs the service calls bringUp() itself, and the
  // registration test does without it.
  void SetUp() override { start(); }

  // The registration lines written since the last call.
  std::vector<std::string> takeRegistrationLines() {
    std::vector<std::string> lines;
    for (std::string const& text : mTrace.texts()) {
      if (text.find("XPBAsyncInvoker::registerCallback") != std::string::npos) {
        lines.push_back(text);
      }
    }
    // Clears the whole trace, not just the lines picked out, so that the next call returns what
    // was registered after this one.
    mTrace.clear();
    return lines;
  }
};

TEST_F(BindingTest, ByMemberRegistersTheIdsAndKindsThatRegisterCallbackIsGiven) {
  // Drops what start() has traced, so that the first list holds byNumber's lines alone.
  mTrace.clear();
  CInvokerTestTarget byNumber(instance(), false);
  byNumber.registerAll();
  std::vector<std::string> const numbered = takeRegistrationLines();
  CInvokerTestTarget byMember(instance(), false);
  byMember.registerAllByMember();
  std::vector<std::string> const membered = takeRegistrationLines();

  // Vectors compare in order, so registerAll() and registerAllByMember() have to register their
  // handlers in the same sequence as well as with the same ids.
  EXPECT_EQ(numbered, membered);
  // The information is subscribed like the attribute: its kind came with its member.
  std::vector<std::string> const expected = {
      "Vor_FK_XPB XPBAsyncInvoker::registerCallback, UpdateId: 0x80000000, isNotifyAble: false",
      "Vor_FK_XPB XPBAsyncInvoker::registerCallback, UpdateId: 0x80000001, isNotifyAble: false",
      "Vor_FK_XPB XPBAsyncInvoker::registerCallback, UpdateId: 0x80000002, isNotifyAble: true",
      "Vor_FK_XPB XPBAsyncInvoker::registerCallback, UpdateId: 0xC0000000, isNotifyAble: true",
      "Vor_FK_XPB XPBAsyncInvoker::registerCallback, UpdateId: 0x7FFFFFFE, isNotifyAble: false",
  };
  // Compared with literal lines too, because the two lists would also be equal if both were empty
  // or wrong in the same way.
  EXPECT_EQ(expected, membered);
}

TEST_F(BindingTest, ByMemberHandlersReceiveWhatRegisterCallbackHandlersReceive) {
  bringUp();
  // The answer is the same whatever the request carries. Both targets send "x" and get "twelve",
  // so the recorded text must come from the response.
  mService.respondTo(P::REQUEST_ECHO, P::RESPONSE_ECHO, echoPayload(12, "twelve"));
  mService.respondTo(P::REQUEST_PING, P::RESPONSE_PING, CXPBOStream());
  CInvokerTestTarget byNumber(instance(), false);
  byNumber.registerAll();
  CInvokerTestTarget byMember(instance(), false);
  byMember.registerAllByMember();
  // Subscribing goes on apart from this thread. An information sent before it is done could miss
  // the client, and inform() below would not return 1.
  ASSERT_TRUE(mService.waitForSubscription(P::INFORMATION_NEWS, 5000));
  ASSERT_TRUE(mService.waitForSubscription(P::ATTRIBUTE_LEVEL, 5000));

  // Ends up with four numbers: the echo and ping of byNumber at 0 and 1, those of byMember at 2
  // and 3.
  std::vector<int> requests;
  for (CInvokerTestTarget* target : {&byNumber, &byMember}) {
    requests.push_back(target->invoker().callRequest(&P::requestEcho, 12, CKXString("x")));
    requests.push_back(target->invoker().callRequest(&P::requestPing));
  }
  // The answers are taken in before any update is sent, which keeps both logs in the order echo,
  // ping, news, level that the indexes below depend on.
  ASSERT_TRUE(
      pumpUntil([&] { return byNumber.count("ping") == 1 && byMember.count("ping") == 1; }));
  CXPBOStream news;
  news.write(CKXString("extra"));
  EXPECT_EQ(1, mService.inform(P::INFORMATION_NEWS, news));  // one client, two processors
  mService.setAttribute(P::ATTRIBUTE_LEVEL, uintPayload(9));
  ASSERT_TRUE(
      pumpUntil([&] { return byNumber.count("level") == 1 && byMember.count("level") == 1; }));

  std::vector<SHandled> const numbered = byNumber.handled();
  std::vector<SHandled> const membered = byMember.handled();
  ASSERT_EQ(4u, numbered.size());
  ASSERT_EQ(numbered.size(), membered.size());
  for (size_t i = 0; i < numbered.size(); ++i) {
    // Text, arguments and thread are compared, but not the sequence numbers, which differ because
    // each target made its own requests.
    EXPECT_EQ(numbered[i].what, membered[i].what);
    EXPECT_EQ(numbered[i].arguments, membered[i].arguments) << numbered[i].what;
    EXPECT_EQ(mPluginThread, membered[i].threadId) << numbered[i].what;
  }
  // Each answer reached its own requester.
  EXPECT_EQ(requests[0], numbered[0].clientSequenceNr);
  EXPECT_EQ(requests[2], membered[0].clientSequenceNr);
  EXPECT_EQ("12,twelve", membered[0].arguments);
  EXPECT_EQ("extra", membered[2].arguments);
  // onLevel() writes the value, a comma and the data state as a number, so the level of 9 set
  // above comes first.
  EXPECT_EQ("9,2", membered[3].arguments);
}

TEST_F(BindingTest, BusThreadHandlerBoundByMemberRunsOnTheBusThread) {
  CInvokerTestTarget target(instance(), false);
  target.invoker().on<&P::informationNews>(&CInvokerTestTarget::onBusNews, false);
  bringUp();
  ASSERT_TRUE(mService.waitForSubscription(P::INFORMATION_NEWS, 5000));
  CXPBOStream news;
  news.write(CKXString("bus"));
  EXPECT_EQ(1, mService.inform(P::INFORMATION_NEWS, news));
  // Nothing is pumped here: idle() leaves calls for the plugin thread in their queue, so the count
  // below can only come from a handler that ran without that queue.
  idle();
  ASSERT_EQ(1u, target.count("busNews"));
  EXPECT_NE(mPluginThread, target.handled()[0].threadId);
  EXPECT_EQ("bus", target.handled()[0].arguments);
}

}  // namespace
