// Interned NPAPI identifiers: string and integer kinds are distinct ("12" and 12 are two
// identifiers) and every identifier keeps its address for the life of the table.
#ifndef FENNICK_TESTING_HOST_CIDENTIFIERTABLE_H
#define FENNICK_TESTING_HOST_CIDENTIFIERTABLE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/npapi/npruntime.h"

namespace testhost {

struct SHostIdentifier {
  bool isString;
  std::string text;  // string identifiers
  int32_t value;     // integer identifiers
};

class CIdentifierTable {
 public:
  NPIdentifier stringIdentifier(char const* name);  // null name: null
  NPIdentifier intIdentifier(int32_t value);
  // The identifier behind an NPIdentifier of this table, or null.
  SHostIdentifier const* find(NPIdentifier id) const;
  // Log form: a string identifier in double quotes, an integer as its number.
  std::string describe(NPIdentifier id) const;
  // The texts of every string identifier made so far, in byte order: every name the plugin
  // can answer, since it asks for an identifier of each.
  std::vector<std::string> strings() const;

 private:
  std::map<std::string, std::unique_ptr<SHostIdentifier>> mStrings;
  std::map<int32_t, std::unique_ptr<SHostIdentifier>> mInts;
  std::unordered_set<void const*> mAll;
};

}  // namespace testhost

#endif  // FENNICK_TESTING_HOST_CIDENTIFIERTABLE_H
