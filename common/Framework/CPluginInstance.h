#pragma once

#include <atomic>

#include "common/XPB/core/IXPBComponentConnectionListener.h"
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
class IPluginRegistration;
class IScriptableObjectCreator;
namespace DSCPBrowserPlugin {
enum eResult : unsigned int;
}

// One embedded plugin object of a page (one NPP): its scriptable object, the page's window
// object and window id, and the browser functions bound to its NPP. Created by
// CPlugin::newPluginInstance, deleted by NPP_Destroy. Other code reaches it through
// CPluginInstanceProxy handles, which it invalidates when it is destroyed.
//
// When its MIME type asks for it, the instance registers with the browser plugin controller
// the first time its plugin id is asked for, and deregisters when it is destroyed.
class CPluginInstance : public IXPBComponentConnectionListener {
 public:
  // Attaches itself to the NPP (pdata), takes the window object and window id, links to the
  // browser plugin controller when `registrationRequired`, and makes the scriptable object
  // through `creator`.
  CPluginInstance(CPlugin& plugin, char* mimeType, NPNetscapeFuncs& browserFuncs, NPP npp,
                  TKXMap<CKXString, CKXString> const& parameters, IScriptableObjectCreator* creator,
                  bool registrationRequired);
  // Deregisters from the controller (when connected and registered), invalidates every
  // handle, frees the calls still outstanding, releases the scriptable object's notification
  // callbacks, then releases the window and scriptable objects.
  ~CPluginInstance() override;
  CPluginInstance(CPluginInstance const&) = delete;
  CPluginInstance& operator=(CPluginInstance const&) = delete;

  void componentConnected() override {}

  CPlugin* getPlugin() const { return mPlugin; }
  int getWindowID() const { return mWindowId; }
  TKXMap<CKXString, CKXString> const& getParameters() const { return mParameters; }
  CKXString const& getMimeType() const { return mMimeType; }
  NPP getNpp() const { return mNpp; }
  // The window object with a new handle on this instance; empty when there is none.
  CObjectWrapper getWindowObject() const;
  // A new, empty JavaScript object made by the page's own Object(); empty on failure.
  CObjectWrapper createJSReturnObject() const;
  // The id given by the browser plugin controller; 0 when none arrived. The first call
  // registers and waits, bounded, for the reply; later calls return at once.
  unsigned int getPluginID() const;
  // Posts the registration to the controller, once; nothing without a link to it.
  void sendRequestRegister() const;
  // The controller's reply, on the bus thread (through the registration's invoker).
  void responseRegister(unsigned int pluginId, DSCPBrowserPlugin::eResult result);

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
  // Any thread. True when handed to the browser. The instance keeps the call until it has
  // run; when the instance goes first, `discard(data)` frees it without running.
  bool pluginThreadAsyncCall(void (*function)(void*), void* data,
                             void (*discard)(void*) = nullptr) const;

 private:
  friend class CPluginInstanceProxy;
  // The shared lock handles take; null when it could not be made.
  CPluginInstanceLock* getLock() const { return mLock; }
  // Both called with the lock held.
  void addReferencingProxy(CPluginInstanceProxy* proxy) const;
  void removeReferencingProxy(CPluginInstanceProxy* proxy) const;

  void takeWindowObject();
  void takeWindowId();
  // Deregisters when registered, then deletes the registration.
  void releaseRegistration();
  // Polls the received flag: 10 x 10 ms, then 10 x 100 ms.
  void waitForPluginId() const;

  CPlugin* mPlugin;
  NPObject* mScriptableObject = nullptr;
  NPObject* mWindowObject = nullptr;
  int mWindowId = 0;
  // Written on the bus thread: the id first, then the flag (release).
  std::atomic<unsigned int> mPluginId{0};
  mutable bool mRegistrationSent = false;
  std::atomic<bool> mPluginIdReceived{false};
  mutable bool mWaitedForPluginId = false;
  NPNetscapeFuncs& mBrowserFuncs;
  NPP mNpp;
  TKXMap<CKXString, CKXString> mParameters;
  mutable TKXVector<CPluginInstanceProxy*> mProxies;
  // Owned; null when the MIME type needs no registration.
  IPluginRegistration* mRegistration = nullptr;
  CKXString mMimeType;
  CPluginInstanceLock* mLock;
};
