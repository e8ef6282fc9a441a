/*
 * Checks the life of plugin objects, the interning of identifiers, the release of variants and the
 * leak report at the browser's end. Plugin objects come from SCountingClass, whose static counters
 * show whether the browser really called allocate and deallocate. The fixture gives each test a
 * new browser, table and instance. Since the browser dies with the fixture, a test that leaves an
 * object or block behind fails even without an expectation of its own.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "testing/host/CJSFunction.h"
#include "testing/host/CJSObject.h"
#include "testing/host/CTestBrowser.h"

namespace testhost {
namespace {

// A plugin-side class that counts its allocations.
struct SCountingClass {
  // The class callbacks are plain functions with no test object to reach, so the counters have to
  // be static.
  static int allocated;
  static int deallocated;
  // Returns a zeroed header; the browser sets the class and a count of 1, as the first test below
  // checks.
  static NPObject* allocate(NPP, NPClass*) {
    ++allocated;
    return static_cast<NPObject*>(std::calloc(1, sizeof(NPObject)));
  }
  static void deallocate(NPObject* object) {
    ++deallocated;
    std::free(object);
  }
  static NPClass npClass;
};
int SCountingClass::allocated = 0;
int SCountingClass::deallocated = 0;
// With hasMethod null, the class answers no queries: these tests use its objects only for their
// lifetime.
NPClass SCountingClass::npClass = {NP_CLASS_STRUCT_VERSION,
                                   allocate,
                                   deallocate,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};

class BrowserObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters outlive a test, so without this reset the exact counts expected below would
    // depend on which tests ran before.
    SCountingClass::allocated = SCountingClass::deallocated = 0;
    funcs = browser.functionTable();
    npp = browser.newInstance();
  }
  CTestBrowser browser;
  NPNetscapeFuncs* funcs = nullptr;
  NPP npp = nullptr;
};

// The count goes 1, 2, 1, 0. Deallocation must not happen at the first release, and it must happen
// exactly once at the second.
TEST_F(BrowserObjects, CountsReferencesExactlyAndDeallocatesAtZero) {
  NPObject* object = funcs->createobject(npp, &SCountingClass::npClass);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(SCountingClass::allocated, 1);
  EXPECT_EQ(object->_class, &SCountingClass::npClass);
  EXPECT_EQ(object->referenceCount, 1u);
  EXPECT_EQ(funcs->retainobject(object), object);
  EXPECT_EQ(object->referenceCount, 2u);
  funcs->releaseobject(object);
  EXPECT_EQ(SCountingClass::deallocated, 0);
  EXPECT_TRUE(browser.isLive(object));
  funcs->releaseobject(object);
  EXPECT_EQ(SCountingClass::deallocated, 1);
  EXPECT_FALSE(browser.isLive(object));
}

// The object is freed memory after its first release, so the browser has to recognize it by its
// address in its own records and must not read it. Each later use adds one violation, in call
// order, and deallocate is not called again.
TEST_F(BrowserObjects, UnbalancedReleaseAndUseAfterReleaseAreCaught) {
  browser.setViolationsFail(false);
  NPObject* object = funcs->createobject(npp, &SCountingClass::npClass);
  funcs->releaseobject(object);
  funcs->releaseobject(object);  // one release too many: the object is not touched
  EXPECT_FALSE(funcs->hasmethod(npp, object, funcs->getstringidentifier("x")));
  EXPECT_EQ(SCountingClass::deallocated, 1);
  ASSERT_EQ(browser.violations().size(), 2u);
  EXPECT_NE(browser.violations()[0].find("NPN_ReleaseObject called with object"),
            std::string::npos);
  EXPECT_NE(browser.violations()[1].find("NPN_HasMethod called with object"), std::string::npos);
  EXPECT_NE(browser.violations()[1].find("after its last release"), std::string::npos);
}

TEST_F(BrowserObjects, ObjectStillReferencedIsALeak) {
  NPObject* object = funcs->createobject(npp, &SCountingClass::npClass);
  ASSERT_EQ(browser.leaks().size(), 1u);
  // The count is still 1, and the page does not hold the object, so it is listed as a leak even
  // while the browser lives.
  EXPECT_NE(browser.leaks()[0].find("still referenced"), std::string::npos);
  funcs->releaseobject(object);
  EXPECT_TRUE(browser.leaks().empty());
}

TEST_F(BrowserObjects, CallsWithADestroyedInstanceAreCaught) {
  browser.setViolationsFail(false);
  browser.markDestroyed(npp);
  EXPECT_EQ(funcs->createobject(npp, &SCountingClass::npClass), nullptr);
  // The instance is checked before the class is asked, so a refused call leaves no object to clean
  // up.
  EXPECT_EQ(SCountingClass::allocated, 0);
  ASSERT_EQ(browser.violations().size(), 1u);
  EXPECT_NE(browser.violations()[0].find("after NPP_Destroy"), std::string::npos);
}

// The text "12" and the number 12 must stay two identifiers, while asking again for either gives
// the same one. Only the string kind has text to return; for the number the result is null and
// nothing is allocated.
TEST_F(BrowserObjects, IdentifiersAreInternedByKind) {
  NPIdentifier name = funcs->getstringidentifier("12");
  NPIdentifier number = funcs->getintidentifier(12);
  EXPECT_EQ(name, funcs->getstringidentifier("12"));
  EXPECT_EQ(number, funcs->getintidentifier(12));
  EXPECT_NE(name, number);
  EXPECT_TRUE(funcs->identifierisstring(name));
  EXPECT_FALSE(funcs->identifierisstring(number));
  EXPECT_EQ(funcs->intfromidentifier(number), 12);
  EXPECT_EQ(funcs->utf8fromidentifier(number), nullptr);
  EXPECT_EQ(funcs->getstringidentifier(nullptr), nullptr);

  NPUTF8* text = funcs->utf8fromidentifier(name);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "12");
  // utf8fromidentifier returns a new block from the ledger, which counts as a leak until memfree
  // gets it.
  EXPECT_EQ(browser.leaks().size(), 1u);  // the text is the plugin's to free
  funcs->memfree(text);
  EXPECT_TRUE(browser.leaks().empty());
}

TEST_F(BrowserObjects, ReleaseVariantValueFreesTextAndObjectAndLeavesVoid) {
  // Needed for the last part, which releases text that did not come from memalloc.
  browser.setViolationsFail(false);
  NPVariant text;
  char* block = static_cast<char*>(funcs->memalloc(3));
  // Three bytes without a terminating zero: the variant carries the length.
  std::memcpy(block, "abc", 3);
  STRINGN_TO_NPVARIANT(block, 3, text);
  funcs->releasevariantvalue(&text);
  EXPECT_TRUE(NPVARIANT_IS_VOID(text));

  NPVariant object;
  // The variant takes over the reference from createobject, so releasing the variant brings the
  // count from 1 to 0.
  OBJECT_TO_NPVARIANT(funcs->createobject(npp, &SCountingClass::npClass), object);
  funcs->releasevariantvalue(&object);
  EXPECT_EQ(SCountingClass::deallocated, 1);

  NPVariant literal;
  STRINGZ_TO_NPVARIANT("not from NPN_MemAlloc", literal);
  funcs->releasevariantvalue(&literal);
  EXPECT_TRUE(browser.leaks().empty());
  // The two proper releases above add no violation; only the literal does.
  ASSERT_EQ(browser.violations().size(), 1u);
  EXPECT_NE(browser.violations()[0].find("that NPN_MemAlloc did not allocate"), std::string::npos);
}

// The leak check at the browser's end shows what the plugin still holds, and only that: page
// objects holding each other (a function that got itself as its arguments, an object that is
// its own member) go with the page.
TEST(BrowserEnd, PageObjectsHoldingEachOtherAreNoLeaks) {
  // There is no expectation at the end: the test passes when the browser's destructor finds
  // nothing to report.
  CTestBrowser browser;
  CJSFunction* callback = browser.newFunction();
  {
    // The inner scope drops the test's own reference, so that afterwards only the page and the
    // recorded arguments hold the function.
    CVariant const self(static_cast<NPObject*>(callback));
    ASSERT_TRUE(browser.callDefault(callback, {self, self}));
  }
  CJSObject* object = browser.newObject();
  // Builds three kinds of cycle: an object that is its own member, a function holding that object,
  // and a function that is its own result. Counting alone would never bring these to zero.
  object->set("self", CVariant(static_cast<NPObject*>(object)));
  callback->set("object", CVariant(static_cast<NPObject*>(object)));
  callback->setResult(CVariant(static_cast<NPObject*>(callback)));
}

// The function also holds itself through its recorded argument. Once the browser has undone that
// cycle, the extra retain is what remains, and it must still be reported.
TEST(BrowserEnd, APageObjectThePluginStillHoldsIsALeak) {
  EXPECT_NONFATAL_FAILURE(
      {
        CTestBrowser browser;
        CJSFunction* callback = browser.newFunction();
        {
          CVariant const self(static_cast<NPObject*>(callback));
          browser.callDefault(callback, {self});
        }
        browser.functionTable()->retainobject(callback);  // as a plugin that never lets go
      },
      "is still referenced");
}

}  // namespace
}  // namespace testhost
