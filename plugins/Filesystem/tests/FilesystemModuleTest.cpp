// The plugin in the shipped shared object, through the test browser's loader.
#include <string>

#include "common/FixedPaths/FixedPaths.h"
#include "testing/plugin/CPluginTestFixture.h"

namespace {

// Each plugin object trims the sandbox when it goes: only below a test build's prefix.
class FilesystemModuleTest : public CPluginTestFixture {
 protected:
  void SetUp() override {
    if (FixedPaths::PREFIX[0] == '\0') {
      GTEST_SKIP() << "the build places the fixed paths at their release places";
    }
  }
};

TEST_F(FilesystemModuleTest, IsListedAndCreatedByBothSpellings) {
  start();
  std::string const description = mModule->mimeDescription();
  EXPECT_NE(std::string::npos, description.find("application/x-trv-filesystemplugin::"))
      << description;
  for (char const* type :
       {"application/x-trv-Filesystemplugin", "application/x-trv-filesystemplugin"}) {
    CVariant plugin = embed(type);
    ASSERT_TRUE(plugin.isObject()) << type;
    EXPECT_EQ(CVariant("1.2"), property(plugin, "version")) << type;
  }
}

TEST_F(FilesystemModuleTest, RefusesAPathAboveTheRoot) {
  start();
  CVariant plugin = embed("application/x-trv-Filesystemplugin");
  CVariant result = call(plugin, "readFile", {CVariant("/../PluginFS/x")});
  EXPECT_EQ(CVariant(3), member(result, "errorCode"));
  EXPECT_EQ(CVariant(""), member(member(result, "data"), "fileContents"));
}

}  // namespace
