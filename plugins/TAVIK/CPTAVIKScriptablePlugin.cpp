#include "plugins/TAVIK/CPTAVIKScriptablePlugin.h"

KX_DEFINE_TRACE_SCOPES(online_Fennick_TAVIK_CPTAVIKScriptablePlugin, constructor, destructor,
                       onTavikJOYnTriggerUpdate, onTavikAppListTriggerUpdate);

FENNICK_REGISTER_PLUGIN(CPTAVIKScriptablePlugin, "application/x-trv-tavikplugin", false);

#define SCOPE(method) KX_TRACE_SCOPE(online_Fennick_TAVIK_CPTAVIKScriptablePlugin, method)

CPTAVIKScriptablePlugin::CPTAVIKScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPTAVIKScriptablePlugin", CKXVersion(1, 0, 0)),
      mTavikInvoker(instance, *this) {
  CKXTraceScope trace(SCOPE(constructor));
  mTavikInvoker.on<&CSPTavikXPBProxy::onTavikJOYnTriggerUpdate>(
      &CPTAVIKScriptablePlugin::onTavikJOYnTriggerUpdate);
  mTavikInvoker.on<&CSPTavikXPBProxy::onTavikAppListTriggerUpdate>(
      &CPTAVIKScriptablePlugin::onTavikAppListTriggerUpdate);
  trace.sendFormattedMessage(
      "Vor_FK_TAVIK Constructor: CPTAVIKScriptablePlugin (NPObject %p) initialized",
      static_cast<void*>(getNPObject()));
}

CPTAVIKScriptablePlugin::~CPTAVIKScriptablePlugin() {
  CKXTraceScope trace(SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_TAVIK Destructor: CPTAVIKScriptablePlugin (NPObject %p)",
                             static_cast<void*>(getNPObject()));
}

void CPTAVIKScriptablePlugin::onTavikJOYnTriggerUpdate(SPTavik::eTavikJOYnTriggerType value,
                                                       XPB::DataStateType state) {
  CKXTraceScope trace(SCOPE(onTavikJOYnTriggerUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning(
        "Vor_FK_TAVIK Unable to process onTavikJOYnTriggerUpdate due to invalid XPB data state");
    return;
  }
  if (value == 1) getCustomNotificationInvoker("JoynTrigger")();
}

void CPTAVIKScriptablePlugin::onTavikAppListTriggerUpdate(SPTavik::eTavikAppListTriggerType value,
                                                          XPB::DataStateType state) {
  CKXTraceScope trace(SCOPE(onTavikAppListTriggerUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning(
        "Vor_FK_TAVIK Unable to process onTavikAppListTriggerUpdate due to invalid XPB data "
        "state");
    return;
  }
  if (value == 1) getCustomNotificationInvoker("AppListTrigger")();
}
