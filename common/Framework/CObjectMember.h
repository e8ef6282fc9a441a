#pragma once

#include <stdint.h>

#include "common/Framework/CInvokable.h"
#include "common/Framework/CObjectWrapper.h"
#include "platform/kx/CKXString.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/npapi/npruntime.h"

KX_DECLARE_TRACE_SCOPES(online_Fennick_common_Framework_CObjectMember, ConversionOperator,
                        AssignmentOperator);

// One named or indexed member of a JavaScript object: assigning a native value sets it,
// converting reads it (a failed read gives getDefaultValue<T>()), calling it calls the
// member function with the object as `this`.
class CObjectMember : public CInvokable {
 public:
  CObjectMember() : mMember(nullptr) {}
  CObjectMember(CObjectWrapper const& object, NPIdentifier member)
      : mObject(object), mMember(member) {}
  CObjectMember(CObjectMember const& other) = default;
  // Lvalues only, so that `a["x"] = b["y"]` cannot rebind a temporary member.
  CObjectMember& operator=(CObjectMember const& other) &;

  template <typename T>
  void operator=(T const& value) const;
  template <typename T>
  operator T() const;

  // The member of the object this member holds (`window["JSON"]["stringify"]`).
  CObjectMember operator[](char const* name) const;

  template <typename T>
  static T getDefaultValue();

  bool invoke(NPVariant const* args, uint32_t count, NPVariant* result,
              bool verbose) const override;
  CPluginInstanceProxy const* getPluginInstance() const override {
    return mObject.getPluginInstance();
  }

 private:
  static void warnInstanceIsNull(CKXTraceScope const& trace);
  void warnAccessFailed(CKXTraceScope const& trace, char const* operation) const;

  CObjectWrapper mObject;
  NPIdentifier mMember;
};

template <>
inline bool CObjectMember::getDefaultValue<bool>() {
  return false;
}
template <>
inline int CObjectMember::getDefaultValue<int>() {
  return -1;
}
template <>
inline double CObjectMember::getDefaultValue<double>() {
  return 0.0;
}
template <>
inline CKXString CObjectMember::getDefaultValue<CKXString>() {
  return CKXString();
}
template <>
inline CObjectWrapper CObjectMember::getDefaultValue<CObjectWrapper>() {
  return CObjectWrapper();
}

template <typename T>
void CObjectMember::operator=(T const& value) const {
  CKXTraceScope trace(
      KX_TRACE_SCOPE(online_Fennick_common_Framework_CObjectMember, AssignmentOperator));
  if (mObject.getPluginInstance() == nullptr) {
    warnInstanceIsNull(trace);
    return;
  }
  if (!mObject.setPropertyByIdentifier(mMember, value)) {
    warnAccessFailed(trace, "setProperty");
  }
}

template <typename T>
CObjectMember::operator T() const {
  CKXTraceScope trace(
      KX_TRACE_SCOPE(online_Fennick_common_Framework_CObjectMember, ConversionOperator));
  T result = getDefaultValue<T>();
  if (mObject.getPluginInstance() == nullptr) {
    warnInstanceIsNull(trace);
  } else if (!mObject.getPropertyByIdentifier(mMember, result)) {
    warnAccessFailed(trace, "getProperty");
    result = getDefaultValue<T>();
  }
  return result;
}
