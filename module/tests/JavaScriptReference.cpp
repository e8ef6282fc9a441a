/*
 * Reads a Markdown reference line by line into sections of member names and compares a section
 * with what an object exposes. One reader object carries the current section, the kind of the
 * current table and a code-block flag from line to line, so what a table row means depends on the
 * lines above it. Text that leaves the form is noted as a problem and reading goes on. The
 * comparison adds the common section to the plugin's own and looks for differences in both
 * directions; an empty list means that they agree.
 */
#include "module/tests/JavaScriptReference.h"

#include <cctype>
#include <sstream>

namespace jsreference {

namespace {

char const kCommonHeading[] = "Every plugin object";

// `compare` clips its range at the end of the text, so a line shorter than the prefix is simply
// unequal.
bool startsWith(std::string const& text, char const* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string trimmed(std::string const& text) {
  size_t const first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  size_t const last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The first cell of a table row ("| a | b |" gives "a").
std::string firstCell(std::string const& row) {
  // The search starts at 1 to pass the row's opening bar: in "| a | b |" the next bar is at 4, and
  // the 3 characters from 1 are trimmed to "a".
  size_t const end = row.find('|', 1);
  return trimmed(row.substr(1, end == std::string::npos ? std::string::npos : end - 1));
}

// The text between the first pair of backticks of `text`, or "".
std::string backticked(std::string const& text) {
  size_t const open = text.find('`');
  if (open == std::string::npos) return std::string();
  size_t const close = text.find('`', open + 1);
  if (close == std::string::npos) return std::string();
  return text.substr(open + 1, close - open - 1);
}

// A heading's MIME type: its last backticked text, when the heading ends with it.
std::string headingMimeType(std::string const& heading) {
  // At least two characters are needed, or `size() - 2` below would wrap. "Radio: `a/b`" has 12
  // characters: the opening backtick is found at 7 and the 3 characters from 8 are the type.
  if (heading.size() < 2 || heading.back() != '`') return std::string();
  size_t const open = heading.rfind('`', heading.size() - 2);
  if (open == std::string::npos) return std::string();
  std::string const type = heading.substr(open + 1, heading.size() - open - 2);
  // Backticked text without a slash is not a type, so such a heading starts no plugin section.
  return type.find('/') != std::string::npos ? type : std::string();
}

enum class EKind { NONE, METHOD, PROPERTY, EVENT };

EKind kindOfHeader(std::string const& header) {
  std::string const first = firstCell(header);
  if (first == "method") return EKind::METHOD;
  if (first == "property") return EKind::PROPERTY;
  if (first == "event") return EKind::EVENT;
  return EKind::NONE;
}

// A row of blank cells passes as a separator too, so it is skipped without a problem.
bool isSeparatorRow(std::string const& row) {
  return row.find_first_not_of("|-: ") == std::string::npos;
}

// Good for one text: line number, flags and result are never reset, and `mSection` points into the
// reader's own `mReference`.
class CReader {
 public:
  SReference read(std::string const& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      ++mLine;
      readLine(line);
    }
    return mReference;
  }

 private:
  void readLine(std::string const& line) {
    // Fences are tested before anything else, so headings and rows inside a code block have no
    // effect. A language after the backticks, as in "```js", still toggles.
    if (startsWith(line, "```")) {
      mInCode = !mInCode;
      mTable = false;
      return;
    }
    if (mInCode) return;
    // The space matters: "### Example" does not match, so a sub-heading ends a table but leaves
    // the section open.
    if (startsWith(line, "## ")) {
      startSection(line.substr(3));
      return;
    }
    if (!startsWith(line, "|")) {
      mTable = false;
      if (mSection != nullptr && startsWith(line, "Version `")) readVersion(line);
      return;
    }
    // The first row after any other line is the header, and it fixes the kind of the rows below
    // it.
    if (!mTable) {
      mTable = true;
      mKind = kindOfHeader(line);
      return;
    }
    if (isSeparatorRow(line) || mKind == EKind::NONE) return;
    readMember(line);
  }

  void startSection(std::string const& heading) {
    mTable = false;
    // Cleared first, so that after a heading of neither sort a member row is reported instead of
    // joining the previous section.
    mSection = nullptr;
    std::string const type = headingMimeType(heading);
    if (!type.empty()) {
      mReference.plugins.push_back(SSection());
      // Growing the vector can move its elements, so the pointer is taken after `push_back` and
      // replaced before the next one.
      mSection = &mReference.plugins.back();
      mSection->mimeType = type;
    } else if (heading == kCommonHeading) {
      // The second section's members still join the first's; its title and line replace the
      // earlier ones.
      if (mReference.hasCommon) problem("a second \"" + heading + "\" section");
      mReference.hasCommon = true;
      mSection = &mReference.common;
    } else {
      return;
    }
    mSection->title = heading;
    mSection->line = mLine;
  }

  void readVersion(std::string const& line) {
    if (!mSection->version.empty()) problem("a second version line in \"" + mSection->title + "\"");
    // On a repeated version line the later value stays.
    mSection->version = backticked(line);
  }

  void readMember(std::string const& row) {
    if (mSection == nullptr) {
      problem("a member table outside a plugin's section");
      return;
    }
    std::string const cell = firstCell(row);
    std::string const name = backticked(cell);
    // The name must fill the cell: "`play` and more" yields `play`, but the cell differs from
    // "`play`" and is refused.
    if (name.empty() || cell != "`" + name + "`") {
      problem("a member row must begin with the member's name in backticks: " + row);
      return;
    }
    SMembers& members = mSection->members;
    switch (mKind) {
      case EKind::METHOD:
        // A repeated row is another form of the method, whereas a repeated property or event is a
        // problem.
        ++members.methods[name];
        break;
      case EKind::PROPERTY:
        if (!members.properties.insert(name).second) problem("property `" + name + "` twice");
        break;
      case EKind::EVENT:
        if (!members.events.insert(name).second) problem("event `" + name + "` twice");
        break;
      case EKind::NONE:
        break;
    }
  }

  void problem(std::string const& text) {
    mReference.problems.push_back("line " + std::to_string(mLine) + ": " + text);
  }

  SReference mReference;
  // Null outside a section, else the common section or the last plugin section of `mReference`.
  SSection* mSection = nullptr;
  int mLine = 0;
  bool mInCode = false;
  bool mTable = false;
  // Set by a table's header, and used only while `mTable` is true.
  EKind mKind = EKind::NONE;
};

void compareNames(char const* kind, std::set<std::string> const& documented,
                  std::set<std::string> const& exposed, std::vector<std::string>& out) {
  for (std::string const& name : exposed) {
    if (documented.count(name) == 0) {
      out.push_back(std::string(kind) + " `" + name + "` is missing from the reference");
    }
  }
  for (std::string const& name : documented) {
    if (exposed.count(name) == 0) {
      out.push_back("the reference lists " + std::string(kind) + " `" + name +
                    "`, which the object does not have");
    }
  }
}

}  // namespace

SReference parseReference(std::string const& text) {
  return CReader().read(text);
}

std::vector<std::string> describeDifferences(SSection const& common, SSection const& plugin,
                                             SExposed const& exposed) {
  std::vector<std::string> out;
  std::map<std::string, int> methods = common.members.methods;
  // Forms add up: a method with one row in each section counts as two.
  for (auto const& method : plugin.members.methods) methods[method.first] += method.second;
  for (auto const& method : exposed.members.methods) {
    auto const documented = methods.find(method.first);
    if (documented == methods.end()) {
      out.push_back("method `" + method.first + "` is missing from the reference");
    } else if (documented->second != method.second) {
      out.push_back("method `" + method.first + "` has " + std::to_string(method.second) +
                    " form(s), the reference lists " + std::to_string(documented->second));
    }
  }
  for (auto const& method : methods) {
    if (exposed.members.methods.count(method.first) == 0) {
      out.push_back("the reference lists method `" + method.first +
                    "`, which the object does not have");
    }
  }
  std::set<std::string> properties = common.members.properties;
  properties.insert(plugin.members.properties.begin(), plugin.members.properties.end());
  compareNames("property", properties, exposed.members.properties, out);
  std::set<std::string> events = common.members.events;
  events.insert(plugin.members.events.begin(), plugin.members.events.end());
  compareNames("event", events, exposed.members.events, out);
  // Only the plugin section's version counts; one in the common section is not compared.
  if (plugin.version != exposed.version) {
    out.push_back("version is \"" + exposed.version + "\", the reference says \"" + plugin.version +
                  "\"");
  }
  return out;
}

std::vector<std::string> mimeTypesOfDescription(std::string const& description) {
  std::vector<std::string> types;
  std::istringstream entries(description);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    // Without a colon the whole entry is the type. "a/b:x:y;c/d" gives "a/b" and "c/d", and empty
    // entries are dropped.
    std::string const type = trimmed(entry.substr(0, entry.find(':')));
    if (!type.empty()) types.push_back(type);
  }
  return types;
}

std::string lowerCase(std::string text) {
  // `tolower` is undefined for negative values, which a plain `char` may hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace jsreference
