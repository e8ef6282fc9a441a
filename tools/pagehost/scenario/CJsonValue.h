#pragma once

#include <string>
#include <utility>
#include <vector>

namespace PageHost {

// A parsed JSON value that remembers the line it began on, so a scenario can be refused with
// the line of the faulty entry.
struct CJsonValue {
  enum EType { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT };

  EType type = NUL;
  int line = 0;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<CJsonValue> items;
  std::vector<std::pair<std::string, CJsonValue>> members;  // in file order

  // The member of an object, or null.
  CJsonValue const* member(char const* name) const;
  // The first member of an object whose name is none of `names`, or null.
  std::pair<std::string, CJsonValue> const* memberNotIn(
      std::vector<std::string> const& names) const;
  bool isInteger() const;
  // "a number", "an object", ... for error texts.
  char const* typeName() const;
  // The value written back as compact JSON (for the transcript).
  std::string toString() const;
};

// Strict JSON (RFC 8259) with nesting up to 64 deep. False with the line and the reason.
bool parseJson(std::string const& text, CJsonValue& value, int& errorLine, std::string& error);

}  // namespace PageHost
