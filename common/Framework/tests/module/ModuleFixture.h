#pragma once

#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "common/Framework/CPluginInstance.h"
#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/npapi/npfunctions.h"
#include "testing/host/CTestBrowser.h"
#include "testing/plugin/CPluginTestFixture.h"

// The bus thread writes its start line in its own time once the plugin has started it. Tests
// that count lines wait for that line first, so that it never falls among theirs.
inline void waitForBusThreadStart(CKXTraceCapture const& capture) {
  EXPECT_TRUE(capture.waitForTextStart("Vor_FK_XPB start XPB thread.", 5000));
}

// The plugin-test fixture's browser and trace capture with the module's entry points, linked
// in and called directly (tests of the entry points themselves: table sizes, raw NPPs). The
// module is shut down again after each test, before the browser checks for leaks. Queued async
// calls of destroyed instances are dropped, as browsers do.
class ModuleFixture : public CPluginTestFixture {
 protected:
  ModuleFixture() : browser(mBrowser), capture(mTrace) {
    mBrowser.setAsyncPolicy(TestHost::CTestBrowser::EAsyncPolicy::Drop);
    memset(&pluginFuncs, 0, sizeof(pluginFuncs));
    pluginFuncs.size = sizeof(pluginFuncs);
  }
  void TearDown() override {
    std::vector<NPP> const live = mLive;
    for (NPP npp : live) destroy(npp);
    NP_Shutdown();
    CPluginTestFixture::TearDown();
  }

  NPError initialize() {
    NPError const result = NP_Initialize(browser.functionTable(), &pluginFuncs);
    if (result == NPERR_NO_ERROR) waitForBusThreadStart(capture);
    return result;
  }

  // NPP_New through the plugin table; the NPP is destroyed after the test when it got an
  // instance.
  NPError embed(char const* type, NPP npp, std::vector<char const*> names,
                std::vector<char const*> values) {
    NPError result = pluginFuncs.newp(
        const_cast<char*>(type), npp, NP_EMBED, static_cast<int16>(names.size()),
        const_cast<char**>(names.data()), const_cast<char**>(values.data()), nullptr);
    if (npp != nullptr && npp->pdata != nullptr) mLive.push_back(npp);
    return result;
  }
  // A new page object of `type`; null when NPP_New failed.
  CPluginInstance* embed(char const* type) {
    NPP npp = browser.newInstance();
    if (embed(type, npp, {}, {}) != NPERR_NO_ERROR) return nullptr;
    return static_cast<CPluginInstance*>(npp->pdata);
  }

  NPError destroy(NPP npp) {
    for (size_t i = 0; i < mLive.size(); ++i) {
      if (mLive[i] == npp) mLive.erase(mLive.begin() + static_cast<long>(i));
    }
    NPError result = pluginFuncs.destroy(npp, nullptr);
    browser.markDestroyed(npp);
    return result;
  }

  TestHost::CTestBrowser& browser;
  CKXTraceCapture& capture;
  NPPluginFuncs pluginFuncs;

 private:
  std::vector<NPP> mLive;
};
