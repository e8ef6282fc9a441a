// Page script that the library calls (JSON.stringify, an argument's getters, Array()) may
// remove the plugin's element, so that the browser frees the instance's objects: the call
// under way must touch nothing freed and call no page function for the gone instance.
#include <functional>

#include "common/Framework/NPEntryPoints.h"
#include "common/Framework/tests/scriptable/ScriptableFixture.h"
#include "platform/kx/KXTrace.h"

namespace {

// An array-like page object of two null elements; reading the last one runs `script` first.
class CScriptedArrayLike : public CJSObject {
 public:
  CScriptedArrayLike(CTestBrowser& browser, std::function<void()> script)
      : CJSObject(browser), mScript(std::move(script)) {
    set("length", CVariant(int32_t(2)));
    set(int32_t(0), CVariant::null());
    set(int32_t(1), CVariant::null());
  }
  bool getProperty(NPIdentifier name, NPVariant* result) override {
    int32_t index = -1;
    if (mScript && indexOf(normalise(name), index) && index == 1) {
      std::function<void()> const script = mScript;
      mScript = nullptr;
      script();
    }
    return CJSObject::getProperty(name, result);
  }

 private:
  std::function<void()> mScript;
};

class PageFreesObjectTest : public ScriptableFixture {
 protected:
  // A page function that removes the plugin's element.
  CJSFunction* remover() {
    CJSFunction* function = mBrowser.newFunction();
    function->setHandler([this](NPObject*, std::vector<CVariant> const&, CVariant&) {
      destroyPage();
      return true;
    });
    return function;
  }
  int addOnUpdate(char const* property, CJSFunction* callback) {
    CVariant handle;
    EXPECT_TRUE(call("addNotificationOnPropertyUpdate",
                     {CVariant(property), CVariant(static_cast<NPObject*>(callback))}, &handle));
    return handle.toInt();
  }
};

TEST_F(PageFreesObjectTest, StringifyRemovingTheElementWhileAPropertyIsSet) {
  plugin().setProperty("x", 1);
  CJSFunction* notified = mBrowser.newFunction();
  addOnUpdate("x", notified);
  notified->clearCalls();
  mBrowser.window().stringifyFunction()->setHandler(
      [this](NPObject*, std::vector<CVariant> const&, CVariant& result) {
        destroyPage();
        result = CVariant("1");
        return true;
      });
  plugin().setProperty("x", 2);  // the old value's text removes the element
  EXPECT_FALSE(mPluginAlive);
  EXPECT_EQ(0u, notified->callCount());
}

TEST_F(PageFreesObjectTest, StringifyRemovingTheElementForTheNewValuesText) {
  CJSFunction* notified = mBrowser.newFunction();
  addOnUpdate("y", notified);
  mBrowser.window().stringifyFunction()->setHandler(
      [this](NPObject*, std::vector<CVariant> const&, CVariant& result) {
        destroyPage();
        result = CVariant("1");
        return true;
      });
  plugin().setProperty("y", 2);
  EXPECT_FALSE(mPluginAlive);
  EXPECT_EQ(0u, notified->callCount());
}

// With no sink, lines go to standard error at the default level (warnings and errors):
// neither a property change nor the notification it fires runs page script for its texts.
TEST_F(PageFreesObjectTest, DefaultTraceLevelRunsNoPageScriptForTexts) {
  KXTrace::ISink* const capture = KXTrace::setSink(nullptr);
  if (KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
    KXTrace::setSink(capture);
    GTEST_SKIP() << "KX_TRACE_LEVEL asks for messages";
  }
  mBrowser.window().stringifyFunction()->clearCalls();
  CJSFunction* notified = mBrowser.newFunction();
  addOnUpdate("z", notified);
  plugin().setProperty("z", 1);
  plugin().setProperty("z", 2);
  CJSFunction* callback = mBrowser.newFunction();
  CObjectWrapper(instance(), callback)(CKXString("text")).discardResult();
  KXTrace::setSink(capture);
  EXPECT_EQ(2u, notified->callCount());
  EXPECT_EQ(1u, callback->callCount());
  EXPECT_EQ(0u, mBrowser.window().stringifyFunction()->callCount());
}

TEST_F(PageFreesObjectTest, GetterRemovingTheElementDuringArgumentConversion) {
  CScriptedArrayLike* list = new CScriptedArrayLike(mBrowser, [this] { destroyPage(); });
  CVariant const argument(static_cast<NPObject*>(list));
  mBrowser.releaseObject(list);
  NPObject* object = pluginObject();
  NPVariant arg = argument.npVariant();
  NPVariant result;
  VOID_TO_NPVARIANT(result);
  // The method must not run: its instance is gone when the conversion returns.
  EXPECT_FALSE(
      object->_class->invoke(object, mBrowser.stringIdentifier("takeObjects"), &arg, 1, &result));
  EXPECT_FALSE(mPluginAlive);
}

TEST_F(PageFreesObjectTest, ArrayRemovingTheElementWhileAnEmptyListIsPublished) {
  CJSFunction* notified = mBrowser.newFunction();
  addOnUpdate("list", notified);
  mBrowser.window().arrayFunction()->setHandler(
      [this](NPObject*, std::vector<CVariant> const&, CVariant& result) {
        destroyPage();
        result = CVariant(static_cast<NPObject*>(mBrowser.newArray()));
        return true;
      });
  plugin().setProperty("list", TKXVector<CObjectWrapper>());
  EXPECT_FALSE(mPluginAlive);
  EXPECT_EQ(0u, notified->callCount());
}

TEST_F(PageFreesObjectTest, NotificationRemovingTheElementStopsTheFiring) {
  CJSFunction* later = mBrowser.newFunction();
  addOnUpdate("w", remover());
  addOnUpdate("w", later);
  plugin().mHook = [](CPTestScriptablePlugin& self) { self.setProperty("w", 3); };
  EXPECT_TRUE(call("runHook"));
  EXPECT_FALSE(mPluginAlive);
  EXPECT_EQ(0u, later->callCount());
  EXPECT_EQ(0u,
            mTrace.count("Vor_FK_Framework invokeDefault is called after plugin instance has been "
                         "destroyed"));
}

// NP_Shutdown while an instance lives and the page holds the plugin object: the instance is
// destroyed at once, and the plugin lives on until the page lets the object go.
TEST_F(PageFreesObjectTest, ShutDownWithALiveInstanceAndAPageHeldObject) {
  plugin().setProperty("x", 1);
  CJSFunction* notified = mBrowser.newFunction();
  addOnUpdate("x", notified);
  EXPECT_EQ(NPERR_NO_ERROR, NP_Shutdown());
  EXPECT_EQ(nullptr, mInstance->npp()->pdata);
  ASSERT_TRUE(mPluginAlive);
  EXPECT_EQ(1, property("x").toInt());
  destroyPage();  // NPP_Destroy finds no instance; the last release ends the plugin
  EXPECT_FALSE(mPluginAlive);
}

}  // namespace
