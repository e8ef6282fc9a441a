/*
 * Finds the names of fired events by searching source text, without parsing C++. Comments are
 * blanked out first; then each call of the invoker is located and its one argument is traced to a
 * literal, to a constant defined with a literal, or through a function parameter to the arguments
 * of that function's callers. Whatever cannot be traced becomes a problem with its path and line,
 * so a name is not dropped silently. Separate helpers load a plugin folder's sources and find the
 * folders that spell a MIME type.
 */
#include "module/tests/PluginEventNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/files/TestFiles.h"

namespace JSReference {

namespace {

// Calls of this name are where each search starts.
char const kFire[] = "getCustomNotificationInvoker";

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Line breaks are stripped too, because an argument may start on a line of its own.
std::string trimmed(std::string const& text) {
  size_t const first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  size_t const last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Past the string or character literal that starts at `at`.
size_t skipLiteral(std::string const& text, size_t at) {
  char const quote = text[at];
  size_t i = at + 1;
  while (i < text.size() && text[i] != quote) i += text[i] == '\\' ? 2 : 1;
  // An unclosed literal, or a backslash as the last character, would otherwise lead past the end
  // of the text.
  return std::min(i + 1, text.size());
}

// The text with its comments blanked out, so that positions and lines stay.
std::string withoutComments(std::string text) {
  size_t i = 0;
  while (i < text.size()) {
    // Literals are passed over before comments are looked for, so the slashes in "a//b" stay.
    if (text[i] == '"' || text[i] == '\'') {
      i = skipLiteral(text, i);
    } else if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') text[i++] = ' ';
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t const end = text.find("*/", i + 2);
      // A comment that does not close runs to the end of the text.
      size_t const stop = end == std::string::npos ? text.size() : end + 2;
      for (; i < stop; ++i) {
        // Line breaks are kept, or `lineOf` would give wrong numbers for what follows.
        if (text[i] != '\n') text[i] = ' ';
      }
    } else {
      ++i;
    }
  }
  return text;
}

int lineOf(std::string const& text, size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// The arguments of the parenthesis at `open`, split at its top-level commas; false when it
// does not close.
bool splitArguments(std::string const& text, size_t open, std::vector<std::string>& arguments) {
  arguments.clear();
  // The parenthesis at `open` raises the depth to 1, so only commas at depth 1 separate its
  // arguments: `(a, g(b, c))` gives `a` and `g(b, c)`.
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open; i < text.size();) {
    char const c = text[i];
    if (c == '"' || c == '\'') {
      i = skipLiteral(text, i);
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        std::string const last = trimmed(text.substr(start, i - start));
        // Empty parentheses give no argument at all, but an empty text after a comma is kept, so
        // that positions stay right.
        if (!last.empty() || !arguments.empty()) arguments.push_back(last);
        return true;
      }
    } else if (c == ',' && depth == 1) {
      arguments.push_back(trimmed(text.substr(start, i - start)));
      start = i + 1;
    }
    ++i;
  }
  return false;
}

// Past the spaces from `at`.
size_t skipSpaces(std::string const& text, size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// The positions just past every use of `name` as a whole word in `text`.
std::vector<size_t> endsOfWord(std::string const& text, std::string const& name) {
  std::vector<size_t> ends;
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    size_t const end = at + name.size();
    // A name character on either side makes it part of a longer word: `resend` and `sender` are no
    // uses of `send`.
    if ((at > 0 && isNameChar(text[at - 1])) || (end < text.size() && isNameChar(text[end]))) {
      continue;
    }
    ends.push_back(end);
  }
  return ends;
}

// The positions of the "(" of every use of `name(` in `text`.
std::vector<size_t> callsOf(std::string const& text, std::string const& name) {
  std::vector<size_t> calls;
  for (size_t end : endsOfWord(text, name)) {
    size_t const next = skipSpaces(text, end);
    if (next < text.size() && text[next] == '(') calls.push_back(next);
  }
  return calls;
}

bool isLiteral(std::string const& argument, std::string& value) {
  if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"') return false;
  // The first literal must end where the argument ends: `"a" "b"` also begins and ends with a
  // quote, but its first literal stops at 3 of 7 characters.
  if (skipLiteral(argument, 0) != argument.size()) return false;
  // Escapes are left as they are written in the source.
  value = argument.substr(1, argument.size() - 2);
  return true;
}

bool isIdentifier(std::string const& argument) {
  return !argument.empty() && !std::isdigit(static_cast<unsigned char>(argument[0])) &&
         std::all_of(argument.begin(), argument.end(), isNameChar);
}

// The last word of a declaration ("char const* event" gives "event").
std::string lastWord(std::string const& declaration) {
  // Characters after the name are passed first, so "char names[]" gives "names".
  size_t end = declaration.size();
  while (end > 0 && !isNameChar(declaration[end - 1])) --end;
  size_t start = end;
  while (start > 0 && isNameChar(declaration[start - 1])) --start;
  return declaration.substr(start, end - start);
}

// The head of the function around `at`: the last line before it that starts a definition
// at the first column ("void C::f(" or "int f("); the "(" and the function's name.
bool enclosingFunction(std::string const& text, size_t at, size_t& open, std::string& name) {
  // Starts with the line above the one that holds `at` and goes up; the text's first line is the
  // last one tried.
  for (size_t lineEnd = text.rfind('\n', at); lineEnd != std::string::npos && lineEnd > 0;
       lineEnd = text.rfind('\n', lineEnd - 1)) {
    size_t const lineStart = text.rfind('\n', lineEnd - 1);
    size_t const begin = lineStart == std::string::npos ? 0 : lineStart + 1;
    std::string const line = text.substr(begin, lineEnd - begin);
    // Indented lines, braces and preprocessor lines cannot start a definition here.
    if (line.empty() || !(std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_')) {
      continue;
    }
    size_t const paren = line.find('(');
    if (paren == std::string::npos || paren == 0 || !isNameChar(line[paren - 1])) continue;
    size_t start = paren;
    while (start > 0 && isNameChar(line[start - 1])) --start;
    if (start == 0) continue;  // a macro or a call at the first column, not a definition
    // The walk back stops at the colon, so "void C::send(" gives "send" without its class.
    name = line.substr(start, paren - start);
    open = begin + paren;
    return true;
  }
  return false;
}

// Meant for one `scan`, since names and problems gather in `mResult`.
class CScanner {
 public:
  explicit CScanner(std::vector<SSourceFile> const& sources) {
    for (SSourceFile const& source : sources) {
      mSources.push_back({source.path, withoutComments(source.text)});
    }
  }

  SFiredEvents scan() {
    for (SSourceFile const& source : mSources) {
      for (size_t open : callsOf(source.text, kFire)) {
        std::vector<std::string> arguments;
        // An unclosed call, or one with no argument or several, is reported and the scan goes on.
        if (!splitArguments(source.text, open, arguments) || arguments.size() != 1) {
          problem(source, open, "a call of getCustomNotificationInvoker that could not be read");
          continue;
        }
        nameOf(source, open, arguments[0], true);
      }
    }
    return mResult;
  }

 private:
  // Adds the event that `argument`, used at `at` of `source`, names.
  void nameOf(SSourceFile const& source, size_t at, std::string const& argument, bool forward) {
    // The order is literal, constant, then parameter. `forward` is true only for the invoker's own
    // argument; with false, a caller's argument is not followed further, which also ends the
    // search for functions that call themselves.
    std::string value;
    if (isLiteral(argument, value)) {
      mResult.names.insert(value);
    } else if (isIdentifier(argument) && constantValue(argument, value)) {
      mResult.names.insert(value);
    } else if (!(forward && isIdentifier(argument) && fromCallers(source, at, argument))) {
      problem(source, at, "cannot tell which event `" + argument + "` names");
    }
  }

  // A constant of the sources defined with a literal: `name[] = "..."` or `name = "..."`.
  bool constantValue(std::string const& name, std::string& value) const {
    // All sources are searched, headers too, and the first definition with a literal decides.
    for (SSourceFile const& source : mSources) {
      std::string const& text = source.text;
      for (size_t end : endsOfWord(text, name)) {
        size_t i = skipSpaces(text, end);
        if (text.compare(i, 2, "[]") == 0) i += 2;
        i = skipSpaces(text, i);
        // Passes over plain uses of the name. A comparison `name == "x"` gets through but fails at
        // the quote test, as a second `=` follows.
        if (i >= text.size() || text[i] != '=') continue;
        i = skipSpaces(text, i + 1);
        if (i < text.size() && text[i] == '"' &&
            isLiteral(text.substr(i, skipLiteral(text, i) - i), value)) {
          return true;
        }
      }
    }
    return false;
  }

  // `parameter` is a parameter of the function around `at`: the events its callers name.
  bool fromCallers(SSourceFile const& source, size_t at, std::string const& parameter) {
    size_t head = 0;
    std::string function;
    std::vector<std::string> parameters;
    if (!enclosingFunction(source.text, at, head, function) ||
        !splitArguments(source.text, head, parameters)) {
      return false;
    }
    // The position of the parameter is the position of the argument to read at each call: for
    // `send(Scope const& scope, char const* event, int value)` and `event` it is 1.
    size_t index = 0;
    while (index < parameters.size() && lastWord(parameters[index]) != parameter) ++index;
    // A local variable or a member ends here, and `nameOf` reports it.
    if (index == parameters.size()) return false;
    // Stays false when no readable call is found, so that a function without callers is reported
    // at the invoker.
    bool called = false;
    for (SSourceFile const& caller : mSources) {
      // A declaration in a header looks like a call, so only .cpp files are searched. The length
      // is tested first because `size() - 4` would wrap for a shorter path.
      if (caller.path.size() < 4 || caller.path.compare(caller.path.size() - 4, 4, ".cpp") != 0) {
        continue;
      }
      for (size_t open : callsOf(caller.text, function)) {
        size_t const name = caller.text.rfind(function, open);
        if (name >= 2 && caller.text.compare(name - 2, 2, "::") == 0) continue;  // a definition
        // Leaves out the head of a function defined without a class name. Comparing addresses
        // works because both references are to elements of `mSources`.
        if (&caller == &source && open == head) continue;
        std::vector<std::string> arguments;
        // A call with too few arguments has nothing at the parameter's position.
        if (!splitArguments(caller.text, open, arguments) || arguments.size() <= index) {
          problem(caller, open, "a call of " + function + " that could not be read");
          continue;
        }
        called = true;
        nameOf(caller, open, arguments[index], false);
      }
    }
    return called;
  }

  void problem(SSourceFile const& source, size_t at, std::string const& text) {
    mResult.problems.push_back(source.path + ":" + std::to_string(lineOf(source.text, at)) + ": " +
                               text);
  }

  // Texts with their comments blanked; unchanged after construction, as `scan` holds references to
  // the elements.
  std::vector<SSourceFile> mSources;
  SFiredEvents mResult;
};

bool isSourceFile(std::filesystem::path const& path) {
  return path.extension() == ".cpp" || path.extension() == ".h";
}

}  // namespace

SFiredEvents findFiredEvents(std::vector<SSourceFile> const& sources) {
  return CScanner(sources).scan();
}

std::vector<SSourceFile> readPluginSources(std::string const& folder) {
  std::vector<SSourceFile> sources;
  for (std::string const& name : TestFiles::entryNames(folder)) {
    std::filesystem::path const path = std::filesystem::path(folder) / name;
    std::error_code error;
    // The `error_code` overload answers false on a failure instead of throwing. Subfolders are not
    // entered.
    if (!isSourceFile(path) || !std::filesystem::is_regular_file(path, error)) continue;
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    sources.push_back({path.string(), text.str()});
  }
  // Sorted by path, so that the order of the problems does not depend on the directory listing.
  std::sort(sources.begin(), sources.end(),
            [](SSourceFile const& a, SSourceFile const& b) { return a.path < b.path; });
  return sources;
}

std::vector<std::string> foldersRegistering(std::string const& pluginsDirectory,
                                            std::string const& mimeType) {
  std::vector<std::string> folders;
  // The quotes keep a type from matching a longer one that begins with it.
  std::string const literal = "\"" + mimeType + "\"";
  for (std::string const& name : TestFiles::entryNames(pluginsDirectory)) {
    std::string const folder = (std::filesystem::path(pluginsDirectory) / name).string();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) continue;
    for (SSourceFile const& source : readPluginSources(folder)) {
      if (source.text.find(literal) != std::string::npos) {
        folders.push_back(folder);
        // One match is enough, and a folder is listed once however many of its files spell the
        // type.
        break;
      }
    }
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

}  // namespace JSReference
