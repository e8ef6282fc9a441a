/*
 * Checks the function table the browser hands to a plugin and the answers its entries give.
 * Settings take effect when functionTable() builds a block, so a test configures the browser first
 * and then fetches the table. Expected violations are either caught with GoogleTest's
 * failure-catching macros or recorded with failing switched off.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "testing/host/CJSWindow.h"
#include "testing/host/CTestBrowser.h"

namespace TestHost {
namespace {

TEST(BrowserFunctionTable, SizeVersionAndClearedEntriesAreAsConfigured) {
  CTestBrowser browser;
  NPNetscapeFuncs* full = browser.functionTable();
  EXPECT_EQ(full->size, sizeof(NPNetscapeFuncs));
  // The default version is the major number shifted left by 8 bits, plus the minor one: 24 means
  // major 0, minor 24.
  EXPECT_EQ(full->version, 24);
  EXPECT_NE(full->pluginthreadasynccall, nullptr);

  browser.setTableSize(NP_BROWSER_FUNCS_REQUIRED_SIZE);
  browser.setTableVersion(0x0100);
  browser.clearEntry(&NPNetscapeFuncs::retainobject);
  NPNetscapeFuncs* changed = browser.functionTable();
  EXPECT_EQ(changed->size, NP_BROWSER_FUNCS_REQUIRED_SIZE);
  EXPECT_EQ(changed->version, 0x0100);
  EXPECT_EQ(changed->retainobject, nullptr);
  EXPECT_NE(changed->releaseobject, nullptr);
  // The first table is a block of its own, built before clearEntry was called.
  EXPECT_EQ(full->retainobject != nullptr, true) << "earlier tables stay as they were";
}

TEST(BrowserFunctionTable, PoisonedEntryFailsTheTestButStillWorks) {
  CTestBrowser browser;
  browser.poisonEntry(&NPNetscapeFuncs::getintidentifier);
  NPNetscapeFuncs* funcs = browser.functionTable();
  NPIdentifier id = nullptr;
  EXPECT_NONFATAL_FAILURE(id = funcs->getintidentifier(3), "poisoned NPN_GetIntIdentifier called");
  EXPECT_EQ(id, browser.intIdentifier(3));
  // The intIdentifier() call above asks the identifier table directly and is not counted as a
  // plugin call.
  EXPECT_EQ(browser.callCount("NPN_GetIntIdentifier"), 1);
}

TEST(BrowserFunctionTable, CallOffThePluginThreadFailsTheTestAndIsNotCarriedOut) {
  CTestBrowser browser;
  NPNetscapeFuncs* funcs = browser.functionTable();
  // Starts non-null, so that the null found later must have come from memalloc.
  void* block = &block;
  // The failure is raised on the new thread, and the plain macro catches only those of the current
  // thread.
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([&] { block = funcs->memalloc(8); }).join(),
                                         "NPN_MemAlloc called off the plugin thread");
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(browser.memory().liveBlockCount(), 0u);
}

TEST(BrowserFunctionTable, WindowObjectComesRetainedOrFails) {
  CTestBrowser browser;
  NPNetscapeFuncs* funcs = browser.functionTable();
  NPP npp = browser.newInstance();
  NPObject* window = nullptr;
  ASSERT_EQ(funcs->getvalue(npp, NPNVWindowNPObject, &window), NPERR_NO_ERROR);
  EXPECT_EQ(window, static_cast<NPObject*>(&browser.window()));
  EXPECT_EQ(window->referenceCount, 2u);  // the page's and the caller's
  // Gives back the caller's reference; kept, it would be reported as a leak when the browser dies.
  funcs->releaseobject(window);

  browser.setWindowAvailable(false);
  window = nullptr;
  EXPECT_EQ(funcs->getvalue(npp, NPNVWindowNPObject, &window), NPERR_GENERIC_ERROR);
  EXPECT_EQ(window, nullptr);
}

TEST(BrowserFunctionTable, ViewAnswersPerInstance) {
  CTestBrowser browser;
  browser.setViolationsFail(false);
  browser.setDefaultView(7, 0);
  NPP first = browser.newInstance();
  NPP second = browser.newInstance();
  browser.setView(second, 9, -3);
  int id = 0;
  EXPECT_EQ(NPN_GetView_private(first, &id), 0);
  EXPECT_EQ(id, 7);
  id = 0;
  EXPECT_EQ(NPN_GetView_private(second, &id), -3);
  // The second instance is set to id 9 with result -3, and the id stays at the 0 set before the
  // call.
  EXPECT_EQ(id, 0) << "a failed view writes nothing";
  browser.markDestroyed(first);
  EXPECT_EQ(NPN_GetView_private(first, &id), -1);
  // Only the call for the destroyed instance counts; the -3 answer is a configured result and no
  // violation.
  EXPECT_EQ(browser.violations().size(), 1u);
}

}  // namespace
}  // namespace TestHost
