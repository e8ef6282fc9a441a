// The speech-control plugin of libfennick.so: the registration while the object is built, and
// the page's window functions called by name from the presentation controller played on the
// bus.
#include <string>
#include <vector>

#include "interfaces/browser/SPMainBrowserPresCtrlServiceCodec.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/host/CJSWindow.h"
#include "testing/plugin/CRegisteringPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedBrowserPlugin.h"
#include "testing/services/simulated/CSimulatedPresCtrl.h"

namespace {

using TestHost::CVariant;
namespace PresCtrl = SPMainBrowserPresCtrl;

char const kMimeType[] = "application/x-trv-speechcontrol";

class SVSPluginTest : public CRegisteringPluginTestFixture {
 protected:
  void SetUp() override { start(); }
  // Registration and presentation controller up, one object embedded and listening.
  void embedListening() {
    bringUpRegistration(42);
    bringUp(mPresCtrl);
    ASSERT_NO_FATAL_FAILURE(embedPlugin(kMimeType));
    ASSERT_TRUE(mPresCtrl.waitForSubscription(PresCtrl::UPD_ID_informationSvsPluginCallback, 5000));
  }
  // A window function of the page.
  CJSFunction* windowFunction(char const* name) {
    CJSFunction* function = newCallback();
    mBrowser.window().set(name, CVariant(static_cast<NPObject*>(function)));
    return function;
  }
  void inform(std::string const& functionName) {
    CKXString name;
    name.charConstruct(functionName.data(), static_cast<unsigned int>(functionName.size()), 0);
    CXPBOStream out;
    SPMainBrowserPresCtrlServiceCodec::writeInformationSvsPluginCallback(out, name);
    mPresCtrl.inform(PresCtrl::UPD_ID_informationSvsPluginCallback, out);
  }
  size_t pluginThreadSleptMs(CKXVirtualTime const& time) const {
    size_t slept = 0;
    for (SKXSleep const& sleep : time.sleeps()) {
      if (sleep.threadId == mPluginThread) slept += sleep.ms;
    }
    return slept;
  }

  int const mPluginThread = KXOperatingSystem::getCurrentTID();
  CSimulatedPresCtrl mPresCtrl{CSimulatedPresCtrl::libraryRole()};
};

TEST_F(SVSPluginTest, ShipsWithItsVersionAndRegistersWhileItIsBuilt) {
  bringUpRegistration(42);
  mPlugin = embed(kMimeType);
  ASSERT_TRUE(mPlugin.isObject());
  EXPECT_EQ(CVariant("1.1"), property(mPlugin, "version"));
  // Registered during NPP_New, before the page could use the object.
  EXPECT_EQ(1u, mRegistration.getRequestCount());
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Framework Received PluginId=42"));
}

// NPP_New waits for the registration: for the peer's connection once per client, for the
// reply each time.
TEST_F(SVSPluginTest, NPPNewWaitsBoundedForTheRegistration) {
  CKXVirtualTime& time = useVirtualTime();
  mPlugin = embed(kMimeType);
  EXPECT_EQ(950u, pluginThreadSleptMs(time));
  CVariant second = embed(kMimeType);
  EXPECT_EQ(950u, pluginThreadSleptMs(time));
  second = CVariant();
}

TEST_F(SVSPluginTest, NPPNewWaitsForASilentRegistrationPeer) {
  SBrowserPluginScenario scenario;
  scenario.requests[DSCPBrowserPlugin::UPD_ID_requestRegister] = {ERequestMode::SILENT, 0};
  mRegistration.setScenario(scenario);
  bringUp(mRegistration);
  CKXVirtualTime& time = useVirtualTime();
  mPlugin = embed(kMimeType);
  EXPECT_EQ(1100u, pluginThreadSleptMs(time));
  EXPECT_TRUE(mTrace.containsText("Vor_FK_Framework PluginId was not received from BPC."));
}

TEST_F(SVSPluginTest, TheNamedWindowFunctionOrSVSinfoIsCalled) {
  embedListening();
  struct {
    char const* title;
    std::string name;
    bool defined;     // the page has a function of that name
    bool fails;       // which fails (throws)
    bool hasSVSinfo;  // the page has SVSinfo
    bool namedCalled;
    bool infoCalled;
  } const cases[] = {
      {"defined", "onVoice", true, false, true, true, false},
      {"empty name", "", false, false, true, false, true},
      {"undefined", "onVoice", false, false, true, false, true},
      {"failing", "onVoice", true, true, true, true, true},
      {"neither", "onVoice", false, false, false, false, false},
      {"a name with a NUL inside", std::string("onVoice\0x", 9), true, false, true, false, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.title);
    mBrowser.window().removeMember("onVoice");
    mBrowser.window().removeMember("SVSinfo");
    CJSFunction* named = c.defined ? windowFunction("onVoice") : nullptr;
    if (named != nullptr) named->setFails(c.fails);
    CJSFunction* info = c.hasSVSinfo ? windowFunction("SVSinfo") : nullptr;
    mTrace.clear();
    inform(c.name);
    ASSERT_TRUE(pumpUntil([&] {
      return mTrace.containsText("Vor_FK_SVS JS callback successfully called") ||
             mTrace.containsText("Vor_FK_SVS Default JS callback successfully called") ||
             mTrace.containsText("Vor_FK_SVS All JS callback calls failed");
    }));
    if (named != nullptr) {
      ASSERT_EQ(c.namedCalled ? 1u : 0u, named->callCount());
      if (c.namedCalled) {
        EXPECT_TRUE(named->calls()[0].args.empty());
      }
    }
    if (info != nullptr) {
      ASSERT_EQ(c.infoCalled ? 1u : 0u, info->callCount());
      if (c.infoCalled) {
        ASSERT_EQ(1u, info->calls()[0].args.size());
        // (A NUL inside the name does not survive the way to the page as a string.)
        if (c.name.find('\0') == std::string::npos) {
          EXPECT_EQ(CVariant(c.name), info->calls()[0].args[0]);
        }
      }
    }
    EXPECT_EQ(!c.hasSVSinfo && !c.namedCalled,
              mTrace.containsText("Vor_FK_SVS All JS callback calls failed"));
  }
}

TEST_F(SVSPluginTest, EveryObjectCallsTheFunction) {
  embedListening();
  CVariant second = embed(kMimeType);
  CJSFunction* named = windowFunction("onVoice");
  inform("onVoice");
  ASSERT_TRUE(waitForCalls(named, 2));
  second = CVariant();
}

TEST_F(SVSPluginTest, InformationsQueuedForADestroyedInstanceDoNotRun) {
  embedListening();
  CJSFunction* named = windowFunction("onVoice");
  inform("onVoice");
  idle();
  ASSERT_EQ(NPERR_NO_ERROR, endPlugin());
  mBrowser.pump();
  EXPECT_EQ(0u, named->callCount());
}

// The window function removes the element and fails, and the page keeps no reference to the
// object: "SVSinfo" is not called for the gone instance.
TEST_F(SVSPluginTest, AWindowFunctionThatEndsTheInstance) {
  embedListening();
  TestHost::CTestInstance* instance = lastInstance();
  CJSFunction* named = windowFunction("onVoice");
  named->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    endPlugin(instance);
    return false;
  });
  CJSFunction* info = windowFunction("SVSinfo");
  inform("onVoice");
  ASSERT_TRUE(waitForCalls(named));
  settle();
  EXPECT_FALSE(instance->isAlive());
  EXPECT_EQ(0u, info->callCount());
}

}  // namespace
