/*
 * Both constructors go through take(), which retains the NPObject through its plugin; the
 * destructor gives that reference back through the same plugin.
 */
#include "common/Framework/CScriptableObjectHold.h"

#include "common/Framework/CPlugin.h"
#include "common/Framework/CScriptableObjectBase.h"

CScriptableObjectHold::CScriptableObjectHold(CScriptableObjectBase const* object)
    : mPlugin(nullptr), mObject(nullptr) {
  if (object != nullptr) {
    take(object->getInstance().getPlugin(), const_cast<NPObject*>(object->getNPObject()));
  }
}

CScriptableObjectHold::CScriptableObjectHold(CPlugin const* plugin, NPObject* object)
    : mPlugin(nullptr), mObject(nullptr) {
  take(plugin, object);
}

void CScriptableObjectHold::take(CPlugin const* plugin, NPObject* object) {
  // With a count of 0, the retain and the later release would go 0, 1, 0, and reaching 0 frees an
  // object still being built.
  if (plugin == nullptr || object == nullptr || object->referenceCount == 0) return;
  mPlugin = plugin;
  mObject = plugin->retainObject(object);
}

CScriptableObjectHold::~CScriptableObjectHold() {
  if (mObject != nullptr) mPlugin->releaseObject(mObject);
}
