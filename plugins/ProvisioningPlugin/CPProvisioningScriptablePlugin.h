#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "containers/TKXVector.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVProvDataModuleXPBProxy.h"
#include "interfaces/vehicle/DConnTRVFennick.h"
#include "interfaces/vehicle/DConnTRVProvisioningTypes.h"
#include "platform/kx/CKXString.h"

extern char const kProvisioningPluginMimeType[];

// The head unit's provisioning state for the page: the update and data states, the last
// provisioning attempt, changed portal configuration (event "UpdatePortalConfig"), the
// availability of 32 online functions, the available telematic services and the browser's
// configuration parameters; a page may start a provisioning task.
class CPProvisioningScriptablePlugin
    : public TScriptableObjectWithVersion<CPProvisioningScriptablePlugin> {
 public:
  typedef TKXVector<DConnTRVProvisioningTypes::ConfigData> CConfigList;

  explicit CPProvisioningScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPProvisioningScriptablePlugin() override;

  int addNotificationOnUpdateStateUpdate(CObjectWrapper const& callback);
  int addNotificationOnDataStateUpdate(CObjectWrapper const& callback);
  void removeNotificationOnUpdateStateUpdate(int handle);
  void removeNotificationOnDataStateUpdate(int handle);
  void requestProvisioningControl(int task);
  CObjectWrapper getBrowserProvisioning();

  // Bus handlers, on the plugin thread.
  void onProvisioningAttemptStateUpdate(
      DConnTRVProvisioningTypes::TProvisioningAttempt const& attempt, XPB::DataStateType state);
  void onPortalAccessDataSetsUpdate(DConnTRVProvisioningTypes::MultPortalAccessDataSets const& sets,
                                    XPB::DataStateType state);
  void onConfigParamsUpdate(CConfigList const& params, XPB::DataStateType state);
  void onNetworkApplicationStateUpdate(DConnTRVFennick::tNetworkApplicationState const& value,
                                       XPB::DataStateType state);
  void onAvailableTelematicServicesUpdate(TKXVector<unsigned char> const& services,
                                          XPB::DataStateType state);
  void onAvailableTeleServicesUpdate(TKXVector<unsigned char> const& services,
                                     XPB::DataStateType state);
  void requestProvDataModuleFailed(unsigned int requestId, XPB::ResultType result);
  void onProvisioningUpdateStateUpdate(DConnTRVProvisioningTypes::eProvisioningUpdateState value,
                                       XPB::DataStateType state);
  void onProvisioningDataStateUpdate(DConnTRVProvisioningTypes::eProvisioningDataState value,
                                     XPB::DataStateType state);

  // A two-bit field of NetworkApplicationState, masked in place at any of the four positions
  // of its byte: 0 gives 1, 1 gives 2, 2 gives 3, 3 gives 0.
  static int convertNetworkApplicationState(unsigned char maskedField);
  // The value of the first entry named `key`; false when there is none.
  static bool getConfigParamValue(CConfigList const& params, char const* key, CKXString& value);

 private:
  typedef TXPBAsyncInvoker<CDConnTRVProvDataModuleXPBProxy, CPProvisioningScriptablePlugin>
      CProvInvoker;
  typedef TXPBAsyncInvoker<CDConnTRVFennickXPBProxy, CPProvisioningScriptablePlugin>
      CFennickInvoker;

  // Member `name` of `object`: the parameter's text, or null when it is missing.
  static void fillStringPropertyFromConfigParam(CObjectWrapper const& object, char const* name,
                                                CConfigList const& params, char const* key);
  // Member `name` of `object`: the parameter as a decimal integer (clamped to the int range),
  // or null when it is missing or not a whole number.
  static void fillIntPropertyFromConfigParam(CObjectWrapper const& object, char const* name,
                                             CConfigList const& params, char const* key);
  // `property` = the value, or null when its state is not valid.
  void setStateProperty(char const* property, unsigned int value, XPB::DataStateType state);
  void fireUpdatePortalConfig();
  // Sets `property` to an array of {member: service id}; the log text of the list.
  CKXString setServicesProperty(TKXVector<unsigned char> const& services, char const* member,
                                char const* property);
  int addPropertyNotification(char const* property, CObjectWrapper const& callback);

  CProvInvoker mProvInvoker;
  DConnTRVProvisioningTypes::TProvisioningAttempt mLastAttempt;
  bool mAttemptReceived;
  CFennickInvoker mFennickInvoker;
};
