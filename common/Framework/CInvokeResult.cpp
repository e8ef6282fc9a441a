/*
 * Owns the value returned by a JavaScript call together with the instance handle needed to release
 * it. A null handle marks a failed call, and the value is then Void. Construction, assignment and
 * destruction all keep this pairing, with reset() as the one place that releases.
 */
#include "common/Framework/CInvokeResult.h"

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CInvokeResult

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, assignOperator);

CInvokeResult::CInvokeResult() : mInstance(nullptr) {
  VOID_TO_NPVARIANT(mValue);
}

CInvokeResult::CInvokeResult(CPluginInstanceProxy const* instance, NPVariant& value)
    : mInstance(nullptr) {
  VOID_TO_NPVARIANT(mValue);
  if (instance == nullptr) {
    CKXTraceScope trace(KX_SCOPE(constructor));
    trace.sendFormattedError("Vor_FK_Framework PluginInstance is null");
    return;
  }
  mInstance = new CPluginInstanceProxy(*instance);
  mValue = value;
  // The caller's variant is emptied so that the value has one owner and is not released twice.
  VOID_TO_NPVARIANT(value);
}

CInvokeResult::CInvokeResult(SAdopt, CPluginInstanceProxy* instance, NPVariant& value)
    : mInstance(instance), mValue(value) {
  VOID_TO_NPVARIANT(value);
}

CInvokeResult::CInvokeResult(CInvokeResult const& other) : mInstance(nullptr) {
  // The members must be set before the assignment, because it calls reset(), which reads them.
  VOID_TO_NPVARIANT(mValue);
  *this = other;
}

CInvokeResult& CInvokeResult::operator=(CInvokeResult const& other) {
  // Without this test, reset() would release the very value that is about to be copied.
  if (this == &other) {
    return *this;
  }
  reset();
  if (other.mInstance == nullptr) {
    return *this;
  }
  CPluginInstanceProxy* instance = new CPluginInstanceProxy(*other.mInstance);
  if (!instance->getPlugin()->copyVariant(mValue, other.mValue)) {
    // copyVariant has reported why; the copy stays a failed result.
    delete instance;
    VOID_TO_NPVARIANT(mValue);
    return *this;
  }
  mInstance = instance;
  return *this;
}

CInvokeResult::~CInvokeResult() {
  reset();
}

bool CInvokeResult::checkResultIsVoid() const {
  return mInstance != nullptr && NPVARIANT_IS_VOID(mValue);
}

void CInvokeResult::reset() {
  if (mInstance != nullptr) {
    if (!NPVARIANT_IS_VOID(mValue)) {
      mInstance->getPlugin()->releaseVariantValue(&mValue);
    }
    // Deleted after the value, which is released through this handle's plugin.
    delete mInstance;
    mInstance = nullptr;
  }
  VOID_TO_NPVARIANT(mValue);
}
