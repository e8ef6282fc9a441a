/*
 * Fixes the role string that TRoleName returns for each proxy type, depending on the static
 * browser identity and, for the plugin control proxy, on the variable ROLEPLUGINCTRL. Both are
 * process-wide, so the fixture saves them, starts each test with the variable unset and puts them
 * back. A test calls use() first and getRoleName() afterwards, because the role follows the
 * identity in force at the time of the call. One table covers the proxies per platform, and a
 * nested loop crosses instance kinds with platforms.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/BrowserId/CBrowserId.h"
#include "common/XPB/core/TRoleName.h"

namespace {

// Restores the browser identity and ROLEPLUGINCTRL after each test.
class RoleNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mSaved = CBrowserId::sBrowserId;
    char const* value = std::getenv("ROLEPLUGINCTRL");
    // An unset variable gives null, one set to nothing gives an empty string. The flag keeps the
    // two apart, so that TearDown() restores the right state.
    mHadRole = value != nullptr;
    // Copied at once, because changing the environment may invalidate the pointer from getenv().
    if (mHadRole) mSavedRole = value;
    // A value inherited from the calling shell would otherwise replace the default role that the
    // tests expect.
    unsetenv("ROLEPLUGINCTRL");
  }
  void TearDown() override {
    CBrowserId::sBrowserId = mSaved;
    if (mHadRole) {
      setenv("ROLEPLUGINCTRL", mSavedRole.c_str(), 1);
    } else {
      unsetenv("ROLEPLUGINCTRL");
    }
  }
  // Takes plain numbers, so that tables and loops can run through platforms and instances without
  // naming enumerators.
  static void use(int platform, int instance) {
    CBrowserId::sBrowserId.platform = static_cast<CBrowserId::EPlatform>(platform);
    CBrowserId::sBrowserId.instance = static_cast<CBrowserId::EInstance>(instance);
  }

 private:
  CBrowserId mSaved;
  bool mHadRole = false;
  std::string mSavedRole;
};

// The role of every proxy, in registry order, for one platform.
std::vector<std::string> roles() {
  return {
      TRoleName<CDSCPBrowserXPBProxy>::getRoleName(),
      TRoleName<CDSCPBrowserPluginXPBProxy>::getRoleName(),
      TRoleName<CDConnTRVFennickXPBProxy>::getRoleName(),
      TRoleName<CSPMainBrowserPresCtrlXPBProxy>::getRoleName(),
      TRoleName<CBpcSocialmediaXPBProxy>::getRoleName(),
      TRoleName<CBrowserPluginControlsXPBProxy>::getRoleName(),
      TRoleName<CBpcPluginContollerXPBProxy>::getRoleName(),
      TRoleName<CDConnTRVACMPlusPlusXPBProxy>::getRoleName(),
      TRoleName<CDConnQLMCABXPBProxy>::getRoleName(),
      TRoleName<CDTeleAppCABXPBProxy>::getRoleName(),
      TRoleName<CDConnTRVDUMMXPBProxy>::getRoleName(),
      TRoleName<CBpcSearchSpellerXPBProxy>::getRoleName(),
      TRoleName<CDConnTRVProvDataModuleXPBProxy>::getRoleName(),
      TRoleName<CSPRdcXPBProxy>::getRoleName(),
      TRoleName<CSPTavikXPBProxy>::getRoleName(),
      TRoleName<CDMMQLMAuxiliaryInputXPBProxy>::getRoleName(),
      TRoleName<CDMMQLMAuxiliaryInputStreamingXPBProxy>::getRoleName(),
      TRoleName<CDCARQLMPiaOnlineProfileControlXPBProxy>::getRoleName(),
      TRoleName<CSPUssoXPBProxy>::getRoleName(),
  };
}

TEST_F(RoleNameTest, GoldenTableOfEveryProxyPerPlatform) {
  struct SCase {
    int platform;
    // Compared with roles() position by position: a proxy added there needs an entry at the same
    // place in each row.
    std::vector<std::string> expected;
  };
  // Rows 1, 3 and 2 name a role for each proxy. Rows 0 and 7 show the fallback: many
  // platform-dependent roles become empty, fixed ones such as FennickXPB and RDC stay, and
  // DSCPBrowser appears without a suffix.
  std::vector<SCase> const cases = {
      {1,
       {"DSCPBrowser", "BrowserPluginCtrl", "FennickXPB", "Browser", "BpcSocialmedia", "Fennick",
        "BpcPluginController", "ACMPlusPlus", "Cab", "CabInt", "DUMM", "BpcSearchSpeller",
        "ProvDataModuleQLM", "RDC", "Tavik", "AuxInVD1", "AuxInVDStream1", "PortationMaster",
        "Usso"}},
      {3,
       {"DSCPBrowser_RSE_LEFT", "BrowserPluginCtrl", "FennickXPB", "Browser_RSE_Left",
        "BpcSocialmedia_RSE_LEFT", "FennickRSELeft", "BpcPluginController_RSE_LEFT",
        "DataComIPMostLogdeviceCtrl", "CabPresCtrl_RSE_Left", "CabIntPresCtrl_RSE_Left", "DUMM",
        "BpcSearchSpeller_RSE_LEFT", "ProvDataModuleQLM", "RDC", "Tavik", "AuxInVD3",
        "AuxInVDStream3", "PortationMaster", "Usso"}},
      {2,
       {"DSCPBrowser_RSE_RIGHT", "BrowserPluginCtrl", "FennickXPB", "Browser_RSE_Right",
        "BpcSocialmedia_RSE_RIGHT", "FennickRSERight", "BpcPluginController_RSE_RIGHT",
        "DataComIPMostLogdeviceCtrl", "CPCabPresCtrl_RSE_Right", "CPCabIntPresCtrl_RSE_Right",
        "DUMM", "BpcSearchSpeller_RSE_RIGHT", "ProvDataModuleQLM", "RDC", "Tavik", "AuxInVD2",
        "AuxInVDStream2", "PortationMaster", "Usso"}},
      {0,
       {"DSCPBrowser", "BrowserPluginCtrl", "FennickXPB", "", "", "", "", "", "", "", "DUMM", "",
        "ProvDataModuleQLM", "RDC", "Tavik", "", "", "PortationMaster", "Usso"}},
      {7,
       {"DSCPBrowser", "BrowserPluginCtrl", "FennickXPB", "", "", "", "", "", "", "", "DUMM", "",
        "ProvDataModuleQLM", "RDC", "Tavik", "", "", "PortationMaster", "Usso"}},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.platform);
    // Instance 0 adds no suffix to the browser role, so the rows differ by platform alone.
    use(c.platform, 0);
    EXPECT_EQ(c.expected, roles());
  }
}

TEST_F(RoleNameTest, BrowserRoleOfEveryInstanceKindOnEveryPlatform) {
  // Indexed by instance number; 0, 5 and 6 add nothing.
  char const* const kinds[] = {"", "_GAV", "_FEL", "_WID", "_FEL_ENT", "", ""};
  // Indexed by platform number: 2 is the right side and 3 the left, while 0 and 1 add nothing.
  char const* const platforms[] = {"", "", "_RSE_RIGHT", "_RSE_LEFT"};
  for (int platform = 0; platform <= 3; ++platform) {
    for (int kind = 0; kind <= 6; ++kind) {
      SCOPED_TRACE(std::to_string(platform) + "/" + std::to_string(kind));
      use(platform, kind);
      // The instance suffix comes before the platform suffix: platform 3 with kind 4 gives
      // DSCPBrowser_FEL_ENT_RSE_LEFT.
      EXPECT_EQ(std::string("DSCPBrowser") + kinds[kind] + platforms[platform],
                TRoleName<CDSCPBrowserXPBProxy>::getRoleName());
    }
  }
}

TEST_F(RoleNameTest, PluginControlRoleFollowsTheEnvironment) {
  EXPECT_STREQ("BrowserPluginCtrl", TRoleName<CDSCPBrowserPluginXPBProxy>::getRoleName());
  // The role was already asked for once above, so this also shows that an earlier result is not
  // kept.
  setenv("ROLEPLUGINCTRL", "X", 1);
  EXPECT_STREQ("X", TRoleName<CDSCPBrowserPluginXPBProxy>::getRoleName());
  // An empty value still counts as set: the role becomes empty and does not fall back to the
  // default.
  setenv("ROLEPLUGINCTRL", "", 1);
  EXPECT_STREQ("", TRoleName<CDSCPBrowserPluginXPBProxy>::getRoleName());
}

TEST_F(RoleNameTest, ComposedNamesOutliveTheCall) {
  use(3, 2);
  char const* name = TRoleName<CDSCPBrowserXPBProxy>::getRoleName();
  // A hundred strings of 64 characters churn the heap, so that a name pointing into a freed
  // temporary would probably be overwritten before the check.
  std::vector<std::string> noise(100, std::string(64, 'x'));
  EXPECT_STREQ("DSCPBrowser_FEL_RSE_LEFT", name);
}

}  // namespace
