/*
 * Connects page script with the head unit's speller service in both directions. A page call is
 * checked, its callback is stored and a request is posted on the bus. The reply to that request is
 * only traced; the entered text comes in separate result messages, which are compared with this
 * instance's plugin id and then passed to the stored callback. That callback is the one piece of
 * state the two directions share, so a result can be delivered only after an open call has passed
 * its checks.
 */
#include "plugins/InstantSearch/CPInstantSearchScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_InstantSearch_CPInstantSearchScriptablePlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, informationSearchSpellerResult,
                       openSearchSpeller, responseOpenSearchSpeller, updateSpellerResult,
                       onBpcSearchSpellerXPBRequestFailed);

// Ties the class to the MIME type a page embeds it with. The tests name the same string, so both
// have to change together.
FENNICK_REGISTER_PLUGIN(CPInstantSearchScriptablePlugin, "application/x-trv-instantsearchplugin",
                        true);

CPInstantSearchScriptablePlugin::CPInstantSearchScriptablePlugin(
    CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPInstantSearchScriptablePlugin",
                                   CKXVersion(1, 1, 0)),
      mSpellerInvoker(instance, *this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  mSpellerInvoker.on<&CBpcSearchSpellerXPBProxy::informationSearchSpellerResult>(
      &CPInstantSearchScriptablePlugin::informationSearchSpellerResult);
  mSpellerInvoker.on<&CBpcSearchSpellerXPBProxy::responseOpenSearchSpeller>(
      &CPInstantSearchScriptablePlugin::responseOpenSearchSpeller);
  // One handler serves the failures of the proxy's request methods, so it has to tell them apart
  // by request id.
  mSpellerInvoker.registerAllRequestMethodsFailed(
      &CPInstantSearchScriptablePlugin::onBpcSearchSpellerXPBRequestFailed);
  registerScriptableMethod("openSearchSpeller",
                           &CPInstantSearchScriptablePlugin::openSearchSpeller);
  // Registers with the browser plugin controller now, while the object is built.
  instance.getPluginID();
  trace.sendFormattedMessage(
      "Vor_FK_IS Constructor: CPInstantSearchScriptablePlugin (NPObject %p) initialized",
      static_cast<void*>(getNPObject()));
}

CPInstantSearchScriptablePlugin::~CPInstantSearchScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_IS Destructor: CPInstantSearchScriptablePlugin (NPObject %p)",
                             static_cast<void*>(getNPObject()));
}

// Checks everything before changing anything: a null callback or a bad settings object sends no
// request and leaves the earlier callback in place. The method returns nothing, so the page call
// itself succeeds even when the opening is refused.
void CPInstantSearchScriptablePlugin::openSearchSpeller(CObjectWrapper const& spellerCallback,
                                                        CObjectWrapper const& spellerSettings) {
  CKXTraceScope trace(KX_SCOPE(openSearchSpeller));
  if (spellerCallback.isNull()) {
    trace.sendFormattedWarning(
        "Vor_FK_IS Failed to open search Speller because given spellerCallback is NULL");
    return;
  }
  CKXString title;
  CKXString predefinedText;
  int browserCharset = 0;
  int typewriterMode = 0;
  int typewriterCharMax = 0;
  // The chain stops at the first field that cannot be read and names only that one. A value of the
  // wrong type counts as unreadable too: a title of 3 is traced as "title" not found, just like a
  // missing title.
  char const* missing = nullptr;
  if (!spellerSettings.getProperty("title", title)) {
    missing = "title";
  } else if (!spellerSettings.getProperty("predefinedText", predefinedText)) {
    missing = "predefinedText";
  } else if (!spellerSettings.getProperty("browserCharset", browserCharset)) {
    missing = "browserCharset";
  } else if (!spellerSettings.getProperty("typewriterMode", typewriterMode)) {
    missing = "typewriterMode";
  } else if (!spellerSettings.getProperty("typewriterCharMax", typewriterCharMax)) {
    missing = "typewriterCharMax";
  }
  if (missing != nullptr) {
    trace.sendFormattedWarning(
        "Vor_FK_IS Failed to open search Speller because field '%s' is not found in object "
        "'spellerSettings'",
        missing);
    return;
  }
  // Stored only once the settings have been read in full, and before the request goes out, so that
  // a result coming back finds the new callback.
  mSpellerCallback = spellerCallback;
  unsigned int const pluginId = getInstance().getPluginID();
  trace.sendFormattedMessage("Vor_FK_IS openSearchSpeller() current plugin ID = %d",
                             static_cast<int>(pluginId));
  // The enumerations take the page's numbers as they are.
  int const sequenceNr = mSpellerInvoker.callRequest(
      &CBpcSearchSpellerXPBProxy::requestOpenSearchSpeller, pluginId,
      static_cast<BPCCommonTypes::EBrowserCharacterSet>(browserCharset), typewriterCharMax, title,
      static_cast<BPCCommonTypes::ETypewriterMode>(typewriterMode), predefinedText);
  // -1 means the request could not be posted. Another number means posted, not delivered: with no
  // speller running, the success message below is still traced and the failure arrives later in
  // onBpcSearchSpellerXPBRequestFailed.
  if (sequenceNr == -1) {
    trace.sendFormattedWarning("Vor_FK_IS Failed to send requestOpenSearchSpeller for ");
    return;
  }
  // The tests compare this text as it stands, so a change of wording here needs the same change
  // there.
  trace.sendFormattedMessage(
      "Vor_FK_IS requestOpenSearchSpeller successfully send for windowHande=%d, "
      "browserCharset=%d, typewirterCharMax=%d, title=%s, typewriterMode=%d, predefinedText=%s",
      static_cast<int>(pluginId), browserCharset, typewriterCharMax, title.c_str(), typewriterMode,
      predefinedText.c_str());
}

// Answers the opening only and never touches the page's callback; the text arrives through
// informationSearchSpellerResult.
void CPInstantSearchScriptablePlugin::responseOpenSearchSpeller(int status) {
  CKXTraceScope trace(KX_SCOPE(responseOpenSearchSpeller));
  trace.sendFormattedMessage("Vor_FK_IS responseOpenSearchSpeller. status=%d", status);
}

// Results for other instances arrive here as well. The trace comes before the id check, so a
// dropped result leaves its mark too: one for id 6 is traced by instance 5 and goes no further.
void CPInstantSearchScriptablePlugin::informationSearchSpellerResult(
    unsigned int pluginId, CKXString const& text, BPCCommonTypes::EBrowserSpellerStatus status) {
  CKXTraceScope trace(KX_SCOPE(informationSearchSpellerResult));
  unsigned int const ownPluginId = getInstance().getPluginID();
  trace.sendFormattedMessage(
      "Vor_FK_IS informationSearchSpellerResult, notification was for pluginID=%d (this "
      "pluginID=%d), typewriterResult: %s, spellerStatus: %d",
      static_cast<int>(pluginId), static_cast<int>(ownPluginId), text.c_str(),
      static_cast<int>(status));
  if (pluginId != ownPluginId) return;
  updateSpellerResult(text, status);
}

void CPInstantSearchScriptablePlugin::updateSpellerResult(
    CKXString const& text, BPCCommonTypes::EBrowserSpellerStatus status) {
  CKXTraceScope trace(KX_SCOPE(updateSpellerResult));
  // A copy: the page may open the speller again, replacing the stored callback, during the
  // call.
  CObjectWrapper const callback(mSpellerCallback);
  // Reached when a result for this id comes in before an open call has been accepted.
  if (callback.isNull()) {
    trace.sendFormattedWarning(
        "Vor_FK_IS Unable to inform the web page about update of Speller result because "
        "mSpellerCallback is NULL");
    return;
  }
  CObjectWrapper result = createJSReturnObject();
  // Passed on unsigned so that large values keep their sign: 3000000000 reaches the page as that
  // number, where a 32-bit int would make it -1294967296.
  result["spellerStatus"] = static_cast<unsigned int>(status);
  result["text"] = text;
  // The page's return value is of no use here; only whether the call worked is looked at, and a
  // failed call is not repeated.
  if (!callback(result).discardResult()) {
    trace.sendFormattedWarning("Vor_FK_IS JS callback invoke failed");
  }
}

// The page is not told, and the stored callback stays for later results. Failures with another
// request id pass silently.
void CPInstantSearchScriptablePlugin::onBpcSearchSpellerXPBRequestFailed(unsigned int requestId,
                                                                         XPB::ResultType) {
  CKXTraceScope trace(KX_SCOPE(onBpcSearchSpellerXPBRequestFailed));
  if (requestId == BpcSearchSpeller::UPD_ID_requestOpenSearchSpeller) {
    trace.sendFormattedError("Vor_FK_IS requestOpenSearchSpeller failed");
  }
}
