/*
 * Forwards two bus attributes to the page as events. The constructor ties each attribute to its
 * handler, and the invoker then calls that handler with a value and a data state. Both handlers
 * apply the same filter, state first and value second, and keep nothing between updates, so an
 * update is judged without regard to the one before it.
 */
#include "plugins/TAVIK/CPTAVIKScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_TAVIK_CPTAVIKScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, onTavikJOYnTriggerUpdate,
                       onTavikAppListTriggerUpdate);

FENNICK_REGISTER_PLUGIN(CPTAVIKScriptablePlugin, "application/x-trv-tavikplugin", false);

CPTAVIKScriptablePlugin::CPTAVIKScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPTAVIKScriptablePlugin", CKXVersion(1, 0, 0)),
      mTavikInvoker(instance, *this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  mTavikInvoker.on<&CSPTavikXPBProxy::onTavikJOYnTriggerUpdate>(
      &CPTAVIKScriptablePlugin::onTavikJOYnTriggerUpdate);
  mTavikInvoker.on<&CSPTavikXPBProxy::onTavikAppListTriggerUpdate>(
      &CPTAVIKScriptablePlugin::onTavikAppListTriggerUpdate);
  trace.sendFormattedMessage(
      "Vor_FK_TAVIK Constructor: CPTAVIKScriptablePlugin (NPObject %p) initialized",
      static_cast<void*>(getNPObject()));
}

CPTAVIKScriptablePlugin::~CPTAVIKScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_TAVIK Destructor: CPTAVIKScriptablePlugin (NPObject %p)",
                             static_cast<void*>(getNPObject()));
}

void CPTAVIKScriptablePlugin::onTavikJOYnTriggerUpdate(SPTavik::eTavikJOYnTriggerType value,
                                                       XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onTavikJOYnTriggerUpdate));
  // The state comes before the value: with any state but valid, even a value of 1 fires nothing
  // and leaves only the warning.
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning(
        "Vor_FK_TAVIK Unable to process onTavikJOYnTriggerUpdate due to invalid XPB data state");
    return;
  }
  // Only 1 fires; 0 and 2, for example, pass silently without a warning. The event carries no
  // arguments.
  if (value == 1) getCustomNotificationInvoker("JoynTrigger")();
}

void CPTAVIKScriptablePlugin::onTavikAppListTriggerUpdate(SPTavik::eTavikAppListTriggerType value,
                                                          XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onTavikAppListTriggerUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning(
        "Vor_FK_TAVIK Unable to process onTavikAppListTriggerUpdate due to invalid XPB data "
        "state");
    return;
  }
  // Same rule as for the other trigger, but with its own event name, so a page can subscribe to
  // one without getting the other.
  if (value == 1) getCustomNotificationInvoker("AppListTrigger")();
}
