// The web-app management plugin of libfennick.so, loaded through the test browser's loader,
// against the simulated app installation, download manager, vehicle-data and presentation
// control services on the process's one bus.
#include "testing/plugin/CPluginTestFixture.h"

namespace {

using testhost::CVariant;

char const kMimeType[] = "application/x-trv-bamplugin";

class BAMPluginTest : public CPluginTestFixture {};

TEST_F(BAMPluginTest, ShipsWithItsVersionAndReadyFalse) {
  start();
  CVariant plugin = embed(kMimeType);
  ASSERT_TRUE(plugin.isObject());
  EXPECT_EQ(CVariant("2.4"), property(plugin, "version"));
  EXPECT_EQ(CVariant(false), property(plugin, "Ready"));
}

}  // namespace
