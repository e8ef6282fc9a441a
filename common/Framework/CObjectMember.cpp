/*
 * Reads through and calls one member of a page object. Both operations first make sure the held
 * wrapper has a plugin instance, which a default-constructed member lacks, and then go through
 * that instance or the wrapper's typed property access. A failure is traced and given back as an
 * empty member or false.
 */
#include "common/Framework/CObjectMember.h"

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/CValueStringRepresentation.h"
#include "platform/kx/KXTrace.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CObjectMember

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, invoke, SubscriptOperator, ConversionOperator,
                       AssignmentOperator);

CObjectMember& CObjectMember::operator=(CObjectMember const& other) & {
  if (this != &other) {
    mObject = other.mObject;
    mMember = other.mMember;
  }
  return *this;
}

CObjectMember CObjectMember::operator[](char const* name) const {
  CKXTraceScope trace(KX_SCOPE(SubscriptOperator));
  if (mObject.getPluginInstance() == nullptr) {
    warnInstanceIsNull(trace);
    return CObjectMember();
  }
  // In window["JSON"]["stringify"] this member is JSON of window: it is read as an object, and a
  // member for stringify on that object is returned. The returned member holds its own copy of the
  // wrapper, so the local one may go out of scope. If the read leaves the wrapper empty, its
  // operator[] gives the default member.
  CObjectWrapper object;
  if (!mObject.getPropertyByIdentifier(mMember, object)) {
    warnAccessFailed(trace, "getProperty");
    return CObjectMember();
  }
  return object[name];
}

bool CObjectMember::invoke(NPVariant const* args, uint32_t count, NPVariant* result,
                           bool verbose) const {
  CKXTraceScope trace(KX_SCOPE(invoke));
  CPluginInstanceProxy const* proxy = mObject.getPluginInstance();
  if (proxy == nullptr) {
    warnInstanceIsNull(trace);
    return false;
  }
  NPObject* const object = mObject.getNPObject();
  if (object == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework Object is null");
    return false;
  }
  // The call may destroy this member: keep what the trace needs afterwards.
  CPluginInstanceProxy const instance(*proxy);
  // Copied for the same reason as the instance: nothing below the call may read a field of this
  // member.
  NPIdentifier const member = mMember;
  CKXString const name = instance.getPlugin()->getIdentifierStringRepresentation(member, true);
  // Asked first so that a missing method gets its own warning, distinct from a call that was made
  // and failed.
  if (!instance.hasMethod(object, member)) {
    trace.sendFormattedWarning("Vor_FK_Framework Object %p does not have method %s",
                               static_cast<void*>(object), name.c_str());
    return false;
  }
  // Argument texts are built only for lines that someone sees.
  CKXString argumentText;
  if (verbose) {
    argumentText = CValueStringRepresentation::getCallArgumentsText(
        instance, KXTrace::LEVEL_MESSAGE, args, count);
    trace.sendFormattedMessage("Vor_FK_Framework Call method <NPObject %p>::%s(%s)",
                               static_cast<void*>(object), name.c_str(), argumentText.c_str());
  }
  if (instance.invoke(object, member, args, count, result)) {
    if (verbose) {
      trace.sendFormattedMessage("Vor_FK_Framework Call method <NPObject %p>::%s(%s) has succeeded",
                                 static_cast<void*>(object), name.c_str(), argumentText.c_str());
    }
    return true;
  }
  // The text built above can be reused only when the call was verbose and messages are wanted.
  // With `verbose` false it is still empty here, so it is built now at warning level.
  if (!verbose || !KXTrace::isWanted(KXTrace::LEVEL_MESSAGE)) {
    argumentText = CValueStringRepresentation::getCallArgumentsText(
        instance, KXTrace::LEVEL_WARNING, args, count);
  }
  trace.sendFormattedWarning("Vor_FK_Framework Call method <NPObject %p>::%s(%s) has failed",
                             static_cast<void*>(object), name.c_str(), argumentText.c_str());
  return false;
}

void CObjectMember::warnInstanceIsNull(CKXTraceScope const& trace) {
  trace.sendFormattedWarning("Vor_FK_Framework Plugin instance is null");
}

// Also copes with a member without instance, whose name is then printed as empty. The temporary
// string behind c_str() lives until the end of the whole call statement, so the pointer stays
// valid while the warning is formatted.
void CObjectMember::warnAccessFailed(CKXTraceScope const& trace, char const* operation) const {
  CPluginInstanceProxy const* proxy = mObject.getPluginInstance();
  trace.sendFormattedWarning(
      "Vor_FK_Framework %s failed for <NPObject %p>::%s", operation,
      static_cast<void*>(mObject.getNPObject()),
      proxy != nullptr
          ? proxy->getPlugin()->getIdentifierStringRepresentation(mMember, true).c_str()
          : "");
}
