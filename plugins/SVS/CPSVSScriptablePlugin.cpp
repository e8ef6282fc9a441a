#include "plugins/SVS/CPSVSScriptablePlugin.h"

#include <string.h>

#define KX_TRACE_PATH online_Fennick_SVS_CPSVSScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, informationSvsPluginCallback);

FENNICK_REGISTER_PLUGIN(CPSVSScriptablePlugin, "application/x-trv-speechcontrol", true);

CPSVSScriptablePlugin::CPSVSScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPSVSScriptablePlugin", CKXVersion(1, 1, 0)),
      mPresCtrlInvoker(instance, *this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  mPresCtrlInvoker.on<&CSPMainBrowserPresCtrlXPBProxy::informationSvsPluginCallback>(
      &CPSVSScriptablePlugin::informationSvsPluginCallback);
  // Registers the instance now; the id itself is not needed.
  (void)instance.getPluginID();
  trace.sendFormattedMessage("Vor_FK_SVS Constructor address: %p completed",
                             static_cast<void*>(this));
}

CPSVSScriptablePlugin::~CPSVSScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_SVS Destructor address: %p completed",
                             static_cast<void*>(this));
}

void CPSVSScriptablePlugin::informationSvsPluginCallback(CKXString const& functionName) {
  CKXTraceScope trace(KX_SCOPE(informationSvsPluginCallback));
  trace.sendFormattedMessage("Vor_FK_SVS informationSvsPluginCallback: FunctionName=\"%s\")",
                             functionName.c_str());
  // The calls have their own handle and window: page script may end the instance and free
  // this object.
  CPluginInstanceProxy const instance(getInstance());
  CObjectWrapper const window = instance.getWindowObject();
  // The name is only ever a member name of the window: a text with a NUL inside would name
  // another member than the one sent, so it names none.
  bool const wholeName =
      !functionName.isEmpty() && strlen(functionName.c_str()) == functionName.getByteLength();
  if (wholeName) {
    if (window[functionName.c_str()]().discardResult()) {
      trace.sendFormattedMessage("Vor_FK_SVS JS callback successfully called");
      return;
    }
    if (!instance.isValid()) return;
  }
  if (window["SVSinfo"](functionName).discardResult()) {
    trace.sendFormattedMessage("Vor_FK_SVS Default JS callback successfully called");
  } else {
    trace.sendFormattedWarning("Vor_FK_SVS All JS callback calls failed");
  }
}
