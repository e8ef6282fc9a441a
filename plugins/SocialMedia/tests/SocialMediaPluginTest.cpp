// The social-media icon plugin end to end: the shipped object, the library's bus thread and
// the simulated apps-icon service and plugin controller in this process.
#include <string>

#include "common/FixedPaths/FixedPaths.h"
#include "interfaces/browser/BpcSocialmedia.h"
#include "testing/plugin/CRegisteringPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedSocialmedia.h"

namespace {

char const kMimeType[] = "application/x-trv-socialmediaplugin";

class SocialMediaPluginTest : public CRegisteringPluginTestFixture {
 protected:
  void SetUp() override {
    start();
    // Brought up before the object is embedded, with the id 12 that the sent requests must carry.
    bringUpRegistration(12);
    embedPlugin(kMimeType);
  }
  // The page call has to succeed even for a refused path, since the plugin only traces the
  // refusal. Settling afterwards lets a request reach the simulated service before the caller
  // counts.
  void setIcon(char const* path, bool flag) {
    bool succeeded = false;
    call(mPlugin, "setBrowserAppsIcon", {CVariant(path), CVariant(flag)}, &succeeded);
    EXPECT_TRUE(succeeded);
    settle();
  }

  // Not brought up in SetUp, so each test chooses whether the peer is there before the call.
  CSimulatedSocialmedia mApps{CSimulatedSocialmedia::libraryRole()};
};

TEST_F(SocialMediaPluginTest, OnlyPathsInsideTheSandboxAreSent) {
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  ASSERT_TRUE(mApps.up());
  std::string const root = FixedPaths::SANDBOX_ROOT;
  // The ".." cases mark the border: "/a/../b.png" stays inside the root and is sent in its
  // resolved form, "/../x" climbs above it and is not.
  struct SCase {
    char const* path;
    bool flag;
    std::string sent;  // empty: nothing sent
  } const cases[] = {
      {"/icons/apps.png", true, root + "/icons/apps.png"},
      {"/a/../b.png", false, root + "/b.png"},
      {"/../x", true, ""},
      {"a/b", true, ""},
      {"", true, ""},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.path);
    // Trace and requests are emptied for each case, otherwise an earlier case could satisfy the
    // checks.
    mTrace.clear();
    mApps.clearRequests();
    setIcon(c.path, c.flag);
    if (c.sent.empty()) {
      EXPECT_EQ(0, mApps.getRequestCount());
      EXPECT_TRUE(mTrace.containsText(std::string("Vor_FK_SM \"") + c.path +
                                      "\" is not a valid path inside the sandbox"));
      continue;
    }
    ASSERT_EQ(1, mApps.getRequestCount());
    SSocialmediaScenario const kept = mApps.getScenario();
    EXPECT_STREQ(c.sent.c_str(), kept.appsIconPath.c_str());
    EXPECT_EQ(c.flag, kept.appsIconFlag);
    EXPECT_EQ(12, kept.appsIconPluginId);
    EXPECT_TRUE(mTrace.containsText("Vor_FK_SM requestSetBrowserAppsIcon(\"" + c.sent + "\", " +
                                    (c.flag ? "true" : "false") + ") has been sent to browser"));
  }
}

TEST_F(SocialMediaPluginTest, WithoutItsPeerNothingIsSent) {
  // The wait for the absent peer then runs on simulated time.
  useVirtualTime();
  setIcon("/icons/apps.png", true);
  EXPECT_TRUE(mTrace.containsText("Vor_FK_SM XPB is not connected"));
  // The peer appears only after the call. The count must stay 0, which shows that the dropped call
  // is not sent later.
  ASSERT_TRUE(mApps.up());
  idle();
  EXPECT_EQ(0, mApps.getRequestCount());
}

TEST_F(SocialMediaPluginTest, AFailedRequestIsOnlyTraced) {
  SSocialmediaScenario failing;
  failing.requests[BpcSocialmedia::UPD_ID_requestSetBrowserAppsIcon] = {ERequestMode::FAIL,
                                                                        XPB::RESULT_FAILED};
  mApps.setScenario(failing);
  ASSERT_TRUE(mApps.up());
  settle();
  setIcon("/icons/apps.png", false);
  // The failure comes back over the bus after the page call has returned, so the test pumps until
  // the warning shows up.
  ASSERT_TRUE(
      pumpUntil([&] { return mTrace.containsText("Vor_FK_SM requestSetBrowserAppsIcon failed"); }));
}

}  // namespace
