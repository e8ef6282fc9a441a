/*
 * Adds three test MIME types to the plugin registry during static initialization, each paired with
 * a factory for its creator, so that a CTestObjectCreator can later have the instance build an
 * object of the one NPClass defined here.
 */
#include "common/Framework/tests/module/ModuleTestSupport.h"

#include "common/Framework/CMIMETypeHandlerRegistry.h"
#include "common/Framework/CPluginInstanceProxy.h"

char const kPlainType[] = "application/x-fennick-test-plain";
char const kRegisteredType[] = "application/x-Fennick-Test-Registered";
char const kNoObjectType[] = "application/x-fennick-test-noobject";

// Constant-initialized, so the count is ready before any static registration can lead to a factory
// call.
std::atomic<int> CTestObjectCreator::sLive{0};

namespace {

// Returned zeroed: under NPAPI the browser fills in the class and the first reference count after
// allocate returns.
NPObject* allocateTestObject(NPP, NPClass*) {
  return new NPObject();
}
void deallocateTestObject(NPObject* object) {
  delete object;
}

// Only allocate and deallocate are set, so the object has no methods or properties of its own.
NPClass sTestObjectClass = {NP_CLASS_STRUCT_VERSION,
                            &allocateTestObject,
                            &deallocateTestObject,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};

// Registered the way a plugin file registers its type.
bool const sPlainRegistered = CMIMETypeHandlerRegistry::getRegistry().registerType(
    kPlainType, &CTestObjectCreator::newCreator, false);
bool const sRegisteredRegistered = CMIMETypeHandlerRegistry::getRegistry().registerType(
    kRegisteredType, &CTestObjectCreator::newCreator, true);
bool const sNoObjectRegistered = CMIMETypeHandlerRegistry::getRegistry().registerType(
    kNoObjectType, &CNullObjectCreator::newCreator, false);

}  // namespace

NPClass* testObjectClass() {
  return &sTestObjectClass;
}

NPObject* CTestObjectCreator::createScriptableObject(CPluginInstanceProxy const& instance) const {
  return instance.createObject(&sTestObjectClass);
}
