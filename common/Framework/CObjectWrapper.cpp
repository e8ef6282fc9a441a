/*
 * Holds page objects by reference count and routes property access and calls to them. Construction
 * and assignment pair a private copy of the instance handle with one retained reference, and
 * destruction gives both back. Property access goes straight to the library's own objects and
 * through the browser for others. Typed access in the header converts values around these untyped
 * functions and releases the variants afterwards.
 */
#include "common/Framework/CObjectWrapper.h"

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/CScriptableObjectBase.h"
#include "common/Framework/CValueStringRepresentation.h"
#include "platform/kx/KXTrace.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CObjectWrapper

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, getProperty, setProperty, getPropertyByIdentifier,
                       setPropertyByIdentifier, invoke, setPropertyVariant, getPropertyVariant);

CObjectWrapper::CObjectWrapper() : mInstance(nullptr), mObject(nullptr) {}

CObjectWrapper::CObjectWrapper(CPluginInstanceProxy const& instance, NPObject* object)
    : mInstance(nullptr), mObject(nullptr) {
  // A null object leaves both fields null, so an instance handle is not kept for an object that
  // does not exist.
  if (object == nullptr) {
    return;
  }
  mInstance = new CPluginInstanceProxy(instance);
  mObject = mInstance->getPlugin()->retainObject(object);
}

// The fields must be null before the assignment runs, because it releases whatever they hold.
CObjectWrapper::CObjectWrapper(CObjectWrapper const& other)
    : CInvokable(), mInstance(nullptr), mObject(nullptr) {
  *this = other;
}

CObjectWrapper& CObjectWrapper::operator=(CObjectWrapper const& other) {
  // Without this check, self-assignment would release the reference and delete the handle that the
  // copy below still has to read.
  if (this == &other) {
    return *this;
  }
  // The reference goes back before the handle is deleted, since the plugin that releases it is
  // reached through that handle.
  if (mInstance != nullptr && mObject != nullptr) {
    mInstance->getPlugin()->releaseObject(mObject);
  }
  delete mInstance;
  mInstance = nullptr;
  mObject = nullptr;
  // An empty source leaves this wrapper empty. Otherwise the target gets a handle and a reference
  // of its own, so either wrapper can be destroyed first.
  if (other.mInstance != nullptr && other.mObject != nullptr) {
    mInstance = new CPluginInstanceProxy(*other.mInstance);
    mObject = mInstance->getPlugin()->retainObject(other.mObject);
  }
  return *this;
}

CObjectWrapper::~CObjectWrapper() {
  if (mInstance != nullptr && mObject != nullptr) {
    mInstance->getPlugin()->releaseObject(mObject);
  }
  delete mInstance;
}

CObjectMember CObjectWrapper::operator[](char const* name) const {
  // An identifier can be made only through the instance, so this check has to come before
  // identifierOf.
  if (mInstance == nullptr) {
    return CObjectMember();
  }
  return CObjectMember(*this, identifierOf(name));
}

CObjectMember CObjectWrapper::operator[](int index) const {
  if (mInstance == nullptr) {
    return CObjectMember();
  }
  return CObjectMember(*this, identifierOf(index));
}

// On success the value may hold a reference or a string that the caller must release;
// getPropertyByIdentifier does so with releaseVariant after converting it.
bool CObjectWrapper::getPropertyVariant(NPIdentifier id, NPVariant& value) const {
  CKXTraceScope trace(KX_SCOPE(getPropertyVariant));
  if (mInstance == nullptr) {
    warnInstanceIsNull(trace);
    return false;
  }
  if (mObject == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework Object is null");
    return false;
  }
  // An object of the library answers for itself, including for unknown names: the hasProperty
  // check below is not reached for it.
  if (CScriptableObjectBase const* own = CScriptableObjectBase::dynamicCast(mObject)) {
    return own->getPropertyVariant(id, value);
  }
  // Asking first separates a property that does not exist from one whose read failed, and each
  // gets its own warning.
  if (!mInstance->hasProperty(mObject, id)) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework Object <NPObject %p> does not have property %s",
        static_cast<void*>(mObject),
        mInstance->getPlugin()->getIdentifierStringRepresentation(id, true).c_str());
    return false;
  }
  if (!mInstance->getProperty(mObject, id, &value)) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework getProperty(%s) failed for <NPObject %p>",
        mInstance->getPlugin()->getIdentifierStringRepresentation(id, true).c_str(),
        static_cast<void*>(mObject));
    return false;
  }
  return true;
}

// Unlike the read, this does not ask whether the property exists, so a name the object does not
// have yet is passed on too. The value stays with the caller, and setPropertyByIdentifier releases
// it after this returns.
bool CObjectWrapper::setPropertyVariant(NPIdentifier id, NPVariant const& value) const {
  CKXTraceScope trace(KX_SCOPE(setPropertyVariant));
  if (mInstance == nullptr) {
    warnInstanceIsNull(trace);
    return false;
  }
  if (mObject == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework Object is null");
    return false;
  }
  if (CScriptableObjectBase* own = CScriptableObjectBase::dynamicCast(mObject)) {
    return own->setPropertyVariant(id, value);
  }
  if (!mInstance->setProperty(mObject, id, &value)) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework setProperty(%s = %s) failed for <NPObject %p>",
        mInstance->getPlugin()->getIdentifierStringRepresentation(id, true).c_str(),
        CValueStringRepresentation::getValueStringRepresentation(value).c_str(),
        static_cast<void*>(mObject));
    return false;
  }
  return true;
}

bool CObjectWrapper::invoke(NPVariant const* args, uint32_t count, NPVariant* result,
                            bool verbose) const {
  CKXTraceScope trace(KX_SCOPE(invoke));
  if (mInstance == nullptr) {
    trace.sendFormattedError("Vor_FK_Framework Plugin instance is null");
    return false;
  }
  if (mObject == nullptr) {
    return false;
  }
  // The call may destroy this wrapper: keep what the trace needs afterwards. Argument texts
  // are built only for lines that someone sees.
  CPluginInstanceProxy const instance(*mInstance);
  // Kept only as an address to print; after the call the object may be gone, so it must not be
  // dereferenced.
  void* const object = mObject;
  CKXString argumentText;
  if (verbose) {
    argumentText = CValueStringRepresentation::getCallArgumentsText(
        instance, KXTrace::LEVEL_MESSAGE, args, count);
    trace.sendFormattedMessage("Vor_FK_Framework Call function <NPObject %p>(%s)", object,
                               argumentText.c_str());
  }
  // The last use of a field of this wrapper: the lines after it work with the local copies.
  bool const called = instance.invokeDefault(mObject, args, count, result);
  if (called) {
    if (verbose) {
      trace.sendFormattedMessage("Vor_FK_Framework Call function <NPObject %p>(%s) has succeeded",
                                 object, argumentText.c_str());
    }
    return true;
  }
  // Text from before the call is reused only if it was built for messages that are wanted;
  // otherwise the warning needs its own, built at warning level.
  if (!verbose || !KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
    argumentText = CValueStringRepresentation::getCallArgumentsText(
        instance, KXTrace::LEVEL_WARNING, args, count);
  }
  trace.sendFormattedWarning("Vor_FK_Framework Call function <NPObject %p>(%s) has failed", object,
                             argumentText.c_str());
  return false;
}

// Needs a non-null mInstance; the typed accessors return early without one before they get here.
void CObjectWrapper::releaseVariant(NPVariant& variant) const {
  mInstance->getPlugin()->releaseVariantValue(&variant);
}

// Needs a non-null mInstance, which both operator[] and getProperty check before calling.
NPIdentifier CObjectWrapper::identifierOf(char const* name) const {
  return mInstance->getPlugin()->getIdentifier(name);
}

NPIdentifier CObjectWrapper::identifierOf(int index) const {
  return mInstance->getPlugin()->getIdentifier(index);
}

void CObjectWrapper::warnInstanceIsNull(CKXTraceScope const& trace) {
  trace.sendFormattedWarning("Vor_FK_Framework Plugin instance is null");
}
