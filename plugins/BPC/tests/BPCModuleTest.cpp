// The plugin as shipped, and the platform it reports.
#include <string>

#include "common/BrowserId/CBrowserId.h"
#include "common/Framework/NPEntryPoints.h"
#include "plugins/BPC/tests/BPCFixture.h"

namespace {

using TestHost::CVariant;

class BPCModuleTest : public BPCFixture {};

TEST_F(BPCModuleTest, TheShippedObjectListsTheTypeAndMakesTheObjectThroughTheLoader) {
  std::string const description = mModule->mimeDescription();
  // A MIME description has the form type:extensions:description, so the two colons stand for an
  // empty list of extensions.
  EXPECT_NE(std::string::npos, description.find("application/x-trv-bpcplugin::")) << description;
  mPlugin = embedBPC();
  EXPECT_EQ(CVariant("1.5"), property(mPlugin, "version"));
  // Only the registration peer is up here, so no value has arrived and these properties must read
  // null, not a default such as false or 0.
  EXPECT_TRUE(property(mPlugin, "browserFocusStatus").isNull());
  EXPECT_TRUE(property(mPlugin, "browserAppCode").isNull());
  EXPECT_TRUE(property(mPlugin, "browserCurrentlyDisplayed").isNull());
  // The constructor registered the instance with the controller.
  EXPECT_EQ(std::vector<unsigned int>{1}, mRegistration.getScenario().registered);
}

// The module linked into this test, so that the test sets the browser identity it reads.
class BPCPlatformTest : public BPCFixture {
 protected:
  void startModule() override {
    // With the entry points of this binary, the sBrowserId that the test writes is the same object
    // the plugin reads.
    start({NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue});
  }
  void TearDown() override {
    // sBrowserId is static and outlives the test, so the value saved at construction goes back for
    // the tests that follow.
    CBrowserId::sBrowserId = mSaved;
    BPCFixture::TearDown();
  }
  CBrowserId const mSaved = CBrowserId::sBrowserId;
};

TEST_F(BPCPlatformTest, PlatformIdOfEachPlatform) {
  mPlugin = embedBPC();
  struct {
    int platform;
    char const* id;
  } const rows[] = {{0, ""}, {1, "hu"}, {2, "rse_right"}, {3, "rse_left"}, {4, ""}};
  // Platforms 0 and 4 have no id: they give an empty string and one failure trace each, hence the
  // count of 2 at the end.
  for (auto const& row : rows) {
    CBrowserId::sBrowserId.platform = static_cast<CBrowserId::EPlatform>(row.platform);
    EXPECT_EQ(CVariant(row.id), call(mPlugin, "getPlatformId")) << row.platform;
    EXPECT_TRUE(mTrace.containsText(std::string("Vor_FK_BPC Current hardware platform ID is ") +
                                    row.id + "."))
        << row.platform;
  }
  EXPECT_EQ(2u, mTrace.count("Vor_FK_BPC Unable to retrieve current hardware platform ID."));
}

}  // namespace
