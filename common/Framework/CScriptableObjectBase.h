#pragma once

#include <stdint.h>

#include "common/Framework/CMultiInvoker.h"
#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/CScriptableObjectHold.h"
#include "common/Framework/SIdentifierWrapper.h"
#include "containers/TKXMap.h"
#include "containers/TKXPair.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXString.h"
#include "platform/npapi/npruntime.h"

class CMethodWrapperBase;
class CScriptableObjectBase;

// The NPObject of a plugin object: the browser's part followed by the way back to the
// native object.
struct SScriptableNPObject : NPObject {
  CScriptableObjectBase* owner;
};

// Base of every plugin object, the native side of its NPObject: a method table with
// overloads (the most recently registered tried first), a property table that only native
// code writes, and the page's notifications. Plugin thread only, except getInstance().
//
// Pages read properties and call methods; they cannot set or delete properties, nor call or
// construct the object. Every stored change (setProperty...) calls the property-update
// notifications registered for that name with the new value.
class CScriptableObjectBase {
 public:
  enum NotificationType { NOTIFICATION_PROPERTY_UPDATE = 0, NOTIFICATION_CUSTOM = 1 };
  typedef TKXPair<NotificationType, CKXString> NotificationKey;

  // `registerNotificationMethods` adds "addNotification", "addNotificationOnPropertyUpdate",
  // "addNotificationOnEvent" and "removeNotification"; `enableTraceMethods` answers the
  // four page trace methods.
  CScriptableObjectBase(CPluginInstanceProxy const& instance, CKXString const& className,
                        bool registerNotificationMethods, bool enableTraceMethods);
  virtual ~CScriptableObjectBase();
  CScriptableObjectBase(CScriptableObjectBase const&) = delete;
  CScriptableObjectBase& operator=(CScriptableObjectBase const&) = delete;

  // The NPClass operations.
  virtual void allocate() {}
  virtual void deallocate() {}
  virtual void invalidate() {}
  virtual bool hasMethod(NPIdentifier name) const;
  virtual bool invoke(NPIdentifier name, NPVariant const* args, uint32_t argCount,
                      NPVariant* result);
  virtual bool invokeDefault(NPVariant const*, uint32_t, NPVariant*) { return false; }
  virtual bool hasProperty(NPIdentifier name) const;
  virtual bool getProperty(NPIdentifier name, NPVariant* result) const;
  virtual bool setProperty(NPIdentifier, NPVariant const*) { return false; }
  virtual bool removeProperty(NPIdentifier) { return false; }
  virtual bool enumerate(NPIdentifier** identifiers, uint32_t* count) const;
  virtual bool construct(NPVariant const*, uint32_t, NPVariant*) { return false; }

  CPluginInstanceProxy const& getInstance() const { return mInstanceProxy; }
  CKXString const& getClassName() const { return mClassName; }
  NPObject* getNPObject() { return &mNPObject; }
  NPObject const* getNPObject() const { return &mNPObject; }
  // A new empty object of the page, for structured results; empty when the instance is gone.
  CObjectWrapper createJSReturnObject() const;

  // The native object behind one of the library's own NPObjects, else null.
  static CScriptableObjectBase* dynamicCast(NPObject* object);
  static CScriptableObjectBase const* dynamicCast(NPObject const* object);

  // Adds an overload under `name`; the object owns `wrapper` (null is kept and never called).
  void registerScriptableMethodWrapper(char const* name, CMethodWrapperBase* wrapper);

  // Index in the property table of `name` or of its other kind ("3" for 3), or -1.
  int findProperty(NPIdentifier name) const;
  // A deep copy that the caller owns.
  bool getPropertyVariant(NPIdentifier name, NPVariant& result) const;
  // The one writer of the property table: stores a copy, then notifies the page.
  bool setPropertyVariant(NPIdentifier name, NPVariant const& value);

  // Publishing from native code. A value that cannot be converted changes nothing, nor does
  // one whose conversion ran page script that destroyed the instance.
  template <typename V>
  void setPropertyT(char const* name, V const& value);
  void setProperty(char const* name, CObjectWrapper const& value);
  void setProperty(char const* name, CKXString const& value);
  void setProperty(char const* name, bool value);
  void setProperty(char const* name, int value);
  // Above 2^31-1 as a positive Number.
  void setProperty(char const* name, unsigned int value);
  void setProperty(char const* name, double value);
  // As a JavaScript array.
  void setProperty(char const* name, TKXVector<CObjectWrapper> const& value);

  // Notifications. Handles count from 1, are shared by both kinds and never reused; -1
  // means nothing was added.
  int addNotification(NotificationKey const& key, CObjectWrapper const& callback);
  int addCustomNotification(CKXString const& name, CObjectWrapper const& callback);
  // Calls `callback` once at once with the property's current value, when it has one.
  int addPropertyUpdateNotification(SIdentifierWrapper const& property,
                                    CObjectWrapper const& callback);
  int addPropertyUpdateNotification_Deprecated(SIdentifierWrapper const& property,
                                               CObjectWrapper const& callback);
  void removeNotification(int const handle);
  // Releases every callback at once: no notification can be delivered after the instance
  // went, and a callback that is this object itself would keep it alive.
  void releaseNotifications();
  // The instance calls it when it goes, before it lets go of this object, which the page may
  // still hold: releases the notifications. A plugin that keeps a thread or a timer for its
  // instance stops it here, so that nothing waits for the page's collector.
  virtual void onInstanceDestroyed() { releaseNotifications(); }
  // The callbacks registered for `key` now, in handle order.
  CMultiInvoker getNotificationInvoker(NotificationKey const& key) const;
  CMultiInvoker getCustomNotificationInvoker(CKXString const& name) const;
  static CKXString getNotificationIdString(NotificationKey const& key);

 private:
  typedef TKXMultiMap<void*, CMethodWrapperBase*, TKXBefore<void*> > MethodTable;
  typedef TKXMap<void*, NPVariant, TKXBefore<void*> > PropertyTable;
  typedef TKXPair<NotificationKey, CObjectWrapper> Notification;
  typedef TKXMap<int, Notification, TKXBefore<int> > NotificationTable;

  // Marks the calls under way on this object, so that one can tell whether a page callback
  // destroyed the object while it ran.
  struct SCallGuard {
    bool alive;
    SCallGuard* outer;
  };

  CKXString quoted(NPIdentifier name) const;
  void registerNotificationMethods();
  // setPropertyT after the conversion: stores `variant` when `converted` and the instance
  // still lives (a conversion to a page array runs the page's Array()), then releases it.
  void publishConverted(char const* name, NPVariant& variant, bool converted);

  SScriptableNPObject mNPObject;
  CPluginInstanceProxy mInstanceProxy;
  CKXString mClassName;
  MethodTable mMethods;
  PropertyTable mProperties;
  NotificationTable mNotifications;
  int mLastNotificationId;
  bool mTraceMethodsEnabled;
  SCallGuard* mActiveCalls;
};

template <typename V>
void CScriptableObjectBase::setPropertyT(char const* name, V const& value) {
  CScriptableObjectHold const hold(this);
  NPVariant variant;
  VOID_TO_NPVARIANT(variant);
  bool const converted = TValueConverter<V>::convertValue(mInstanceProxy, value, &variant);
  publishConverted(name, variant, converted);
}
