#include <gtest/gtest.h>

#include <cstring>

#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"

namespace testhost {
namespace {

class PluginModule : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module = CPluginModule::load(browser, FIXTURE_PLUGIN_PATH, &error);
    ASSERT_NE(module, nullptr) << error;
  }
  CTestBrowser browser;
  std::unique_ptr<CPluginModule> module;
};

TEST_F(PluginModule, DrivesALoadedLibraryThroughItsExports) {
  ASSERT_EQ(module->initialize(), NPERR_NO_ERROR);
  EXPECT_EQ(module->pluginFuncs().version, 24);
  EXPECT_STREQ(module->mimeDescription(), "application/x-fixture::Fixture plugin");

  browser.setDefaultView(42, 0);
  CTestInstance* instance = module->newInstance("application/x-fixture", {{"a", "1"}});
  ASSERT_EQ(instance->newResult(), NPERR_NO_ERROR);
  {
    CVariant object = instance->scriptableObject();
    ASSERT_TRUE(object.isObject());
    CVariant result;
    ASSERT_TRUE(browser.call(object.toObject(), "windowId", {}, &result));
    EXPECT_EQ(result, CVariant(42)) << "the library reached NPN_GetView_private";
    ASSERT_TRUE(browser.call(object.toObject(), "echo", {CVariant("abc")}, &result));
    EXPECT_EQ(result, CVariant("abc"));
    EXPECT_FALSE(browser.call(object.toObject(), "missing"));
    EXPECT_EQ(browser.lastException(), "TypeError: missing is not a function");
  }
  EXPECT_EQ(instance->destroy(), NPERR_NO_ERROR);
  EXPECT_FALSE(browser.isAlive(instance->npp()));
  EXPECT_EQ(module->shutdown(), NPERR_NO_ERROR);
  EXPECT_TRUE(browser.leaks().empty());
}

TEST_F(PluginModule, FailedNewLeavesADeadInstance) {
  ASSERT_EQ(module->initialize(), NPERR_NO_ERROR);
  CTestInstance* instance = module->newInstance("application/x-other");
  EXPECT_EQ(instance->newResult(), NPERR_INVALID_PARAM);
  EXPECT_FALSE(instance->isAlive());
  EXPECT_FALSE(browser.isAlive(instance->npp()));
}

TEST_F(PluginModule, ShortTablesAreRefused) {
  browser.setTableSize(NP_BROWSER_FUNCS_REQUIRED_SIZE - 1);
  EXPECT_EQ(module->initialize(), NPERR_INVALID_FUNCTABLE_ERROR);
}

TEST(PluginModuleLoad, ReportsAMissingLibrary) {
  CTestBrowser browser;
  std::string error;
  EXPECT_EQ(CPluginModule::load(browser, "/nonexistent/libplugin.so", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/libplugin.so"), std::string::npos);
}

}  // namespace
}  // namespace testhost
