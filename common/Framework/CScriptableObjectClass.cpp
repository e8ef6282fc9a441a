/*
 * Fills an NPClass with the given functions and lists its address in a process-wide registry for
 * as long as the object lives. The constructor adds the address, the destructor removes it and the
 * lookup searches for it, each under the registry's one mutex.
 */
#include "common/Framework/CScriptableObjectClass.h"

#include <string.h>

#include "containers/TKXVector.h"
#include "platform/kx/CKXMutex.h"

namespace {

// Built on first use, so that it exists before the first class and outlives the last.
struct SRegistry {
  // Not recursive: code that holds this lock must not call another function here that takes it.
  SRegistry() : mutex(true, CKXMutex::NONRECURSIVE) {}
  TKXVector<NPClass const*> classes;
  CKXMutex mutex;
};

SRegistry& registry() {
  static SRegistry sRegisteredScriptableObjectClasses;
  return sRegisteredScriptableObjectClasses;
}

}  // namespace

CScriptableObjectClass::CScriptableObjectClass(
    NPAllocateFunctionPtr allocate, NPDeallocateFunctionPtr deallocate,
    NPInvalidateFunctionPtr invalidate, NPHasMethodFunctionPtr hasMethod,
    NPInvokeFunctionPtr invoke, NPInvokeDefaultFunctionPtr invokeDefault,
    NPHasPropertyFunctionPtr hasProperty, NPGetPropertyFunctionPtr getProperty,
    NPSetPropertyFunctionPtr setProperty, NPRemovePropertyFunctionPtr removeProperty,
    NPEnumerationFunctionPtr enumerate, NPConstructFunctionPtr construct) {
  // Fields of the structure that are not assigned below stay null.
  memset(&npClass, 0, sizeof(npClass));
  SRegistry& classes = registry();
  CKXScopedLock lock(classes.mutex);
  npClass.structVersion = NP_CLASS_STRUCT_VERSION_CTOR;
  npClass.allocate = allocate;
  npClass.deallocate = deallocate;
  npClass.invalidate = invalidate;
  npClass.hasMethod = hasMethod;
  npClass.invoke = invoke;
  npClass.invokeDefault = invokeDefault;
  npClass.hasProperty = hasProperty;
  npClass.getProperty = getProperty;
  npClass.setProperty = setProperty;
  npClass.removeProperty = removeProperty;
  npClass.enumerate = enumerate;
  npClass.construct = construct;
  // Added last, when the structure is complete.
  classes.classes.push_back(&npClass);
}

CScriptableObjectClass::~CScriptableObjectClass() {
  SRegistry& classes = registry();
  CKXScopedLock lock(classes.mutex);
  for (size_t i = 0; i < classes.classes.size(); ++i) {
    if (classes.classes[i] == &npClass) {
      // The address must go before its memory can be reused, or a foreign NPClass placed there
      // would pass as one of the library's. It is listed once, so the search ends here.
      classes.classes.erase(classes.classes.begin() + i);
      break;
    }
  }
}

// Compares addresses without reading through the pointer, so a class of the browser can be asked
// about too.
bool CScriptableObjectClass::isScriptableClassRegistered(NPClass const* npClass) {
  if (npClass == nullptr) {
    return false;
  }
  SRegistry& classes = registry();
  CKXScopedLock lock(classes.mutex);
  for (size_t i = 0; i < classes.classes.size(); ++i) {
    if (classes.classes[i] == npClass) {
      return true;
    }
  }
  return false;
}
