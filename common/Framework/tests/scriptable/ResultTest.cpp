/*
 * Follows what a plugin method returns on its way into the page's variant: its type, its
 * references, its string memory and the failures in between. Tests usually set a field on the
 * plugin, call the method that returns it and inspect the variant. Some use the class's invoke
 * entry directly, because they need the raw NPVariant or a null result pointer. Where an
 * allocation is made to fail, the failure is switched off right after the call so that later steps
 * get memory normally.
 */
#include "common/Framework/tests/scriptable/ScriptableFixture.h"

namespace {

using ResultTest = ScriptableFixture;

TEST_F(ResultTest, EachResultTypeReachesThePage) {
  plugin().mText = "abc";
  plugin().mFlag = true;
  plugin().mNumber = -4;
  CVariant text, flag, number, nothing, object;
  ASSERT_TRUE(call("getText", {}, &text));
  ASSERT_TRUE(call("getFlag", {}, &flag));
  ASSERT_TRUE(call("getNumber", {}, &number));
  ASSERT_TRUE(call("doNothing", {}, &nothing));
  ASSERT_TRUE(call("getObject", {}, &object));
  EXPECT_TRUE(text.isString());
  EXPECT_EQ("abc", text.toString());
  EXPECT_TRUE(flag.isBool());
  EXPECT_TRUE(flag.toBool());
  EXPECT_TRUE(number.isInt());
  EXPECT_EQ(-4, number.toInt());
  EXPECT_TRUE(nothing.isVoid());
  // A void result alone would not prove that doNothing ran, so the counter is checked too.
  EXPECT_EQ(1, plugin().mCalls);
  // mObject was never set here, and an empty wrapper reaches the page as null, not as void.
  EXPECT_TRUE(object.isNull());
}

TEST_F(ResultTest, ObjectResultCarriesExactlyOneNewReference) {
  CJSObject* object = mBrowser.newObject();
  plugin().mObject = CObjectWrapper(instance(), object);
  // Read after the plugin's wrapper has taken its reference, so the baseline already includes it
  // and the difference is due to the result alone.
  uint32_t const before = object->referenceCount;
  {
    CVariant result;
    ASSERT_TRUE(call("getObject", {}, &result));
    ASSERT_TRUE(result.isObject());
    EXPECT_EQ(static_cast<NPObject*>(object), result.toObject());
    // The result's reference, now held by the page's variant.
    EXPECT_EQ(before + 1, object->referenceCount);
  }
  EXPECT_EQ(before, object->referenceCount);
}

TEST_F(ResultTest, StringResultIsAllocatedAtItsExactLength) {
  plugin().mText = CKXString();
  // The length is passed explicitly because a plain C string would end at the NUL. All 3 bytes
  // count towards the result's length, although the text after the NUL is not copied.
  plugin().mText.charConstruct("a\0b", 3, 0);
  NPVariant raw;
  VOID_TO_NPVARIANT(raw);
  NPIdentifier const name = mBrowser.stringIdentifier("getText");
  ASSERT_TRUE(pluginObject()->_class->invoke(pluginObject(), name, nullptr, 0, &raw));
  ASSERT_EQ(NPVariantType_String, raw.type);
  ASSERT_EQ(3u, raw.value.stringValue.UTF8Length);
  // Copied as strncpy copies: the NUL ends the text and the rest of the block is zero.
  EXPECT_EQ(0, memcmp("a\0\0", raw.value.stringValue.UTF8Characters, 3));
  // invoke filled a raw variant that frees nothing by itself; its block must be given up here or
  // the browser reports a leak.
  CVariant::adopt(raw);
}

TEST_F(ResultTest, FailedAllocationFailsTheCallAfterTheMethodRan) {
  mBrowser.memory().failNthAllocation(1);
  CVariant result;
  EXPECT_FALSE(call("echo", {CVariant("abc")}, &result));
  mBrowser.memory().failNthAllocation(0);
  // echo had stored its argument before the result string was allocated. A false return therefore
  // does not mean that the method had no effect.
  EXPECT_TRUE(plugin().mText == "abc");
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework invoke: Method call echo(\"abc\") has failed"));
}

// A browser may answer a request for 0 bytes with null: "" is still a good result.
TEST_F(ResultTest, EmptyStringResultSurvivesANullBlock) {
  mBrowser.memory().failNthAllocation(1);
  CVariant result;
  EXPECT_TRUE(call("echo", {CVariant("")}, &result));
  mBrowser.memory().failNthAllocation(0);
  EXPECT_TRUE(result.isString());
  EXPECT_EQ("", result.toString());
}

TEST_F(ResultTest, NullResultPointerIsRefusedBeforeTheCall) {
  CVariant const text("abc");
  NPVariant const argument = text.npVariant();
  NPIdentifier const name = mBrowser.stringIdentifier("echo");
  EXPECT_FALSE(pluginObject()->_class->invoke(pluginObject(), name, &argument, 1, nullptr));
  // Still empty, which shows that echo never ran, unlike the failed allocation above, where the
  // method's effect remains.
  EXPECT_TRUE(plugin().mText.isEmpty());
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_WARNING,
                              "online_Fennick_common_Framework_TMethodWrapper", "invoke",
                              "Vor_FK_Framework Invoke(echo): Invalid result pointer"));
}

}  // namespace
