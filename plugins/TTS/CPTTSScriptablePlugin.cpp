/*
 * Gives the page a read-out trigger and a name it can store on the object. The two are
 * independent: the name stays in this object and is not part of the request, which carries only
 * the plugin id. A read-out checks the connection, fetches the id and sends, in that order. A
 * failure answer comes back later on the plugin thread and ends in the trace.
 */
#include "plugins/TTS/CPTTSScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_TTS_CPTTSScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, getName, setName, readout,
                       requestBPCFailed);

FENNICK_REGISTER_PLUGIN(CPTTSScriptablePlugin, "application/x-trv-ttsplugin", true);

CPTTSScriptablePlugin::CPTTSScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPTTSScriptablePlugin", CKXVersion(1, 1, 0)),
      mBpcInvoker(instance, *this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  registerScriptableMethod("setName", &CPTTSScriptablePlugin::setName);
  registerScriptableMethod("getName", &CPTTSScriptablePlugin::getName);
  registerScriptableMethod("readout", &CPTTSScriptablePlugin::readout);
  // Covers all requests of the proxy with one handler, which therefore filters by request id.
  mBpcInvoker.registerAllRequestMethodsFailed(&CPTTSScriptablePlugin::requestBPCFailed);
  trace.sendFormattedMessage("Vor_FK_TTS Constructor address: %p completed",
                             static_cast<void*>(this));
}

CPTTSScriptablePlugin::~CPTTSScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_TTS Destructor address: %p", static_cast<void*>(this));
}

void CPTTSScriptablePlugin::setName(CKXString const& name) {
  CKXTraceScope trace(KX_SCOPE(setName));
  // Replaces the earlier name; nothing is checked, so an empty or repeated name is stored as well.
  mName = name;
  trace.sendFormattedMessage("Vor_FK_TTS setName: New instance-name is: %s", mName.c_str());
}

CKXString CPTTSScriptablePlugin::getName() const {
  CKXTraceScope trace(KX_SCOPE(getName));
  trace.sendFormattedMessage("Vor_FK_TTS getName called. Instance name is '%s'", mName.c_str());
  return mName;
}

void CPTTSScriptablePlugin::readout() {
  CKXTraceScope trace(KX_SCOPE(readout));
  // Comes first because asking for the plugin id may wait for the registration. Without a
  // connection the call ends here, and the read-out is not made up for later.
  if (!mBpcInvoker.ensureXPBConnected()) {
    trace.sendFormattedWarning(
        "Vor_FK_TTS readout: Interface cannot be called. Function has no effect.");
    return;
  }
  // The first read-out registers the instance and waits for its id; 0 when none came.
  int const pluginId = static_cast<int>(getInstance().getPluginID());
  // Whether it was queued makes no difference to the page.
  mBpcInvoker.callRequest(&CBpcPluginContollerXPBProxy::requestReadOutPressed, pluginId);
  trace.sendFormattedMessage(
      "Vor_FK_TTS readout: Request (requestReadOutPressed) was send to Browser. Parameters: "
      "PluginID = %d.",
      pluginId);
}

void CPTTSScriptablePlugin::requestBPCFailed(unsigned int requestId, XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(requestBPCFailed));
  // Only the read-out request is reported; a failure with another id is ignored, and the result
  // code is not traced.
  if (requestId == BpcPluginContoller::UPD_ID_requestReadOutPressed) {
    trace.sendFormattedWarning("Vor_FK_TTS requestReadOutPressed failed");
  }
}
