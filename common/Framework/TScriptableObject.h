/*
 * Connects the browser's C callbacks to native plugin objects. createObject asks the browser for
 * an object of T's class, and the browser calls back into objectAllocate, which builds the T and
 * returns its NPObject. Later callbacks pass that NPObject through getScriptableObject to reach
 * the native owner, then forward to it; without an owner they do nothing or answer false. The link
 * rests on the _class pointer, which the constructor sets and the lookup compares. When the
 * browser gives up the NPObject, objectDeallocate deletes the native object.
 */
#pragma once

#include <new>

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstance.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/CScriptableObjectBase.h"
#include "common/Framework/CScriptableObjectClass.h"
#include "common/Framework/TMethodWrapper.h"
#include "platform/kx/CKXString.h"
#include "platform/kx/CKXTraceScope.h"

KX_DECLARE_TRACE_SCOPES(online_Fennick_common_Framework_TScriptableObject, createObject,
                        getScriptableObject);

// Links plugin class T to its own NPClass: builds the class on first use, creates objects
// of T through the browser and supplies the NPClass entry points, each of which finds the
// native object behind the NPObject and calls the matching CScriptableObjectBase operation.
// T derives from TScriptableObjectWithVersion<T> and has a constructor taking
// `CPluginInstanceProxy const&`.
template <typename T>
class TScriptableObject : public CScriptableObjectBase {
 public:
  // This runs as part of constructing T itself, so `object` refers to a T that is not complete
  // yet. Only its address may be taken here; calling its members has to wait.
  TScriptableObject(CPluginInstanceProxy const& instance, T& object, CKXString const& className,
                    bool registerNotificationMethods, bool enableTraceMethods)
      : CScriptableObjectBase(instance, className, registerNotificationMethods, enableTraceMethods),
        object(&object) {
    // Set here, before the body of T's own constructor, so that a lookup made during the rest of
    // the construction already succeeds. getScriptableObject rejects an NPObject whose _class is
    // anything else.
    getNPObject()->_class = getNPClass();
  }
  ~TScriptableObject() override = default;

  static NPClass* getNPClass() {
    // Each T has its own static, built on the first call and kept at one address. The identity
    // check in getScriptableObject depends on both: two plugin classes never share an NPClass, and
    // the pointer stored in an object stays comparable.
    static CScriptableObjectClass sClass(objectAllocate, objectDeallocate, objectInvalidate,
                                         objectHasMethod, objectInvoke, objectInvokeDefault,
                                         objectHasProperty, objectGetProperty, objectSetProperty,
                                         objectRemoveProperty, objectEnumerate, objectConstruct);
    return sClass.getNPClass();
  }

  // A new object of T for `instance`, held by the returned wrapper alone; empty on failure.
  static CObjectWrapper createObject(CPluginInstanceProxy const& instance) {
    CObjectWrapper result;
    NPObject* created = instance.createObject(getNPClass());
    if (created == nullptr) {
      CKXTraceScope trace(
          KX_TRACE_SCOPE(online_Fennick_common_Framework_TScriptableObject, createObject));
      trace.sendFormattedError("Vor_FK_Framework Create object failed");
      return result;
    }
    result = CObjectWrapper(instance, created);
    // The new object arrives with one reference and the wrapper adds its own, so the count goes
    // from 1 to 2 and back to 1 here. Releasing before the wrapper holds it would bring the count
    // to 0 and destroy the object.
    instance.getPlugin()->releaseObject(created);
    return result;
  }

  // The native object of an NPObject of T's class, else null (with an error).
  static TScriptableObject* getScriptableObject(NPObject* npObject) {
    // The casts below are valid only for objects that this class created, and a page can pass in
    // an object of another kind, so the class pointer is compared first. The trace scope is opened
    // only on a mismatch, which keeps ordinary lookups out of the trace.
    if (npObject == nullptr || npObject->_class != getNPClass()) {
      CKXTraceScope trace(
          KX_TRACE_SCOPE(online_Fennick_common_Framework_TScriptableObject, getScriptableObject));
      if (npObject == nullptr) {
        trace.sendFormattedError(
            "Vor_FK_Framework getScriptableObject: NPObject is null for class %p",
            static_cast<void*>(getNPClass()));
      } else {
        trace.sendFormattedError(
            "Vor_FK_Framework getScriptableObject: NPObject %p class(%p) does not match this "
            "class (%p)",
            static_cast<void*>(npObject), static_cast<void*>(npObject->_class),
            static_cast<void*>(getNPClass()));
      }
      return nullptr;
    }
    // Goes from the browser's view of the object to the structure that records its owner, then
    // down from the owner to this class.
    return static_cast<TScriptableObject*>(static_cast<SScriptableNPObject*>(npObject)->owner);
  }

  // Binds a member function of T to a JavaScript name; each call adds an overload.
  template <typename R, typename... A>
  void registerScriptableMethod(char const* name, R (T::*method)(A...)) {
    // The new entry keeps the plain address of *object, so it must not be called once the plugin
    // object is gone.
    registerScriptableMethodWrapper(name, newMethodWrapper(getInstance(), name, *object, method));
  }
  // A const member function has a different pointer type and would not match the overload above,
  // so it needs this one.
  template <typename R, typename... A>
  void registerScriptableMethod(char const* name, R (T::*method)(A...) const) {
    registerScriptableMethodWrapper(name, newMethodWrapper(getInstance(), name, *object, method));
  }

  static NPObject* objectAllocate(NPP npp, NPClass*) {
    CPluginInstance* pluginInstance =
        npp != nullptr ? static_cast<CPluginInstance*>(npp->pdata) : nullptr;
    // Without a native instance behind the NPP there is nothing to tie the object to; the null
    // makes the creation fail, and createObject then returns an empty wrapper.
    if (pluginInstance == nullptr) {
      return nullptr;
    }
    T* created;
    {
      // This handle ends with the block, before allocate() runs, so T has to copy it and not keep
      // a reference to it.
      CPluginInstanceProxy const proxy(*pluginInstance->getPlugin(), *pluginInstance);
      created = new (std::nothrow) T(proxy);
    }
    if (created == nullptr) {
      return nullptr;
    }
    // Calling through the base keeps a member of T with the same name, such as a scriptable method
    // called allocate, from hiding the operation. The callbacks below use a base pointer for the
    // same reason.
    CScriptableObjectBase* base = created;
    // A separate step after construction: T is complete by now, so virtual calls made from here
    // reach its overrides, which they would not do from a base constructor.
    base->allocate();
    return base->getNPObject();
  }
  static void objectDeallocate(NPObject* npObject) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    if (base != nullptr) {
      // deallocate() runs while the whole object still exists. The delete then reaches T's
      // destructor through the base pointer because the destructor is virtual.
      base->deallocate();
      delete base;
    }
  }
  static void objectInvalidate(NPObject* npObject) {
    // The native object is not deleted here; that is left to objectDeallocate, so later callbacks
    // can still find it.
    if (CScriptableObjectBase* base = getScriptableObject(npObject)) {
      base->invalidate();
    }
  }
  static bool objectHasMethod(NPObject* npObject, NPIdentifier name) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    // A failed lookup looks to the browser just like a method that does not exist; only the trace
    // tells the two apart.
    return base != nullptr && base->hasMethod(name);
  }
  static bool objectInvoke(NPObject* npObject, NPIdentifier name, NPVariant const* args,
                           uint32_t argCount, NPVariant* result) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    // Nothing of the object is used after the call, since the invoked method may have destroyed
    // it.
    return base != nullptr && base->invoke(name, args, argCount, result);
  }
  static bool objectInvokeDefault(NPObject* npObject, NPVariant const* args, uint32_t argCount,
                                  NPVariant* result) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    return base != nullptr && base->invokeDefault(args, argCount, result);
  }
  static bool objectHasProperty(NPObject* npObject, NPIdentifier name) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    return base != nullptr && base->hasProperty(name);
  }
  static bool objectGetProperty(NPObject* npObject, NPIdentifier name, NPVariant* result) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    // When the lookup fails, `result` is left unwritten and only the false return tells the
    // browser so.
    return base != nullptr && base->getProperty(name, result);
  }
  static bool objectSetProperty(NPObject* npObject, NPIdentifier name, NPVariant const* value) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    return base != nullptr && base->setProperty(name, value);
  }
  static bool objectRemoveProperty(NPObject* npObject, NPIdentifier name) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    return base != nullptr && base->removeProperty(name);
  }
  static bool objectEnumerate(NPObject* npObject, NPIdentifier** identifiers, uint32_t* count) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    // Both output parameters are filled by enumerate alone, so they hold nothing usable when no
    // owner was found.
    return base != nullptr && base->enumerate(identifiers, count);
  }
  static bool objectConstruct(NPObject* npObject, NPVariant const* args, uint32_t argCount,
                              NPVariant* result) {
    CScriptableObjectBase* base = getScriptableObject(npObject);
    return base != nullptr && base->construct(args, argCount, result);
  }

 protected:
  // The plugin object itself, as its most derived class.
  T* object;
};
