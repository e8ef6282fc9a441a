/*
 * Drives plugin instances through the NPAPI entry points and through CPluginInstanceProxy handles,
 * checking return values, object reference counts and trace lines together. Each test starts with
 * an initialized module, embeds one or more objects by MIME type, and reaches the C++ instance
 * through the NPP's pdata. Browser settings that the instance constructor reads, such as the view
 * or the window object, have to be made before embedding. Trace checks are cumulative until the
 * capture is cleared, so tests clear it where only the next call's lines may count. The later
 * tests destroy the instance while handles to it remain and expect those handles to fall back.
 */
#include <stdio.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstance.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/tests/module/ModuleFixture.h"
#include "common/Framework/tests/module/ModuleTestSupport.h"
#include "testing/host/CJSFunction.h"
#include "testing/host/CJSWindow.h"

namespace {

// Scope under which the instance's own trace lines are expected; lines written by a handle carry
// the proxy scope below instead, which tells the two apart.
char const kInstanceScope[] = "online_Fennick_common_Framework_CPluginInstance";
char const kProxyScope[] = "online_Fennick_common_Framework_CPluginInstanceProxy";

// Formats with %p because expected trace texts contain the NPP's address and are compared as text.
// A 64-bit address written as 0x and 16 digits takes 19 bytes with the terminator, so 32 is
// enough.
std::string pointerText(void const* pointer) {
  char text[32];
  snprintf(text, sizeof(text), "%p", pointer);
  return text;
}

class InstanceTest : public ModuleFixture {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on with an unfilled
  // plugin function table.
  void SetUp() override { ASSERT_EQ(NPERR_NO_ERROR, initialize()); }
  // Uses the four-argument embed, which also records the NPP for destruction in TearDown. A test
  // needs to call destroy itself only when it checks what happens afterwards.
  NPP embedNpp(char const* type) {
    NPP npp = browser.newInstance();
    EXPECT_EQ(NPERR_NO_ERROR, embed(type, npp, {}, {}));
    return npp;
  }
  // Works only between a successful NPP_New, which sets pdata, and the destruction of the NPP. The
  // reference must not be used after destroy(npp).
  static CPluginInstance& instanceOf(NPP npp) { return *static_cast<CPluginInstance*>(npp->pdata); }
};

TEST_F(InstanceTest, ScriptableObjectIsGivenWithANewReferenceEachTime) {
  NPP npp = embedNpp(kPlainType);
  NPObject* first = nullptr;
  ASSERT_EQ(NPERR_NO_ERROR, pluginFuncs.getvalue(npp, NPPVpluginScriptableNPObject, &first));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(testObjectClass(), first->_class);
  EXPECT_EQ(2u, first->referenceCount);  // the instance's and the browser's
  // The second query must hand out the same object and add one more reference, taking the count
  // from 2 to 3; the caller owns one reference for each query.
  NPObject* second = nullptr;
  ASSERT_EQ(NPERR_NO_ERROR, pluginFuncs.getvalue(npp, NPPVpluginScriptableNPObject, &second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(3u, first->referenceCount);
  // Gives back the two references obtained above, which leaves the instance's own. Destroying the
  // instance must then drop that last one.
  browser.releaseObject(first);
  browser.releaseObject(second);
  destroy(npp);
  // Asks the host's registry by address, because the object may no longer be dereferenced at this
  // point.
  EXPECT_NE(TestHost::CObjectRegistry::EState::Live, browser.objects().state(first));
}

// Covers the string variables, a variable that is refused, and a null result pointer.
TEST_F(InstanceTest, GetValueAnswers) {
  NPP npp = embedNpp(kPlainType);
  struct SCase {
    NPPVariable variable;
    NPError result;
    char const* text;
  };
  for (SCase const& c : {SCase{NPPVpluginNameString, NPERR_NO_ERROR, "Browser plugin"},
                         SCase{NPPVpluginDescriptionString, NPERR_NO_ERROR, "Browser plugin"},
                         SCase{NPPVpluginWindowBool, NPERR_INVALID_PARAM, nullptr}}) {
    // Embedding writes trace lines of its own; without this the check for an empty capture would
    // see them.
    capture.clear();
    // Starts as null so that the refused variable can be checked too: EXPECT_STREQ takes a null
    // expectation as met only by a null pointer.
    char const* text = nullptr;
    EXPECT_EQ(c.result, pluginFuncs.getvalue(npp, c.variable, &text));
    EXPECT_STREQ(c.text, text);
    EXPECT_TRUE(capture.lines().empty());
  }
  // The name string was answered just before, so here the error can only come from the null result
  // pointer.
  EXPECT_EQ(NPERR_INVALID_PARAM, pluginFuncs.getvalue(npp, NPPVpluginNameString, nullptr));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kInstanceScope, "nppGetValue",
                               "Vor_FK_Framework Value result pointer is null"));
}

TEST_F(InstanceTest, MissingScriptableObjectIsGivenAsNull) {
  NPP npp = embedNpp(kNoObjectType);
  // Starts as a valid non-null pointer, so the null seen afterwards must have been written by the
  // call. The query itself still reports success; only the null and the trace line show that there
  // is no object.
  NPObject* object = &browser.window();
  EXPECT_EQ(NPERR_NO_ERROR, pluginFuncs.getvalue(npp, NPPVpluginScriptableNPObject, &object));
  EXPECT_EQ(nullptr, object);
  EXPECT_TRUE(capture.contains(
      KXTrace::LEVEL_ERROR, kInstanceScope, "nppGetValue",
      "Vor_FK_Framework NPP_GetValue(NPPVpluginScriptableNPObject): Scriptable object is null"));
}

TEST_F(InstanceTest, WindowObjectIsHeldForTheInstancesLife) {
  NPObject* window = &browser.window();
  // Taken before embedding, as the baseline for all later counts: +1 while the instance lives, +2
  // while a wrapper exists as well, and back to the baseline after destruction.
  uint32_t const count = window->referenceCount;
  NPP npp = embedNpp(kPlainType);
  EXPECT_EQ(count + 1, window->referenceCount);
  {
    // The wrapper holds a reference of its own. The inner scope ends it before destroy, otherwise
    // the final count would still be one too high.
    CObjectWrapper wrapper = instanceOf(npp).getWindowObject();
    EXPECT_EQ(window, wrapper.getNPObject());
    EXPECT_EQ(count + 2, window->referenceCount);
  }
  destroy(npp);
  EXPECT_EQ(count, window->referenceCount);
}

TEST_F(InstanceTest, ReturnObjectIsMadeByThePagesObjectFunction) {
  CPluginInstance& instance = instanceOf(embedNpp(kPlainType));
  // Read after embedding, so that only calls made by createJSReturnObject itself are counted.
  size_t const calls = browser.window().objectFunction()->callCount();
  CObjectWrapper created = instance.createJSReturnObject();
  EXPECT_FALSE(created.isNull());
  // The result must be a newly made object and not the window on which the function was called.
  EXPECT_NE(&browser.window(), created.getNPObject());
  EXPECT_EQ(calls + 1, browser.window().objectFunction()->callCount());
}

TEST_F(InstanceTest, WithoutWindowObjectThereIsNoReturnObject) {
  // Has to precede embedding, because the instance asks for its window object in its constructor,
  // as the warning's scope below shows.
  browser.setWindowAvailable(false);
  CPluginInstance& instance = instanceOf(embedNpp(kPlainType));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kInstanceScope, "constructor",
                               "Vor_FK_Framework NPN_GetValue failed"));
  EXPECT_TRUE(instance.getWindowObject().isNull());
  // Without a window there is no page function to call, so the result is a null wrapper and an
  // error line; the instance itself is still created and usable.
  EXPECT_TRUE(instance.createJSReturnObject().isNull());
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, kInstanceScope, "createJSReturnObject",
                               "Vor_FK_Framework Return object creation failed"));
}

TEST_F(InstanceTest, WindowIdComesFromTheView) {
  // The first argument is the view handed out, the second the browser's result code, where 0 means
  // success.
  browser.setDefaultView(42, 0);
  NPP npp = embedNpp(kPlainType);
  EXPECT_EQ(42, instanceOf(npp).getWindowID());
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_MESSAGE, kInstanceScope, "constructor",
                               "Vor_FK_Framework WindowId=42 for NPP " + pointerText(npp)));

  // The browser now offers view 43 but reports failure with code 1. The window id must be 0 and
  // not 43, so the value is ignored when the call fails. The first instance stays alive beside
  // this one.
  browser.setDefaultView(43, 1);
  NPP failed = embedNpp(kPlainType);
  EXPECT_EQ(0, instanceOf(failed).getWindowID());
  EXPECT_TRUE(capture.contains(
      KXTrace::LEVEL_WARNING, kInstanceScope, "constructor",
      "Vor_FK_Framework NPN_GetView_private failed for NPP " + pointerText(failed)));
}

TEST_F(InstanceTest, PluginIdWithoutRegistrationIsZeroWithAnErrorEachTime) {
  NPP npp = embedNpp(kPlainType);
  // Contains the NPP's address, so lines about another instance would not be counted.
  std::string const error = "Vor_FK_Framework PluginId requested by plugin instance " +
                            pointerText(npp) + " while registration was not required";
  // Asks through a handle, which passes the call on to the living instance; the count of 2 below
  // shows that the error is repeated for each request and not only for the first.
  CPluginInstanceProxy proxy(*instanceOf(npp).getPlugin(), instanceOf(npp));
  EXPECT_EQ(0u, proxy.getPluginID());
  EXPECT_EQ(0u, proxy.getPluginID());
  EXPECT_EQ(2u, capture.count(error));
}

// For a type that requires registration, the first request makes the attempt and later ones only
// report its failure.
TEST_F(InstanceTest, PluginIdOfAnUnregisteredInstanceIsTriedOnce) {
  CPluginInstance& instance = instanceOf(embedNpp(kRegisteredType));
  char const kNotConnected[] = "Vor_FK_Framework DSCPBrowserPlugin XPB is not connected";
  char const kNotReceived[] = "Vor_FK_Framework PluginId was not received from BPC.";
  EXPECT_EQ(0u, instance.getPluginID());
  EXPECT_TRUE(
      capture.contains(KXTrace::LEVEL_WARNING, kInstanceScope, "getPluginID", kNotConnected));
  EXPECT_EQ(1u, capture.count(kNotReceived));
  // Separates the two requests: after this, the missing connection line shows that no second
  // attempt was made, while the line about the id not received appears again.
  capture.clear();
  EXPECT_EQ(0u, instance.getPluginID());
  EXPECT_EQ(0u, capture.count(kNotConnected));
  EXPECT_EQ(1u, capture.count(kNotReceived));
}

TEST_F(InstanceTest, MissingBrowserEntriesAreReportedByName) {
  // Each entry cleared here has a matching row in the table of cases below; keep the two in step.
  browser.clearEntry(&NPNetscapeFuncs::invoke);
  browser.clearEntry(&NPNetscapeFuncs::createobject);
  browser.clearEntry(&NPNetscapeFuncs::invokeDefault);
  browser.clearEntry(&NPNetscapeFuncs::hasmethod);
  browser.clearEntry(&NPNetscapeFuncs::hasproperty);
  browser.clearEntry(&NPNetscapeFuncs::getproperty);
  browser.clearEntry(&NPNetscapeFuncs::setproperty);
  browser.clearEntry(&NPNetscapeFuncs::pluginthreadasynccall);
  // SetUp has already initialized the module with the full table. It is shut down and initialized
  // again so that it takes over the table with the cleared entries.
  NP_Shutdown();
  ASSERT_EQ(NPERR_NO_ERROR, initialize());
  CPluginInstance& instance = instanceOf(embedNpp(kPlainType));
  // Object, name and value are all usable, so the null browser entry is the only reason left for a
  // call to fall back.
  NPObject* object = &browser.window();
  NPIdentifier name = browser.stringIdentifier("x");
  NPVariant value;
  VOID_TO_NPVARIANT(value);
  // One wrapper method: the method name expected in the trace, the browser function named in the
  // message, and a call that returns true when the method gave its failure value.
  struct SCase {
    char const* method;
    char const* function;
    std::function<bool()> givesFallback;
  };
  SCase const cases[] = {
      {"createObject", "NPN_CreateObject",
       [&] { return !instance.createObject(testObjectClass()); }},
      {"invoke", "NPN_Invoke", [&] { return !instance.invoke(object, name, nullptr, 0, &value); }},
      {"invokeDefault", "NPN_InvokeDefault",
       [&] { return !instance.invokeDefault(object, nullptr, 0, &value); }},
      {"hasMethod", "NPN_HasMethod", [&] { return !instance.hasMethod(object, name); }},
      {"hasProperty", "NPN_HasProperty", [&] { return !instance.hasProperty(object, name); }},
      {"getProperty", "NPN_GetProperty",
       [&] { return !instance.getProperty(object, name, &value); }},
      {"setProperty", "NPN_SetProperty",
       [&] { return !instance.setProperty(object, name, &value); }},
      {"pluginThreadAsyncCall", "NPN_PluginThreadAsyncCall",
       [&] { return !instance.pluginThreadAsyncCall([](void*) {}, nullptr); }},
  };
  for (SCase const& c : cases) {
    // Clears the lines of the case before, so each method has to report its own missing function.
    capture.clear();
    EXPECT_TRUE(c.givesFallback()) << c.function;
    EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, kInstanceScope, c.method,
                                 std::string("Vor_FK_Framework ") + c.function + " is null"))
        << c.function;
  }
}

TEST_F(InstanceTest, HandlesForwardWhileTheInstanceLives) {
  browser.setDefaultView(7, 0);
  NPP npp = embedNpp(kPlainType);
  CPluginInstanceProxy proxy(*instanceOf(npp).getPlugin(), instanceOf(npp));
  EXPECT_TRUE(proxy.isValid());
  EXPECT_EQ(7, proxy.getWindowID());
  EXPECT_EQ(&browser.window(), proxy.getWindowObject().getNPObject());
  EXPECT_TRUE(proxy.hasProperty(&browser.window(), browser.stringIdentifier("Object")));

  // Static, so the address handed to the browser stays valid even if the call were to run after
  // the test body; the reset keeps repeated runs in one process independent.
  static int ran = 0;
  ran = 0;
  // True means that the post was accepted. The function runs when pump works off the browser's
  // queue, and the captureless lambda gets the counter through its data pointer.
  EXPECT_TRUE(proxy.pluginThreadAsyncCall([](void* data) { ++*static_cast<int*>(data); }, &ran));
  browser.pump();
  EXPECT_EQ(1, ran);
}

TEST_F(InstanceTest, EveryStaleHandleOperationReportsAndFallsBack) {
  NPP npp = embedNpp(kPlainType);
  CPluginInstanceProxy proxy(*instanceOf(npp).getPlugin(), instanceOf(npp));
  // From here on npp->pdata must not be used; the handle is the only way left to make the calls.
  destroy(npp);
  EXPECT_FALSE(proxy.isValid());
  // The plugin is not tied to the instance's life, so a stale handle still gives it.
  EXPECT_NE(nullptr, proxy.getPlugin());

  NPObject* object = &browser.window();
  NPIdentifier name = browser.stringIdentifier("x");
  NPVariant value;
  VOID_TO_NPVARIANT(value);
  // The operation name serves both as the expected trace method and as the start of the expected
  // message.
  struct SCase {
    char const* operation;
    std::function<bool()> givesFallback;
  };
  SCase const cases[] = {
      {"invokeDefault", [&] { return !proxy.invokeDefault(object, nullptr, 0, &value); }},
      {"invoke", [&] { return !proxy.invoke(object, name, nullptr, 0, &value); }},
      {"hasMethod", [&] { return !proxy.hasMethod(object, name); }},
      {"setProperty", [&] { return !proxy.setProperty(object, name, &value); }},
      {"getProperty", [&] { return !proxy.getProperty(object, name, &value); }},
      {"hasProperty", [&] { return !proxy.hasProperty(object, name); }},
      {"createObject", [&] { return proxy.createObject(testObjectClass()) == nullptr; }},
      {"createJSReturnObject", [&] { return proxy.createJSReturnObject().isNull(); }},
      {"getPluginID", [&] { return proxy.getPluginID() == 0; }},
      {"getWindowID", [&] { return proxy.getWindowID() == 0; }},
      {"getWindowObject", [&] { return proxy.getWindowObject().isNull(); }},
  };
  // Sum of the host's counts for two functions that a forwarded call would reach. It must be
  // unchanged after the loop, so the fallbacks are given without calling them.
  int const browserCalls = browser.callCount("NPN_Invoke") + browser.callCount("NPN_CreateObject");
  for (SCase const& c : cases) {
    capture.clear();
    EXPECT_TRUE(c.givesFallback()) << c.operation;
    EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, kProxyScope, c.operation,
                                 std::string("Vor_FK_Framework ") + c.operation +
                                     " is called after plugin instance has been destroyed"))
        << c.operation;
    // Exactly one line: the handle reports the stale call and nothing further down adds a second
    // message.
    EXPECT_EQ(1u, capture.lines().size()) << c.operation;
  }
  EXPECT_EQ(browserCalls, browser.callCount("NPN_Invoke") + browser.callCount("NPN_CreateObject"));

  capture.clear();
  // Posting is kept out of the table because it refuses differently: it returns false without a
  // trace line, and the browser's count of posts stays the same.
  size_t const posted = browser.asyncStats().posted;
  EXPECT_FALSE(proxy.pluginThreadAsyncCall([](void*) { FAIL() << "must not run"; }, nullptr));
  EXPECT_EQ(posted, browser.asyncStats().posted);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(InstanceTest, CopiesFollowTheirInstance) {
  NPP npp = embedNpp(kPlainType);
  CPluginInstance& instance = instanceOf(npp);
  // A handle made from the plugin alone has no instance, so it is invalid from the start, and so
  // is a copy of it.
  CPluginInstanceProxy alone(*instance.getPlugin());
  EXPECT_FALSE(alone.isValid());
  CPluginInstanceProxy copyOfAlone(alone);
  EXPECT_FALSE(copyOfAlone.isValid());

  CPluginInstanceProxy first(*instance.getPlugin(), instance);
  // Makes a chain, with the third copied from the second, to show that a copy of a copy is
  // attached to the instance as well.
  CPluginInstanceProxy second(first);
  CPluginInstanceProxy third(second);
  {
    // A handle that goes first leaves the others in place.
    CPluginInstanceProxy shortLived(first);
    EXPECT_TRUE(shortLived.isValid());
  }
  EXPECT_TRUE(first.isValid() && second.isValid() && third.isValid());
  // A single destruction must invalidate all three handles, however they were made.
  destroy(npp);
  EXPECT_FALSE(first.isValid());
  EXPECT_FALSE(second.isValid());
  EXPECT_FALSE(third.isValid());
  // A copy must also report a stale call itself, once, and give the window id 0.
  capture.clear();
  EXPECT_EQ(0, third.getWindowID());
  EXPECT_EQ(1u,
            capture.count(
                "Vor_FK_Framework getWindowID is called after plugin instance has been destroyed"));
  // Copying a stale handle is allowed and yields another stale handle.
  CPluginInstanceProxy late(first);
  EXPECT_FALSE(late.isValid());
}

}  // namespace
