#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/kx/testing/CKXVirtualTime.h"
#include "testing/host/CJSFunction.h"
#include "testing/host/CJSObject.h"
#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"
#include "testing/host/CVariant.h"
#include "testing/services/CTestService.h"

// The fixture of every plugin test: the page runs a plugin of the shipped shared object as the
// browser runs it.
// - mBrowser, the test browser: this thread is the plugin thread; queued async calls run
//   (Run policy) when the test pumps.
// - mTrace captures every trace line of the process, the loaded module's included.
// - start() loads the module through the loader (FENNICK_MODULE_PATH of the test, set by
//   fennick_add_plugin) and initialises it; embed() puts a plugin object on the page, and
//   embedPlugin() the test's one plugin object, mPlugin.
// - service(name, role) plays a peer on the process's one bus; it goes down at tear-down.
// - newCallback() is a page function that records its calls; waitForCalls() pumps until
//   it has been called.
// - useVirtualTime() replaces sleeping and the clock for the rest of the test.
// - endPlugin() is the page removing the plugin's element, from a page callback too;
//   dropPageReferences() the page letting go of the objects it holds.
class CPluginTestFixture : public ::testing::Test {
 protected:
  using CVariant = TestHost::CVariant;
  using CJSFunction = TestHost::CJSFunction;

  CPluginTestFixture();
  ~CPluginTestFixture() override;
  void TearDown() override;

#ifdef FENNICK_MODULE_PATH
  void start() {
    start(FENNICK_MODULE_PATH);
  }
#endif
  // Loads and initialises the module at `path`; `configure` may change the browser first.
  void start(char const* path, std::function<void(TestHost::CTestBrowser&)> const& configure = {});
  // The same with the module linked into the test (tests of the core with test plugins).
  void start(TestHost::CPluginModule::SEntryPoints const& entryPoints,
             std::function<void(TestHost::CTestBrowser&)> const& configure = {});
  // An embedded plugin object of `mimeType` with the embed parameters, or null.
  CVariant embed(char const* mimeType, TestHost::CPluginModule::Parameters const& parameters = {});
  // embed() as mPlugin, which tear-down releases first; a fatal failure when it is no object.
  void embedPlugin(char const* mimeType,
                   TestHost::CPluginModule::Parameters const& parameters = {});
  TestHost::CTestInstance* lastInstance() const {
    return mLastInstance;
  }
  // The page lets go of mPlugin and of every object embed() gave it: an object the plugin made
  // then goes with its instance.
  void dropPageReferences();
  // The page removes the plugin's element: dropPageReferences(), then NPP_Destroy of
  // `instance` (lastInstance() when null), whose result it returns. Safe from inside a page
  // callback; touches nothing of the page afterwards.
  NPError endPlugin(TestHost::CTestInstance* instance = nullptr);

  // The page's script: a method call (the result; undefined when the call failed, which
  // `succeeded` tells), a property read.
  CVariant call(CVariant const& object, char const* method, std::vector<CVariant> const& args = {},
                bool* succeeded = nullptr);
  CVariant property(CVariant const& object, char const* name);
  // A member of a page object the plugin made (an answer passed to a callback).
  static CVariant member(CVariant const& object, char const* name);

  CJSFunction* newCallback() {
    return mBrowser.newFunction();
  }
  bool waitForCalls(CJSFunction const* callback, size_t count = 1);
  // The n-th call's first argument.
  static CVariant argument(CJSFunction const* callback, size_t call = 0, size_t index = 0);

  // A service for `serviceName` under `role`, kept for the test; the same object for the
  // same pair.
  CTestService& service(char const* serviceName, char const* role);
  // The payload of the last request `methodId` that `peer` received (a failure when none).
  static std::vector<unsigned char> lastPayload(CTestService& peer, unsigned int methodId);
  // Up (or down), and the bus has delivered the news.
  void bringUp(CTestService& peer);
  void bringDown(CTestService& peer);
  // Until nothing is queued or delivered on the bus.
  static void idle();
  // idle(), then what the bus queued for the page has run.
  void settle();
  bool pumpUntil(std::function<bool()> const& condition,
                 std::chrono::milliseconds bound = std::chrono::milliseconds(5000));

  CKXVirtualTime& useVirtualTime();
  // The captured trace lines whose text contains `part`.
  size_t linesContaining(char const* part) const;

 private:
  void waitForBusThread();

 protected:
  TestHost::CTestBrowser mBrowser;
  CVariant mPlugin;
  CKXTraceCapture mTrace;
  std::unique_ptr<CKXVirtualTime> mVirtualTime;
  std::vector<std::unique_ptr<CTestService>> mServices;
  std::unique_ptr<TestHost::CPluginModule> mModule;
  std::vector<CVariant> mPageObjects;
  TestHost::CTestInstance* mLastInstance = nullptr;
};
