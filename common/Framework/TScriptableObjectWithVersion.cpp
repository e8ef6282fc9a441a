#include "common/Framework/TScriptableObjectWithVersion.h"

#include "containers/TKXFormatString.h"

extern CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_Framework_TScriptableObjectWithVersion_constructor;
CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_Framework_TScriptableObjectWithVersion_constructor(
        "online_Fennick_common_Framework_TScriptableObjectWithVersion", "constructor", 255);
extern CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_Framework_TScriptableObjectWithVersion_destructor;
CKXTraceScopeDef const
    gsTraceServerScopeDef_online_Fennick_common_Framework_TScriptableObjectWithVersion_destructor(
        "online_Fennick_common_Framework_TScriptableObjectWithVersion", "destructor", 255);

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
