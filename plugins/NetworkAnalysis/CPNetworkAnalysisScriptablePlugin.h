#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "containers/TKXMap.h"
#include "containers/TKXVector.h"
#include "interfaces/vehicle/CDConnTRVACMPlusPlusXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/DConnTRVACMTypes.h"
#include "platform/kx/CKXString.h"

extern char const kNetworkAnalysisPluginMimeType[];

// The mobile-network state of the connected devices for the page: network operator, whether it
// lies in one of six EU countries, registration state, transmission mode and, for the built-in
// telematics unit (device 1), the signal strength in bars. Property
// "devicesNetworkInformation" holds it, one member per device id; pages follow it through the
// property notifications or the plugin's own callbacks.
class CPNetworkAnalysisScriptablePlugin
    : public TScriptableObjectWithVersion<CPNetworkAnalysisScriptablePlugin> {
 public:
  // One device.
  struct SDeviceNetworkInformation {
    CKXString mcc;
    CKXString mnc;
    CKXString name;
    int signalStrength = -1;  // bars 0 to 5, -1 unknown
    int registerState = -1;
    int transmissionMode = -1;

    bool operator==(SDeviceNetworkInformation const& other) const;
    bool operator!=(SDeviceNetworkInformation const& other) const { return !(*this == other); }
  };
  typedef TKXMap<int, SDeviceNetworkInformation> CDeviceMap;

  explicit CPNetworkAnalysisScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPNetworkAnalysisScriptablePlugin() override;

  int addNotificationOnDevicesNetworkInformationUpdate(CObjectWrapper const& callback);
  void removeNotificationOnDevicesNetworkInformationUpdate(int handle);

  // Bus handlers, on the plugin thread.
  void onConnectedDeviceListUpdate(TKXVector<DConnTRVACMTypes::CConnectedDeviceList> const& list,
                                   XPB::DataStateType state);
  void onSignalStrengthUpdate(unsigned char value, XPB::DataStateType state);

  // Bars of a raw signal strength; -1 for a raw value the table does not name.
  static int signalBars(unsigned int raw);
  // Whether a mobile country code is one of the six EU countries' (page member "isInEU6",
  // null for an empty code).
  static bool isEU6CountryCode(CKXString const& mcc);

 private:
  typedef TXPBAsyncInvoker<CDConnTRVACMPlusPlusXPBProxy, CPNetworkAnalysisScriptablePlugin>
      CAcmInvoker;
  typedef TXPBAsyncInvoker<CDConnTRVFennickXPBProxy, CPNetworkAnalysisScriptablePlugin>
      CFennickInvoker;

  CObjectWrapper createDevicesNetworkInformationObject() const;
  // Sets the property, then calls every callback, each with an object of its own.
  void onDevicesNetworkInformationUpdated();

  TKXMap<int, CObjectWrapper> mCallbacks;
  int mLastHandle;
  CAcmInvoker mAcmInvoker;
  CDeviceMap mDevices;
  CFennickInvoker mFennickInvoker;
};
