#include <stddef.h>
#include <stdio.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "common/Framework/CPlugin.h"
#include "common/Framework/NPEntryPoints.h"
#include "common/Framework/tests/module/ModuleFixture.h"
#include "common/Framework/tests/module/ModuleTestSupport.h"
#include "platform/kx/KXOperatingSystem.h"

namespace {

char const kEntryScope[] = "online_Fennick_common_Framework_Entry";
char const kNotInitialized[] = "Vor_FK_Framework Plugin is not initialized";
// Compared as a whole, so the set of test types and their order both matter. The extension and
// description fields of each entry are empty.
char const kDescription[] =
    "application/x-fennick-test-registered::;application/x-fennick-test-plain::;"
    "application/x-fennick-test-noobject::";

using EntryPointsTest = ModuleFixture;

// Each entry point in each state of the module, in order, with its result and trace line.
TEST_F(EntryPointsTest, LifeCycle) {
  NPP npp = browser.newInstance();
  auto newInstance = [&] {
    return static_cast<int>(
        NPPNew(const_cast<char*>(kPlainType), npp, NP_EMBED, 0, nullptr, nullptr, nullptr));
  };
  // Only whether there is a description is reported, as 1 or 0; its text is checked through the
  // trace line.
  auto description = [] { return NP_GetMIMEDescription() != nullptr ? 1 : 0; };
  // The casts bring the different return types to int, so that one table can hold all the calls.
  auto init = [&] { return static_cast<int>(initialize()); };
  auto shutdown = [] { return static_cast<int>(NP_Shutdown()); };
  // Process and thread differ from run to run, so the expected line is put together here.
  std::string const initializing = "Vor_FK_Framework Initializing browser plugin, pid = " +
                                   std::to_string(KXOperatingSystem::getCurrentPID()) +
                                   ", tid = " + std::to_string(KXOperatingSystem::getCurrentTID());
  struct SStep {
    char const* name;
    std::function<int()> call;
    int result;
    KXTrace::Level level;
    char const* method;
    std::string text;
  };
  // The rows depend on each other: each one starts in the state the previous one left. NP_Shutdown
  // returns 0 even when there is nothing to shut down, so only the trace line tells the two cases
  // apart. The last row shows that the module can be initialised again after a shutdown.
  SStep const steps[] = {
      {"NPPNew before", newInstance, 6, KXTrace::LEVEL_WARNING, "NPPNew", kNotInitialized},
      {"description before", description, 0, KXTrace::LEVEL_ERROR, "NPGetMIMEDescription",
       kNotInitialized},
      {"shutdown before", shutdown, 0, KXTrace::LEVEL_ERROR, "NPShutdown", kNotInitialized},
      {"initialize", init, 0, KXTrace::LEVEL_MESSAGE, "NPInitialize", initializing},
      {"initialize twice", init, 1, KXTrace::LEVEL_ERROR, "NPInitialize",
       "Vor_FK_Framework Plugin is already initialized"},
      {"description", description, 1, KXTrace::LEVEL_MESSAGE, "NPGetMIMEDescription",
       std::string("Vor_FK_Framework MIME type description is ") + kDescription},
      {"shutdown", shutdown, 0, KXTrace::LEVEL_MESSAGE, "NPShutdown",
       "Vor_FK_Framework Shutting down browser plugin"},
      {"shutdown twice", shutdown, 0, KXTrace::LEVEL_ERROR, "NPShutdown", kNotInitialized},
      {"NPPNew after", newInstance, 6, KXTrace::LEVEL_WARNING, "NPPNew", kNotInitialized},
      {"description after", description, 0, KXTrace::LEVEL_ERROR, "NPGetMIMEDescription",
       kNotInitialized},
      {"initialize again", init, 0, KXTrace::LEVEL_MESSAGE, "NPInitialize", initializing},
  };
  for (SStep const& step : steps) {
    // Several steps expect the same text, so a line left from an earlier step could otherwise
    // satisfy a later one.
    capture.clear();
    EXPECT_EQ(step.result, step.call()) << step.name;
    EXPECT_TRUE(capture.contains(step.level, kEntryScope, step.method, step.text)) << step.name;
  }
  // Both attempts to create an instance fell in uninitialised states, so nothing may have been
  // attached to the NPP.
  EXPECT_EQ(nullptr, npp->pdata);
}

TEST_F(EntryPointsTest, InitializedModuleServesDescriptionAndInstances) {
  ASSERT_EQ(NPERR_NO_ERROR, initialize());
  EXPECT_STREQ(kDescription, NP_GetMIMEDescription());
  // The first object stays in use after a refused second initialisation.
  NPP_NewProcPtr const newp = pluginFuncs.newp;
  EXPECT_EQ(NPERR_GENERIC_ERROR, initialize());
  EXPECT_EQ(newp, pluginFuncs.newp);
  // A table that still holds the same pointer could lead to a dead module, so an instance is
  // created as well.
  EXPECT_NE(nullptr, embed(kPlainType));
}

// One browser version and plugin table size, with the outcome expected from NP_Initialize.
struct SVersionCase {
  // Major version in the high byte, minor in the low one: 0x0100 is 1.0 and 0x001B is 0.27.
  uint16_t browserVersion;
  uint16_t pluginSize;
  NPError result;
  char const* error;  // on the CPlugin constructor's scope; "" for none
};

class EntryPointsVersionTest : public ModuleFixture,
                               public ::testing::WithParamInterface<SVersionCase> {};

TEST_P(EntryPointsVersionTest, ChecksVersionAndPluginTableSize) {
  SVersionCase const& c = GetParam();
  browser.setTableVersion(c.browserVersion);
  // Set before initialize(), because the size is an input that the module checks before it accepts
  // the table.
  pluginFuncs.size = c.pluginSize;
  EXPECT_EQ(c.result, initialize());
  if (*c.error != '\0') {
    EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, "online_Fennick_common_Framework_CPlugin",
                                 "constructor", c.error))
        << c.error;
    // A refusal leaves two lines: the constructor names the cause, and the entry point reports
    // that initialisation failed.
    EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, kEntryScope, "NPInitialize",
                                 "Vor_FK_Framework Error initializing plugin"));
    // The module stays uninitialised.
    EXPECT_EQ(nullptr, NP_GetMIMEDescription());
  } else {
    // The plugin's own version, the 0.24 of the incompatibility message: major 0 and minor 24 give
    // the plain number 24.
    EXPECT_EQ(24, pluginFuncs.version);
    // The size stays as the browser gave it, also when it is the smallest one accepted.
    EXPECT_EQ(c.pluginSize, pluginFuncs.size);
    EXPECT_NE(nullptr, pluginFuncs.getsiteswithdata);
  }
}

// SVersionCase keeps only the pointer from c_str(), so the string has to live as long as the test
// parameters; a temporary would leave it dangling.
std::string const kShortPluginTable =
    "Vor_FK_Framework NPPFunctions->size (" + std::to_string(NP_PLUGIN_FUNCS_REQUIRED_SIZE - 1) +
    ") is less than sizeof(NPPluginFuncs) (" + std::to_string(NP_PLUGIN_FUNCS_REQUIRED_SIZE) + ")";

// The version cases take a different major version and a newer minor one. The size cases sit on
// the boundary: one byte below the required size is refused, exactly that size is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryPointsVersionTest,
    ::testing::Values(
        SVersionCase{0x0100, sizeof(NPPluginFuncs), NPERR_GENERIC_ERROR,
                     "Vor_FK_Framework Incompatible NPAPI version (browser NPAPI version 1.0, "
                     "plugin NPAPI version 0.24)"},
        SVersionCase{0x001B, sizeof(NPPluginFuncs), NPERR_NO_ERROR, ""},
        SVersionCase{0x001B, NP_PLUGIN_FUNCS_REQUIRED_SIZE - 1, NPERR_INVALID_FUNCTABLE_ERROR,
                     kShortPluginTable.c_str()},
        SVersionCase{0x001B, NP_PLUGIN_FUNCS_REQUIRED_SIZE, NPERR_NO_ERROR, ""}));

// Each table is left out in turn while the other one is valid, so both checks are reached. A
// refused call must also leave the module uninitialised.
TEST_F(EntryPointsTest, NullTablesAreRefused) {
  EXPECT_EQ(NPERR_INVALID_FUNCTABLE_ERROR, NP_Initialize(nullptr, &pluginFuncs));
  EXPECT_EQ(NPERR_INVALID_FUNCTABLE_ERROR, NP_Initialize(browser.functionTable(), nullptr));
  EXPECT_EQ(nullptr, NP_GetMIMEDescription());
}

// Apart from newp, the callbacks called here are given no instance and must cope with that. write
// answers with the 4096 bytes it was offered, which tells the browser that all of them were
// consumed.
TEST_F(EntryPointsTest, PluginTableIsFilled) {
  ASSERT_EQ(NPERR_NO_ERROR, initialize());
  EXPECT_EQ(&NPPNew, pluginFuncs.newp);
  EXPECT_EQ(nullptr, pluginFuncs.javaClass);
  EXPECT_EQ(0x10000000, pluginFuncs.writeready(nullptr, nullptr));
  EXPECT_EQ(4096, pluginFuncs.write(nullptr, nullptr, 0, 4096, nullptr));
  EXPECT_EQ(NPERR_NO_ERROR, pluginFuncs.setwindow(nullptr, nullptr));
  EXPECT_EQ(0, pluginFuncs.event(nullptr, nullptr));
  EXPECT_FALSE(pluginFuncs.gotfocus(nullptr, NPFocusNext));
  EXPECT_EQ(nullptr, pluginFuncs.getsiteswithdata());
  EXPECT_EQ(NPERR_NO_ERROR, pluginFuncs.clearsitedata("site", 0, 0));
}

// Runs without initialize(), so the name and description must be available before the module is
// set up.
TEST_F(EntryPointsTest, GetValueGivesNameAndDescriptionOnly) {
  struct SCase {
    NPPVariable variable;
    NPError result;
    char const* value;
  };
  for (SCase const& c : {SCase{NPPVpluginNameString, NPERR_NO_ERROR, "Browser plugin"},
                         SCase{NPPVpluginDescriptionString, NPERR_NO_ERROR, "Browser plugin"},
                         SCase{NPPVpluginWindowBool, NPERR_INVALID_PARAM, nullptr}}) {
    char const* value = nullptr;
    EXPECT_EQ(c.result, NP_GetValue(nullptr, c.variable, &value));
    // For the unsupported variable both sides are null, which shows that no value was handed out
    // with the error.
    EXPECT_STREQ(c.value, value);
  }
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kEntryScope, "NPGetValue",
                               "Vor_FK_Framework Unsupported variable"));
  // A missing target is no error for the caller; only the warning records it.
  EXPECT_EQ(NPERR_NO_ERROR, NP_GetValue(nullptr, NPPVpluginNameString, nullptr));
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_WARNING, kEntryScope, "NPGetValue",
                               "Vor_FK_Framework Value is null"));
}

// NPP_New's embed parameters and refusals.
class EmbedTest : public ModuleFixture {
 protected:
  // With the module already initialised, a refusal in the tests below comes from creating the
  // instance and not from the module's state.
  void SetUp() override { ASSERT_EQ(NPERR_NO_ERROR, initialize()); }
  bool warned(std::string const& text) const {
    return capture.contains(KXTrace::LEVEL_WARNING, "online_Fennick_common_Framework_CPlugin",
                            "newPluginInstance", text);
  }
  std::string initializingLine(char const* type, NPP npp, char const* arguments) const {
    // The address is known only at run time, so it is formatted here with %p to match the traced
    // line.
    char address[32];
    snprintf(address, sizeof(address), "%p", static_cast<void*>(npp));
    return std::string("Vor_FK_Framework Initializing new instance of ") + type +
           " (NPP=" + address + ") with arguments " + arguments;
  }
};

TEST_F(EmbedTest, ParametersAreLoggedInGivenOrderAndKeptInDescendingOrder) {
  NPP npp = browser.newInstance();
  ASSERT_EQ(NPERR_NO_ERROR, embed(kPlainType, npp, {"a", "b"}, {"1", "2"}));
  EXPECT_TRUE(capture.containsText(initializingLine(kPlainType, npp, "{a=\"1\", b=\"2\"}")));

  CPluginInstance* instance = CPlugin::getPluginInstance(npp);
  ASSERT_NE(nullptr, instance);
  // Indexing goes by position, not by key. The greatest name comes first, so "b" is at 0 and "a"
  // at 1, the reverse of the order in which they were passed and logged.
  TKXMap<CKXString, CKXString> const& parameters = instance->getParameters();
  ASSERT_EQ(2u, parameters.size());
  EXPECT_STREQ("b", parameters[0].first.c_str());
  EXPECT_STREQ("2", parameters[0].second.c_str());
  EXPECT_STREQ("a", parameters[1].first.c_str());
  EXPECT_STREQ("1", parameters[1].second.c_str());
}

TEST_F(EmbedTest, NoParametersGiveAnEmptyMap) {
  NPP npp = browser.newInstance();
  ASSERT_EQ(NPERR_NO_ERROR, embed(kPlainType, npp, {}, {}));
  EXPECT_TRUE(capture.containsText(initializingLine(kPlainType, npp, "{}")));
  // An embed without parameters still has a map, with size 0.
  EXPECT_EQ(0u, CPlugin::getPluginInstance(npp)->getParameters().size());
}

TEST_F(EmbedTest, LongPairIsCutInTheLogButKeptWhole) {
  std::string const value(300, 'v');
  NPP npp = browser.newInstance();
  ASSERT_EQ(NPERR_NO_ERROR, embed(kPlainType, npp, {"n"}, {value.c_str()}));
  // The logged pair is cut at 255 characters. n=" takes three of them, which leaves 252 of the 300
  // v's; the closing quote is lost, while the brace is added after the cut.
  std::string const logged = "{n=\"" + value.substr(0, 255 - 3) + "}";
  EXPECT_TRUE(capture.containsText(initializingLine(kPlainType, npp, logged.c_str())));
  EXPECT_STREQ(value.c_str(), CPlugin::getPluginInstance(npp)->getParameters()[0].second.c_str());
}

// Unlike missing arrays, a bad entry inside the arrays refuses the whole instance. The index in
// the warning counts from 0, so the second entry is parameter 1. The repeated name has another one
// in between, so comparing neighbours would not find it.
TEST_F(EmbedTest, BadParametersGiveNoInstance) {
  struct SCase {
    std::vector<char const*> names;
    std::vector<char const*> values;
    char const* warning;
  };
  SCase const cases[] = {
      {{"a", "b", "a"},
       {"1", "2", "3"},
       "Vor_FK_Framework Parameter a is specified more than once"},
      {{"a", nullptr}, {"1", "2"}, "Vor_FK_Framework Parameter 1 name is null"},
      {{"a", "b"}, {"1", nullptr}, "Vor_FK_Framework Parameter 1 value is null"},
  };
  // Taken before the attempts and compared afterwards: a refused instance must not leave browser
  // objects behind.
  size_t const liveObjects = browser.objects().liveCount();
  for (SCase const& c : cases) {
    NPP npp = browser.newInstance();
    EXPECT_EQ(NPERR_INVALID_PARAM, embed(kPlainType, npp, c.names, c.values)) << c.warning;
    EXPECT_EQ(nullptr, npp->pdata) << c.warning;
    EXPECT_TRUE(warned(c.warning)) << c.warning;
  }
  EXPECT_EQ(liveObjects, browser.objects().liveCount());
}

TEST_F(EmbedTest, MissingArgumentArraysGiveAnInstanceWithoutParameters) {
  NPP npp = browser.newInstance();
  // The count says 2 but there is no name array, so the count alone must not lead to any element
  // being read.
  EXPECT_EQ(NPERR_NO_ERROR, pluginFuncs.newp(const_cast<char*>(kPlainType), npp, NP_EMBED, 2,
                                             nullptr, nullptr, nullptr));
  EXPECT_TRUE(warned("Vor_FK_Framework ArgNames is null"));
  char const* names[] = {"a"};
  NPP second = browser.newInstance();
  // Here the names exist and only the values are missing, which is a separate check with its own
  // warning.
  EXPECT_EQ(NPERR_NO_ERROR, pluginFuncs.newp(const_cast<char*>(kPlainType), second, NP_EMBED, 1,
                                             const_cast<char**>(names), nullptr, nullptr));
  EXPECT_TRUE(warned("Vor_FK_Framework ArgValues is null"));
  EXPECT_EQ(0u, CPlugin::getPluginInstance(second)->getParameters().size());
  // Both instances were created directly through the function table, so the test ends them itself.
  destroy(npp);
  destroy(second);
}

// The refusals are told apart by their codes: an unknown type is an invalid parameter, while a
// null type or a null NPP gives the invalid instance error. None of them may attach data to the
// NPP or leave an object alive.
TEST_F(EmbedTest, UnknownTypeNullTypeAndNullNppAreRefused) {
  size_t const liveObjects = browser.objects().liveCount();
  NPP npp = browser.newInstance();
  EXPECT_EQ(NPERR_INVALID_PARAM, embed("application/x-unknown", npp, {}, {}));
  EXPECT_TRUE(warned("Vor_FK_Framework MIME type 'application/x-unknown' is not supported"));
  EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, embed(nullptr, npp, {}, {}));
  EXPECT_TRUE(warned("Vor_FK_Framework MIME type is null"));
  EXPECT_EQ(nullptr, npp->pdata);
  EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, embed(kPlainType, nullptr, {}, {}));
  EXPECT_TRUE(warned("Vor_FK_Framework NPP is null"));
  EXPECT_EQ(liveObjects, browser.objects().liveCount());
}

// The type is registered in lower case, so finding it in upper case depends on the comparison.
TEST_F(EmbedTest, TypeIsMatchedWithoutRegardToCase) {
  EXPECT_NE(nullptr, embed("APPLICATION/X-FENNICK-TEST-PLAIN"));
}

TEST_F(EmbedTest, DestroyDeletesOnceAndClearsSavedData) {
  NPP npp = browser.newInstance();
  ASSERT_EQ(NPERR_NO_ERROR, pluginFuncs.newp(const_cast<char*>(kPlainType), npp, NP_EMBED, 0,
                                             nullptr, nullptr, nullptr));
  NPSavedData stale{};
  // Starts out non-null, so that a null afterwards proves that destroy wrote to it.
  NPSavedData* saved = &stale;
  EXPECT_EQ(NPERR_NO_ERROR, pluginFuncs.destroy(npp, &saved));
  EXPECT_EQ(nullptr, saved);
  EXPECT_EQ(nullptr, npp->pdata);
  // Set again because the first call cleared it; the failing second call must clear it too.
  saved = &stale;
  EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, pluginFuncs.destroy(npp, &saved));
  EXPECT_EQ(nullptr, saved);
  EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, "online_Fennick_common_Framework_CPlugin",
                               "getPluginInstance", "Vor_FK_Framework NPP pdata is null"));
  browser.markDestroyed(npp);
  // A null NPP is refused by destroy and getvalue alike, and destroy must also accept a null place
  // for the saved data.
  EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, pluginFuncs.destroy(nullptr, nullptr));
  EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR,
            pluginFuncs.getvalue(nullptr, NPPVpluginNameString, &saved));
}

}  // namespace
