/*
 * Bodies shared by every plugin class T, kept outside the class template: one sets the script
 * property and traces it, the other only traces the end of the object.
 */
#include "common/Framework/TScriptableObjectWithVersion.h"
#include "platform/kx/CKXTraceScopeDef.h"

#include "containers/TKXFormatString.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_TScriptableObjectWithVersion

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor);

void publishScriptableObjectVersion(CScriptableObjectBase& object, CKXVersion const& version) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  // The third version component is left out: CKXVersion(1, 0, 0) is published as "1.0".
  TKXFormatString<256> const text("%d.%d", version.getMajor(), version.getMinor());
  trace.sendFormattedMessage(
      "Vor_FK_Framework Versionable constructor of class %s with version: %s",
      object.getClassName().c_str(), static_cast<char const*>(text));
  object.setPropertyT("version", CKXString(text));
}

void traceScriptableObjectVersionDestructor() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_Framework Versionable destructor");
}
