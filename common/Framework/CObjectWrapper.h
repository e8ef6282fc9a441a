#pragma once

#include <stdint.h>

#include "common/Framework/CInvokable.h"
#include "common/Framework/TValueConverter.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/npapi/npruntime.h"

class CObjectMember;
class CPluginInstanceProxy;

KX_DECLARE_TRACE_SCOPES(online_Fennick_common_Framework_CObjectWrapper, getProperty,
                        getPropertyByIdentifier, setPropertyByIdentifier);

// A JavaScript object or function held with a reference of its own, together with its own
// copy of the plugin instance handle. The empty wrapper stands for JavaScript null. Every
// copy takes its own reference; the destructor releases it.
//
//   CObjectWrapper callback = ...;             // from a method argument
//   callback(result);                          // callback(result) in JavaScript
//   result["error"] = 0;                       // result.error = 0
//   int n = -1; list.getProperty("length", n);
class CObjectWrapper : public CInvokable {
 public:
  CObjectWrapper();
  // A null object gives the empty wrapper; otherwise the object is retained.
  CObjectWrapper(CPluginInstanceProxy const& instance, NPObject* object);
  CObjectWrapper(CObjectWrapper const& other);
  CObjectWrapper& operator=(CObjectWrapper const& other);
  ~CObjectWrapper() override;

  bool isNull() const { return mInstance == nullptr || mObject == nullptr; }
  NPObject* getNPObject() const { return mObject; }
  CPluginInstanceProxy const* getPluginInstance() const override { return mInstance; }

  // The member named `name` or with integer name `index`; the default member for a wrapper
  // without instance.
  CObjectMember operator[](char const* name) const;
  CObjectMember operator[](int index) const;

  // Untyped property access. The library's own plugin objects are read and written
  // directly, other objects through the browser. A read value belongs to the caller.
  bool getPropertyVariant(NPIdentifier id, NPVariant& value) const;
  bool setPropertyVariant(NPIdentifier id, NPVariant const& value) const;

  template <typename T>
  bool getPropertyByIdentifier(NPIdentifier id, T& value) const;
  template <typename T>
  bool setPropertyByIdentifier(NPIdentifier id, T const& value) const;

  // A failed read leaves `value` as the converter left it (usually unchanged).
  template <typename T>
  bool getProperty(char const* name, T& value) const;
  template <typename T>
  bool getProperty(int index, T& value) const;

  // Calls the object itself as a function (NPN_InvokeDefault).
  bool invoke(NPVariant const* args, uint32_t count, NPVariant* result,
              bool verbose) const override;

 private:
  void releaseVariant(NPVariant& variant) const;
  NPIdentifier identifierOf(char const* name) const;
  NPIdentifier identifierOf(int index) const;
  static void warnInstanceIsNull(CKXTraceScope const& trace);

  CPluginInstanceProxy* mInstance;
  NPObject* mObject;
};

template <typename T>
bool CObjectWrapper::getPropertyByIdentifier(NPIdentifier id, T& value) const {
  CKXTraceScope trace(
      KX_TRACE_SCOPE(online_Fennick_common_Framework_CObjectWrapper, getPropertyByIdentifier));
  if (mInstance == nullptr) {
    warnInstanceIsNull(trace);
    return false;
  }
  NPVariant variant;
  VOID_TO_NPVARIANT(variant);
  if (!getPropertyVariant(id, variant)) {
    return false;
  }
  bool const converted = TValueConverter<T>::convertValue(*mInstance, &variant, value);
  if (!converted) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework Property value could not be converted to target type");
  }
  releaseVariant(variant);
  return converted;
}

template <typename T>
bool CObjectWrapper::setPropertyByIdentifier(NPIdentifier id, T const& value) const {
  CKXTraceScope trace(
      KX_TRACE_SCOPE(online_Fennick_common_Framework_CObjectWrapper, setPropertyByIdentifier));
  if (mInstance == nullptr) {
    warnInstanceIsNull(trace);
    return false;
  }
  NPVariant variant;
  VOID_TO_NPVARIANT(variant);
  if (!TValueConverter<T>::convertValue(*mInstance, value, &variant)) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework Property value could not be converted from target type");
    return false;
  }
  bool const stored = setPropertyVariant(id, variant);
  releaseVariant(variant);
  return stored;
}

template <typename T>
bool CObjectWrapper::getProperty(char const* name, T& value) const {
  CKXTraceScope trace(KX_TRACE_SCOPE(online_Fennick_common_Framework_CObjectWrapper, getProperty));
  if (mInstance == nullptr) {
    warnInstanceIsNull(trace);
    return false;
  }
  return getPropertyByIdentifier(identifierOf(name), value);
}

template <typename T>
bool CObjectWrapper::getProperty(int index, T& value) const {
  CKXTraceScope trace(KX_TRACE_SCOPE(online_Fennick_common_Framework_CObjectWrapper, getProperty));
  if (mInstance == nullptr) {
    warnInstanceIsNull(trace);
    return false;
  }
  return getPropertyByIdentifier(identifierOf(index), value);
}

// The member type is needed wherever operator[] is used.
#include "common/Framework/CObjectMember.h"
