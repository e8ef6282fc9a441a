#pragma once

#include "platform/npapi/npruntime.h"

class CPlugin;
class CScriptableObjectBase;

// Keeps a plugin object alive across a call into the page. While the hold lives it owns a
// reference of its own to the object's NPObject, so page script that removes the object's
// element (the instance and the page drop their references) cannot free the object under
// the caller. Releasing the hold may free the object: let it go after the last use.
//
// An object that the browser does not hold yet (its constructor is running) is not held:
// no page can reach it either.
class CScriptableObjectHold {
 public:
  // A null object holds nothing.
  explicit CScriptableObjectHold(CScriptableObjectBase const* object);
  CScriptableObjectHold(CPlugin const* plugin, NPObject* object);
  ~CScriptableObjectHold();
  CScriptableObjectHold(CScriptableObjectHold const&) = delete;
  CScriptableObjectHold& operator=(CScriptableObjectHold const&) = delete;

 private:
  void take(CPlugin const* plugin, NPObject* object);

  CPlugin const* mPlugin;
  NPObject* mObject;  // held, or null
};
