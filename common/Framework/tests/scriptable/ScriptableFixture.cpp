/*
 * Brings up the browser and one plugin instance, then routes page calls to its scriptable object.
 * The object is kept alive by the instance's reference and by mPageObject, and destroyPage gives
 * up both. mPluginObject and mPlugin hold no reference, so they are usable only while one of those
 * two remains.
 */
#include "common/Framework/tests/scriptable/ScriptableFixture.h"

#include "common/Framework/CScriptableObjectBase.h"

void ScriptableFixture::SetUp() {
  start({NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue},
        [](CTestBrowser& browser) { browser.setAsyncPolicy(CTestBrowser::EAsyncPolicy::Drop); });
  // A fatal failure inside start() returns only from start(), so setup has to stop here before
  // mModule is used.
  ASSERT_FALSE(HasFatalFailure());
  mInstance = mModule->newInstance(kTestScriptableMimeType);
  ASSERT_EQ(NPERR_NO_ERROR, mInstance->newResult());
  mPageObject = mInstance->scriptableObject();
  ASSERT_TRUE(mPageObject.isObject());
  mPluginObject = mPageObject.toObject();
  mPlugin = static_cast<CPTestScriptablePlugin*>(CScriptableObjectBase::dynamicCast(mPluginObject));
  ASSERT_NE(nullptr, mPlugin);
  mPluginAlive = true;
  // The flag lives in the fixture, so a test can still read it after the plugin is gone.
  mPlugin->mAliveFlag = &mPluginAlive;
}

void ScriptableFixture::TearDown() {
  // Must come before the base teardown. A test may already have destroyed the page; the isAlive()
  // check makes the second pass do nothing.
  destroyPage();
  CPluginTestFixture::TearDown();
}

void ScriptableFixture::destroyInstance() {
  if (mInstance != nullptr && mInstance->isAlive()) {
    mInstance->destroy();
  }
}

void ScriptableFixture::destroyPage() {
  destroyInstance();
  mPluginObject = nullptr;
  mPageObject = CVariant();
}

bool ScriptableFixture::call(char const* method, std::vector<CVariant> const& args,
                             CVariant* result) {
  return mBrowser.call(mPluginObject, method, args, result);
}

CVariant ScriptableFixture::property(char const* name) {
  CVariant value;
  EXPECT_TRUE(mBrowser.getProperty(mPluginObject, name, &value)) << name;
  return value;
}

size_t ScriptableFixture::linesStartingWith(std::string const& prefix) const {
  size_t count = 0;
  for (std::string const& text : mTrace.texts()) {
    // compare() clamps to the text's length, so a line shorter than the prefix simply does not
    // match.
    if (text.compare(0, prefix.size(), prefix) == 0) {
      ++count;
    }
  }
  return count;
}
