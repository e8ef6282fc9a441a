/*
 * Backs a JavaScript-visible object with a table of method wrappers and a table of property
 * values, both keyed by NPIdentifier. invoke() tries the overloads of a name in turn, reads hand
 * out copies, and setPropertyVariant() replaces a value and then notifies the listeners for it.
 * Typed values are converted to an NPVariant before they are stored. Conversions, JSON texts and
 * callbacks can run page script that changes or removes this very object, so those paths hold the
 * object, look entries up again and test the instance proxy before going on.
 */
#include "common/Framework/CScriptableObjectBase.h"

#include "common/Framework/CPlugin.h"
#include "common/Framework/CScriptableObjectClass.h"
#include "common/Framework/CScriptableObjectHold.h"
#include "common/Framework/CValueStringRepresentation.h"
#include "common/Framework/TMethodWrapper.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXTrace.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CScriptableObjectBase

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, getPropertyVariant,
                       setPropertyVariant, registerScriptableMethodWrapper, setProperty, hasMethod,
                       invoke, hasProperty, getProperty, enumerate, setPropertyT);
// A read's value line goes to a scope of its own, at the trace library's default level.
KX_DEFINE_TRACE_SCOPE_LEVEL(KX_TRACE_PATH, getPropertyVariantNoMesage,
                            CKXTraceScopeDef::DEFAULTLEVEL);

CScriptableObjectBase::CScriptableObjectBase(CPluginInstanceProxy const& instance,
                                             CKXString const& className,
                                             bool registerNotificationMethods,
                                             bool enableTraceMethods)
    : mInstanceProxy(instance),
      mClassName(className),
      mLastNotificationId(0),
      mTraceMethodsEnabled(enableTraceMethods),
      mActiveCalls(nullptr) {
  // The browser-facing part starts without a class or references. The owner field is what lets
  // dynamicCast() get from an NPObject back to this object.
  mNPObject._class = nullptr;
  mNPObject.referenceCount = 0;
  mNPObject.owner = this;
  // Counterpart of removeScriptableObject() in the destructor. The two must stay paired, since
  // that count can decide when the plugin is deleted.
  mInstanceProxy.getPlugin()->addScriptableObject();
  if (registerNotificationMethods) {
    this->registerNotificationMethods();
  }
}

CScriptableObjectBase::~CScriptableObjectBase() {
  // An invoke() still on the stack has a guard in its own frame. Clearing the flag tells it not to
  // touch members any more. If a method has called back into this object, there are two guards,
  // and both are marked.
  for (SCallGuard* call = mActiveCalls; call != nullptr; call = call->outer) {
    call->alive = false;
  }
  for (size_t i = 0; i < mMethods.size(); ++i) {
    // The table owns its wrappers, so each entry is deleted here; a null entry needs no special
    // case.
    delete mMethods[i].second;
  }
  mMethods.clear();
  CPlugin const* plugin = mInstanceProxy.getPlugin();
  for (size_t i = 0; i < mProperties.size(); ++i) {
    // The table holds its own copy of each value and gives it up here. The void value put in its
    // place keeps a released one from being seen or released again.
    plugin->releaseVariantValue(&mProperties[i].second);
    VOID_TO_NPVARIANT(mProperties[i].second);
  }
  mProperties.clear();
  mNotifications.clear();
  // Last: after a shut-down this may delete the plugin.
  plugin->removeScriptableObject();
}

void CScriptableObjectBase::registerNotificationMethods() {
  typedef CScriptableObjectBase Self;
  auto const bind = [this](char const* name, auto method) {
    // These go through the ordinary method table, so the page finds and calls them like other
    // scriptable methods, and the destructor frees their wrappers.
    registerScriptableMethodWrapper(name, newMethodWrapper(mInstanceProxy, name, *this, method));
  };
  bind("addNotification", &Self::addPropertyUpdateNotification_Deprecated);
  bind("addNotificationOnPropertyUpdate", &Self::addPropertyUpdateNotification);
  bind("addNotificationOnEvent", &Self::addCustomNotification);
  bind("removeNotification", &Self::removeNotification);
}

CObjectWrapper CScriptableObjectBase::createJSReturnObject() const {
  return mInstanceProxy.createJSReturnObject();
}

// The class is tested before the cast: an NPObject of a foreign class has no owner field, and
// reading one would go past its end. Such objects, like null, give null.
CScriptableObjectBase* CScriptableObjectBase::dynamicCast(NPObject* object) {
  if (object == nullptr || !CScriptableObjectClass::isScriptableClassRegistered(object->_class)) {
    return nullptr;
  }
  return static_cast<SScriptableNPObject*>(object)->owner;
}

CScriptableObjectBase const* CScriptableObjectBase::dynamicCast(NPObject const* object) {
  // The const_cast only serves to share the lookup above, which does not modify the object.
  return dynamicCast(const_cast<NPObject*>(object));
}

// Hands the wrapper over to the table, which deletes it with the object. Entries under the same
// name are overloads, and invoke() expects them side by side.
void CScriptableObjectBase::registerScriptableMethodWrapper(char const* name,
                                                            CMethodWrapperBase* wrapper) {
  mMethods.insert(mInstanceProxy.getPlugin()->getIdentifier(name), wrapper);
}

CKXString CScriptableObjectBase::quoted(NPIdentifier name) const {
  return mInstanceProxy.getPlugin()->getIdentifierStringRepresentation(name, true);
}

bool CScriptableObjectBase::hasMethod(NPIdentifier name) const {
  CKXTraceScope trace(KX_SCOPE(hasMethod));
  // Trace names are answered before the table is searched, as they have no entry in it; invoke()
  // makes the same test, so the two agree.
  if (mTraceMethodsEnabled && mInstanceProxy.getPlugin()->isTraceMethod(name)) {
    return true;
  }
  int const index = mMethods.find(name);
  if (index < 0) {
    trace.sendFormattedMessage(
        "Vor_FK_Framework hasMethod: There is no method %s in class %s (NPObject %p)",
        quoted(name).c_str(), mClassName.c_str(), static_cast<void const*>(&mNPObject));
    return false;
  }
  // An entry counts as a method even if its wrapper is null; the traced name is then empty.
  CMethodWrapperBase const* wrapper = mMethods[index].second;
  trace.sendFormattedMessage("Vor_FK_Framework hasMethod: Found method %s in %s (NPObject %p)",
                             wrapper != nullptr ? wrapper->getMethodName().c_str() : "",
                             mClassName.c_str(), static_cast<void const*>(&mNPObject));
  return true;
}

bool CScriptableObjectBase::invoke(NPIdentifier name, NPVariant const* args, uint32_t argCount,
                                   NPVariant* result) {
  // The argument conversions and the method may run page script that removes this object's
  // element: the object stays alive until the call has returned.
  CScriptableObjectHold const hold(this);
  CKXTraceScope trace(KX_SCOPE(invoke));
  CPlugin const* plugin = mInstanceProxy.getPlugin();
  if (mTraceMethodsEnabled && plugin->isTraceMethod(name)) {
    return plugin->tryInvokeTraceMethod(name, args, argCount, result);
  }
  // This has to be the first entry of the name, because the overload loop only walks forward from
  // it.
  int const first = mMethods.find(name);
  if (first < 0) {
    trace.sendFormattedWarning("Vor_FK_Framework invoke: There is no method %s in %s (NPObject %p)",
                               quoted(name).c_str(), mClassName.c_str(),
                               static_cast<void*>(&mNPObject));
    return false;
  }
  // The argument text feeds only messages: built once, and only when someone sees them.
  CKXString argumentText;
  bool argumentTextBuilt = false;
  auto const argumentsForMessage = [&]() -> char const* {
    // The text is used by the opening and the closing message. While messages are not wanted, the
    // empty string is returned and the arguments are not converted at all.
    if (!argumentTextBuilt && KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
      argumentText = CValueStringRepresentation::getVariantListStringRepresentation(args, argCount);
      argumentTextBuilt = true;
    }
    return argumentText.c_str();
  };
  // Wrappers live as long as this object; the final message is written only while it lives.
  CKXString const fallbackName = mMethods[first].second != nullptr ? CKXString() : quoted(name);
  CKXString const& methodName =
      mMethods[first].second != nullptr ? mMethods[first].second->getMethodName() : fallbackName;
  void* const npObject = &mNPObject;
  trace.sendFormattedMessage("Vor_FK_Framework invoke: Call method %s(%s) for %s (NPObject %p)",
                             methodName.c_str(), argumentsForMessage(), mClassName.c_str(),
                             npObject);
  int const count = static_cast<int>(mMethods.size());
  // A wrapper reports a mismatch itself only if it is the sole one of its name. With the name at
  // entries 3 and 4, first is 3, entry 4 matches too, and the wrappers are told to stay quiet
  // because the next one may still fit.
  bool const reportErrors = first + 1 >= count || mMethods[first + 1].first != name;
  // A call without arguments passes a null list, whatever pointer the browser gave.
  NPVariant const* const callArgs = argCount == 0 ? nullptr : args;

  // Put in front of the guard of an outer call on the same object, which forms the chain that the
  // destructor walks.
  SCallGuard guard = {true, mActiveCalls};
  mActiveCalls = &guard;
  unsigned int tried = 0;
  bool accepted = false;
  for (int i = first; i < count && mMethods[i].first == name; ++i) {
    ++tried;
    CMethodWrapperBase* wrapper = mMethods[i].second;
    if (wrapper == nullptr) {
      continue;
    }
    accepted = wrapper->invoke(callArgs, argCount, result, reportErrors);
    // The members are gone at this point, so neither mActiveCalls can be restored nor the closing
    // message written. Only locals may be used on the way out.
    if (!guard.alive) {
      // A page callback destroyed this object during the call.
      return accepted;
    }
    if (accepted) {
      break;
    }
  }
  // Unlinked before this frame ends; a guard left in the chain would make the destructor write to
  // a dead stack frame.
  mActiveCalls = guard.outer;

  // A single candidate was asked to report its own errors, so this summary is only for two or
  // more.
  if (!accepted && tried > 1) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework invoke: None of %u overloads matched calling signature", tried);
  }
  trace.sendFormattedMessage(
      "Vor_FK_Framework invoke: Method call %s(%s) has %s for %s (NPObject %p)", methodName.c_str(),
      argumentsForMessage(), accepted ? "succeeded" : "failed", mClassName.c_str(), npObject);
  return accepted;
}

// Tries the name as given and then the alternative identifier the plugin has for it. Gives -1 for
// a null name or when neither is stored.
int CScriptableObjectBase::findProperty(NPIdentifier name) const {
  if (name == nullptr) {
    return -1;
  }
  int const index = mProperties.find(name);
  if (index >= 0) {
    return index;
  }
  NPIdentifier const alternative = mInstanceProxy.getPlugin()->getIdentifierAlternativeName(name);
  return alternative != nullptr ? mProperties.find(alternative) : -1;
}

bool CScriptableObjectBase::hasProperty(NPIdentifier name) const {
  CKXTraceScope trace(KX_SCOPE(hasProperty));
  if (name == nullptr) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework hasProperty: Parameter name is NULL for %s (NPObject %p)",
        mClassName.c_str(), static_cast<void const*>(&mNPObject));
    return false;
  }
  if (findProperty(name) >= 0) {
    return true;
  }
  // Trace names and registered methods are not properties, so the answer is false for them as
  // well, but the not-found message is left out because the name does exist on the object.
  if (mTraceMethodsEnabled && mInstanceProxy.getPlugin()->isTraceMethod(name)) {
    return false;
  }
  if (mMethods.find(name) < 0) {
    trace.sendFormattedMessage(
        "Vor_FK_Framework hasProperty: Property %s (%p) was not found in %s (NPObject %p)",
        quoted(name).c_str(), name, mClassName.c_str(), static_cast<void const*>(&mNPObject));
  }
  return false;
}

bool CScriptableObjectBase::getProperty(NPIdentifier name, NPVariant* result) const {
  // The pointer is checked here so that getPropertyVariant() can work with a reference.
  if (result == nullptr) {
    CKXTraceScope trace(KX_SCOPE(getProperty));
    trace.sendFormattedWarning(
        "Vor_FK_Framework No return value passed by pointer for %s (NPObject %p). Unable to "
        "process.",
        mClassName.c_str(), static_cast<void const*>(&mNPObject));
    return false;
  }
  return getPropertyVariant(name, *result);
}

bool CScriptableObjectBase::getPropertyVariant(NPIdentifier name, NPVariant& result) const {
  CKXTraceScope trace(KX_SCOPE(getPropertyVariant));
  void const* const npObject = &mNPObject;
  if (name == nullptr) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework getProperty: Parameter name is NULL for %s (NPObject %p)",
        mClassName.c_str(), npObject);
    return false;
  }
  int const index = findProperty(name);
  if (index < 0) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework getProperty: Property %s was not found in %s (NPObject %p)",
        quoted(name).c_str(), mClassName.c_str(), npObject);
    return false;
  }
  NPVariant const& stored = mProperties[index].second;
  // The caller gets a copy of its own and can release it while the table keeps the stored value.
  if (!mInstanceProxy.getPlugin()->copyVariant(result, stored)) {
    trace.sendFormattedError(
        "Vor_FK_Framework getProperty: Property %s value could not be copied to NPVariant for %s "
        "(NPObject %p)",
        quoted(name).c_str(), mClassName.c_str(), npObject);
    return false;
  }
  // Every read of the page passes here: the texts are built only when the line is written.
  if (KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
    CKXTraceScope valueTrace(KX_SCOPE(getPropertyVariantNoMesage));
    valueTrace.sendFormattedMessage(
        "Vor_FK_Framework getProperty: %s = %s for %s (NPObject %p)", quoted(name).c_str(),
        CValueStringRepresentation::getValueStringRepresentation(stored).c_str(),
        mClassName.c_str(), npObject);
  }
  return true;
}

bool CScriptableObjectBase::setPropertyVariant(NPIdentifier name, NPVariant const& value) {
  CKXTraceScope trace(KX_SCOPE(setPropertyVariant));
  // The texts of the values come from the page's JSON.stringify and the notifications are
  // page functions: their script may remove this object's element. The hold keeps the object
  // alive for the rest of the call; after each script, a gone instance ends it.
  CScriptableObjectHold const hold(this);
  CPlugin const* plugin = mInstanceProxy.getPlugin();
  void* const npObject = &mNPObject;
  CKXString const quotedName = quoted(name);
  bool const traced = KXTrace::isWanted(KXTrace::LEVEL_MESSAGE);

  // The new value is copied before the old one goes, so a failed copy keeps the property.
  NPVariant copy;
  VOID_TO_NPVARIANT(copy);
  if (!plugin->copyVariant(copy, value)) {
    trace.sendFormattedError(
        "Vor_FK_Framework Copying of new value of property %s has failed for NPObject %p",
        quotedName.c_str(), npObject);
    return false;
  }
  // Also finds a value stored under the alternative name, so that entry is replaced and the
  // property does not end up in the table twice.
  int existing = findProperty(name);
  if (existing >= 0 && traced) {
    // The page's script may call this object and change its table: the entry is looked up
    // again afterwards.
    CKXString const oldText = CValueStringRepresentation::getVariantJSONStringRepresentation(
        mInstanceProxy, mProperties[existing].second);
    trace.sendFormattedMessage(
        "Vor_FK_Framework setProperty: Property %s in %s (NPObject %p) is already set (current "
        "value %s). Removing old value",
        quotedName.c_str(), mClassName.c_str(), npObject, oldText.c_str());
    // Nothing has been changed yet. The new copy belongs to no table at this point and has to be
    // released before leaving; the old value stays in place.
    if (!mInstanceProxy.isValid()) {
      plugin->releaseVariantValue(&copy);
      return false;
    }
    // The index from before the script may now point at another entry or past the end, and the
    // property may have been removed or added meanwhile.
    existing = findProperty(name);
  }
  if (existing >= 0) {
    // Released before the erase, which drops the entry through which the old value is reached.
    plugin->releaseVariantValue(&mProperties[existing].second);
    mProperties.erase(existing);
  }
  // On success the table owns the copy, so it is not released further down. On failure it still
  // belongs to this call.
  if (!mProperties.insert(name, copy)) {
    trace.sendFormattedError(
        "Vor_FK_Framework setProperty: insertion of property %s has failed for %s (NPObject %p)",
        quotedName.c_str(), mClassName.c_str(), npObject);
    plugin->releaseVariantValue(&copy);
    return false;
  }
  if (traced) {
    trace.sendFormattedMessage(
        "Vor_FK_Framework setProperty: %s (%p) = %s for %s (NPObject %p)", quotedName.c_str(), name,
        CValueStringRepresentation::getVariantJSONStringRepresentation(mInstanceProxy, value)
            .c_str(),
        mClassName.c_str(), npObject);
    // Returns true, unlike the same test above, because the value is already stored by now; only
    // the notification is left out.
    if (!mInstanceProxy.isValid()) return true;
  }

  // The callbacks may change this object or destroy its instance; the firing stops at a gone
  // instance. They get the caller's value, which equals the stored one and outlives the
  // firing.
  CMultiInvoker const notify = getNotificationInvoker(NotificationKey(
      NOTIFICATION_PROPERTY_UPDATE, plugin->getIdentifierStringRepresentation(name, false)));
  notify(value);
  return true;
}

// Takes charge of the variant and releases it on each path. That holds after a successful store
// too, because setPropertyVariant() keeps a copy of its own.
void CScriptableObjectBase::publishConverted(char const* name, NPVariant& variant, bool converted) {
  CKXTraceScope trace(KX_SCOPE(setPropertyT));
  CPlugin const* plugin = mInstanceProxy.getPlugin();
  NPIdentifier const id = plugin->getIdentifier(name);
  // Tested before the conversion result, so a conversion cut short by the end of the instance is
  // not reported as a conversion error.
  if (!mInstanceProxy.isValid()) {
    // The conversion's page script destroyed the instance.
  } else if (!converted) {
    trace.sendFormattedError(
        "Vor_FK_Framework setProperty: New value for property %s for %s (NPObject %p) could not "
        "be converted to NPVariant",
        quoted(id).c_str(), mClassName.c_str(), static_cast<void*>(&mNPObject));
  } else {
    setPropertyVariant(id, variant);
  }
  plugin->releaseVariantValue(&variant);
}

void CScriptableObjectBase::setProperty(char const* name, CObjectWrapper const& value) {
  setPropertyT(name, value);
}

void CScriptableObjectBase::setProperty(char const* name, CKXString const& value) {
  setPropertyT(name, value);
}

void CScriptableObjectBase::setProperty(char const* name, bool value) {
  setPropertyT(name, value);
}

void CScriptableObjectBase::setProperty(char const* name, int value) {
  setPropertyT(name, value);
}

void CScriptableObjectBase::setProperty(char const* name, unsigned int value) {
  setPropertyT(name, value);
}

void CScriptableObjectBase::setProperty(char const* name, double value) {
  setPropertyT(name, value);
}

// Converts the vector to a page array first and then stores that array as a single object value.
void CScriptableObjectBase::setProperty(char const* name, TKXVector<CObjectWrapper> const& value) {
  CKXTraceScope trace(KX_SCOPE(setProperty));
  // The conversion calls the page's Array(), whose script may remove this object's element.
  CScriptableObjectHold const hold(this);
  CPlugin const* plugin = mInstanceProxy.getPlugin();
  NPVariant variant;
  // Void from the start, because the release at the end also runs when the conversion has failed.
  VOID_TO_NPVARIANT(variant);
  bool const converted =
      TValueConverter<TKXVector<CObjectWrapper> >::convertValue(mInstanceProxy, value, &variant);
  // The order of the tests matters: a gone instance ends the work silently, then a failed
  // conversion is reported, and only a converted value is asked whether it is an object.
  if (!mInstanceProxy.isValid()) {
    // Nothing more for a gone instance.
  } else if (!converted) {
    trace.sendFormattedError(
        "Vor_FK_Framework setProperty: TValueConverter failed to convert TKXVector value to "
        "NPVariant");
  } else if (!NPVARIANT_IS_OBJECT(variant)) {
    trace.sendFormattedError(
        "Vor_FK_Framework setProperty: TKXVector was not converted to NPObject* value");
  } else {
    // The wrapper selects the CObjectWrapper overload, so an array takes the same route as a
    // single object instead of calling this overload again.
    CObjectWrapper const array(mInstanceProxy, NPVARIANT_TO_OBJECT(variant));
    setProperty(name, array);
  }
  // Reached from all four branches. This is the conversion's own variant, separate from the copy
  // the property table keeps.
  plugin->releaseVariantValue(&variant);
}

bool CScriptableObjectBase::enumerate(NPIdentifier** identifiers, uint32_t* count) const {
  CKXTraceScope trace(KX_SCOPE(enumerate));
  void const* const npObject = &mNPObject;
  if (identifiers == nullptr || count == nullptr) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework enumerate: Invalid arguments (Identifiers=%p, Count=%p)",
        static_cast<void*>(identifiers), static_cast<void*>(count));
    return false;
  }
  // With 4 methods and 2 properties the total is 6: the methods take slots 0 to 3 and the
  // properties slots 4 and 5.
  uint32_t const total = static_cast<uint32_t>(mMethods.size() + mProperties.size());
  *identifiers = nullptr;
  *count = 0;
  CKXString names;
  // The outputs are already null and 0, so an object without members succeeds with an empty list,
  // and a failed allocation leaves no stale pointer or count behind.
  if (total != 0) {
    // Taken from the browser's allocator because under NPAPI the browser frees the list. The
    // outputs are set only after the list has been filled.
    NPIdentifier* list = static_cast<NPIdentifier*>(
        mInstanceProxy.getPlugin()->memAlloc(total * sizeof(NPIdentifier)));
    if (list == nullptr) {
      trace.sendFormattedError("Vor_FK_Framework NPN_MemAlloc failed.");
      return false;
    }
    uint32_t n = 0;
    for (size_t i = 0; i < mMethods.size(); ++i) {
      list[n++] = mMethods[i].first;
    }
    for (size_t i = 0; i < mProperties.size(); ++i) {
      list[n++] = mProperties[i].first;
    }
    // This pass only joins the quoted names for the trace message; the list itself is complete by
    // now.
    for (uint32_t i = 0; i < total; ++i) {
      if (i != 0) {
        names.append(", ", 2);
      }
      names.append(quoted(list[i]));
    }
    *identifiers = list;
    *count = total;
  }
  trace.sendFormattedMessage("Vor_FK_Framework enumerate: %u identifiers (%s) in %s (NPObject %p)",
                             total, names.c_str(), mClassName.c_str(), npObject);
  return true;
}
