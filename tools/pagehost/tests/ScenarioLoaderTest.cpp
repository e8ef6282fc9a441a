// The scenario loader on the simulated services: values read with their attributes' types
// (records, lists, texts, ranges), data states with or without values, informations, and the
// tele-app's function answers; what it refuses, with the file's line and the reason.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/pagehost/scenario/CScenario.h"
#include "tools/pagehost/services/SimulatedServiceAdapters.h"

namespace {

using namespace PageHost;

// Malformed text doesn't stop the test: a function that returns a value can't use ASSERT_TRUE, so
// the test is marked as failed and goes on with what was read.
CJsonValue json(std::string const& text) {
  CJsonValue value;
  int line = 0;
  std::string error;
  EXPECT_TRUE(parseJson(text, value, line, error)) << text << ": " << error;
  return value;
}

// --- one service, value by value ---

struct SValueCase {
  char const* name;
  char const* value;
  char const* refusal;  // nullptr: accepted
};

// Several numbers lie at the edges of the types: 65535 is the top of 16 bits, 256 is one above 8
// bits and 4294967296 one above 32 bits. For a record or a list the message also names the field
// or the item, items counted from 0.
TEST(ScenarioValues, EachValueIsReadWithItsAttributesType) {
  SValueCase const cases[] = {
      {"SpeedIndicator", "65535", nullptr},
      {"SpeedIndicator", "70000",
       "\"SpeedIndicator\": 70000 is outside its type's range 0 to 65535"},
      {"SpeedIndicator", "-1", "outside its type's range 0 to 65535"},
      {"SpeedIndicator", "1.5", "1.5 is not an integer"},
      {"SpeedIndicator", "\"fast\"", "is not an integer"},
      {"Gear", "256", "outside its type's range 0 to 255"},
      {"KmlAppearance", "4294967296", "outside its type's range 0 to 4294967295"},
      {"KmlViewEnabled", "true", nullptr},
      {"KmlViewEnabled", "2", "2 is not a boolean"},
      {"ChassisNumber", "\"WDB0000000000001\"", nullptr},
      {"ChassisNumber", "5", "5 is not a text"},
      {"ChassisNumber", "\"a\\u0000b\"", "is not a text without NUL"},
      {"TyrePressure", "{\"frontLeft\": 30, \"rearRight\": 31}", nullptr},
      {"TyrePressure", "{\"frontLeft\": 70000}",
       "\"TyrePressure\": field \"frontLeft\": 70000 is outside its type's range 0 to 65535"},
      {"TyrePressure", "{\"front\": 1}",
       "unknown field \"front\" (fields: frontLeft, frontRight, rearLeft, rearRight)"},
      {"TyrePressure", "23", "23 is not an object with the record's fields"},
      {"AvailableTelematicServices", "[4, 5, 6, 7]", nullptr},
      {"AvailableTelematicServices", "[4, 300]", "item 1: 300 is outside its type's range"},
      {"AvailableTelematicServices", "{}", "is not an array"},
      {"NetworkOperator", "{\"operatorName\": \"Other Net\"}", nullptr},
      {"WarpFactor", "9", "unknown value \"WarpFactor\""},
      {"requestBuildHighSyncConnection", "1", "unknown value"},
  };
  for (SValueCase const& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + c.value);
    // A fresh service for each case, so that a value accepted in one can't affect a later case.
    CFennick fennick;
    SFennickScenario const before = fennick.service().getScenario();
    std::string error;
    bool const set = fennick.setValue(c.name, json(c.value), XPB::DATA_STATE_VALID, error);
    EXPECT_EQ(set, c.refusal == nullptr) << error;
    if (c.refusal != nullptr) {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      // A refused value changes nothing.
      SFennickScenario const after = fennick.service().getScenario();
      // One number, one record field and one list are compared. They show that a refusal leaves no
      // half-done work: [4, 300] must not store the 4 that was fine, nor {"frontLeft": 70000}
      // touch the record.
      EXPECT_EQ(after.speedIndicator, before.speedIndicator);
      EXPECT_EQ(after.tyrePressure.frontLeft, before.tyrePressure.frontLeft);
      EXPECT_EQ(after.availableTelematicServices, before.availableTelematicServices);
    }
  }
}

// Sets four attributes on one service and reads them back at the end, so a later setValue that
// disturbed an earlier one would show too.
TEST(ScenarioValues, RecordsListsAndTextsTakeTheirValues) {
  CFennick fennick;
  std::string error;
  ASSERT_TRUE(fennick.setValue("TyrePressure", json("{\"frontLeft\": 30, \"rearRight\": 31}"),
                               XPB::DATA_STATE_VALID, error))
      << error;
  ASSERT_TRUE(
      fennick.setValue("AvailableTelematicServices", json("[4, 5]"), XPB::DATA_STATE_VALID, error))
      << error;
  ASSERT_TRUE(
      fennick.setValue("ChassisNumber", json("\"WDB0000000000001\""), XPB::DATA_STATE_VALID, error))
      << error;
  ASSERT_TRUE(fennick.setValue("SpeedIndicator", json("65535"), XPB::DATA_STATE_VALID, error));
  SFennickScenario const scenario = fennick.service().getScenario();
  // A record's fields left out take their defaults, not the car's earlier values.
  EXPECT_EQ(scenario.tyrePressure.frontLeft, 30);
  EXPECT_EQ(scenario.tyrePressure.frontRight, 0);
  EXPECT_EQ(scenario.tyrePressure.rearLeft, 0);
  EXPECT_EQ(scenario.tyrePressure.rearRight, 31);
  EXPECT_EQ(scenario.availableTelematicServices, listOf<unsigned char>({4, 5}));
  EXPECT_EQ(scenario.chassisNumber, "WDB0000000000001");
  EXPECT_EQ(scenario.speedIndicator, 65535);
}

// The first attribute is a list whose items are records, the second a single enumeration given by
// its number. The casts turn what is stored into plain numbers for the comparison.
TEST(ScenarioValues, ListsOfRecordsAndEnumerations) {
  CPluginController controller;
  std::string error;
  ASSERT_TRUE(controller.setValue(
      "onlineState",
      json("[{\"browserInstance\": 1, \"online\": false}, {\"browserInstance\": 2}]"),
      XPB::DATA_STATE_VALID, error))
      << error;
  auto const states = controller.service().getScenario().onlineState;
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(static_cast<unsigned int>(states[0].browserInstance), 1u);
  EXPECT_FALSE(states[0].online);
  EXPECT_EQ(static_cast<unsigned int>(states[1].browserInstance), 2u);

  CTavik tavik;
  ASSERT_TRUE(tavik.setValue("TavikAppState", json("2"), XPB::DATA_STATE_VALID, error));
  EXPECT_EQ(static_cast<unsigned int>(tavik.service().getScenario().tavikAppState), 2u);
  // The range is that of an unsigned 32-bit number, so -1 is refused instead of wrapping round to
  // 4294967295.
  EXPECT_FALSE(tavik.setValue("TavikAppState", json("-1"), XPB::DATA_STATE_VALID, error));
  EXPECT_NE(error.find("outside its type's range 0 to 4294967295"), std::string::npos) << error;
}

// setState changes the state alone: the attribute is still marked as having a value, and the
// record keeps the default car's 23.
TEST(ScenarioValues, AStateAppliesWithoutAValue) {
  CFennick fennick;
  std::string error;
  ASSERT_TRUE(fennick.setState("TyrePressure", XPB::DATA_STATE_INVALID, error)) << error;
  SFennickScenario const scenario = fennick.service().getScenario();
  SAttributeState const& state = scenario.attributes.at(DConnTRVFennick::UPD_ID_TyrePressure);
  EXPECT_TRUE(state.hasValue);
  EXPECT_EQ(state.state, XPB::DATA_STATE_INVALID);
  EXPECT_EQ(scenario.tyrePressure.frontLeft, 23);  // the default car's value stays

  EXPECT_FALSE(fennick.setState("WarpFactor", XPB::DATA_STATE_INVALID, error));
  EXPECT_EQ(error, "unknown attribute \"WarpFactor\"");
}

// The empty object is refused because of the attribute itself, not for its contents, as the reason
// shows.
TEST(ScenarioValues, AnAttributeTheServiceWorksOutIsRefused) {
  CMusic music;
  std::string error;
  EXPECT_FALSE(music.setValue("CurrentAudioFileInfo", json("{}"), XPB::DATA_STATE_VALID, error));
  EXPECT_NE(error.find("worked out by the service"), std::string::npos) << error;
}

// An information goes through setValue like an attribute, with its parameters as the members of an
// object. Parameters may be left out, down to the empty object, but an unknown name or a wrong
// type is refused.
TEST(ScenarioValues, InformationsAreToldWithTheirParametersByName) {
  CSearchSpeller speller;
  EXPECT_TRUE(speller.isInformation("informationSearchSpellerResult"));
  EXPECT_FALSE(speller.isInformation("displaySize"));
  EXPECT_FALSE(speller.isInformation("responseOpenSearchSpeller"));
  struct SCase {
    char const* value;
    char const* refusal;
  };
  SCase const cases[] = {
      {"{\"pluginId\": 1, \"resultText\": \"hello\"}", nullptr},
      {"{}", nullptr},
      {"{\"text\": \"hello\"}", "unknown parameter \"text\""},
      {"{\"resultText\": 5}", "parameter \"resultText\": 5 is not a text"},
      {"\"hello\"", "takes an object with its parameters"},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.value);
    std::string error;
    bool const told = speller.setValue("informationSearchSpellerResult", json(c.value),
                                       XPB::DATA_STATE_VALID, error);
    EXPECT_EQ(told, c.refusal == nullptr) << error;
    if (c.refusal != nullptr) {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
}

// The speech system calls a page function: an information of one text, given as that text.
TEST(ScenarioValues, AnInformationOfOneParameterTakesItsValueItself) {
  CPresCtrl presCtrl;
  std::string error;
  EXPECT_TRUE(presCtrl.setValue("informationSvsPluginCallback", json("\"onSpeech\""),
                                XPB::DATA_STATE_VALID, error))
      << error;
  EXPECT_TRUE(presCtrl.setValue("informationSvsPluginCallback",
                                json("{\"functionName\": \"onSpeech\"}"), XPB::DATA_STATE_VALID,
                                error))
      << error;
  EXPECT_FALSE(
      presCtrl.setValue("informationSvsPluginCallback", json("7"), XPB::DATA_STATE_VALID, error));
  // The message names functionName though the scenario gave a bare 7: the short form is checked
  // against the parameter's type like the object form.
  EXPECT_EQ(error, "\"informationSvsPluginCallback\": parameter \"functionName\": 7 is not a text");
}

// A map is an array of [key, value] pairs, each key once.
TEST(ScenarioValues, AMapIsAnArrayOfPairs) {
  CPresCtrl presCtrl;
  std::string error;
  // The pairs keep the keys as JSON numbers, which the member names of an object could not be. The
  // second record leaves out field6.
  EXPECT_TRUE(
      presCtrl.setValue("informationBrowserTabs",
                        json("[[1, {\"tab\": 1, \"field6\": \"Start\"}], [2, {\"tab\": 2}]]"),
                        XPB::DATA_STATE_VALID, error))
      << error;
  EXPECT_FALSE(presCtrl.setValue("informationBrowserTabs", json("[[1, {}], [1, {}]]"),
                                 XPB::DATA_STATE_VALID, error));
  // Items count from 0, so the second pair, which repeats the key 1, is item 1.
  EXPECT_NE(error.find("item 1: 1 is a key given twice"), std::string::npos) << error;
  EXPECT_FALSE(
      presCtrl.setValue("informationBrowserTabs", json("[[1]]"), XPB::DATA_STATE_VALID, error));
  EXPECT_NE(error.find("item 0: [1] is not a [key, value] pair"), std::string::npos) << error;
}

TEST(ScenarioValues, TheTeleAppAnswersEachFunctionAsGiven) {
  CTeleApp teleApp;
  std::string error;
  ASSERT_TRUE(teleApp.setFunction(
      "FileDownload",
      json("{\"result\": 1, \"cabId\": 4, \"transfer\": [{\"status\": 1, \"processed\": 25000},"
           " {\"status\": 0, \"processed\": 100000}]}"),
      error))
      << error;
  ASSERT_TRUE(teleApp.setFunction(
      "GetCruisingRange", json("{\"result\": 1, \"parameters\": \"Range=120&Unit=1\"}"), error))
      << error;
  STeleAppScenario const scenario = teleApp.service().getScenario();
  SEfiAnswer const& download = scenario.functions.at("FileDownload");
  EXPECT_EQ(download.result, 1u);
  EXPECT_EQ(download.cabId, 4);
  // The transfer steps are kept in a list of the scenario, apart from the function's answer. The
  // refusals below show that GetVers may not give them.
  ASSERT_EQ(scenario.downloadTransfer.size(), 2u);
  EXPECT_EQ(scenario.downloadTransfer[0].processed, 25000u);
  EXPECT_EQ(scenario.downloadTransfer[1].status, 0u);
  EXPECT_EQ(scenario.functions.at("GetCruisingRange").parameters, "Range=120&Unit=1");
  EXPECT_EQ(scenario.functions.at("GetVers").parameters, "Vers=102.0");  // the others stay

  struct SCase {
    char const* function;
    char const* value;
    char const* refusal;
  };
  // The first case is a known field put to the wrong function. 65536 is one above the 16 bits of
  // cabId, and the unknown "state" shows that the items of the transfer have their fields checked
  // too.
  SCase const refused[] = {
      {"GetVers", "{\"result\": 1, \"transfer\": [{}]}", "only a FileDownload has a \"transfer\""},
      {"GetVers", "{\"answer\": 1}", "unknown field \"answer\""},
      {"FileDownload", "{\"cabId\": 65536}", "outside its type's range 0 to 65535"},
      {"FileDownload", "{\"transfer\": [{\"state\": 1}]}", "item 0: unknown field \"state\""},
      {"FileDownload", "1", "is not an object"},
  };
  for (SCase const& c : refused) {
    SCOPED_TRACE(c.value);
    EXPECT_FALSE(teleApp.setFunction(c.function, json(c.value), error));
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
  }
  // The function is one that the tele-app does know, so the refusal has to come from the car
  // service having none.
  CFennick fennick;
  EXPECT_FALSE(fennick.setFunction("GetVers", json("{}"), error));
  EXPECT_NE(error.find("has no functions"), std::string::npos) << error;
}

// --- whole scenario files ---

class ScenarioFiles : public ::testing::Test {
 protected:
  // mkdtemp writes the final name over the six X in place, so it needs a buffer that can be
  // changed and ends in NUL, which the vector provides.
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "scenario-loader-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // On failure mDirectory stays empty and the test body doesn't run; TearDown then has no
    // directory to remove.
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    mDirectory = name.data();
  }
  // The files go first, because rmdir removes empty directories only. A test that wrote another
  // file there would have to list it in mFiles.
  void TearDown() override {
    for (std::string const& file : mFiles) unlink(file.c_str());
    if (!mDirectory.empty()) rmdir(mDirectory.c_str());
  }

  // Loads `text` as a scenario file; false with the error.
  bool load(std::string const& text, std::string& error) {
    // The number is the count of files so far, giving scenario0.json, then scenario1.json, so
    // several loads in one test don't share a path.
    std::string const path = mDirectory + "/scenario" + std::to_string(mFiles.size()) + ".json";
    mFiles.push_back(path);
    std::ofstream(path) << text;
    // Starts from new services at each load, so nothing set by an earlier load, even a refused
    // one, shows in what is read next.
    mServices = makeScenarioServices();
    // loadScenario also takes down and steps. They are dropped when load returns, so a test that
    // uses it can't check them.
    std::set<std::string> down;
    std::vector<SScenarioStep> steps;
    bool const loaded = loadScenario(path, mServices, down, steps, error);
    if (!loaded) {
      // The error names this file and a line.
      EXPECT_EQ(error.compare(0, path.size() + 1, path + ":"), 0) << error;
      // Cuts the path and its colon, which differ from run to run: what is left begins with the
      // line, as in "4: service ...", and can be compared whole.
      error = error.substr(path.size() + 1);
    }
    return loaded;
  }
  template <typename T>
  T& service(char const* name) {
    T* const found = dynamic_cast<T*>(mServices.at(name).get());
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }

  std::string mDirectory;
  std::vector<std::string> mFiles;
  ScenarioServiceMap mServices;
};

TEST_F(ScenarioFiles, ValuesStatesAndFunctionsReachTheirServices) {
  std::string error;
  ASSERT_TRUE(load(R"({"services": {
    "DConnTRVFennick": {
      "values": {"TyrePressure": {"frontLeft": 30}, "ChassisNumber": "WDB1", "Gear": 4},
      "states": {"Gear": "invalid", "TrackTime": "unknown", "TyreTemperature": "invalid"}
    },
    "DTeleAppCAB": {"functions": {"FileDownload": {"result": 1}}}
  }})",
                   error) == false);
  // TrackTime is the music service's: every name is checked against the service's interface.
  EXPECT_EQ(error, "4: service \"DConnTRVFennick\": unknown attribute \"TrackTime\"");

  ASSERT_TRUE(load(R"({"services": {
    "DConnTRVFennick": {
      "values": {"TyrePressure": {"frontLeft": 30}, "ChassisNumber": "WDB1", "Gear": 4},
      "states": {"Gear": "invalid", "TyreTemperature": "invalid"}
    },
    "DTeleAppCAB": {"functions": {"FileDownload": {"result": 1}}}
  }})",
                   error))
      << error;
  SFennickScenario const car = service<CFennick>("DConnTRVFennick").service().getScenario();
  EXPECT_EQ(car.tyrePressure.frontLeft, 30);
  EXPECT_EQ(car.chassisNumber, "WDB1");
  EXPECT_EQ(car.gear, 4);
  // Gear was given both a value and a state: the 4 is stored and the attribute is still marked
  // invalid. TyreTemperature was given a state alone, and that is enough.
  EXPECT_EQ(car.attributes.at(DConnTRVFennick::UPD_ID_Gear).state, XPB::DATA_STATE_INVALID);
  EXPECT_EQ(car.attributes.at(DConnTRVFennick::UPD_ID_TyreTemperature).state,
            XPB::DATA_STATE_INVALID);
  EXPECT_EQ(
      service<CTeleApp>("DTeleAppCAB").service().getScenario().functions.at("FileDownload").result,
      1u);
}

TEST_F(ScenarioFiles, RefusalsNameTheLineAndTheReason) {
  struct SCase {
    char const* text;
    char const* error;
  };
  // An information is refused under a service's "values" even when its parameters would fit, since
  // it belongs in a step's "set". What a step sets is checked at loading, without waiting for its
  // time: Gear's 300 and the resultText of 5 fail here.
  SCase const cases[] = {
      {"{\"services\": {\"DConnTRVFennick\": {\"up\": true,\n\"value\": {}}}}",
       "2: unknown member \"value\" in service \"DConnTRVFennick\""},
      {"{\"steps\": [{\"at\": 1, \"service\": \"DConnTRVFennick\",\n\"when\": 3}]}",
       "2: unknown member \"when\" in a step"},
      {"{\"services\": {\"DConnTRVFennick\": {\n\"values\": {\"SpeedIndicator\": 70000}}}}",
       "2: service \"DConnTRVFennick\": \"SpeedIndicator\": 70000 is outside its type's range 0 "
       "to 65535"},
      {"{\"services\": {\"DConnTRVFennick\": {\"states\": {\n\"WarpFactor\": \"valid\"}}}}",
       "2: service \"DConnTRVFennick\": unknown attribute \"WarpFactor\""},
      {"{\"services\": {\"BpcSearchSpeller\": {\"values\": {\n"
       "\"informationSearchSpellerResult\": {}}}}}",
       "2: service \"BpcSearchSpeller\": \"informationSearchSpellerResult\" is an information: a "
       "step tells it"},
      {"{\"services\": {\"FennickExample\": {\"values\": {\n\"informationTick\": 1}}}}",
       "2: service \"FennickExample\": \"informationTick\" is an information: a step tells it"},
      {"{\"services\": {\"DConnTRVFennick\": {\"functions\": {\n\"GetVers\": {}}}}}",
       "2: service \"DConnTRVFennick\": has no functions to answer (\"GetVers\")"},
      {"{\"services\": {\"DTeleAppCAB\": {\"functions\": {\n\"GetVers\": {\"result\": -1}}}}}",
       "2: service \"DTeleAppCAB\": function \"GetVers\": field \"result\": -1 is outside its "
       "type's range 0 to 4294967295"},
      {"{\"steps\": [{\"at\": 1, \"service\": \"DConnTRVFennick\", \"set\":\n"
       "{\"Gear\": 300}}]}",
       "2: service \"DConnTRVFennick\": \"Gear\": 300 is outside its type's range 0 to 255"},
      {"{\"steps\": [{\"at\": 1, \"service\": \"BpcSearchSpeller\", \"set\":\n"
       "{\"informationSearchSpellerResult\": {\"resultText\": 5}}}]}",
       "2: service \"BpcSearchSpeller\": \"informationSearchSpellerResult\": parameter "
       "\"resultText\": 5 is not a text"},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(load(c.text, error));
    EXPECT_EQ(error, c.error);
  }
}

// The counterpart of the refusals above: the same information, given in a step with fitting
// parameters, loads. The test checks the loading, not that the step is carried out.
TEST_F(ScenarioFiles, AStepTellsAnInformationWithARecord) {
  std::string error;
  ASSERT_TRUE(load(R"({"steps": [{"at": 100, "service": "BpcSearchSpeller",
    "set": {"informationSearchSpellerResult": {"pluginId": 1, "resultText": "hello"}}}]})",
                   error))
      << error;
}

}  // namespace
