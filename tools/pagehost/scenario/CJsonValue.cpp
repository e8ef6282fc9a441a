/*
 * Turns JSON text into a tree of CJsonValue and writes such a tree back as compact text. parseJson
 * runs a CParser, which walks the text once by recursive descent: parseValue looks at the next
 * character and hands over to the function for that kind, and arrays and objects call it again for
 * their contents. These functions share one position and one line count, and on success each
 * leaves the position just after what it read. The first failure stops the walk, and its reason
 * and the line reached go back to the caller.
 */
#include "tools/pagehost/scenario/CJsonValue.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

namespace PageHost {
namespace {

// Bounds the recursion of parseValue, and so the stack it uses. The root has depth 0, so 64 nested
// brackets pass and the 65th is refused.
int const kMaxDepth = 64;

class CParser {
 public:
  explicit CParser(std::string const& text) : mText(text) {}

  bool parse(CJsonValue& value) {
    if (!parseValue(value, 0)) return false;
    skipSpace();
    if (mPosition != mText.size()) return fail("text after the end of the document");
    return true;
  }

  int line() const { return mLine; }
  std::string const& error() const { return mError; }

 private:
  bool fail(std::string const& reason) {
    // The first reason wins: when hex4 fails on the second half of a surrogate pair, its
    // "malformed" text stays although parseString then reports an unpaired surrogate.
    if (mError.empty()) mError = reason;
    return false;
  }

  void skipSpace() {
    while (mPosition < mText.size()) {
      char const c = mText[mPosition];
      if (c == '\n') {
        // Newlines are counted here alone, which is enough because parseString refuses a raw
        // newline inside a string.
        ++mLine;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++mPosition;
    }
  }

  // Moves the position only on a full match, so parseValue can try one word after another from the
  // same place.
  bool literal(char const* word) {
    size_t i = 0;
    for (; word[i] != '\0'; ++i) {
      if (mPosition + i >= mText.size() || mText[mPosition + i] != word[i]) return false;
    }
    mPosition += i;
    return true;
  }

  bool parseValue(CJsonValue& value, int depth) {
    skipSpace();
    value.line = mLine;
    if (mPosition >= mText.size()) return fail("unexpected end of the document");
    char const c = mText[mPosition];
    if (c == '{' || c == '[') {
      if (depth >= kMaxDepth) return fail("nested too deeply");
      return c == '{' ? parseObject(value, depth + 1) : parseArray(value, depth + 1);
    }
    if (c == '"') {
      value.type = CJsonValue::STRING;
      return parseString(value.text);
    }
    // What follows the word is not looked at: "truex" reads as true, and the caller then refuses
    // the x.
    if (literal("true") || literal("false")) {
      value.type = CJsonValue::BOOLEAN;
      value.boolean = c == 't';
      return true;
    }
    // Nothing is stored for null, because the value handed in is fresh and already has type NUL.
    if (literal("null")) return true;
    if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(value);
    return fail(std::string("unexpected character '") + c + "'");
  }

  bool parseNumber(CJsonValue& value) {
    size_t const start = mPosition;
    auto digits = [&] {
      size_t const from = mPosition;
      while (mPosition < mText.size() && mText[mPosition] >= '0' && mText[mPosition] <= '9') {
        ++mPosition;
      }
      return mPosition > from;
    };
    if (mText[mPosition] == '-') ++mPosition;
    // A leading zero ends the integer part, so "012" leaves "12" behind for the caller to refuse.
    if (mPosition < mText.size() && mText[mPosition] == '0') {
      ++mPosition;
    } else if (!digits()) {
      return fail("malformed number");
    }
    if (mPosition < mText.size() && mText[mPosition] == '.') {
      ++mPosition;
      if (!digits()) return fail("malformed number");
    }
    if (mPosition < mText.size() && (mText[mPosition] == 'e' || mText[mPosition] == 'E')) {
      ++mPosition;
      if (mPosition < mText.size() && (mText[mPosition] == '+' || mText[mPosition] == '-')) {
        ++mPosition;
      }
      if (!digits()) return fail("malformed number");
    }
    value.type = CJsonValue::NUMBER;
    value.number = strtod(mText.substr(start, mPosition - start).c_str(), nullptr);
    // A number too large for a double, such as 1e999, comes out of strtod as infinity and is
    // refused here.
    if (!isfinite(value.number)) return fail("number out of range");
    return true;
  }

  // Writes one to four bytes, depending on the size of the code point. 0x20AC takes the three-byte
  // branch and gives E2 82 AC.
  static void appendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool hex4(unsigned long& code) {
    if (mPosition + 4 > mText.size()) return fail("malformed \\u escape");
    code = 0;
    for (int i = 0; i < 4; ++i) {
      char const c = mText[mPosition++];
      code <<= 4;
      if (c >= '0' && c <= '9') {
        code |= static_cast<unsigned long>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<unsigned long>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<unsigned long>(c - 'A' + 10);
      } else {
        return fail("malformed \\u escape");
      }
    }
    return true;
  }

  bool parseString(std::string& out) {
    ++mPosition;  // the opening quote
    while (mPosition < mText.size()) {
      char const c = mText[mPosition++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character leaves the loop and is reported as an unterminated
      // string.
      if (mPosition >= mText.size()) break;
      char const escape = mText[mPosition++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned long code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00) {
            unsigned long low = 0;
            if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low >= 0xE000) {
              return fail("unpaired surrogate in a string");
            }
            // Each half carries 10 bits above its base: D83D and DE00 give 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            return fail("unpaired surrogate in a string");
          }
          appendUtf8(out, code);
          break;
        }
        default:
          return fail(std::string("unknown escape \\") + escape);
      }
    }
    return fail("unterminated string");
  }

  bool parseArray(CJsonValue& value, int depth) {
    value.type = CJsonValue::ARRAY;
    ++mPosition;
    skipSpace();
    if (mPosition < mText.size() && mText[mPosition] == ']') {
      ++mPosition;
      return true;
    }
    for (;;) {
      value.items.emplace_back();
      // After a comma a value must follow, so "[1,]" fails in parseValue on the closing bracket.
      if (!parseValue(value.items.back(), depth)) return false;
      skipSpace();
      if (mPosition >= mText.size()) return fail("unterminated array");
      char const c = mText[mPosition++];
      if (c == ']') return true;
      if (c != ',') return fail("expected ',' or ']' in an array");
    }
  }

  bool parseObject(CJsonValue& value, int depth) {
    value.type = CJsonValue::OBJECT;
    ++mPosition;
    skipSpace();
    if (mPosition < mText.size() && mText[mPosition] == '}') {
      ++mPosition;
      return true;
    }
    for (;;) {
      skipSpace();
      if (mPosition >= mText.size() || mText[mPosition] != '"') {
        return fail("expected a member name in quotes");
      }
      std::string name;
      if (!parseString(name)) return false;
      // Names stay unique within a parsed object, so member() can stop at its first match.
      if (value.member(name.c_str()) != nullptr) return fail("duplicate member \"" + name + "\"");
      skipSpace();
      if (mPosition >= mText.size() || mText[mPosition] != ':') {
        return fail("expected ':' after \"" + name + "\"");
      }
      ++mPosition;
      value.members.emplace_back(name, CJsonValue());
      // The nested call grows only the vectors of the new member, so this reference into members
      // stays valid while it runs.
      if (!parseValue(value.members.back().second, depth)) return false;
      skipSpace();
      if (mPosition >= mText.size()) return fail("unterminated object");
      char const c = mText[mPosition++];
      if (c == '}') return true;
      if (c != ',') return fail("expected ',' or '}' in an object");
    }
  }

  std::string const& mText;
  size_t mPosition = 0;
  int mLine = 1;
  std::string mError;
};

void writeString(std::string& out, std::string const& text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

// A parsed value that is not an object has no members, so it gives null as well.
CJsonValue const* CJsonValue::member(char const* name) const {
  for (auto const& entry : members) {
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

std::pair<std::string, CJsonValue> const* CJsonValue::memberNotIn(
    std::vector<std::string> const& names) const {
  for (auto const& entry : members) {
    if (std::find(names.begin(), names.end(), entry.first) == names.end()) return &entry;
  }
  return nullptr;
}

bool CJsonValue::isInteger() const {
  // Judged by value, not by spelling: 1.0 and 1e3 pass, 1.5 does not. The bound is 2 to the power
  // of 53, below which a double holds every whole number exactly.
  return type == NUMBER && number == floor(number) && fabs(number) < 9007199254740992.0;
}

char const* CJsonValue::typeName() const {
  // Indexed by type, so the order must match EType.
  static char const* const kNames[] = {"null",     "a boolean", "a number",
                                       "a string", "an array",  "an object"};
  return kNames[type];
}

std::string CJsonValue::toString() const {
  std::string out;
  switch (type) {
    case NUL:
      return "null";
    case BOOLEAN:
      return boolean ? "true" : "false";
    case NUMBER: {
      char text[32];
      // 17 significant digits are enough to read back the same double, at the price of 0.1 showing
      // as 0.10000000000000001. The local buffer hides the member that is also called text.
      snprintf(text, sizeof(text), "%.17g", number);
      return text;
    }
    case STRING:
      writeString(out, text);
      return out;
    case ARRAY:
      out += '[';
      for (size_t i = 0; i < items.size(); ++i) out += (i > 0 ? "," : "") + items[i].toString();
      return out + ']';
    case OBJECT:
      out += '{';
      for (size_t i = 0; i < members.size(); ++i) {
        if (i > 0) out += ',';
        writeString(out, members[i].first);
        out += ':' + members[i].second.toString();
      }
      return out + '}';
  }
  return out;
}

bool parseJson(std::string const& text, CJsonValue& value, int& errorLine, std::string& error) {
  CParser parser(text);
  // Old contents must go first, because the parser appends to items and members and leaves the
  // type alone for null. After a failure the value may hold part of the document.
  value = CJsonValue();
  if (parser.parse(value)) return true;
  errorLine = parser.line();
  error = parser.error();
  return false;
}

}  // namespace PageHost
