#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "common/Framework/CPluginInstance.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/tests/module/ModuleFixture.h"
#include "common/Framework/tests/module/ModuleTestSupport.h"

namespace {

std::atomic<int> sRan{0};
void countRun(void*) {
  ++sRan;
}

using InstanceThreadsTest = ModuleFixture;

// The browser's NPN_PluginThreadAsyncCall, slowed down: once the plugin thread has begun to
// destroy the instance, a post under way waits a while before it reaches the browser.
NPN_PluginThreadAsyncCallProcPtr sBrowserPost = nullptr;
std::atomic<bool> sPostEntered{false};
std::atomic<bool> sDestroying{false};
std::atomic<bool> sDestroyed{false};
std::atomic<bool> sArrivedAfterDestroy{false};

void slowPost(NPP npp, void (*function)(void*), void* data) {
  sPostEntered = true;
  while (!sDestroying) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (sDestroyed) sArrivedAfterDestroy = true;
  sBrowserPost(npp, function, data);
}

TEST_F(InstanceThreadsTest, DestructionWaitsForAPostUnderWay) {
  NPNetscapeFuncs* table = browser.functionTable();
  sBrowserPost = table->pluginthreadasynccall;
  table->pluginthreadasynccall = &slowPost;
  ASSERT_EQ(NPERR_NO_ERROR, NP_Initialize(table, &pluginFuncs));
  NPP npp = browser.newInstance();
  ASSERT_EQ(NPERR_NO_ERROR, embed(kPlainType, npp, {}, {}));
  CPluginInstance& instance = *static_cast<CPluginInstance*>(npp->pdata);
  CPluginInstanceProxy const proxy(*instance.getPlugin(), instance);

  bool accepted = false;
  std::thread poster([&] { accepted = proxy.pluginThreadAsyncCall(&countRun, nullptr); });
  while (!sPostEntered) std::this_thread::yield();
  sDestroying = true;
  destroy(npp);
  sDestroyed = true;
  poster.join();

  EXPECT_TRUE(accepted);
  EXPECT_FALSE(sArrivedAfterDestroy);
  EXPECT_FALSE(proxy.isValid());
  EXPECT_FALSE(proxy.pluginThreadAsyncCall(&countRun, nullptr));
  browser.pump();
}

// A bus-side thread posts through handles while the plugin thread destroys the instance:
// every post the handle accepted reached the browser while the instance was alive, and none
// arrives after its destruction.
TEST_F(InstanceThreadsTest, NoPostArrivesAfterTheInstanceIsDestroyed) {
  ASSERT_EQ(NPERR_NO_ERROR, initialize());
  for (int round = 0; round < 20; ++round) {
    NPP npp = browser.newInstance();
    ASSERT_EQ(NPERR_NO_ERROR, embed(kPlainType, npp, {}, {}));
    CPluginInstance& instance = *static_cast<CPluginInstance*>(npp->pdata);
    CPluginInstanceProxy const shared(*instance.getPlugin(), instance);
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    std::thread poster([&] {
      while (refused < 50) {
        // Copies are made and dropped on this thread too.
        CPluginInstanceProxy local(shared);
        if (local.pluginThreadAsyncCall(&countRun, nullptr)) {
          ++accepted;
        } else {
          ++refused;
        }
      }
    });
    while (accepted < 20 * (round % 3)) std::this_thread::yield();
    size_t const postedBefore = browser.asyncStats().postedAfterDestroy;
    destroy(npp);
    poster.join();

    EXPECT_EQ(postedBefore, browser.asyncStats().postedAfterDestroy) << "round " << round;
    EXPECT_FALSE(shared.isValid());
    EXPECT_EQ(50, refused.load());
  }
  SUCCEED() << sRan.load() << " posts ran";
  browser.pump();
  EXPECT_EQ(0u, browser.asyncStats().postedAfterDestroy);
}

}  // namespace
