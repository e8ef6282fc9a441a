#pragma once

#include <atomic>

#include "common/Framework/IScriptableObjectCreator.h"
#include "platform/npapi/npruntime.h"

// Test MIME types, registered by ModuleTestSupport.cpp in every test executable that links it:
// a plain plugin, one whose instances register with the browser plugin controller, and one
// whose creator makes no object.
extern char const kPlainType[];       // "application/x-fennick-test-plain"
extern char const kRegisteredType[];  // "application/x-Fennick-Test-Registered"
extern char const kNoObjectType[];    // "application/x-fennick-test-noobject"

// The scriptable object of the test plugins: a bare NPObject of its own class, made by the
// browser through the instance.
NPClass* testObjectClass();

// Makes a test object through the instance; counts the live creators.
class CTestObjectCreator : public IScriptableObjectCreator {
 public:
  CTestObjectCreator() { ++sLive; }
  ~CTestObjectCreator() override { --sLive; }
  NPObject* createScriptableObject(CPluginInstanceProxy const& instance) const override;

  static IScriptableObjectCreator* newCreator() { return new CTestObjectCreator(); }
  static std::atomic<int> sLive;
};

// Makes nothing.
class CNullObjectCreator : public IScriptableObjectCreator {
 public:
  NPObject* createScriptableObject(CPluginInstanceProxy const&) const override { return nullptr; }
  static IScriptableObjectCreator* newCreator() { return new CNullObjectCreator(); }
};
