// A plain JavaScript object of the page, as an NPObject of the host's own NPClass.
#ifndef FENNICK_TESTING_HOST_CJSOBJECT_H
#define FENNICK_TESTING_HOST_CJSOBJECT_H

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/npapi/npruntime.h"
#include "testing/host/CVariant.h"

namespace testhost {

class CTestBrowser;
class CJSFunction;

// Members are named by string or by integer; a string that is a canonical index ("0", "12")
// names the same member as the integer, as in JavaScript. A missing member reads as
// undefined. A member that holds a function is a method.
class CJSObject : public NPObject {
 public:
  explicit CJSObject(CTestBrowser& browser);
  virtual ~CJSObject();

  static NPClass* hostClass();
  // The host object behind an NPObject, or null for objects of other classes.
  static CJSObject* fromNPObject(NPObject const* object);

  // Test-side access to members.
  void set(char const* name, CVariant value);
  void set(int32_t index, CVariant value);
  bool has(char const* name) const;
  CVariant get(char const* name) const;
  CVariant get(int32_t index) const;
  bool removeMember(char const* name);
  // The member as a host object or function, or null.
  CJSObject* memberObject(char const* name) const;
  CJSFunction* function(char const* name) const;
  // Member names in JavaScript order: indices ascending, then names in insertion order.
  std::vector<NPIdentifier> keys() const;

  // Every operation the plugin asks of this object fails.
  void setFailing(bool failing) { mFailing = failing; }

  // NPClass operations.
  virtual bool hasMethod(NPIdentifier name);
  virtual bool invoke(NPIdentifier name, NPVariant const* args, uint32_t count, NPVariant* result);
  virtual bool invokeDefault(NPVariant const* args, uint32_t count, NPVariant* result);
  virtual bool construct(NPVariant const* args, uint32_t count, NPVariant* result);
  virtual bool hasProperty(NPIdentifier name);
  virtual bool getProperty(NPIdentifier name, NPVariant* result);
  virtual bool setProperty(NPIdentifier name, NPVariant const* value);
  virtual bool removeProperty(NPIdentifier name);
  bool enumerate(NPIdentifier** names, uint32_t* count);

  // Drops stored values that refer to objects of other classes.
  virtual void dropForeignReferences();
  // Drops every value it holds (a function's records, result and handler too). The browser's
  // end does this to every page object before it releases the page, so that page objects
  // holding each other (a function that recorded itself as an argument) do not outlive it.
  virtual void dropReferences();

 protected:
  // The member store; subclasses add computed members ("length") here.
  virtual bool readMember(NPIdentifier key, CVariant& value) const;
  virtual void writeMember(NPIdentifier key, CVariant value);
  virtual bool eraseMember(NPIdentifier key);
  // The key a member is stored under (canonical index strings become integers).
  NPIdentifier normalise(NPIdentifier name) const;
  bool indexOf(NPIdentifier key, int32_t& index) const;

  CTestBrowser& mBrowser;
  bool mFailing = false;

 private:
  std::vector<std::pair<NPIdentifier, CVariant>> mMembers;
};

}  // namespace testhost

#endif  // FENNICK_TESTING_HOST_CJSOBJECT_H
