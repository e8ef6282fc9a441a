/*
 * Gives each distinct name or integer one lasting entry, whose address is the identifier, so equal
 * inputs yield equal pointers. The two maps own the entries, and mAll collects their addresses so
 * that a foreign pointer can be told apart.
 */
#include "testing/host/CIdentifierTable.h"

namespace testhost {

NPIdentifier CIdentifierTable::stringIdentifier(char const* name) {
  if (!name) return nullptr;
  // A new name gets an empty slot here, filled just below.
  std::unique_ptr<SHostIdentifier>& slot = mStrings[name];
  if (!slot) {
    slot.reset(new SHostIdentifier{true, name, 0});
    mAll.insert(slot.get());
  }
  return slot.get();
}

NPIdentifier CIdentifierTable::intIdentifier(int32_t value) {
  std::unique_ptr<SHostIdentifier>& slot = mInts[value];
  if (!slot) {
    slot.reset(new SHostIdentifier{false, std::string(), value});
    mAll.insert(slot.get());
  }
  return slot.get();
}

SHostIdentifier const* CIdentifierTable::find(NPIdentifier id) const {
  // Compares addresses only; the cast below is valid just for a pointer found here.
  if (!id || mAll.count(id) == 0) return nullptr;
  return static_cast<SHostIdentifier const*>(id);
}

std::string CIdentifierTable::describe(NPIdentifier id) const {
  SHostIdentifier const* entry = find(id);
  if (!entry) return "<unknown identifier>";
  // The string 7 prints as "7" in quotes, the integer as a bare 7.
  return entry->isString ? "\"" + entry->text + "\"" : std::to_string(entry->value);
}

std::vector<std::string> CIdentifierTable::strings() const {
  std::vector<std::string> texts;
  texts.reserve(mStrings.size());
  for (auto const& entry : mStrings) texts.push_back(entry.first);
  return texts;
}

}  // namespace testhost
