#pragma once

#include <atomic>

#include "common/XPB/IXPBComponentConnectionListener.h"
#include "containers/TKXMap.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXString.h"
#include "platform/npapi/npapi.h"
#include "platform/npapi/npfunctions.h"
#include "platform/npapi/npruntime.h"

class CObjectWrapper;
class CPlugin;
class CPluginInstanceLock;
class CPluginInstanceProxy;
class IScriptableObjectCreator;

// One embedded plugin object of a page (one NPP): its scriptable object, the page's window
// object and window id, and the browser functions bound to its NPP. Created by
// CPlugin::newPluginInstance, deleted by NPP_Destroy. Other code reaches it through
// CPluginInstanceProxy handles, which it invalidates when it is destroyed.
class CPluginInstance : public IXPBComponentConnectionListener {
 public:
  // Attaches itself to the NPP (pdata), takes the window object and window id and makes the
  // scriptable object through `creator`.
  CPluginInstance(CPlugin& plugin, char* mimeType, NPNetscapeFuncs& browserFuncs, NPP npp,
                  TKXMap<CKXString, CKXString> const& parameters, IScriptableObjectCreator* creator,
                  bool registrationRequired);
  // Invalidates every handle, then releases the window and scriptable objects.
  ~CPluginInstance() override;
  CPluginInstance(CPluginInstance const&) = delete;
  CPluginInstance& operator=(CPluginInstance const&) = delete;

  void componentConnected() override {}

  CPlugin* getPlugin() const { return mPlugin; }
  int getWindowID() const { return mWindowId; }
  TKXMap<CKXString, CKXString> const& getParameters() const { return mParameters; }
  // The window object with a new handle on this instance; empty when there is none.
  CObjectWrapper getWindowObject() const;
  // A new, empty JavaScript object made by the page's own Object(); empty on failure.
  CObjectWrapper createJSReturnObject() const;
  // The id given by the browser plugin controller; 0 when none arrived.
  unsigned int getPluginID() const;

  // The instance side of NPP_GetValue.
  NPError nppGetValue(NPPVariable variable, void* value);

  // Browser functions with this instance's NPP first; a missing entry is reported by name.
  NPObject* createObject(NPClass* npClass) const;
  bool invoke(NPObject* object, NPIdentifier name, NPVariant const* args, uint32 argCount,
              NPVariant* result) const;
  bool invokeDefault(NPObject* object, NPVariant const* args, uint32 argCount,
                     NPVariant* result) const;
  bool hasMethod(NPObject* object, NPIdentifier name) const;
  bool hasProperty(NPObject* object, NPIdentifier name) const;
  bool getProperty(NPObject* object, NPIdentifier name, NPVariant* result) const;
  bool setProperty(NPObject* object, NPIdentifier name, NPVariant const* value) const;
  // Any thread. True when handed to the browser.
  bool pluginThreadAsyncCall(void (*function)(void*), void* data) const;

 private:
  friend class CPluginInstanceProxy;
  // The shared lock handles take; null when it could not be made.
  CPluginInstanceLock* getLock() const { return mLock; }
  // Both called with the lock held.
  void addReferencingProxy(CPluginInstanceProxy* proxy) const;
  void removeReferencingProxy(CPluginInstanceProxy* proxy) const;

  void takeWindowObject();
  void takeWindowId();

  CPlugin* mPlugin;
  NPObject* mScriptableObject = nullptr;
  NPObject* mWindowObject = nullptr;
  int mWindowId = 0;
  unsigned int mPluginId = 0;
  mutable bool mRegistrationSent = false;
  std::atomic<bool> mPluginIdReceived{false};
  mutable bool mWaitedForPluginId = false;
  NPNetscapeFuncs& mBrowserFuncs;
  NPP mNpp;
  TKXMap<CKXString, CKXString> mParameters;
  mutable TKXVector<CPluginInstanceProxy*> mProxies;
  // Stands for the registration with the browser plugin controller, which is not built yet:
  // such an instance behaves as one whose controller never connects.
  bool mRegistrationRequired;
  CKXString mMimeType;
  CPluginInstanceLock* mLock;
};
