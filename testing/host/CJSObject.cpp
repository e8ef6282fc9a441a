/*
 * Implements page objects that the plugin reaches through an NPClass table: each table entry casts
 * the NPObject back to a CJSObject and calls its matching operation. Those operations check
 * mFailing, normalise the name and go through the virtual readMember, writeMember and eraseMember,
 * which is where subclasses step in. Test-side get, set and has share that path but ignore
 * mFailing, so a test can still inspect an object it has made fail. Members sit in a vector
 * searched linearly, whose order is the insertion order.
 */
#include "testing/host/CJSObject.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "testing/host/CJSFunction.h"
#include "testing/host/CTestBrowser.h"

namespace testhost {
namespace {

CJSObject* host(NPObject* object) {
  return CJSObject::fromNPObject(object);
}

// Runs when the last reference goes; the virtual destructor lets this one entry serve arrays,
// functions and the window too.
void hostDeallocate(NPObject* object) {
  delete host(object);
}
bool hostHasMethod(NPObject* o, NPIdentifier n) {
  return host(o)->hasMethod(n);
}
bool hostInvoke(NPObject* o, NPIdentifier n, NPVariant const* a, uint32_t c, NPVariant* r) {
  return host(o)->invoke(n, a, c, r);
}
bool hostInvokeDefault(NPObject* o, NPVariant const* a, uint32_t c, NPVariant* r) {
  return host(o)->invokeDefault(a, c, r);
}
bool hostHasProperty(NPObject* o, NPIdentifier n) {
  return host(o)->hasProperty(n);
}
bool hostGetProperty(NPObject* o, NPIdentifier n, NPVariant* r) {
  return host(o)->getProperty(n, r);
}
bool hostSetProperty(NPObject* o, NPIdentifier n, NPVariant const* v) {
  return host(o)->setProperty(n, v);
}
bool hostRemoveProperty(NPObject* o, NPIdentifier n) {
  return host(o)->removeProperty(n);
}
bool hostEnumerate(NPObject* o, NPIdentifier** n, uint32_t* c) {
  return host(o)->enumerate(n, c);
}
bool hostConstruct(NPObject* o, NPVariant const* a, uint32_t c, NPVariant* r) {
  return host(o)->construct(a, c, r);
}

// The entries are positional and must follow the order of NPClass. The address of this table is
// also what marks an object as the host's own, so there must be just one. The second null is the
// invalidate entry.
NPClass sHostClass = {NP_CLASS_STRUCT_VERSION,
                      nullptr,  // host objects are made by the host, never by NPN_CreateObject
                      hostDeallocate,
                      nullptr,
                      hostHasMethod,
                      hostInvoke,
                      hostInvokeDefault,
                      hostHasProperty,
                      hostGetProperty,
                      hostSetProperty,
                      hostRemoveProperty,
                      hostEnumerate,
                      hostConstruct};

// "0", "7", "123": the texts JavaScript treats as array indices.
bool canonicalIndex(std::string const& text, int32_t& index) {
  // Leading zeros are refused because "07" and "7" are different members in JavaScript. Ten digits
  // are the most an int32_t can need, and the limit also keeps atoll below from overflowing.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  long long const value = std::atoll(text.c_str());
  // "2147483647" becomes an index, while "2147483648" stays a string name.
  if (value > INT_MAX) return false;
  index = int32_t(value);
  return true;
}

}  // namespace

// Sets the header fields itself, as no NPN_CreateObject call does it. The count of 1 belongs to
// whoever wrote `new`: that code stores the object in a variant and then releases its own
// reference.
CJSObject::CJSObject(CTestBrowser& browser) : mBrowser(browser) {
  _class = &sHostClass;
  referenceCount = 1;
  mBrowser.adoptNewObject(this);
}

CJSObject::~CJSObject() = default;

NPClass* CJSObject::hostClass() {
  return &sHostClass;
}

// Comparing the class pointer comes before the cast because a plugin object has another layout
// behind its NPObject header. The result is borrowed, with no reference added.
CJSObject* CJSObject::fromNPObject(NPObject const* object) {
  if (!object || object->_class != &sHostClass) return nullptr;
  return static_cast<CJSObject*>(const_cast<NPObject*>(object));
}

// Every lookup by name must pass through here, or "3" and 3 would name two members. Names that are
// no index, and identifiers the table does not know, come back unchanged.
NPIdentifier CJSObject::normalise(NPIdentifier name) const {
  SHostIdentifier const* id = mBrowser.identifiers().find(name);
  int32_t index = 0;
  if (id && id->isString && canonicalIndex(id->text, index)) return mBrowser.intIdentifier(index);
  return name;
}

// Expects a stored key: the string "7" is not taken for an index here, since normalise has already
// turned it into the integer.
bool CJSObject::indexOf(NPIdentifier key, int32_t& index) const {
  SHostIdentifier const* id = mBrowser.identifiers().find(key);
  if (!id || id->isString) return false;
  index = id->value;
  return true;
}

bool CJSObject::readMember(NPIdentifier key, CVariant& value) const {
  for (auto const& member : mMembers) {
    if (member.first == key) {
      value = member.second;
      return true;
    }
  }
  return false;
}

void CJSObject::writeMember(NPIdentifier key, CVariant value) {
  // Overwriting keeps the member's place, so setting a, b and then a again still lists a before b.
  for (auto& member : mMembers) {
    if (member.first == key) {
      member.second = std::move(value);
      return;
    }
  }
  mMembers.emplace_back(key, std::move(value));
}

bool CJSObject::eraseMember(NPIdentifier key) {
  auto it = std::find_if(mMembers.begin(), mMembers.end(),
                         [key](auto const& member) { return member.first == key; });
  if (it == mMembers.end()) return false;
  // Releasing a value can destroy an object and run its code, which must not find mMembers halfway
  // through an erase.
  CVariant dropped = std::move(it->second);  // released after the member is gone
  mMembers.erase(it);
  return true;
}

void CJSObject::set(char const* name, CVariant value) {
  writeMember(normalise(mBrowser.stringIdentifier(name)), std::move(value));
}

void CJSObject::set(int32_t index, CVariant value) {
  writeMember(mBrowser.intIdentifier(index), std::move(value));
}

bool CJSObject::has(char const* name) const {
  CVariant ignored;
  return readMember(normalise(mBrowser.stringIdentifier(name)), ignored);
}

CVariant CJSObject::get(char const* name) const {
  CVariant value;
  readMember(normalise(mBrowser.stringIdentifier(name)), value);
  return value;
}

CVariant CJSObject::get(int32_t index) const {
  CVariant value;
  readMember(mBrowser.intIdentifier(index), value);
  return value;
}

bool CJSObject::removeMember(char const* name) {
  return eraseMember(normalise(mBrowser.stringIdentifier(name)));
}

// The local copy is released on return, so the pointer lives only as long as the member, or
// another holder, keeps the object.
CJSObject* CJSObject::memberObject(char const* name) const {
  CVariant value = get(name);
  return value.isObject() ? fromNPObject(value.toObject()) : nullptr;
}

CJSFunction* CJSObject::function(char const* name) const {
  return dynamic_cast<CJSFunction*>(memberObject(name));
}

// Members added as b, 10, 2, a come out as 2, 10, b, a. Only the store is listed, so an array's
// computed "length" appears neither in enumerate nor in JSON.
std::vector<NPIdentifier> CJSObject::keys() const {
  std::vector<std::pair<int32_t, NPIdentifier>> indices;
  std::vector<NPIdentifier> names;
  for (auto const& member : mMembers) {
    int32_t index = 0;
    if (indexOf(member.first, index)) {
      indices.emplace_back(index, member.first);
    } else {
      names.push_back(member.first);
    }
  }
  std::sort(indices.begin(), indices.end(),
            [](auto const& a, auto const& b) { return a.first < b.first; });
  std::vector<NPIdentifier> ordered;
  for (auto const& entry : indices) ordered.push_back(entry.second);
  ordered.insert(ordered.end(), names.begin(), names.end());
  return ordered;
}

bool CJSObject::hasMethod(NPIdentifier name) {
  if (mFailing) return false;
  CVariant value;
  return readMember(normalise(name), value) && value.isObject() &&
         dynamic_cast<CJSFunction*>(fromNPObject(value.toObject())) != nullptr;
}

bool CJSObject::invoke(NPIdentifier name, NPVariant const* args, uint32_t count,
                       NPVariant* result) {
  if (mFailing) return false;
  // This copy keeps the function alive through the call, even if its handler replaces or removes
  // the member.
  CVariant value;
  if (!readMember(normalise(name), value) || !value.isObject()) return false;
  CJSFunction* method = dynamic_cast<CJSFunction*>(fromNPObject(value.toObject()));
  return method && method->call(this, args, count, result);
}

bool CJSObject::invokeDefault(NPVariant const*, uint32_t, NPVariant*) {
  return false;
}

bool CJSObject::construct(NPVariant const*, uint32_t, NPVariant*) {
  return false;
}

bool CJSObject::hasProperty(NPIdentifier name) {
  CVariant ignored;
  return !mFailing && readMember(normalise(name), ignored);
}

bool CJSObject::getProperty(NPIdentifier name, NPVariant* result) {
  if (mFailing) return false;
  CVariant value;  // a missing member reads as undefined
  readMember(normalise(name), value);
  value.toOwnedNPVariant(result);
  return true;
}

bool CJSObject::setProperty(NPIdentifier name, NPVariant const* value) {
  if (mFailing) return false;
  writeMember(normalise(name), CVariant::copyOf(*value));
  return true;
}

// Succeeds whether or not anything was erased; only a failing object returns false.
bool CJSObject::removeProperty(NPIdentifier name) {
  if (mFailing) return false;
  eraseMember(normalise(name));
  return true;
}

bool CJSObject::enumerate(NPIdentifier** names, uint32_t* count) {
  if (mFailing) return false;
  std::vector<NPIdentifier> const ordered = keys();
  *count = uint32_t(ordered.size());
  *names = nullptr;
  // With no members the caller gets a count of 0 and a null array, so there is nothing to free.
  if (ordered.empty()) return true;
  // The caller frees the array with NPN_MemFree.
  *names = static_cast<NPIdentifier*>(
      mBrowser.memory().allocateForHost(uint32_t(ordered.size() * sizeof(NPIdentifier))));
  // The array comes from allocateForHost so that enumerating neither uses up nor trips a planned
  // plugin allocation failure.
  std::copy(ordered.begin(), ordered.end(), *names);
  return true;
}

void CJSObject::dropForeignReferences() {
  // Keys are gathered first because erasing inside the loop would invalidate its iterator.
  std::vector<NPIdentifier> foreign;
  for (auto const& member : mMembers) {
    if (member.second.isObject() && !fromNPObject(member.second.toObject())) {
      foreign.push_back(member.first);
    }
  }
  // An array keeps its length here and reads undefined at the erased index.
  for (NPIdentifier key : foreign) CJSObject::eraseMember(key);
}

void CJSObject::dropReferences() {
  // Out of the object first: a released value may free another page object.
  std::vector<std::pair<NPIdentifier, CVariant>> dropped;
  dropped.swap(mMembers);
}

}  // namespace testhost
