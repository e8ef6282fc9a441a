#include "platform/kx/CKXTraceScopeDef.h"

#define FENNICK_SCRIPTABLE_OBJECT_SCOPE(method)                                         \
  extern CKXTraceScopeDef const                                                         \
      gsTraceServerScopeDef_online_Fennick_common_Framework_TScriptableObject_##method; \
  CKXTraceScopeDef const                                                                \
      gsTraceServerScopeDef_online_Fennick_common_Framework_TScriptableObject_##method( \
          "online_Fennick_common_Framework_TScriptableObject", #method, 255)

FENNICK_SCRIPTABLE_OBJECT_SCOPE(createObject);
FENNICK_SCRIPTABLE_OBJECT_SCOPE(constructor);
FENNICK_SCRIPTABLE_OBJECT_SCOPE(destructor);
FENNICK_SCRIPTABLE_OBJECT_SCOPE(getScriptableObject);
