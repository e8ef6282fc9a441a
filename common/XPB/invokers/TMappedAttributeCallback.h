#pragma once

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/XPB/core/XPBTraceScopes.h"
#include "common/XPB/invokers/IMappedAttributeCallback.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/xpb/XPBTypes.h"

// Keeps one property of a JavaScript object equal to one bus attribute of type E: the
// property holds `invalidValue` from construction until the first valid update, and again
// after any update whose data state is not valid. W is the wrapper type of the object and
// of the invalid value (CObjectWrapper). Plugin thread only; owned by its bus invoker.
//
// The object is retained while the callback lives, except the plugin object that owns the
// callback's invoker (`ownerObject`): a reference of its own would keep it alive forever.
// That one is reached through a new wrapper at each use; it outlives the callback.
template <class E, class W>
class TMappedAttributeCallback : public IMappedAttributeCallback {
 public:
  TMappedAttributeCallback(CPluginInstanceProxy const& instance, W const& object,
                           void* propertyIdentifier, W const& invalidValue,
                           bool ownerObject = false)
      : instanceProxy(instance),
        mappedObject(ownerObject ? W() : object),
        ownerNPObject(ownerObject ? object.getNPObject() : nullptr),
        propertyIdentifier(propertyIdentifier),
        invalidValue(invalidValue) {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TMappedAttributeCallback, constructor));
    if (!target().setPropertyByIdentifier(identifier(), invalidValue)) {
      scope.sendFormattedWarning("Vor_FK_XPB Invalid value could not be set");
    }
  }
  // Releases invalidValue, then mappedObject, then instanceProxy.
  ~TMappedAttributeCallback() override {}

  // The attribute handler, on the plugin thread.
  void onXPBAttributeUpdate(E value, XPB::DataStateType state) {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TMappedAttributeCallback, onXPBAttributeUpdate));
    W const object = target();
    if (object.isNull()) {
      scope.sendFormattedError("Vor_FK_XPB Mapped object is null");
      return;
    }
    // A write runs the object's setter, page script that may destroy the plugin and this
    // callback with it: what the fallback write needs is copied first.
    CPluginInstanceProxy const instance(instanceProxy);
    NPIdentifier const id = identifier();
    W const fallback = invalidValue;
    scope.sendFormattedMessage(
        "Vor_FK_XPB Mapped XPB attribute updated. Updating property %s for object %p",
        identifierText().c_str(), static_cast<void*>(object.getNPObject()));
    if (state == XPB::DATA_STATE_VALID) {
      if (object.setPropertyByIdentifier(id, value)) return;
      if (!instance.isValid()) return;
      scope.sendFormattedWarning(
          "Vor_FK_XPB New value of XPB attribute could not be converted to JS type. Invalid "
          "value will be set");
    } else {
      scope.sendFormattedWarning(
          "Vor_FK_XPB New state of XPB attribute is invalid. Invalid value will be set");
    }
    if (!object.setPropertyByIdentifier(id, fallback)) {
      scope.sendFormattedError("Vor_FK_XPB Invalid value could not be set");
    }
  }

 private:
  W target() const {
    return ownerNPObject != nullptr ? W(instanceProxy, ownerNPObject) : mappedObject;
  }
  NPIdentifier identifier() const { return static_cast<NPIdentifier>(propertyIdentifier); }
  CKXString identifierText() const {
    CPlugin const* plugin = instanceProxy.getPlugin();
    return plugin != nullptr ? plugin->getIdentifierStringRepresentation(identifier(), true)
                             : CKXString();
  }

  CPluginInstanceProxy instanceProxy;
  W mappedObject;
  NPObject* ownerNPObject;  // not retained
  void* propertyIdentifier;
  W invalidValue;
};
