#include "common/Framework/TScriptableObjectWithVersion.h"
#include "platform/kx/CKXTraceScopeDef.h"

#include "containers/TKXFormatString.h"

KX_DEFINE_TRACE_SCOPE(online_Fennick_common_Framework_TScriptableObjectWithVersion, constructor);
KX_DEFINE_TRACE_SCOPE(online_Fennick_common_Framework_TScriptableObjectWithVersion, destructor);

void publishScriptableObjectVersion(CScriptableObjectBase& object, CKXVersion const& version) {
  CKXTraceScope trace(
      gsTraceServerScopeDef_online_Fennick_common_Framework_TScriptableObjectWithVersion_constructor);
  TKXFormatString<256> const text("%d.%d", version.getMajor(), version.getMinor());
  trace.sendFormattedMessage(
      "Vor_FK_Framework Versionable constructor of class %s with version: %s",
      object.getClassName().c_str(), static_cast<char const*>(text));
  object.setPropertyT("version", CKXString(text));
}

void traceScriptableObjectVersionDestructor() {
  CKXTraceScope trace(
      gsTraceServerScopeDef_online_Fennick_common_Framework_TScriptableObjectWithVersion_destructor);
  trace.sendFormattedMessage("Vor_FK_Framework Versionable destructor");
}
