// Scripting part of the browser plugin interface: identifiers, variants, objects and
// the class table through which the browser calls an object.
#ifndef FENNICK_PLATFORM_NPAPI_NPRUNTIME_H
#define FENNICK_PLATFORM_NPAPI_NPRUNTIME_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "platform/npapi/npapi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef char NPUTF8;

// Interned name of a property or method: a string or an integer, never both.
typedef void* NPIdentifier;

// Characters and their byte count travel together. Read exactly UTF8Length bytes: strlen() could
// run past the end, since a terminating zero is not required. The struct holds just a pointer, so
// copying it shares the characters.
typedef struct _NPString {
  const NPUTF8* UTF8Characters;
  uint32_t UTF8Length;  // bytes, no terminating zero required
} NPString;

typedef enum {
  NPVariantType_Void = 0,
  NPVariantType_Null = 1,
  NPVariantType_Bool = 2,
  NPVariantType_Int32 = 3,
  NPVariantType_Double = 4,
  NPVariantType_String = 5,
  NPVariantType_Object = 6
} NPVariantType;

typedef struct NPObject NPObject;
typedef struct NPClass NPClass;

// A tagged union: type says which member of value may be read. The members overlap, so storing an
// object pointer overwrites an earlier number, and type has to be changed together with the value.
typedef struct _NPVariant {
  NPVariantType type;
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    NPString stringValue;
    NPObject* objectValue;
  } value;
} NPVariant;

typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPInvokeFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                                    uint32_t argCount, NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* npobj, const NPVariant* args,
                                           uint32_t argCount, NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name,
                                         const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
// Hands back an array through value and its length through count. By the plugin interface's
// convention the array comes from the browser's allocator, and the caller frees it there.
typedef bool (*NPEnumerationFunctionPtr)(NPObject* npobj, NPIdentifier** value, uint32_t* count);
typedef bool (*NPConstructFunctionPtr)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                       NPVariant* result);

#define NP_CLASS_STRUCT_VERSION_ENUM 2
#define NP_CLASS_STRUCT_VERSION_CTOR 3
#define NP_CLASS_STRUCT_VERSION 3

// Test this before touching enumerate. A table with structVersion 1 may end before that member, so
// reading it could go past the end of the struct.
#define NP_CLASS_STRUCT_VERSION_HAS_ENUM(_class) \
  ((_class)->structVersion >= NP_CLASS_STRUCT_VERSION_ENUM)
#define NP_CLASS_STRUCT_VERSION_HAS_CTOR(_class) \
  ((_class)->structVersion >= NP_CLASS_STRUCT_VERSION_CTOR)

// The order is binary interface: 13 pointer-sized slots, with structVersion padded to a full slot
// on 64-bit. New members can go only at the end, with a higher version, or the functions after
// them would be called through the wrong slot.
struct NPClass {
  uint32_t structVersion;
  NPAllocateFunctionPtr allocate;
  NPDeallocateFunctionPtr deallocate;
  NPInvalidateFunctionPtr invalidate;
  NPHasMethodFunctionPtr hasMethod;
  NPInvokeFunctionPtr invoke;
  NPInvokeDefaultFunctionPtr invokeDefault;
  NPHasPropertyFunctionPtr hasProperty;
  NPGetPropertyFunctionPtr getProperty;
  NPSetPropertyFunctionPtr setProperty;
  NPRemovePropertyFunctionPtr removeProperty;
  NPEnumerationFunctionPtr enumerate;  // structVersion >= 2
  NPConstructFunctionPtr construct;    // structVersion >= 3
};

struct NPObject {
  NPClass* _class;
  uint32_t referenceCount;
  // Objects of a class with its own allocate() carry their data after these fields.
};

// The type word read as a number: a variant from outside may hold any value, which is no
// NPVariantType to load.
static inline uint32_t NPVARIANT_TYPE_WORD(NPVariant const* variant) {
  // memcpy() copies the four bytes without loading them as an enum. A word of 9 thus compares
  // unequal to each of the seven types, and the IS macros below all give false.
  uint32_t word;
  memcpy(&word, &variant->type, sizeof word);
  return word;
}
// These take the address of the argument, so it must be an lvalue: a variable or a dereferenced
// pointer, not a function's returned value.
#define NPVARIANT_IS_VOID(_v) (NPVARIANT_TYPE_WORD(&(_v)) == NPVariantType_Void)
#define NPVARIANT_IS_NULL(_v) (NPVARIANT_TYPE_WORD(&(_v)) == NPVariantType_Null)
#define NPVARIANT_IS_BOOLEAN(_v) (NPVARIANT_TYPE_WORD(&(_v)) == NPVariantType_Bool)
#define NPVARIANT_IS_INT32(_v) (NPVARIANT_TYPE_WORD(&(_v)) == NPVariantType_Int32)
#define NPVARIANT_IS_DOUBLE(_v) (NPVARIANT_TYPE_WORD(&(_v)) == NPVariantType_Double)
#define NPVARIANT_IS_STRING(_v) (NPVARIANT_TYPE_WORD(&(_v)) == NPVariantType_String)
#define NPVARIANT_IS_OBJECT(_v) (NPVARIANT_TYPE_WORD(&(_v)) == NPVariantType_Object)

// No type check happens here: use the matching IS macro first, or the bytes of another member are
// read as this one.
#define NPVARIANT_TO_BOOLEAN(_v) ((_v).value.boolValue)
#define NPVARIANT_TO_INT32(_v) ((_v).value.intValue)
#define NPVARIANT_TO_DOUBLE(_v) ((_v).value.doubleValue)
#define NPVARIANT_TO_STRING(_v) ((_v).value.stringValue)
#define NPVARIANT_TO_OBJECT(_v) ((_v).value.objectValue)

// Setters. Void and Null clear the value word; a string variant refers to the given
// characters without copying them.
#define VOID_TO_NPVARIANT(_v)       \
  do {                              \
    (_v).type = NPVariantType_Void; \
    (_v).value.objectValue = NULL;  \
  } while (0)
#define NULL_TO_NPVARIANT(_v)       \
  do {                              \
    (_v).type = NPVariantType_Null; \
    (_v).value.objectValue = NULL;  \
  } while (0)
#define BOOLEAN_TO_NPVARIANT(_val, _v) \
  do {                                 \
    (_v).type = NPVariantType_Bool;    \
    (_v).value.boolValue = !!(_val);   \
  } while (0)
#define INT32_TO_NPVARIANT(_val, _v) \
  do {                               \
    (_v).type = NPVariantType_Int32; \
    (_v).value.intValue = (_val);    \
  } while (0)
#define DOUBLE_TO_NPVARIANT(_val, _v) \
  do {                                \
    (_v).type = NPVariantType_Double; \
    (_v).value.doubleValue = (_val);  \
  } while (0)
#define STRINGN_TO_NPVARIANT(_val, _len, _v)              \
  do {                                                    \
    (_v).type = NPVariantType_String;                     \
    (_v).value.stringValue.UTF8Characters = (_val);       \
    (_v).value.stringValue.UTF8Length = (uint32_t)(_len); \
  } while (0)
// The length leaves out the terminator: "abc" gives 3. _val appears twice in the expansion and
// goes to strlen(), so it must be non-null and free of side effects.
#define STRINGZ_TO_NPVARIANT(_val, _v) STRINGN_TO_NPVARIANT(_val, strlen(_val), _v)
// Stores the pointer and leaves referenceCount alone; a variant that is to own a reference needs
// it taken separately.
#define OBJECT_TO_NPVARIANT(_val, _v) \
  do {                                \
    (_v).type = NPVariantType_Object; \
    (_v).value.objectValue = (_val);  \
  } while (0)

#ifdef __cplusplus
}
#endif

#endif  // FENNICK_PLATFORM_NPAPI_NPRUNTIME_H
