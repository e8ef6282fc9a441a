#pragma once

class CPluginInstance;

// An instance's link to the browser plugin controller. Built by the registration floor above
// the framework (common/Registration); the instance reaches it only through this interface.
// Plugin thread only.
class IPluginRegistration {
 public:
  virtual ~IPluginRegistration() {}
  // Posts the registration, once. True when it has been posted (now or before); false while
  // the controller's client is missing or not connected.
  virtual bool sendRequestRegister() = 0;
  // Deregisters `pluginId` when the controller is connected.
  virtual void sendRequestDeregister(unsigned int pluginId) = 0;
};

// Defined by the registration floor. Null when it cannot be made.
IPluginRegistration* createPluginRegistration(CPluginInstance& instance);
