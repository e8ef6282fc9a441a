/*
 * Checks the ledger behind NPN_MemAlloc and NPN_MemFree: leaks, bad frees, injected failures and
 * empty blocks. The tests allocate through the function table and read the outcome from leaks(),
 * from violations() or from the failure raised when the browser dies.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/host/CTestBrowser.h"

namespace TestHost {
namespace {

// The browser lives inside the macro's statement, so its destructor reports the leak while
// failures are being caught.
TEST(BrowserMemory, LeakedBlockFailsTheTestWhenTheBrowserDies) {
  EXPECT_NONFATAL_FAILURE(
      {
        CTestBrowser browser;
        browser.functionTable()->memalloc(24);
      },
      "of 24 bytes (allocation #1) was never freed");
}

TEST(BrowserMemory, FreedBlocksLeaveTheLedger) {
  CTestBrowser browser;
  NPNetscapeFuncs* funcs = browser.functionTable();
  void* block = funcs->memalloc(8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(browser.leaks().size(), 1u);
  funcs->memfree(block);
  EXPECT_TRUE(browser.leaks().empty());
}

TEST(BrowserMemory, BadFreesAreViolations) {
  CTestBrowser browser;
  browser.setViolationsFail(false);
  NPNetscapeFuncs* funcs = browser.functionTable();
  void* block = funcs->memalloc(4);
  funcs->memfree(block);
  funcs->memfree(block);
  void* foreign = std::malloc(4);
  funcs->memfree(foreign);
  // The ledger only reports a block it does not know and leaves it alone, so the test still has to
  // free it.
  std::free(foreign);
  funcs->memfree(nullptr);  // as free(): allowed
  EXPECT_EQ(
      browser.violations(),
      (std::vector<std::string>{"NPN_MemFree: double free of a block",
                                "NPN_MemFree of a block that NPN_MemAlloc did not allocate"}));
}

TEST(BrowserMemory, FailsTheNthAllocationOnly) {
  CTestBrowser browser;
  NPNetscapeFuncs* funcs = browser.functionTable();
  // Counts from 1: the second of the three requests fails, and the third succeeds again.
  browser.memory().failNthAllocation(2);
  void* first = funcs->memalloc(1);
  void* second = funcs->memalloc(1);
  void* third = funcs->memalloc(1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  funcs->memfree(first);
  funcs->memfree(third);
}

TEST(BrowserMemory, ZeroByteBlocksAreDistinctAndValid) {
  CTestBrowser browser;
  NPNetscapeFuncs* funcs = browser.functionTable();
  void* a = funcs->memalloc(0);
  void* b = funcs->memalloc(0);
  ASSERT_NE(a, nullptr);
  // Both blocks are live at once, so each needs its own address to be freed separately.
  EXPECT_NE(a, b);
  funcs->memfree(a);
  funcs->memfree(b);
}

}  // namespace
}  // namespace TestHost
