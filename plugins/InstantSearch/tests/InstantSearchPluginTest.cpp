// The search speller end to end: the shipped object, the library's bus thread and the
// simulated speller and plugin controller in this process.
#include <string>

#include "interfaces/browser/BpcSearchSpeller.h"
#include "interfaces/browser/BpcSearchSpellerServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/host/CJSObject.h"
#include "testing/plugin/CRegisteringPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedSearchSpeller.h"

namespace {

namespace Codec = BpcSearchSpellerServiceCodec;

char const kMimeType[] = "application/x-trv-instantsearchplugin";
unsigned int const kOpen = BpcSearchSpeller::UPD_ID_requestOpenSearchSpeller;

// Embeds one object, expected to have plugin id 5. The speller is not brought up in SetUp, so each
// test decides whether it answers by itself, stays quiet or is absent.
class InstantSearchPluginTest : public CRegisteringPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    bringUpRegistration(5);
    embedPlugin(kMimeType);
  }

  // The speller answers every open with a result, unless told otherwise.
  void bringUpSpeller(bool sendsResult) {
    SSearchSpellerScenario scenario;
    scenario.sendsResult = sendsResult;
    // The scenario has to be in place before up(), so that the first request already meets the
    // chosen behaviour.
    mSpeller.setScenario(scenario);
    ASSERT_TRUE(mSpeller.up());
    settle();
  }
  // Full settings.
  TestHost::CJSObject* settings() {
    TestHost::CJSObject* object = mBrowser.newObject();
    object->set("title", CVariant("Search"));
    object->set("predefinedText", CVariant("caf"));
    object->set("browserCharset", CVariant(2));
    object->set("typewriterMode", CVariant(1));
    // A fraction, because script numbers need not be whole: the plugin reads it into an int, and
    // 40 is what the wire and the trace show.
    object->set("typewriterCharMax", CVariant(40.9));
    return object;
  }
  // The script call is expected to succeed even with bad settings, since the plugin only traces a
  // refusal. Tests of refusals must therefore look at the request count and the trace.
  void open(CJSFunction* callback, TestHost::CJSObject* settings) {
    bool succeeded = false;
    call(mPlugin, "openSearchSpeller", {CVariant(callback), CVariant(settings)}, &succeeded);
    EXPECT_TRUE(succeeded);
    settle();
  }
  void sendResult(unsigned int pluginId, char const* text, unsigned int status) {
    // Starts from the current scenario, so the sendsResult choice made by bringUpSpeller stays as
    // it was; only text and status change.
    SSearchSpellerScenario scenario = mSpeller.getScenario();
    scenario.resultText = text;
    scenario.spellerStatus = static_cast<BPCCommonTypes::EBrowserSpellerStatus>(status);
    mSpeller.setScenario(scenario);
    mSpeller.informResult(pluginId);
    settle();
  }

  CSimulatedSearchSpeller mSpeller{CSimulatedSearchSpeller::libraryRole()};
};

TEST_F(InstantSearchPluginTest, FullSettingsGoOutInWireOrder) {
  bringUpSpeller(true);
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  CJSFunction* callback = newCallback();
  open(callback, settings());
  // The request crosses the bus thread, so the test waits for its arrival before reading it back.
  ASSERT_TRUE(mSpeller.waitForRequests(1, 5000));
  CReceivedRequest request;
  ASSERT_TRUE(mSpeller.getLastRequest(kOpen, request));
  CXPBIStream in;
  request.open(in);
  unsigned int pluginId = 0;
  BPCCommonTypes::EBrowserCharacterSet charset{};
  int maxLength = 0;
  CKXString title;
  BPCCommonTypes::ETypewriterMode mode{};
  CKXString text;
  // Reads in the order of the wire: plugin id, character set, maximum length, title, mode, preset
  // text. The settings object lists the same values in another order, so a swap of two of them
  // would show here.
  Codec::readRequestOpenSearchSpeller(in, pluginId, charset, maxLength, title, mode, text);
  // Checked before the values, because a stream that ran short would make the comparisons below
  // meaningless.
  ASSERT_TRUE(in.isGood());
  EXPECT_EQ(5u, pluginId);
  EXPECT_EQ(2u, static_cast<unsigned int>(charset));
  EXPECT_EQ(40, maxLength);
  EXPECT_STREQ("Search", title.c_str());
  EXPECT_EQ(1u, static_cast<unsigned int>(mode));
  EXPECT_STREQ("caf", text.c_str());
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_IS requestOpenSearchSpeller successfully send for windowHande=5, browserCharset=2, "
      "typewirterCharMax=40, title=Search, typewriterMode=1, predefinedText=caf"));
  ASSERT_TRUE(waitForCalls(callback));
  // The test sets no result text, so this is the scenario's own default.
  EXPECT_EQ(CVariant("simulated search"), member(argument(callback), "text"));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_IS responseOpenSearchSpeller. status=0"));
}

// Five fields, each once missing and once mistyped, give ten refused calls, and a null callback
// makes the eleventh. None may send a request or replace the first callback.
TEST_F(InstantSearchPluginTest, BadSettingsSendNothingAndKeepTheEarlierCallback) {
  bringUpSpeller(false);
  CJSFunction* earlier = newCallback();
  open(earlier, settings());
  ASSERT_EQ(1, mSpeller.getRequestCount());
  char const* const fields[] = {"title", "predefinedText", "browserCharset", "typewriterMode",
                                "typewriterCharMax"};
  for (char const* field : fields) {
    // The wrong type for each: a number for the texts, a text for the numbers.
    bool const isText = std::string(field) == "title" || std::string(field) == "predefinedText";
    CVariant const wrong = isText ? CVariant(3) : CVariant("3");
    for (bool missing : {true, false}) {
      SCOPED_TRACE(std::string(field) + (missing ? " missing" : " mistyped"));
      // Cleared for each case so that the count of 1 below belongs to this field and this way of
      // breaking it.
      mTrace.clear();
      TestHost::CJSObject* bad = settings();
      if (missing) {
        bad->removeMember(field);
      } else {
        bad->set(field, wrong);
      }
      open(newCallback(), bad);
      // The one request is the good opening at the start of the test.
      EXPECT_EQ(1, mSpeller.getRequestCount());
      EXPECT_EQ(1u, mTrace.count(std::string("Vor_FK_IS Failed to open search Speller because "
                                             "field '") +
                                 field + "' is not found in object 'spellerSettings'"));
    }
  }
  mTrace.clear();
  call(mPlugin, "openSearchSpeller", {CVariant::null(), CVariant(settings())});
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_IS Failed to open search Speller because given spellerCallback is NULL"));
  settle();
  EXPECT_EQ(1, mSpeller.getRequestCount());

  // The speller sends nothing by itself here, so the single call on the first callback must come
  // from this result, after the eleven refusals.
  sendResult(5, "cafe", 1);
  ASSERT_EQ(1u, earlier->callCount());
}

// One opening serves several results: the callback is not used up by the first. Of the three sent,
// only the two for id 5 count.
TEST_F(InstantSearchPluginTest, EveryResultForItsPluginIdReachesTheCallback) {
  bringUpSpeller(false);
  CJSFunction* callback = newCallback();
  open(callback, settings());
  sendResult(5, "cafe", 0);
  sendResult(6, "other", 0);
  // 3000000000 is above 2147483647, the largest 32-bit int, so the page must receive it as a
  // double.
  sendResult(5, "caff", 3000000000u);
  ASSERT_EQ(2u, callback->callCount());
  EXPECT_EQ(CVariant("cafe"), member(argument(callback, 0), "text"));
  EXPECT_EQ(CVariant(0), member(argument(callback, 0), "spellerStatus"));
  EXPECT_EQ(CVariant("caff"), member(argument(callback, 1), "text"));
  EXPECT_EQ(CVariant(3000000000.0), member(argument(callback, 1), "spellerStatus"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_IS informationSearchSpellerResult, notification was for pluginID=6 (this "
      "pluginID=5), typewriterResult: other, spellerStatus: 0"));

  // A speller opened again replaces the callback.
  CJSFunction* later = newCallback();
  open(later, settings());
  sendResult(5, "x", 0);
  EXPECT_EQ(2u, callback->callCount());
  EXPECT_EQ(1u, later->callCount());
}

// The page opens the speller again from inside its own callback, which replaces the stored
// callback while it is running. The call in progress must finish on the old one, and only the next
// result may reach the replacement.
TEST_F(InstantSearchPluginTest, ACallbackThatOpensAgainGetsTheNextResultOnly) {
  bringUpSpeller(false);
  CJSFunction* replacement = newCallback();
  CJSFunction* callback = newCallback();
  TestHost::CJSObject* again = settings();
  NPObject* plugin = mPlugin.toObject();
  callback->setHandler(
      [this, plugin, replacement, again](NPObject*, std::vector<CVariant> const&, CVariant&) {
        // Goes straight through the browser, without the settle() of open(), because this already
        // runs inside the settle() of sendResult.
        mBrowser.call(plugin, "openSearchSpeller", {CVariant(replacement), CVariant(again)});
        return true;
      });
  open(callback, settings());
  sendResult(5, "first", 0);
  ASSERT_EQ(1u, callback->callCount());
  // The first result was for the old callback alone; it must not be delivered a second time to the
  // new one.
  EXPECT_EQ(0u, replacement->callCount());
  sendResult(5, "second", 0);
  EXPECT_EQ(1u, callback->callCount());
  EXPECT_EQ(1u, replacement->callCount());
}

// bringUpSpeller is not called, so no peer takes the request.
TEST_F(InstantSearchPluginTest, WithoutItsPeerTheRequestIsPostedAndItsFailureOnlyTraced) {
  CJSFunction* callback = newCallback();
  open(callback, settings());
  EXPECT_EQ(0, mSpeller.getRequestCount());
  // The failure is reported some time after the call has returned, so the test pumps until the
  // trace shows it.
  ASSERT_TRUE(
      pumpUntil([&] { return mTrace.containsText("Vor_FK_IS requestOpenSearchSpeller failed"); }));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_IS requestOpenSearchSpeller successfully send for windowHande=5, browserCharset=2, "
      "typewirterCharMax=40, title=Search, typewriterMode=1, predefinedText=caf"));
  EXPECT_EQ(0u, callback->callCount());
}

}  // namespace
