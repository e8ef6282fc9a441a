#pragma once

#include <new>

#include "common/Framework/CMIMETypeHandlerRegistry.h"
#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/IScriptableObjectCreator.h"
#include "common/Framework/TScriptableObject.h"

// The creator of plugin class T's scriptable object.
template <class T>
class TScriptableObjectCreator : public IScriptableObjectCreator {
 public:
  NPObject* createScriptableObject(CPluginInstanceProxy const& instance) const override {
    CObjectWrapper object = TScriptableObject<T>::createObject(instance);
    NPObject* created = object.getNPObject();
    // The caller's reference; the wrapper's own one goes with it.
    if (created != nullptr) instance.getPlugin()->retainObject(created);
    return created;
  }

  static IScriptableObjectCreator* newCreator() {
    return new (std::nothrow) TScriptableObjectCreator<T>();
  }
};

// Registers plugin class T under `mimeType` in the library's registry. Written once per
// plugin file, at namespace scope:
//   static bool const sRegistered =
//       registerScriptablePlugin<CPTTSScriptablePlugin>("application/x-trv-ttsplugin", true);
// True when the type, exactly as written, was not registered before.
template <class T>
bool registerScriptablePlugin(char const* mimeType, bool registrationInBPCRequired) {
  return CMIMETypeHandlerRegistry::getRegistry().registerType(
      mimeType, &TScriptableObjectCreator<T>::newCreator, registrationInBPCRequired);
}
