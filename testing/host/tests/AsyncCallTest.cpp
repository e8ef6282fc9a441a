/*
 * Checks how the browser queues the plugin's asynchronous calls and runs them on the plugin
 * thread. Each test posts through the function table, as a plugin would, then pumps and compares
 * the callbacks' records with the browser's statistics. Nothing posted runs until the test pumps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testing/host/CTestBrowser.h"

namespace TestHost {
namespace {

struct SRecord {
  int runs = 0;
  std::thread::id thread;
};

// The fields need no lock, because the pump runs this on the same thread that later reads the
// record.
void record(void* data) {
  auto* entry = static_cast<SRecord*>(data);
  ++entry->runs;
  entry->thread = std::this_thread::get_id();
}

// Posts itself again until `left` reaches zero.
struct SChain {
  NPNetscapeFuncs* funcs;
  NPP npp;
  int left;
};
// Counts down before testing, so a start of 3 gives three runs, of which the first two post again.
void chainStep(void* data) {
  auto* chain = static_cast<SChain*>(data);
  if (--chain->left > 0) chain->funcs->pluginthreadasynccall(chain->npp, chainStep, chain);
}

class BrowserAsyncCalls : public ::testing::Test {
 protected:
  // Must stay the first member: the two below are initialized from it, in declaration order.
  CTestBrowser browser;
  NPNetscapeFuncs* funcs = browser.functionTable();
  NPP npp = browser.newInstance();
};

TEST_F(BrowserAsyncCalls, CallsFromAnotherThreadRunOnThePluginThread) {
  // Sized before the thread starts, since the addresses of its elements are posted and must not
  // move.
  std::vector<SRecord> records(50);
  std::thread poster([&] {
    for (SRecord& entry : records) funcs->pluginthreadasynccall(npp, record, &entry);
  });
  EXPECT_TRUE(browser.pumpUntil([&] { return browser.asyncStats().run == records.size(); },
                                std::chrono::seconds(5)));
  poster.join();
  for (SRecord const& entry : records) {
    EXPECT_EQ(entry.runs, 1);
    EXPECT_EQ(entry.thread, browser.pluginThread());
  }
}

TEST_F(BrowserAsyncCalls, PumpRunsCallsPostedWhileItRuns) {
  SChain chain{funcs, npp, 3};
  funcs->pluginthreadasynccall(npp, chainStep, &chain);
  EXPECT_EQ(browser.pump(), 3u);
  EXPECT_EQ(chain.left, 0);
  EXPECT_EQ(browser.pendingAsyncCalls(), 0u);
}

TEST_F(BrowserAsyncCalls, CallsForADestroyedInstanceFollowThePolicy) {
  SRecord before;
  funcs->pluginthreadasynccall(npp, record, &before);
  browser.markDestroyed(npp);
  SRecord after;
  funcs->pluginthreadasynccall(npp, record, &after);
  EXPECT_EQ(browser.pump(), 0u);
  EXPECT_EQ(before.runs + after.runs, 0);
  CTestBrowser::SAsyncStats stats = browser.asyncStats();
  EXPECT_EQ(stats.posted, 2u);
  EXPECT_EQ(stats.dropped, 2u);
  // Both calls are dropped, but only the second was posted after the destruction.
  EXPECT_EQ(stats.postedAfterDestroy, 1u);

  browser.setAsyncPolicy(CTestBrowser::EAsyncPolicy::Run);
  funcs->pluginthreadasynccall(npp, record, &after);
  EXPECT_EQ(browser.pump(), 1u);
  // The call dropped earlier was taken off the queue, so the new policy does not bring it back.
  EXPECT_EQ(after.runs, 1);
}

TEST_F(BrowserAsyncCalls, PumpUntilGivesUpAfterItsBound) {
  auto const start = std::chrono::steady_clock::now();
  EXPECT_FALSE(browser.pumpUntil([] { return false; }, std::chrono::milliseconds(30)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace TestHost
