#pragma once

#include "platform/npapi/npruntime.h"

// The NPClass of one plugin class, and the process-wide registry of every NPClass built
// this way, by which the library tells its own NPObjects from the browser's.
class CScriptableObjectClass {
 public:
  CScriptableObjectClass(NPAllocateFunctionPtr allocate, NPDeallocateFunctionPtr deallocate,
                         NPInvalidateFunctionPtr invalidate, NPHasMethodFunctionPtr hasMethod,
                         NPInvokeFunctionPtr invoke, NPInvokeDefaultFunctionPtr invokeDefault,
                         NPHasPropertyFunctionPtr hasProperty, NPGetPropertyFunctionPtr getProperty,
                         NPSetPropertyFunctionPtr setProperty,
                         NPRemovePropertyFunctionPtr removeProperty,
                         NPEnumerationFunctionPtr enumerate, NPConstructFunctionPtr construct);
  virtual ~CScriptableObjectClass();
  CScriptableObjectClass(CScriptableObjectClass const&) = delete;
  CScriptableObjectClass& operator=(CScriptableObjectClass const&) = delete;

  NPClass* getNPClass() { return &npClass; }

  static bool isScriptableClassRegistered(NPClass const* npClass);

 private:
  NPClass npClass;
};
