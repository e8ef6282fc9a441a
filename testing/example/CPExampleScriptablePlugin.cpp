/*
 * Turns calls from page script into asynchronous requests on a service proxy and brings the
 * answers back to the page. An echo call keeps the page's callback under the sequence number its
 * request got; response and failure both end in answerEcho, which finds the callback by that
 * number and removes it before calling it. Ticks and mode changes arrive without a request and
 * become a stored count, a notification and a script property.
 */
#include "testing/example/CPExampleScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_testing_example_CPExampleScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, echo, answerEcho, requestFailed);

char const kExamplePluginMimeType[] = "application/x-fennick-example";

FENNICK_REGISTER_PLUGIN(CPExampleScriptablePlugin, kExamplePluginMimeType, false);

CPExampleScriptablePlugin::CPExampleScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPExampleScriptablePlugin",
                                   CKXVersion(1, 0, 0)),
      mInvoker(instance, *this) {
  registerScriptableMethod("echo", &CPExampleScriptablePlugin::echo);
  registerScriptableMethod("reset", &CPExampleScriptablePlugin::reset);
  registerScriptableMethod("getTicks", &CPExampleScriptablePlugin::getTicks);
  mInvoker.on<&CFennickExampleXPBProxy::responseEcho>(&CPExampleScriptablePlugin::responseEcho);
  mInvoker.on<&CFennickExampleXPBProxy::informationTick>(
      &CPExampleScriptablePlugin::informationTick);
  // One handler takes the failures of both request methods, so it has to tell them apart by
  // request id.
  mInvoker.registerAllRequestMethodsFailed(&CPExampleScriptablePlugin::requestFailed);
  mInvoker.on<&CFennickExampleXPBProxy::onModeUpdate>(&CPExampleScriptablePlugin::onModeUpdate);
  // Null until a valid value arrives.
  setProperty("mode", CObjectWrapper());
}

CPExampleScriptablePlugin::~CPExampleScriptablePlugin() {}

bool CPExampleScriptablePlugin::echo(CKXString const& text, CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(echo));
  int const sequenceNr = mInvoker.callRequest(&CFennickExampleXPBProxy::requestEcho, text);
  // A number of zero or less counts as not posted: the callback is not kept, and the page learns
  // of it only from the false return.
  if (sequenceNr <= 0) {
    trace.sendFormattedWarning("Vor_FK_Example requestEcho was not posted");
    return false;
  }
  // The number is known only once callRequest has returned, so an answer must not be delivered
  // from inside that call: it would find no entry.
  mPendingEchoes.set(sequenceNr, callback);
  return true;
}

bool CPExampleScriptablePlugin::reset(unsigned int start) {
  return mInvoker.callRequest(&CFennickExampleXPBProxy::requestReset, start) > 0;
}

void CPExampleScriptablePlugin::responseEcho(CKXString const& text) {
  answerEcho(mInvoker.getClientSequenceNr(), text, 0);
}

void CPExampleScriptablePlugin::onModeUpdate(FennickExample::eMode mode, XPB::DataStateType state) {
  if (state == XPB::DATA_STATE_VALID) {
    setPropertyT("mode", mode);
  } else {
    setProperty("mode", CObjectWrapper());
  }
}

void CPExampleScriptablePlugin::informationTick(unsigned int count) {
  // Stored before the event fires, so a listener that calls getTicks already reads the new count.
  mTicks = count;
  getCustomNotificationInvoker("tick")(count);
}

void CPExampleScriptablePlugin::requestFailed(unsigned int requestId, XPB::ResultType result) {
  CKXTraceScope trace(KX_SCOPE(requestFailed));
  trace.sendFormattedWarning("Vor_FK_Example request %u failed with %u", requestId,
                             static_cast<unsigned int>(result));
  // A failed reset is only traced: it has no callback, and its caller already has the return
  // value.
  if (requestId == FennickExample::UPD_ID_requestEcho) {
    answerEcho(mInvoker.getClientSequenceNr(), CKXString(), static_cast<int>(result));
  }
}

void CPExampleScriptablePlugin::answerEcho(int sequenceNr, CKXString const& text, int errorCode) {
  CKXTraceScope trace(KX_SCOPE(answerEcho));
  int const index = mPendingEchoes.find(sequenceNr);
  // A second answer for the same number ends here, since the first one erased the entry.
  if (index < 0) {
    trace.sendFormattedWarning("Vor_FK_Example no echo is waiting for %d", sequenceNr);
    return;
  }
  // The page's callback may call the plugin again or end it: take the entry out first.
  CObjectWrapper const callback = mPendingEchoes.get(index)->second;
  mPendingEchoes.erase(index);
  CObjectWrapper answer = createJSReturnObject();
  answer["result"] = text;
  answer["errorCode"] = errorCode;
  callback(answer).discardResult();
}
