/*
 * Checks the link between a plugin's C++ type and the NPClass its objects carry. The class pointer
 * serves as the object's identity: it decides whether a cast is allowed and whether an entry point
 * accepts an object. A second, nearly empty plugin type supplies a genuine but different class to
 * test against.
 */
#include "common/Framework/CScriptableObjectClass.h"
#include "common/Framework/TScriptableObject.h"
#include "common/Framework/tests/scriptable/ScriptableFixture.h"

namespace {

// A second plugin class, only to own a second NPClass.
class CPOtherScriptablePlugin : public TScriptableObject<CPOtherScriptablePlugin> {
 public:
  explicit CPOtherScriptablePlugin(CPluginInstanceProxy const& instance)
      : TScriptableObject(instance, *this, "CPOtherScriptablePlugin", false, false) {}
};

using ScriptableClassTest = ScriptableFixture;

TEST_F(ScriptableClassTest, EachPluginClassHasOneRegisteredClass) {
  NPClass* const test = TScriptableObject<CPTestScriptablePlugin>::getNPClass();
  NPClass* const other = TScriptableObject<CPOtherScriptablePlugin>::getNPClass();
  // Asking twice must give the same pointer, since objects are recognised by comparing it.
  EXPECT_EQ(test, TScriptableObject<CPTestScriptablePlugin>::getNPClass());
  EXPECT_NE(test, other);
  EXPECT_EQ(test, pluginObject()->_class);
  EXPECT_EQ(3u, test->structVersion);
  EXPECT_TRUE(CScriptableObjectClass::isScriptableClassRegistered(test));
  EXPECT_TRUE(CScriptableObjectClass::isScriptableClassRegistered(other));
  EXPECT_FALSE(CScriptableObjectClass::isScriptableClassRegistered(nullptr));
  EXPECT_FALSE(CScriptableObjectClass::isScriptableClassRegistered(CJSObject::hostClass()));
  // An object of the browser's own class gives null instead of being cast to a plugin type it does
  // not have.
  EXPECT_EQ(nullptr,
            CScriptableObjectBase::dynamicCast(static_cast<NPObject*>(mBrowser.newObject())));
}

TEST_F(ScriptableClassTest, ObjectOfAnotherClassIsRefusedByTheEntryPoints) {
  NPClass* const other = TScriptableObject<CPOtherScriptablePlugin>::getNPClass();
  NPIdentifier const name = mBrowser.stringIdentifier("getNumber");
  NPVariant result;
  // The object is a live plugin object, but of the other type, so being registered is not enough:
  // the class must match the entry point's own. result stays unset because a refused call's result
  // is not read.
  EXPECT_FALSE(other->invoke(pluginObject(), name, nullptr, 0, &result));
  EXPECT_FALSE(other->hasMethod(nullptr, name));
  // A wrong class and a null object leave different trace lines, one for each of the two calls.
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework getScriptableObject: NPObject 0x"));
  EXPECT_EQ(1u,
            linesStartingWith("Vor_FK_Framework getScriptableObject: NPObject is null for class "));
  EXPECT_TRUE(mPluginAlive);
}

TEST_F(ScriptableClassTest, CreatedObjectIsHeldByTheWrapperAlone) {
  CObjectWrapper created = TScriptableObject<CPTestScriptablePlugin>::createObject(instance());
  ASSERT_FALSE(created.isNull());
  // A count of 1 means the wrapper took over the creation reference without adding another; with
  // 2, the object would outlive the wrapper.
  EXPECT_EQ(1u, created.getNPObject()->referenceCount);
  EXPECT_EQ(TScriptableObject<CPTestScriptablePlugin>::getNPClass(), created.getNPObject()->_class);
}

}  // namespace
