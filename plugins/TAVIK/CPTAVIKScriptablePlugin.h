#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "interfaces/vehicle/CSPTavikXPBProxy.h"

// The JOYn and app-list triggers of SPTavik as the page events "JoynTrigger" and
// "AppListTrigger" (pages subscribe with addNotificationOnEvent). No methods of its own.
class CPTAVIKScriptablePlugin : public TScriptableObjectWithVersion<CPTAVIKScriptablePlugin> {
 public:
  explicit CPTAVIKScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPTAVIKScriptablePlugin() override;

  // Attribute handlers, on the plugin thread: value 1 with a valid state fires the event.
  void onTavikJOYnTriggerUpdate(SPTavik::eTavikJOYnTriggerType value, XPB::DataStateType state);
  void onTavikAppListTriggerUpdate(SPTavik::eTavikAppListTriggerType value,
                                   XPB::DataStateType state);

 private:
  TXPBAsyncInvoker<CSPTavikXPBProxy, CPTAVIKScriptablePlugin> mTavikInvoker;
};
