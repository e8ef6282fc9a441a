// The JavaScript reference for web-app authors against the shipped plugin objects: every
// object of libfennick.so is embedded through the test browser's loader, and what it exposes
// (the methods and properties it answers, a method's forms as its NPClass enumeration lists
// them, its version, and the events its sources fire) must be exactly what its section of the
// reference lists.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/FixedPaths/FixedPaths.h"
#include "module/tests/JavaScriptReference.h"
#include "module/tests/PluginEventNames.h"
#include "testing/plugin/CPluginTestFixture.h"

namespace jsreference {

// For the test names of the parameterised cases.
void PrintTo(SSection const& section, std::ostream* out) {
  *out << section.mimeType;
}

}  // namespace jsreference

namespace {

using namespace jsreference;

// Each line brings its own line break, so the list starts below the message it is appended to, and
// an empty list adds nothing.
std::string join(std::vector<std::string> const& lines) {
  std::string text;
  for (std::string const& line : lines) text += "\n  " + line;
  return text;
}

// Parsed on the first call and then shared. The parameterised cases need it when they are
// registered, before a test runs. A file that cannot be opened gives an empty text and thus no
// sections, which IsWrittenInTheCheckedForm reports.
SReference const& reference() {
  static SReference const parsed = [] {
    std::ifstream file(FENNICK_JAVASCRIPT_REFERENCE);
    std::ostringstream text;
    text << file.rdbuf();
    return parseReference(text.str());
  }();
  return parsed;
}

// The file store trims its sandbox when an object goes: only below a test build's prefix.
bool trimsFixedPaths(SSection const& section) {
  return lowerCase(section.mimeType) == "application/x-trv-filesystemplugin";
}

// ---------------------------------------------------------------------------------------------
// The reference's form, on small texts.

TEST(JavaScriptReferenceFormTest, ReadsSectionsVersionsAndTheRowsOfMemberTables) {
  // The text mixes what must be read with what must be passed over: a table headed "code", a
  // heading and a table inside a code block, and a sub-heading after which the `Stopped` event
  // still belongs to the radio section. The table under "## Notes" is outside a section but has no
  // member rows, so it causes no problem.
  SReference const read = parseReference(
      "# Title\n"
      "## Every plugin object\n"
      "| method | arguments |\n|---|---|\n| `common` | none |\n\n"
      "| property | value |\n|---|---|\n| `version` | text |\n"
      "## Radio: `application/x-radio`\n"
      "Version `1.1`. More text.\n"
      "| code | meaning |\n|---|---|\n| `1` | not a member |\n\n"
      "| method | arguments |\n|---|---|\n| `play` | (a) |\n| `play` | (a, b) |\n"
      "### Example\n"
      "```js\n## Not: `a/heading`\n| method |\n|---|\n| `notAMethod` |\n```\n"
      "| event | argument |\n|---|---|\n| `Stopped` | none |\n"
      "## Notes\n"
      "| method | arguments |\n|---|---|\n");
  EXPECT_TRUE(read.problems.empty()) << join(read.problems);
  ASSERT_TRUE(read.hasCommon);
  EXPECT_EQ((std::map<std::string, int>{{"common", 1}}), read.common.members.methods);
  EXPECT_EQ(std::set<std::string>{"version"}, read.common.members.properties);
  // Asserted, not expected, because `plugins[0]` is read next.
  ASSERT_EQ(1u, read.plugins.size());
  SSection const& radio = read.plugins[0];
  EXPECT_EQ("application/x-radio", radio.mimeType);
  EXPECT_EQ("1.1", radio.version);
  EXPECT_EQ(10, radio.line);
  // The two `play` rows are two forms of one method.
  EXPECT_EQ((std::map<std::string, int>{{"play", 2}}), radio.members.methods);
  EXPECT_TRUE(radio.members.properties.empty());
  EXPECT_EQ(std::set<std::string>{"Stopped"}, radio.members.events);
}

TEST(JavaScriptReferenceFormTest, ReportsTextThatLeavesTheForm) {
  struct {
    char const* text;
    // Part of the expected message; the line number in front of it is not compared.
    char const* problem;
  } const cases[] = {
      {"## A: `a/b`\n| method | x |\n|---|---|\n| play | x |\n", "name in backticks"},
      {"## A: `a/b`\n| method | x |\n|---|---|\n| `play` and more | x |\n", "name in backticks"},
      {"## A: `a/b`\n| property | x |\n|---|---|\n| `p` | 1 |\n| `p` | 2 |\n", "`p` twice"},
      {"## A: `a/b`\nVersion `1.0`\nVersion `1.1`\n", "second version"},
      {"# Top\n| method | x |\n|---|---|\n| `play` | x |\n", "outside a plugin"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> const problems = parseReference(c.text).problems;
    // Each text breaks one rule only, so a second problem would mean that one mistake is reported
    // twice or that a valid line is refused. The assertion also guards the access to
    // `problems[0]`.
    ASSERT_EQ(1u, problems.size()) << join(problems);
    EXPECT_NE(std::string::npos, problems[0].find(c.problem)) << problems[0];
  }
}

// A member left out of the reference, or named there without existing, is reported by name.
TEST(JavaScriptReferenceFormTest, NamesEveryMemberThatTheReferenceMissesOrInvents) {
  // The documented side is split as in the real reference: `traceMessage` and `version` come from
  // the common section, the rest from the plugin's. `base` exposes both parts together, so
  // agreement depends on the two being merged.
  SSection common;
  common.members.methods = {{"traceMessage", 1}};
  common.members.properties = {"version"};
  SSection documented;
  documented.version = "1.1";
  documented.members.methods = {{"play", 1}, {"stop", 1}};
  documented.members.properties = {"Status"};
  documented.members.events = {"Ended"};
  SExposed base;
  base.version = "1.1";
  base.members.methods = {{"traceMessage", 1}, {"play", 1}, {"stop", 1}};
  base.members.properties = {"version", "Status"};
  base.members.events = {"Ended"};
  // The unchanged object must give no difference; otherwise the single difference expected of each
  // case below could not be put down to its change.
  EXPECT_TRUE(describeDifferences(common, documented, base).empty());

  struct {
    char const* change;
    // The lambdas capture nothing, which is what lets them convert to this plain function pointer.
    void (*apply)(SExposed&);
    char const* reported;
  } const cases[] = {
      {"a method left out", [](SExposed& e) { e.members.methods["pause"] = 1; },
       "method `pause` is missing"},
      {"a method that does not exist", [](SExposed& e) { e.members.methods.erase("stop"); },
       "lists method `stop`, which the object does not have"},
      {"a common method the object lacks",
       [](SExposed& e) { e.members.methods.erase("traceMessage"); }, "method `traceMessage`"},
      {"a form left out", [](SExposed& e) { e.members.methods["play"] = 2; },
       "`play` has 2 form(s), the reference lists 1"},
      {"a property left out", [](SExposed& e) { e.members.properties.insert("Level"); },
       "property `Level` is missing"},
      {"a property that does not exist", [](SExposed& e) { e.members.properties.erase("Status"); },
       "lists property `Status`"},
      {"an event left out", [](SExposed& e) { e.members.events.insert("Started"); },
       "event `Started` is missing"},
      {"an event that does not exist", [](SExposed& e) { e.members.events.clear(); },
       "lists event `Ended`"},
      {"another version", [](SExposed& e) { e.version = "1.2"; }, "version is \"1.2\""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.change);
    // A fresh copy for each case, so that the changes do not add up.
    SExposed exposed = base;
    c.apply(exposed);
    std::vector<std::string> const differences = describeDifferences(common, documented, exposed);
    // One change must give one line: a method with another number of forms, for instance, may not
    // be reported as missing as well.
    ASSERT_EQ(1u, differences.size()) << join(differences);
    EXPECT_NE(std::string::npos, differences[0].find(c.reported)) << differences[0];
  }
}

// ---------------------------------------------------------------------------------------------
// Events found in sources, on small texts.

TEST(PluginEventNamesTest, FindsLiteralConstantAndForwardedNames) {
  // Covers each way a name is found: a literal, a constant, and a parameter whose value the
  // callers of `send` give. The commented call must not count, the comma inside a literal must not
  // split the arguments, and the declaration in the header must not be taken for a call. `Later`
  // is reached twice, directly and through `send`, but is one name.
  SFiredEvents const found = findFiredEvents({
      {"a.cpp",
       "char const kLater[] = \"Later\";\n"
       "void C::onA() {\n"
       "  // getCustomNotificationInvoker(\"Commented\")();\n"
       "  getCustomNotificationInvoker(\"Direct\")();\n"
       "  getCustomNotificationInvoker(kLater)(1);\n"
       "}\n"
       "void C::send(Scope const& scope, char const* event,\n"
       "             int value) {\n"
       "  getCustomNotificationInvoker(event)(value);\n"
       "}\n"
       "void C::onB() {\n"
       "  send(SCOPE(onB), \"First, with a comma\", 1);\n"
       "  send(SCOPE(onC),\n"
       "       kLater, 2);\n"
       "}\n"},
      {"a.h", "  void send(Scope const& scope, char const* event, int value);\n"},
  });
  EXPECT_TRUE(found.problems.empty()) << join(found.problems);
  EXPECT_EQ((std::set<std::string>{"Direct", "First, with a comma", "Later"}), found.names);
}

TEST(PluginEventNamesTest, ReportsEveryNameItCannotTell) {
  SFiredEvents const found = findFiredEvents({
      {"b.cpp",
       "void C::onA(CKXString const& name) {\n"
       "  getCustomNotificationInvoker(name + \"x\")();\n"
       "}\n"
       "void C::onB() {\n"
       "  getCustomNotificationInvoker(mEventName)();\n"
       "}\n"
       "void C::send(char const* event) {\n"
       "  getCustomNotificationInvoker(event)();\n"
       "}\n"
       "void C::onC(char const* which) {\n"
       "  send(which);\n"
       "}\n"},
  });
  EXPECT_TRUE(found.names.empty());
  ASSERT_EQ(3u, found.problems.size()) << join(found.problems);
  // Position 0 means that the message starts with this text, so the file and the line are checked
  // too. The problems come in the order of the invoker calls.
  EXPECT_EQ(0u, found.problems[0].find("b.cpp:2: cannot tell")) << found.problems[0];
  EXPECT_EQ(0u, found.problems[1].find("b.cpp:5: cannot tell")) << found.problems[1];
  EXPECT_EQ(0u, found.problems[2].find("b.cpp:11: cannot tell")) << found.problems[2];
}

// ---------------------------------------------------------------------------------------------
// The reference against the shipped object.

TEST(JavaScriptReferenceTest, IsWrittenInTheCheckedForm) {
  SReference const& read = reference();
  EXPECT_TRUE(read.problems.empty()) << join(read.problems);
  EXPECT_TRUE(read.hasCommon) << FENNICK_JAVASCRIPT_REFERENCE << " has no \"Every plugin object\"";
  EXPECT_FALSE(read.plugins.empty()) << FENNICK_JAVASCRIPT_REFERENCE << " has no plugin section";
  // The parser does not count a missing version line as a problem, so it is checked here.
  for (SSection const& section : read.plugins) {
    EXPECT_FALSE(section.version.empty()) << "line " << section.line << ": no version line";
  }
}

class JavaScriptReferenceModuleTest : public CPluginTestFixture {};

// Each MIME type of the shipped object has one section, and each section one shipped type.
TEST_F(JavaScriptReferenceModuleTest, HasOneSectionForEveryShippedPluginAndNoOther) {
  start();
  std::vector<std::string> shipped = mimeTypesOfDescription(mModule->mimeDescription());
  // Both lists are sorted because the binary searches below need it. Section types are put in
  // lower case and shipped types are taken as written, so a match needs the module to give its
  // types in lower case.
  std::sort(shipped.begin(), shipped.end());
  std::vector<std::string> documented;
  for (SSection const& section : reference().plugins) {
    documented.push_back(lowerCase(section.mimeType));
  }
  std::sort(documented.begin(), documented.end());
  std::vector<std::string> differences;
  // Sorting puts equal types side by side. `i + 1 < size()` also holds for an empty list, where
  // `size() - 1` would wrap around.
  for (size_t i = 0; i + 1 < documented.size(); ++i) {
    if (documented[i] == documented[i + 1]) {
      differences.push_back(documented[i] + " has more than one section");
    }
  }
  // The two lists are searched both ways, since each may hold types that the other lacks.
  for (std::string const& type : shipped) {
    if (!std::binary_search(documented.begin(), documented.end(), type)) {
      differences.push_back(type + " is shipped and has no section");
    }
  }
  for (std::string const& type : documented) {
    if (!std::binary_search(shipped.begin(), shipped.end(), type)) {
      differences.push_back(type + " has a section and is not shipped");
    }
  }
  EXPECT_TRUE(differences.empty()) << join(differences);
}

// One case for each plugin section of the reference, with the section as the parameter.
class PluginReferenceTest : public CPluginTestFixture,
                            public ::testing::WithParamInterface<SSection> {
 protected:
  // The methods and properties of the object: every name the browser made an identifier of
  // that the object answers as a method or property (the library asks for an identifier of
  // every name it answers), a method once per form that the NPClass enumeration lists. Every
  // enumerated name must be one of them.
  SExposed exposedBy(CVariant const& plugin) {
    NPObject* object = plugin.toObject();
    // How often the enumeration lists each name: a method with two forms is listed twice and so
    // has 2 here.
    std::map<std::string, int> forms;
    NPIdentifier* names = nullptr;
    uint32_t count = 0;
    EXPECT_TRUE(object->_class->enumerate(object, &names, &count));
    for (uint32_t i = 0; i < count; ++i) {
      testhost::SHostIdentifier const* name = mBrowser.identifiers().find(names[i]);
      // An identifier can also stand for an integer, and one of those names no member. It fails
      // the test, but the loop goes on so that the remaining names are still counted.
      if (name == nullptr || !name->isString) {
        ADD_FAILURE() << "enumerated identifier " << mBrowser.identifiers().describe(names[i])
                      << " is no name";
        continue;
      }
      ++forms[name->text];
    }
    // Under NPAPI the plugin allocates the array with the browser's allocator and the caller frees
    // it.
    if (names != nullptr) mBrowser.memory().release(names);
    SExposed exposed;
    // Goes through the browser's names and not only the enumerated ones, so that a method the
    // object answers without enumerating it is found as well.
    for (std::string const& name : mBrowser.identifiers().strings()) {
      auto const listed = forms.find(name);
      // Methods are asked for first, so a name that answers as both counts as a method.
      if (mBrowser.hasMethod(object, name.c_str())) {
        // A method that is not enumerated counts as one form. A property gets no such allowance:
        // it must be enumerated.
        exposed.members.methods[name] = listed == forms.end() ? 1 : listed->second;
      } else if (mBrowser.hasProperty(object, name.c_str())) {
        exposed.members.properties.insert(name);
        EXPECT_TRUE(listed != forms.end()) << "property \"" << name << "\" is not enumerated";
      } else {
        // The reverse check: a name that the object enumerates must also be answered.
        EXPECT_TRUE(listed == forms.end())
            << "enumerated \"" << name << "\" is neither method nor property";
      }
    }
    CVariant const version = property(plugin, "version");
    // A version that is not text is replaced by its description, so the comparison shows what was
    // there instead.
    exposed.version = version.isString() ? version.toString() : version.describe();
    return exposed;
  }

  // The events of the one plugin folder that registers the section's MIME type.
  void addFiredEvents(SSection const& section, SExposed& exposed) {
    std::vector<std::string> const folders =
        foldersRegistering(FENNICK_PLUGINS_DIRECTORY, section.mimeType);
    // With no folder there is nothing to read, and with several it would be unclear whose events
    // belong to the object. The type is searched for as the section spells it, capitals included.
    ASSERT_EQ(1u, folders.size()) << "folders of " << FENNICK_PLUGINS_DIRECTORY << " spelling \""
                                  << section.mimeType << "\":" << join(folders);
    SFiredEvents const fired = findFiredEvents(readPluginSources(folders[0]));
    EXPECT_TRUE(fired.problems.empty()) << join(fired.problems);
    exposed.members.events = fired.names;
  }
};

TEST_P(PluginReferenceTest, ListsExactlyWhatThePluginObjectExposes) {
  SSection const& section = GetParam();
  // Decided before the plugin is embedded, since once an object exists its destruction can no
  // longer be avoided.
  if (trimsFixedPaths(section) && FixedPaths::PREFIX[0] == '\0') {
    GTEST_SKIP() << "destroying a file-store object trims the real sandbox; this build has no "
                    "FENNICK_FIXED_PATH_PREFIX";
  }
  // Plugins that register with the controller wait for it in vain: in no time.
  useVirtualTime();
  start();
  // Uses the spelling of the reference, so capitals in the section's type reach the browser
  // unchanged.
  embedPlugin(section.mimeType.c_str());
  SExposed exposed = exposedBy(mPlugin);
  // Comes after `exposedBy`, which builds the whole record and leaves its events empty.
  addFiredEvents(section, exposed);
  std::vector<std::string> const differences =
      describeDifferences(reference().common, section, exposed);
  // The message starts with the file and the line of the section's heading, so a failure leads to
  // the text that has to change.
  EXPECT_TRUE(differences.empty()) << FENNICK_JAVASCRIPT_REFERENCE << ":" << section.line << " ("
                                   << section.title << ")" << join(differences);
}

// GoogleTest accepts only letters, digits and underscores in a case name, so "application/x-radio"
// becomes "applicationxradio". The names must also be unique: two types that differ only in
// punctuation would clash.
std::string sectionName(::testing::TestParamInfo<SSection> const& info) {
  std::string name;
  for (char c : info.param.mimeType) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

// The cases follow the reference, so a new section is tested without a change here. A shipped
// plugin without a section gets no case; HasOneSectionForEveryShippedPluginAndNoOther reports it.
INSTANTIATE_TEST_SUITE_P(Reference, PluginReferenceTest, ::testing::ValuesIn(reference().plugins),
                         sectionName);

}  // namespace
