#include "platform/kx/CKXTraceScopeDef.h"

#define FENNICK_SCRIPTABLE_OBJECT_SCOPE(method) \
  KX_DEFINE_TRACE_SCOPE(online_Fennick_common_Framework_TScriptableObject, method)

FENNICK_SCRIPTABLE_OBJECT_SCOPE(createObject);
FENNICK_SCRIPTABLE_OBJECT_SCOPE(constructor);
FENNICK_SCRIPTABLE_OBJECT_SCOPE(destructor);
FENNICK_SCRIPTABLE_OBJECT_SCOPE(getScriptableObject);
