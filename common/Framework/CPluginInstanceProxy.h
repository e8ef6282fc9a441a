#pragma once

#include <atomic>

#include "platform/npapi/npapi.h"
#include "platform/npapi/npruntime.h"

class CObjectWrapper;
class CPlugin;
class CPluginInstance;
class CPluginInstanceLock;

// Copyable handle on one plugin instance. Every handle made on an instance is known to it;
// when the instance is destroyed it clears the handle's instance pointer, and from then on
// every forwarder reports the stale use and returns an empty result.
//
// Threads: the forwarders run on the plugin thread. isValid() and pluginThreadAsyncCall()
// may run on any thread; a post through a handle never reaches the browser once the
// instance's destructor has invalidated its handles. Copies and destruction of handles are
// safe on any thread.
class CPluginInstanceProxy {
 public:
  // A handle on the plugin alone; never valid.
  explicit CPluginInstanceProxy(CPlugin const& plugin);
  CPluginInstanceProxy(CPlugin const& plugin, CPluginInstance const& instance);
  CPluginInstanceProxy(CPluginInstanceProxy const& other);
  CPluginInstanceProxy& operator=(CPluginInstanceProxy const&) = delete;
  virtual ~CPluginInstanceProxy();

  // Valid for the life of the library.
  CPlugin const* getPlugin() const { return mPlugin; }
  bool isValid() const { return mInstance.load(std::memory_order_acquire) != nullptr; }
  // Called by the instance while it is destroyed.
  void onPluginInstanceDestroy();

  bool invokeDefault(NPObject* object, NPVariant const* args, uint32 argCount,
                     NPVariant* result) const;
  bool invoke(NPObject* object, NPIdentifier name, NPVariant const* args, uint32 argCount,
              NPVariant* result) const;
  bool hasMethod(NPObject* object, NPIdentifier name) const;
  bool setProperty(NPObject* object, NPIdentifier name, NPVariant const* value) const;
  bool getProperty(NPObject* object, NPIdentifier name, NPVariant* result) const;
  bool hasProperty(NPObject* object, NPIdentifier name) const;
  NPObject* createObject(NPClass* npClass) const;
  CObjectWrapper createJSReturnObject() const;
  unsigned int getPluginID() const;
  int getWindowID() const;
  CObjectWrapper getWindowObject() const;
  // Hands `function(data)` to the browser for the plugin thread. True when handed over; false,
  // silently, when the instance is gone or the browser lacks the function: the function is
  // then never called and `data` stays with the caller. A call that has not run when the
  // instance goes is freed then with `discard(data)`.
  bool pluginThreadAsyncCall(void (*function)(void*), void* data,
                             void (*discard)(void*) = nullptr) const;

 private:
  CPlugin const* mPlugin;
  std::atomic<CPluginInstance const*> mInstance;
  // Shared with the instance; outlives it while this handle lives. Null on the plugin alone.
  CPluginInstanceLock* mLock;
};
