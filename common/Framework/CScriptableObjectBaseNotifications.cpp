/*
 * Keeps the page's callbacks in one table sorted by handle, each stored with its kind and name.
 * The ways of adding a callback all end in addNotification(), which draws the handle; for a
 * property update the new callback is then also called once if the property already has a value.
 * Later events are not fired here: getNotificationInvoker() collects the matching callbacks and
 * leaves the calls to its caller.
 */
#include <utility>

#include "common/Framework/CPlugin.h"
#include "common/Framework/CScriptableObjectBase.h"
#include "common/Framework/CValueStringRepresentation.h"
#include "containers/TKXFormatString.h"
#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CScriptableObjectBase

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, addNotification, addPropertyUpdateNotification,
                       addPropertyUpdateNotification_Deprecated, removeNotification,
                       getNotificationIdString);

CKXString CScriptableObjectBase::getNotificationIdString(NotificationKey const& key) {
  char const* type = nullptr;
  switch (key.first) {
    case NOTIFICATION_PROPERTY_UPDATE:
      type = "update of property";
      break;
    case NOTIFICATION_CUSTOM:
      type = "custom notification";
      break;
  }
  // Still null when the kind lies outside the enum, as a cast integer can; %s needs a real string,
  // so a general wording stands in.
  if (type == nullptr) {
    CKXTraceScope trace(KX_SCOPE(getNotificationIdString));
    trace.sendFormattedWarning("Vor_FK_Framework Unknown notification type");
    type = "unknown notification";
  }
  return CKXString(TKXFormatString<256>("%s \"%s\"", type, key.second.c_str()));
}

int CScriptableObjectBase::addNotification(NotificationKey const& key,
                                           CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(addNotification));
  void* const npObject = &mNPObject;
  if (callback.isNull()) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework Callback is null. No notification (%s) will be added for %s (NPObject "
        "%p)",
        getNotificationIdString(key).c_str(), mClassName.c_str(), npObject);
    return -1;
  }
  // The number is drawn before the insert and not given back: if the last handle was 4 and the
  // insert of 5 fails, the next callback gets 6. A null callback has returned above and uses up no
  // number.
  int const handle = ++mLastNotificationId;
  if (!mNotifications.insert(handle, Notification(key, callback))) {
    trace.sendFormattedError(
        "Vor_FK_Framework Insert failed for notification (%s) for %s (NPObject %p)",
        getNotificationIdString(key).c_str(), mClassName.c_str(), npObject);
    return -1;
  }
  trace.sendFormattedMessage(
      "Vor_FK_Framework Notification %d added (%s, callback %p) for %s (NPObject %p)", handle,
      getNotificationIdString(key).c_str(), static_cast<void*>(callback.getNPObject()),
      mClassName.c_str(), npObject);
  return handle;
}

int CScriptableObjectBase::addCustomNotification(CKXString const& name,
                                                 CObjectWrapper const& callback) {
  return addNotification(NotificationKey(NOTIFICATION_CUSTOM, name), callback);
}

int CScriptableObjectBase::addPropertyUpdateNotification(SIdentifierWrapper const& property,
                                                         CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(addPropertyUpdateNotification));
  // The key holds the property's name as text, because notifications are matched by comparing
  // strings, not identifiers.
  NotificationKey const key(
      NOTIFICATION_PROPERTY_UPDATE,
      mInstanceProxy.getPlugin()->getIdentifierStringRepresentation(property.identifier, false));
  int const handle = addNotification(key, callback);
  if (handle == -1) {
    return -1;
  }
  int const index = findProperty(property.identifier);
  // A property without a value has nothing to report yet; the callback stays registered and waits
  // for the first stored change.
  if (index < 0) {
    return handle;
  }
  NPVariant const& current = mProperties[index].second;
  trace.sendFormattedMessage(
      "Vor_FK_Framework Calling callback %p with current value of property %s",
      static_cast<void*>(callback.getNPObject()),
      CValueStringRepresentation::getValueStringRepresentation(current).c_str());
  // The value is copied for the call before the page runs; nothing after the call touches
  // this object, which the page may destroy.
  if (!callback(current).discardResult()) {
    // A failed first call does not undo the registration, so the page still gets a handle that it
    // can remove.
    trace.sendFormattedWarning("Vor_FK_Framework Notification callback function call failed");
  }
  return handle;
}

int CScriptableObjectBase::addPropertyUpdateNotification_Deprecated(
    SIdentifierWrapper const& property, CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(addPropertyUpdateNotification_Deprecated));
  trace.sendFormattedWarning(
      "Vor_FK_Framework This function is deprecated. Use 'addNotificationOnPropertyUpdate' "
      "function instead");
  return addPropertyUpdateNotification(property, callback);
}

void CScriptableObjectBase::removeNotification(int const handle) {
  CKXTraceScope trace(KX_SCOPE(removeNotification));
  void* const npObject = &mNPObject;
  int const index = mNotifications.find(handle);
  if (index < 0) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework Notification handle %d is invalid in %s (NPObject %p)", handle,
        mClassName.c_str(), npObject);
    return;
  }
  // A reference into the table, so the trace has to come before the erase that ends the entry.
  Notification const& entry = mNotifications[index].second;
  trace.sendFormattedMessage(
      "Vor_FK_Framework Removing notification %d (%s, callback %p) for %s (NPObject %p)", handle,
      getNotificationIdString(entry.first).c_str(), static_cast<void*>(entry.second.getNPObject()),
      mClassName.c_str(), npObject);
  mNotifications.erase(index);
}

void CScriptableObjectBase::releaseNotifications() {
  // Out of the table first: a release may free another plugin object, whose destructor runs
  // code of its own.
  NotificationTable released(std::move(mNotifications));
  // Makes the table empty whatever the move left in it. The callbacks go only when the local table
  // leaves scope, so code run by a release finds no entries here. The handle counter is not reset.
  mNotifications.clear();
}

CMultiInvoker CScriptableObjectBase::getNotificationInvoker(NotificationKey const& key) const {
  CMultiInvoker invoker;
  // The table is sorted by handle, not by key, so each entry is looked at. With 1 = custom "a", 2
  // = update of "a" and 3 = custom "a", the custom key "a" yields callbacks 1 and 3 in that order;
  // no match yields an invoker without callbacks.
  for (size_t i = 0; i < mNotifications.size(); ++i) {
    Notification const& entry = mNotifications[i].second;
    if (entry.first.first == key.first && entry.first.second == key.second) {
      invoker.addCallback(entry.second);
    }
  }
  return invoker;
}

CMultiInvoker CScriptableObjectBase::getCustomNotificationInvoker(CKXString const& name) const {
  return getNotificationInvoker(NotificationKey(NOTIFICATION_CUSTOM, name));
}
