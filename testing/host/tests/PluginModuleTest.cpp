#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "testing/host/CJSFunction.h"
#include "testing/host/CJSWindow.h"
#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"

namespace testhost {
namespace {

class PluginModule : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module = CPluginModule::load(browser, FIXTURE_PLUGIN_PATH, &error);
    ASSERT_NE(module, nullptr) << error;
  }
  CTestBrowser browser;
  std::unique_ptr<CPluginModule> module;
};

TEST_F(PluginModule, DrivesALoadedLibraryThroughItsExports) {
  ASSERT_EQ(module->initialize(), NPERR_NO_ERROR);
  EXPECT_EQ(module->pluginFuncs().version, 24);
  EXPECT_STREQ(module->mimeDescription(), "application/x-fixture::Fixture plugin");

  browser.setDefaultView(42, 0);
  CTestInstance* instance = module->newInstance("application/x-fixture", {{"a", "1"}});
  ASSERT_EQ(instance->newResult(), NPERR_NO_ERROR);
  {
    CVariant object = instance->scriptableObject();
    ASSERT_TRUE(object.isObject());
    CVariant result;
    ASSERT_TRUE(browser.call(object.toObject(), "windowId", {}, &result));
    EXPECT_EQ(result, CVariant(42)) << "the library reached NPN_GetView_private";
    ASSERT_TRUE(browser.call(object.toObject(), "echo", {CVariant("abc")}, &result));
    EXPECT_EQ(result, CVariant("abc"));
    EXPECT_FALSE(browser.call(object.toObject(), "missing"));
    EXPECT_EQ(browser.lastException(), "TypeError: missing is not a function");
  }
  EXPECT_EQ(instance->destroy(), NPERR_NO_ERROR);
  EXPECT_FALSE(browser.isAlive(instance->npp()));
  EXPECT_EQ(module->shutdown(), NPERR_NO_ERROR);
  EXPECT_TRUE(browser.leaks().empty());
}

// The books of a long run: instance records, ledger blocks, released objects and the records
// of the window's Object().
struct SBooks {
  size_t instances;
  size_t blocks;
  size_t released;
  size_t windowFunctionRecords;
  bool operator==(SBooks const& other) const {
    return instances == other.instances && blocks == other.blocks && released == other.released &&
           windowFunctionRecords == other.windowFunctionRecords;
  }
};

std::ostream& operator<<(std::ostream& out, SBooks const& books) {
  return out << "{instances " << books.instances << ", blocks " << books.blocks << ", released "
             << books.released << ", window function records " << books.windowFunctionRecords
             << "}";
}

// Destroyed instances, freed blocks and released objects leave the books once they are past
// their bounds, and the window's functions only count their calls, so that the books of a
// long run, and with them its time per instance, stay at one size.
TEST_F(PluginModule, ALongRunKeepsTheBooksAtOneSize) {
  ASSERT_EQ(module->initialize(), NPERR_NO_ERROR);
  NPNetscapeFuncs* funcs = browser.functionTable();
  NPIdentifier const objectName = funcs->getstringidentifier("Object");
  auto const books = [&] {
    return SBooks{browser.instanceRecordCount(), browser.memory().blockCount(),
                  browser.objects().releasedCount(),
                  browser.window().objectFunction()->calls().size()};
  };
  // One embedded object's life: a string result the page frees, a result object built as
  // the library builds one, a call queued for the instance when it goes.
  auto const live = [&](int times) {
    for (int i = 0; i < times; ++i) {
      CTestInstance* instance = module->newInstance("application/x-fixture");
      ASSERT_EQ(instance->newResult(), NPERR_NO_ERROR);
      {
        CVariant object = instance->scriptableObject();
        CVariant echoed;
        ASSERT_TRUE(browser.call(object.toObject(), "echo", {CVariant("text")}, &echoed));
      }
      NPObject* window = nullptr;
      ASSERT_EQ(funcs->getvalue(instance->npp(), NPNVWindowNPObject, &window), NPERR_NO_ERROR);
      NPVariant result;
      ASSERT_TRUE(funcs->invoke(instance->npp(), window, objectName, nullptr, 0, &result));
      funcs->releasevariantvalue(&result);
      funcs->releaseobject(window);
      funcs->pluginthreadasynccall(
          instance->npp(), [](void*) {}, nullptr);
      ASSERT_EQ(instance->destroy(), NPERR_NO_ERROR);
      browser.pump();
    }
  };
  int const pastEveryBound = 1500;  // one freed block and two released objects each
  live(pastEveryBound);
  SBooks const settled = books();
  live(pastEveryBound);
  EXPECT_EQ(settled, books());
  EXPECT_LE(settled.instances, CTestBrowser::DESTROYED_INSTANCES_KEPT);
  EXPECT_EQ(browser.window().objectFunction()->callCount(), 2u * pastEveryBound);
  EXPECT_EQ(browser.asyncStats().dropped, 2u * pastEveryBound);
  EXPECT_TRUE(browser.violations().empty());
}

TEST_F(PluginModule, FailedNewLeavesADeadInstance) {
  ASSERT_EQ(module->initialize(), NPERR_NO_ERROR);
  CTestInstance* instance = module->newInstance("application/x-other");
  EXPECT_EQ(instance->newResult(), NPERR_INVALID_PARAM);
  EXPECT_FALSE(instance->isAlive());
  EXPECT_FALSE(browser.isAlive(instance->npp()));
}

TEST_F(PluginModule, ShortTablesAreRefused) {
  browser.setTableSize(NP_BROWSER_FUNCS_REQUIRED_SIZE - 1);
  EXPECT_EQ(module->initialize(), NPERR_INVALID_FUNCTABLE_ERROR);
}

TEST(PluginModuleLoad, ReportsAMissingLibrary) {
  CTestBrowser browser;
  std::string error;
  EXPECT_EQ(CPluginModule::load(browser, "/nonexistent/libplugin.so", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/libplugin.so"), std::string::npos);
}

}  // namespace
}  // namespace testhost
