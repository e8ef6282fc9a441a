// Page script run from a bus handler, a mapped attribute's write or a mapping under way may
// remove the plugin's element: nothing freed is touched and no page function is called for
// the gone instance.
#include <functional>

#include "common/XPB/invokers/tests/RoadFixture.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/host/CJSFunction.h"
#include "testing/host/CJSObject.h"

namespace {

// A page object whose property setter runs `script` once and then fails.
class CScriptedSetter : public TestHost::CJSObject {
 public:
  explicit CScriptedSetter(TestHost::CTestBrowser& browser) : CJSObject(browser) {}
  bool setProperty(NPIdentifier name, NPVariant const* value) override {
    if (!mScript) return CJSObject::setProperty(name, value);
    std::function<void()> const script = mScript;
    mScript = nullptr;
    script();
    return false;
  }
  std::function<void()> mScript;
};

class PageFreesPluginTest : public RoadFixture {
 protected:
  void SetUp() override { start(); }
  // A page object of the test, with a setter script.
  CScriptedSetter* scriptedObject() {
    CScriptedSetter* object = new CScriptedSetter(mBrowser);
    mHeld = TestHost::CVariant(static_cast<NPObject*>(object));
    mBrowser.releaseObject(object);
    return object;
  }
  void TearDown() override {
    mHeld = TestHost::CVariant();
    RoadFixture::TearDown();
  }
  static CXPBOStream modePayload(P::EMode mode) {
    CXPBOStream out;
    out.write(static_cast<unsigned int>(mode));
    return out;
  }

  TestHost::CVariant mHeld;
};

TEST_F(PageFreesPluginTest, MappedSetterRemovingTheElementOnAnUpdate) {
  bringUp();
  mService.clearAttribute(P::ATTRIBUTE_MODE);
  CScriptedSetter* object = scriptedObject();
  mPlugin->mapMode(CObjectWrapper(instance(), object));
  object->mScript = [this] { removeEmbed(); };
  mService.setAttribute(P::ATTRIBUTE_MODE, modePayload(P::MODE_ON));
  ASSERT_TRUE(pumpUntil([&] { return !object->mScript; }));
  EXPECT_FALSE(mInstance->isAlive());
  EXPECT_FALSE(mTrace.containsText(
      "Vor_FK_XPB New value of XPB attribute could not be converted to JS type. Invalid value "
      "will be set"));
}

TEST_F(PageFreesPluginTest, MappedSetterRemovingTheElementWhileTheMappingIsMade) {
  CScriptedSetter* object = scriptedObject();
  object->mScript = [this] { removeEmbed(); };
  CPInvokerTestPlugin* plugin = mPlugin;
  plugin->mapMode(CObjectWrapper(instance(), object));  // the first write runs the setter
  EXPECT_FALSE(object->mScript);
  EXPECT_FALSE(mInstance->isAlive());
}

// A handler delivers to two registrations of the page; the first removes the element.
TEST_F(PageFreesPluginTest, EventCallbackRemovingTheElementDuringADelivery) {
  bringUp();
  mPlugin->listenToNews();
  ASSERT_TRUE(mService.waitForSubscription(P::INFORMATION_NEWS, 5000));
  TestHost::CJSFunction* first = mBrowser.newFunction();
  TestHost::CJSFunction* second = mBrowser.newFunction();
  first->setHandler([this](NPObject*, std::vector<TestHost::CVariant> const&, TestHost::CVariant&) {
    removeEmbed();
    return true;
  });
  for (TestHost::CJSFunction* callback : {first, second}) {
    ASSERT_TRUE(mBrowser.call(mPage.toObject(), "addNotificationOnEvent",
                              {TestHost::CVariant("news"), TestHost::CVariant(callback)}, nullptr));
  }
  CXPBOStream news;
  news.write(CKXString("hello"));
  ASSERT_EQ(1, mService.inform(P::INFORMATION_NEWS, news));
  ASSERT_TRUE(pumpUntil([&] { return first->callCount() == 1; }));
  mBrowser.pump();
  EXPECT_FALSE(mInstance->isAlive());
  EXPECT_EQ(0u, second->callCount());
  EXPECT_EQ(0u,
            mTrace.count("Vor_FK_Framework invokeDefault is called after plugin instance has been "
                         "destroyed"));
}

}  // namespace
