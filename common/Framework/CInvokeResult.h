#pragma once

#include "common/Framework/TValueConverter.h"
#include "platform/npapi/npruntime.h"

class CPluginInstanceProxy;

// Outcome and returned value of one JavaScript call. A result without instance is a failed
// call. The value is owned and released through the plugin when the result dies or is
// overwritten; copies are deep.
class CInvokeResult {
 public:
  CInvokeResult();
  // Takes `value` over (it is set to Void). A null instance is an error and a failed result.
  CInvokeResult(CPluginInstanceProxy const* instance, NPVariant& value);
  CInvokeResult(CInvokeResult const& other);
  CInvokeResult& operator=(CInvokeResult const& other);
  virtual ~CInvokeResult();

  // True when the call succeeded; the value is left to the destructor.
  bool discardResult() const { return mInstance != nullptr; }
  // True when the call succeeded and returned undefined.
  bool checkResultIsVoid() const;
  // Converts the returned value into `target`; false for a failed call.
  template <typename T>
  bool storeResult(T& target) const {
    return mInstance != nullptr && TValueConverter<T>::convertValue(*mInstance, &mValue, target);
  }

 private:
  friend class CInvokable;
  struct SAdopt {};
  // Takes both the heap proxy and the value over.
  CInvokeResult(SAdopt, CPluginInstanceProxy* instance, NPVariant& value);
  void reset();

  CPluginInstanceProxy* mInstance;
  NPVariant mValue;
};
