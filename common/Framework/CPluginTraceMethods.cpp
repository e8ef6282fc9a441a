// The JavaScript trace methods every plugin object answers.
#include "common/Framework/CPlugin.h"
#include "common/Framework/CValueStringRepresentation.h"
#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CPlugin

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, tryInvokeTraceMethod);
// The page's own lines, written without the module tag.
KX_DEFINE_TRACE_SCOPES(online_Fennick, WebPageTrace);

bool CPlugin::isTraceMethod(NPIdentifier identifier) const {
  // The null test comes first so that a null identifier cannot match an id that is itself null.
  return identifier != nullptr && (identifier == mTraceMessageId || identifier == mTraceWarningId ||
                                   identifier == mTraceErrorId || identifier == mTraceFatalErrorId);
}

bool CPlugin::tryInvokeTraceMethod(NPIdentifier identifier, NPVariant const* args, uint32 argCount,
                                   NPVariant* result) const {
  CKXTraceScope trace(KX_SCOPE(tryInvokeTraceMethod));
  if (!isTraceMethod(identifier)) return false;
  // Checked early because a successful call has to store a void value in the result.
  if (result == nullptr) {
    trace.sendFormattedWarning("Vor_FK_Framework Result pointer is null");
    return false;
  }
  // Exactly one string is accepted. An empty string may have a null character pointer, a longer
  // one may not. Two strings, or the number 5, bring a warning and false.
  bool const accepted = argCount == 1 && args != nullptr && NPVARIANT_IS_STRING(args[0]) &&
                        (args[0].value.stringValue.UTF8Length == 0 ||
                         args[0].value.stringValue.UTF8Characters != nullptr);
  if (!accepted) {
    trace.sendFormattedWarning(
        "Vor_FK_Framework %s(%s) - wrong arguments", getIdentifierString(identifier).c_str(),
        CValueStringRepresentation::getVariantListStringRepresentation(args, argCount).c_str());
    return false;
  }
  // An NPString carries no NUL: copy it by its length.
  CKXString text;
  NPString const& page = args[0].value.stringValue;
  // Skipped for a null pointer, which leaves the text empty; a line is still traced.
  if (page.UTF8Characters != nullptr) text.charConstruct(page.UTF8Characters, page.UTF8Length, 0);

  CKXTraceScope pageTrace(KX_TRACE_SCOPE(online_Fennick, WebPageTrace));
  if (identifier == mTraceMessageId) {
    // The page's text is passed as an argument, not as the format, so a text such as "100%s" is
    // written as it stands.
    pageTrace.sendFormattedMessage("%s", text.c_str());
  } else if (identifier == mTraceWarningId) {
    pageTrace.sendFormattedWarning("%s", text.c_str());
  } else {
    // Errors and fatal errors share this branch; isTraceMethod() has already ruled out other
    // identifiers.
    pageTrace.sendFormattedError("%s", text.c_str());
  }
  VOID_TO_NPVARIANT(*result);
  return true;
}
