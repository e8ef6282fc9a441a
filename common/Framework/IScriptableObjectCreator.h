#pragma once

#include "platform/npapi/npruntime.h"

class CPluginInstanceProxy;

// Makes the scriptable object of one plugin class for a new plugin instance.
class IScriptableObjectCreator {
 public:
  virtual ~IScriptableObjectCreator() {}
  // A new object for `instance` with one reference that the caller owns; null on failure.
  virtual NPObject* createScriptableObject(CPluginInstanceProxy const& instance) const = 0;
};
