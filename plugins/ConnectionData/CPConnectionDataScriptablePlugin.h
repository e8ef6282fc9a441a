#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "containers/TKXMap.h"
#include "containers/TKXVector.h"
#include "interfaces/vehicle/CDConnTRVACMPlusPlusXPBProxy.h"
#include "interfaces/vehicle/DConnTRVACMTypes.h"
#include "platform/kx/CKXString.h"

extern char const kConnectionDataPluginMimeType[];

// How the online connection of an application (its AppCode, 0 to 255) is set up: cost bearer,
// connection state and the mobile country and network codes of SIM and network, from the
// access control manager's GrantAccessStatus and ConnectedDeviceList. Pages ask once or
// register callbacks per AppCode that hear every change; error reports of the connected
// services go to the access control manager.
class CPConnectionDataScriptablePlugin
    : public TScriptableObjectWithVersion<CPConnectionDataScriptablePlugin> {
 public:
  typedef TKXVector<DConnTRVACMTypes::CGrantAccessStatus> CGrantList;
  typedef TKXVector<DConnTRVACMTypes::CConnectedDeviceList> CDeviceList;

  // The status of one AppCode.
  struct SPAppCodeStatus {
    int costBearer = -1;
    int connectionStatus = -1;
    CKXString smcc;
    CKXString smnc;
    CKXString nmcc;
    CKXString nmnc;

    bool operator==(SPAppCodeStatus const& other) const;
    bool operator!=(SPAppCodeStatus const& other) const { return !(*this == other); }
  };

  // One AppCode's callbacks by notification handle, and the status they were last sent.
  struct SPAppCodeStatusCallbacksContainer {
    TKXMap<int, CObjectWrapper> callbacks;
    SPAppCodeStatus lastStatus;
  };

  explicit CPConnectionDataScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPConnectionDataScriptablePlugin() override;

  CObjectWrapper getAppCodeStatus(int appCode);
  int addNotificationForAppCodeStatus(int appCode, CObjectWrapper const& callback);
  bool removeNotificationForAppCodeStatus(int handle);
  bool reportLinkwayError(int appCode, int errorType, CKXString const& envCon7,
                          CKXString const& envCon8);
  void setName(CKXString const& name);
  CKXString getName();

  // Bus handlers, on the plugin thread.
  void onGrantAccessStatusUpdate(CGrantList const& grants, XPB::DataStateType state);
  void onConnectedDeviceListUpdate(CDeviceList const& devices, XPB::DataStateType state);

  // The status of `appCode` from the two lists; `status` stays as it is when the AppCode is
  // not listed.
  static void fillAppCodeStatus(unsigned int appCode, CGrantList const& grants,
                                CDeviceList const& devices, SPAppCodeStatus& status);
  static bool isValidAppCode(int appCode) { return static_cast<unsigned int>(appCode) < 256u; }

 private:
  typedef TXPBAsyncInvoker<CDConnTRVACMPlusPlusXPBProxy, CPConnectionDataScriptablePlugin> CInvoker;

  // Reads both attributes from the cache and fills `status`; false when the AppCode is
  // invalid or an attribute cannot be read.
  bool setAppCodeStatus(int appCode, SPAppCodeStatus& status);
  void processAppCodeStatusUpdate(CGrantList const& grants, CDeviceList const& devices);
  void notifyOnAppCodeStatusUpdate(CObjectWrapper const& callback,
                                   SPAppCodeStatus const& status) const;
  CObjectWrapper createAppCodeStatusReturnObject(SPAppCodeStatus const& status) const;
  // The first callback of an AppCode: stored in a new set and told the fresh status.
  int addFirstNotification(int appCode, CObjectWrapper const& callback);

  CKXString mName;
  TKXMap<int, SPAppCodeStatusCallbacksContainer> mCallbackSets;
  int mNextHandle;
  CInvoker mInvoker;
};
