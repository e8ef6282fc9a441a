/*
 * Defines the trace scopes shared by the instantiations of TScriptableObject.
 */
#include "platform/kx/CKXTraceScopeDef.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_TScriptableObject

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, createObject, constructor, destructor, getScriptableObject);
