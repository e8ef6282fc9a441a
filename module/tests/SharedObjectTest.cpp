/*
 * Loads the built plugin module into a test browser and drives it through its life: initialise,
 * read the MIME description, create instances, shut down. The fixture loads a module for each
 * test, and the test itself calls initialize and shutdown, since the description is null before
 * the one and after the other. Expectations cover the text of that description, the instances made
 * from its types and what the browser has recorded about memory, leaks and violations once the
 * module has shut down.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/kx/testing/CKXVirtualTime.h"
#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"

namespace {

// The built plugin module, loaded as the browser loads it.
class SharedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module = TestHost::CPluginModule::load(browser, FENNICK_MODULE_PATH, &error);
    // A fatal failure in SetUp keeps the test body from running, so the tests use the module
    // without a null check.
    ASSERT_NE(nullptr, module) << error;
  }

  // Declared before the module, which is loaded with it: members are destroyed in reverse order,
  // so the browser outlives the module.
  TestHost::CTestBrowser browser;
  std::unique_ptr<TestHost::CPluginModule> module;
};

TEST_F(SharedObjectTest, InitialisesDescribesAndShutsDownWithTheLedgerBalanced) {
  EXPECT_EQ(nullptr, module->mimeDescription());
  // The capture has to exist before initialize, whose trace line is counted below.
  CKXTraceCapture capture;
  ASSERT_EQ(NPERR_NO_ERROR, module->initialize());
  // The bus connection holds every client of the registry.
  EXPECT_EQ(1u, capture.count("Vor_FK_XPB Created 19 XPB clients"));
  EXPECT_EQ(24, module->pluginFuncs().version);
  // The library's own plugins register their types.
  char const* description = module->mimeDescription();
  ASSERT_NE(nullptr, description);
  EXPECT_NE(nullptr, strstr(description, "application/x-trv-filesystemplugin::")) << description;
  char const* name = nullptr;
  EXPECT_EQ(NPERR_NO_ERROR, module->getValue(NPPVpluginNameString, &name));
  EXPECT_STREQ("Browser plugin", name);
  // An unregistered type still yields an instance object, and the refusal is read from its
  // newResult.
  EXPECT_EQ(NPERR_INVALID_PARAM,
            module->newInstance("application/x-fennick-test-plain")->newResult());
  EXPECT_EQ(NPERR_NO_ERROR, module->shutdown());
  EXPECT_EQ(nullptr, module->mimeDescription());
  // Checked only after shutdown, when the module must have given back every block it took from the
  // browser.
  EXPECT_EQ(0u, browser.memory().liveBlockCount());
  EXPECT_TRUE(browser.leaks().empty());
  EXPECT_TRUE(browser.violations().empty());
}

TEST_F(SharedObjectTest, BrowserIntegrationPluginsAreListedAndShowTheirVersions) {
  // Without a plugin controller the registrations wait in vain: in no time.
  CKXVirtualTime time;
  browser.setAsyncPolicy(TestHost::CTestBrowser::EAsyncPolicy::Run);
  ASSERT_EQ(NPERR_NO_ERROR, module->initialize());
  struct {
    char const* mimeType;
    char const* version;
  } const plugins[] = {
      {"application/x-trv-rotexcontrol", "1.1"},
      {"application/x-trv-hmiplugin", "2.3"},
      {"application/x-trv-instantsearchplugin", "1.1"},
      {"application/x-trv-socialmediaplugin", "1.1"},
      {"application/x-trv-tavikplugin", "1.0"},
  };
  std::string const description = module->mimeDescription();
  for (auto const& plugin : plugins) {
    SCOPED_TRACE(plugin.mimeType);
    // The "::" ends the type, so a longer type with the same beginning cannot match.
    EXPECT_NE(std::string::npos, description.find(std::string(plugin.mimeType) + "::"));
    TestHost::CTestInstance* instance = module->newInstance(plugin.mimeType);
    ASSERT_EQ(NPERR_NO_ERROR, instance->newResult());
    TestHost::CVariant object = instance->scriptableObject();
    ASSERT_TRUE(object.isObject());
    TestHost::CVariant version;
    EXPECT_TRUE(browser.getProperty(object.toObject(), "version", &version));
    EXPECT_EQ(TestHost::CVariant(plugin.version), version);
    // Lets go of the scriptable object before destroy, so that the test holds nothing of an
    // instance that is gone.
    object = TestHost::CVariant();
    EXPECT_EQ(NPERR_NO_ERROR, instance->destroy());
  }
  browser.pump();
  EXPECT_EQ(NPERR_NO_ERROR, module->shutdown());
}

TEST_F(SharedObjectTest, CanBeInitialisedAgainAfterShutdown) {
  ASSERT_EQ(NPERR_NO_ERROR, module->initialize());
  // Copied into a string, because the text is compared after a shutdown has come between.
  std::string const first = module->mimeDescription();
  ASSERT_EQ(NPERR_NO_ERROR, module->shutdown());
  ASSERT_EQ(NPERR_NO_ERROR, module->initialize());
  EXPECT_EQ(first, module->mimeDescription());
  EXPECT_EQ(NPERR_NO_ERROR, module->shutdown());
}

// The media plugins' entries, in the description's descending byte order among the others.
TEST_F(SharedObjectTest, ListsTheMediaPluginsInDescendingByteOrder) {
  ASSERT_EQ(NPERR_NO_ERROR, module->initialize());
  std::string const description = module->mimeDescription();
  // One more than the offset of the last entry found, with 0 for none yet. A first entry at offset
  // 0 passes as 0 < 1, and a next one at 40 as 1 < 41.
  size_t previous = 0;
  for (char const* type :
       {"application/x-trv-uloradioplugin", "application/x-trv-ttsplugin",
        "application/x-trv-speechcontrol", "application/x-trv-audioroutingplugin",
        "application/x-trv-audioplugin"}) {
    size_t const at = description.find(std::string(type) + "::");
    ASSERT_NE(std::string::npos, at) << type << " in " << description;
    EXPECT_LT(previous, at + 1) << type;
    previous = at + 1;
  }
  EXPECT_EQ(NPERR_NO_ERROR, module->shutdown());
}

}  // namespace
