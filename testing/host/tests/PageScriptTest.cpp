/*
 * Drives the page's objects (window, plain objects, arrays, functions and JSON) through the
 * browser's function table and checks results, ownership and failures. Each test gets a fresh
 * browser and plugin instance from the fixture. callWindow() and stringify() wrap the raw calls:
 * arguments go in as NPVariants, and a successful result goes to CVariant::adopt(), which takes
 * over what the caller owns. Tests that use the table directly adopt such results themselves,
 * before the same NPVariant is filled again.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "testing/host/CJSArray.h"
#include "testing/host/CJSFunction.h"
#include "testing/host/CJSWindow.h"
#include "testing/host/CTestBrowser.h"

namespace TestHost {
namespace {

// Calls the page's objects through the table, as the plugin does.
class PageScript : public ::testing::Test {
 protected:
  NPIdentifier id(char const* name) { return funcs->getstringidentifier(name); }
  NPObject* window() { return &browser.window(); }

  // window.<name>() as the plugin calls it; the result is the caller's.
  CVariant callWindow(char const* name, std::vector<CVariant> const& args = {}) {
    std::vector<NPVariant> list;
    for (CVariant const& arg : args) list.push_back(arg.npVariant());
    NPVariant result;
    // A failed invoke leaves nothing to adopt. It comes back as undefined, so a caller can't tell
    // it from a call that returned undefined.
    if (!funcs->invoke(npp, window(), id(name), list.data(), uint32_t(list.size()), &result)) {
      return CVariant();
    }
    return CVariant::adopt(result);
  }

  std::string stringify(CVariant const& value) {
    NPVariant json;
    NPVariant arg = value.npVariant();
    if (!funcs->getproperty(npp, window(), id("JSON"), &json)) return "<no JSON>";
    CVariant jsonObject = CVariant::adopt(json);
    // getproperty succeeds with undefined for an absent member, so a removed JSON object is caught
    // here and not by the check above.
    if (!jsonObject.isObject()) return "<" + ::testing::PrintToString(jsonObject) + ">";
    NPVariant text;
    if (!funcs->invoke(npp, jsonObject.toObject(), id("stringify"), &arg, 1, &text)) {
      return "<failed>";
    }
    CVariant result = CVariant::adopt(text);
    // A result that is no string is put in angle brackets, which keeps undefined apart from real
    // JSON text.
    return result.isString() ? result.toString() : "<" + ::testing::PrintToString(result) + ">";
  }

  // Must stay the first member: the initialisers of funcs and npp below call into it.
  CTestBrowser browser;
  NPNetscapeFuncs* funcs = browser.functionTable();
  NPP npp = browser.newInstance();
};

TEST_F(PageScript, ObjectMakesAPlainObjectOwnedByTheCaller) {
  CVariant object = callWindow("Object");
  ASSERT_TRUE(object.isObject());
  EXPECT_EQ(object.toObject()->referenceCount, 1u);

  CVariant const text("text");
  NPVariant value = text.npVariant();
  ASSERT_TRUE(funcs->setproperty(npp, object.toObject(), id("name"), &value));
  EXPECT_TRUE(funcs->hasproperty(npp, object.toObject(), id("name")));
  EXPECT_FALSE(funcs->hasmethod(npp, object.toObject(), id("name")));
  NPVariant read;
  ASSERT_TRUE(funcs->getproperty(npp, object.toObject(), id("name"), &read));
  // Counted before adopt() takes the text over; the temporary on the next line frees it.
  EXPECT_EQ(browser.memory().liveBlockCount(), 1u) << "the text read is the caller's";
  EXPECT_EQ(CVariant::adopt(read), CVariant("text"));

  // A missing property is a successful read of undefined, not a failed call.
  ASSERT_TRUE(funcs->getproperty(npp, object.toObject(), id("missing"), &read));
  EXPECT_TRUE(NPVARIANT_IS_VOID(read));
}

TEST_F(PageScript, ArraysCountTheirElementsAndPush) {
  CVariant array = callWindow("Array");
  NPObject* object = array.toObject();
  CVariant const one(1), b("b");
  NPVariant args[2] = {one.npVariant(), b.npVariant()};
  NPVariant length;
  ASSERT_TRUE(funcs->invoke(npp, object, id("push"), args, 2, &length));
  // push returns the new length; an integer owns nothing, so it is read without adopting.
  EXPECT_EQ(NPVARIANT_TO_INT32(length), 2);
  ASSERT_TRUE(funcs->getproperty(npp, object, id("length"), &length));
  EXPECT_EQ(CVariant::adopt(length), CVariant(2));

  NPVariant element;
  ASSERT_TRUE(funcs->getproperty(npp, object, funcs->getintidentifier(1), &element));
  EXPECT_EQ(CVariant::adopt(element), CVariant("b"));
  ASSERT_TRUE(funcs->getproperty(npp, object, id("1"), &element)) << "\"1\" names index 1";
  EXPECT_EQ(CVariant::adopt(element), CVariant("b"));
}

TEST_F(PageScript, StringifyWritesJSON) {
  CJSObject* object = browser.newObject();
  object->set("a", CVariant(1));
  object->set("s", CVariant("q\"\n"));
  object->set("f", CVariant(static_cast<NPObject*>(browser.newFunction())));
  object->set("u", CVariant());
  CJSArray* array = browser.newArray();
  array->push(CVariant(2.5));
  array->push(CVariant::null());
  array->push(CVariant(true));
  object->set("list", CVariant(static_cast<NPObject*>(array)));
  // Set last but written first, because integer keys precede string keys; negative zero is written
  // as 0. The function "f" and the undefined "u" are left out.
  object->set(0, CVariant(-0.0));

  struct SCase {
    CVariant value;
    // 1e300 * 1e300 overflows to infinity, which JSON writes as null. A bare undefined or function
    // gives no text, hence "<undefined>".
    char const* json;
  } const cases[] = {
      {CVariant(object), R"({"0":0,"a":1,"s":"q\"\n","list":[2.5,null,true]})"},
      {CVariant(0.1), "0.1"},
      {CVariant(1e300 * 1e300), "null"},
      {CVariant(), "<undefined>"},
      {CVariant(static_cast<NPObject*>(browser.newFunction())), "<undefined>"},
  };
  for (SCase const& c : cases) EXPECT_EQ(stringify(c.value), c.json) << c.value;
}

TEST_F(PageScript, FunctionsRecordTheirCalls) {
  CJSFunction* callback = browser.newFunction();
  callback->setResult(CVariant(5));
  CJSObject* owner = browser.newObject();
  owner->set("cb", CVariant(static_cast<NPObject*>(callback)));

  CVariant const x("x");
  NPVariant arg = x.npVariant();
  NPVariant result;
  ASSERT_TRUE(funcs->invoke(npp, owner, id("cb"), &arg, 1, &result));
  EXPECT_EQ(CVariant::adopt(result), CVariant(5));
  ASSERT_TRUE(funcs->invokeDefault(npp, callback, nullptr, 0, &result));
  // The result's value doesn't matter here; adopting it into a temporary releases it.
  CVariant::adopt(result);

  ASSERT_EQ(callback->callCount(), 2u);
  EXPECT_EQ(callback->calls()[0].thisObject, static_cast<NPObject*>(owner));
  EXPECT_EQ(callback->calls()[0].args, std::vector<CVariant>{CVariant("x")});
  EXPECT_EQ(callback->calls()[0].thread, std::this_thread::get_id());
  // invokeDefault names no owner, so the window is recorded as this.
  EXPECT_EQ(callback->calls()[1].thisObject, window());

  callback->setFails(true);
  EXPECT_FALSE(funcs->invokeDefault(npp, callback, nullptr, 0, &result));
  // A failing call is still recorded, which takes the count from 2 to 3.
  EXPECT_EQ(callback->callCount(), 3u);
}

TEST_F(PageScript, WindowMembersCanBeRemovedOrMadeToFail) {
  browser.window().objectFunction()->setFails(true);
  EXPECT_TRUE(callWindow("Object").isVoid());
  browser.window().removeMember("Array");
  EXPECT_FALSE(funcs->hasmethod(npp, window(), id("Array")));
  // With the member gone the invoke itself fails, and callWindow() turns that into undefined.
  EXPECT_TRUE(callWindow("Array").isVoid());
  browser.window().removeMember("JSON");
  EXPECT_EQ(stringify(CVariant(1)), "<undefined>") << "window.JSON reads as undefined";
}

}  // namespace
}  // namespace TestHost
