/*
 * Checks the calls that native code makes into page script: how wrappers count references, convert
 * arguments and results, and read, write and call members of page objects. The tests create
 * objects in the simulated browser, wrap them for the fixture's instance and compare reference
 * counts, recorded calls or trace lines with the expected ones. Failures are expected as false
 * results, default values and trace lines. Counts are compared with a baseline taken inside the
 * test, so references and blocks that existed earlier do not matter.
 */
#include "common/Framework/CMultiInvoker.h"
#include "common/Framework/CObjectMember.h"
#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/tests/scriptable/ScriptableFixture.h"

namespace {

class JavaScriptCallTest : public ScriptableFixture {
 protected:
  // The wrapper takes a reference of its own and leaves the caller's alone, which is why the tests
  // can go on using the raw pointer.
  CObjectWrapper wrap(NPObject* object) { return CObjectWrapper(instance(), object); }
};

TEST_F(JavaScriptCallTest, WrapperCopiesBalanceTheirReferences) {
  CJSObject* object = mBrowser.newObject();
  // Whatever the browser holds is already in this number; the checks below count only what the
  // wrappers add.
  uint32_t const base = object->referenceCount;
  {
    CObjectWrapper first = wrap(object);
    EXPECT_EQ(base + 1, object->referenceCount);
    CObjectWrapper copy(first);
    EXPECT_EQ(base + 2, object->referenceCount);
    // Self-assignment must neither leak a reference nor drop the one it is about to keep, so the
    // count stays at base + 2.
    copy = copy;
    EXPECT_EQ(base + 2, object->referenceCount);
    CObjectWrapper other = wrap(mBrowser.newObject());
    // The wrapper lets go of the object it held and shares this one; first, copy and other now
    // make base + 3.
    other = first;
    EXPECT_EQ(base + 3, object->referenceCount);
    // Assigning an empty wrapper is how a reference is given up early.
    other = CObjectWrapper();
    EXPECT_EQ(base + 2, object->referenceCount);
    EXPECT_TRUE(other.isNull());
    CObjectWrapper empty;
    CObjectWrapper const emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.isNull());
    EXPECT_EQ(nullptr, emptyCopy.getPluginInstance());
  }
  // Leaving the block destroyed first and copy, the last two holders; other had already been
  // emptied.
  EXPECT_EQ(base, object->referenceCount);
}

TEST_F(JavaScriptCallTest, CallConvertsArgumentsAndReturnsTheResult) {
  CJSFunction* function = mBrowser.newFunction();
  function->setResult(CVariant("done"));
  CObjectWrapper const callback = wrap(function);
  CJSObject* argument = mBrowser.newObject();
  CKXString text;
  // The arguments are converted to page values before the call, and storeResult converts the
  // returned value to the type of its target.
  EXPECT_TRUE(callback(wrap(argument), CKXString("two"), CKXString("three")).storeResult(text));
  EXPECT_TRUE(text == "done");
  ASSERT_EQ(1u, function->callCount());
  std::vector<CVariant> const& args = function->calls()[0].args;
  ASSERT_EQ(3u, args.size());
  // The page receives the very object that was wrapped, not a copy of it.
  EXPECT_EQ(static_cast<NPObject*>(argument), args[0].toObject());
  EXPECT_EQ("three", args[2].toString());
  // The function still returns "done", so the result is not void although the call itself
  // succeeds.
  EXPECT_TRUE(callback(1, 2, 3).checkResultIsVoid() == false);
  EXPECT_TRUE(callback().discardResult());
}

TEST_F(JavaScriptCallTest, FailedConversionCallsNothingAndFreesEveryArgument) {
  CJSFunction* function = mBrowser.newFunction();
  CObjectWrapper const callback = wrap(function);
  // The baseline is taken after the function and its wrapper exist, so any difference at the end
  // comes from the arguments of the failed call.
  size_t const blocks = mBrowser.memory().liveBlockCount();
  mBrowser.memory().failNthAllocation(2);  // the second string
  EXPECT_FALSE(callback(CKXString("one"), CKXString("two"), CKXString("three")).discardResult());
  mBrowser.memory().failNthAllocation(0);
  // Conversion is finished before the function is invoked, so a failure there means no call at
  // all. The block already made for "one" must be released again, and the trace counts parameters
  // from 1, which makes "two" parameter 2.
  EXPECT_EQ(0u, function->callCount());
  EXPECT_EQ(blocks, mBrowser.memory().liveBlockCount());
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_WARNING, "online_Fennick_common_Framework_CInvokable",
                              "MethodCallOperator",
                              "Vor_FK_Framework Conversion of parameter 2 failed"));
}

TEST_F(JavaScriptCallTest, EmptyWrapperAndMissingMembersFailQuietlyWithDefaults) {
  CObjectWrapper const empty;
  EXPECT_FALSE(empty().discardResult());
  // Looking up a member of an empty wrapper still gives something that can be called; the failure
  // shows only in the result.
  EXPECT_FALSE(empty["x"](1).discardResult());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Framework Plugin instance is null"));

  CObjectWrapper const object = wrap(mBrowser.newObject());
  // Cleared so that the two counts below belong to a single failed read; they are checked before
  // the further reads add lines of their own.
  mTrace.clear();
  // The type on the left selects the conversion. A failed int read gives -1, not 0, so a caller
  // cannot tell it from a stored -1; the other types below fall back to false, 0.0, empty text and
  // a null wrapper.
  int const missingInt = object["missing"];
  EXPECT_EQ(-1, missingInt);
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework Object <NPObject "));
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework getProperty failed for <NPObject "));
  bool const missingBool = object["missing"];
  double const missingDouble = object["missing"];
  CKXString const missingText = object["missing"];
  CObjectWrapper const missingObject = object["missing"];
  EXPECT_FALSE(missingBool);
  EXPECT_EQ(0.0, missingDouble);
  EXPECT_TRUE(missingText.isEmpty());
  EXPECT_TRUE(missingObject.isNull());
}

TEST_F(JavaScriptCallTest, MembersAreSetReadAndCalled) {
  CJSObject* host = mBrowser.newObject();
  CObjectWrapper const object = wrap(host);
  // Assigning to an indexed member writes through to the page object, with the page type chosen
  // from the C++ type.
  object["count"] = 3;
  object["name"] = CKXString("n");
  object["flag"] = true;
  object["ratio"] = 0.5;
  // An empty wrapper is stored as a null value, so the member exists on the page object.
  object["none"] = CObjectWrapper();
  TKXVector<CKXString> names;
  names.push_back(CKXString("a"));
  object["names"] = names;
  EXPECT_EQ(3, host->get("count").toInt());
  EXPECT_EQ("n", host->get("name").toString());
  EXPECT_TRUE(host->get("flag").toBool());
  EXPECT_EQ(0.5, host->get("ratio").toDouble());
  EXPECT_TRUE(host->get("none").isNull());
  // The vector has become an array object on the page, so its size is read through the ordinary
  // "length" property.
  CObjectWrapper const array = object["names"];
  int length = 0;
  EXPECT_TRUE(array.getProperty("length", length));
  EXPECT_EQ(1, length);

  CJSFunction* method = mBrowser.newFunction();
  host->set("run", CVariant(static_cast<NPObject*>(method)));
  EXPECT_TRUE(object["run"](CKXString("x")).discardResult());
  ASSERT_EQ(1u, method->callCount());
  // A member call passes the object that owns the member as "this".
  EXPECT_EQ(static_cast<NPObject*>(host), method->calls()[0].thisObject);
  // The member holds the number 3, which cannot be called; the attempt fails and leaves one trace
  // line.
  EXPECT_FALSE(object["count"]().discardResult());
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework Object 0x"));
}

TEST_F(JavaScriptCallTest, SilentCallsTraceOnlyTheirFailure) {
  CJSFunction* function = mBrowser.newFunction();
  CObjectWrapper const callback = wrap(function);
  mTrace.clear();
  EXPECT_TRUE(callback.invokeSilently(CKXString("x")).discardResult());
  EXPECT_EQ(0u, linesStartingWith("Vor_FK_Framework Call function"));
  function->setFails(true);
  // The call line that a silent call holds back is written once the call has failed, together with
  // its arguments as JSON text.
  EXPECT_FALSE(callback.invokeSilently(CKXString("x")).discardResult());
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework Call function <NPObject "));
  EXPECT_EQ(1u, mTrace.count("Vor_FK_Framework invoke() failed"));
  bool jsonText = false;
  // The function's address comes before the arguments in that line, so the text is searched for
  // instead of compared whole.
  for (std::string const& text : mTrace.texts()) {
    jsonText = jsonText || text.find("(\"x\") has failed") != std::string::npos;
  }
  EXPECT_TRUE(jsonText);
}

TEST_F(JavaScriptCallTest, MultiInvokerGoesOnAfterAFailingCallback) {
  CJSFunction* first = mBrowser.newFunction();
  CJSFunction* second = mBrowser.newFunction();
  CJSFunction* third = mBrowser.newFunction();
  // The failing callback sits in the middle, so the third one shows that the loop carries on and
  // the first that it had begun.
  second->setFails(true);
  CMultiInvoker invoker;
  invoker.addCallback(wrap(first));
  invoker.addCallback(wrap(second));
  invoker.addCallback(wrap(third));
  invoker(CObjectWrapper());
  EXPECT_EQ(1u, first->callCount());
  EXPECT_EQ(1u, second->callCount());
  ASSERT_EQ(1u, third->callCount());
  // The empty wrapper given to the invoker reaches the page function as null.
  EXPECT_TRUE(third->calls()[0].args[0].isNull());
}

TEST_F(JavaScriptCallTest, InvokeResultCopiesAreDeep) {
  CJSFunction* function = mBrowser.newFunction();
  CJSObject* returned = mBrowser.newObject();
  function->setResult(CVariant(static_cast<NPObject*>(returned)));
  // Taken after setResult, so the reference kept in the function's stored result is part of the
  // baseline.
  uint32_t const base = returned->referenceCount;
  {
    // The function's wrapper is a temporary and is gone after this statement; the result keeps the
    // returned object alive by itself.
    CInvokeResult result = wrap(function)();
    EXPECT_EQ(base + 1, returned->referenceCount);
    CInvokeResult copy(result);
    EXPECT_EQ(base + 2, returned->referenceCount);
    copy = copy;
    EXPECT_EQ(base + 2, returned->referenceCount);
    // A default-constructed result counts as a failed call, and assigning it releases the
    // reference the copy held.
    copy = CInvokeResult();
    EXPECT_FALSE(copy.discardResult());
    EXPECT_EQ(base + 1, returned->referenceCount);
    CObjectWrapper stored;
    EXPECT_TRUE(result.storeResult(stored));
    EXPECT_EQ(static_cast<NPObject*>(returned), stored.getNPObject());
  }
  EXPECT_EQ(base, returned->referenceCount);
}

TEST_F(JavaScriptCallTest, OwnObjectsAreReadWithoutTheBrowser) {
  plugin().setProperty("level", 4);
  CObjectWrapper const self = wrap(pluginObject());
  // The browser's call count must be the same after the read, which shows that the plugin's own
  // object is answered directly.
  int const before = mBrowser.callCount("NPN_GetProperty");
  int level = 0;
  EXPECT_TRUE(self.getProperty("level", level));
  EXPECT_EQ(4, level);
  EXPECT_EQ(before, mBrowser.callCount("NPN_GetProperty"));
  // The stored copy of "" has no characters; it still reads back as the empty string.
  plugin().setProperty("name", CKXString(""));
  // Starts with other text so that a read which left its target alone would be noticed.
  CKXString name("stale");
  EXPECT_TRUE(self.getProperty("name", name));
  EXPECT_TRUE(name.isEmpty());
  // Setting a member of the plugin's own object stores and notifies like setProperty.
  self["level"] = 5;
  EXPECT_EQ(5, property("level").toInt());
}

}  // namespace
