/*
 * Maps MIME types to the handlers that create their plugin objects, in one registry for the whole
 * process. registerType() fills it, findHandler() looks a type up when an object is wanted, and
 * getMIMEDescription() lists the types as one string. Keys are stored in lower case, so lookups
 * ignore case.
 */
#include "common/Framework/CMIMETypeHandlerRegistry.h"

#include <new>

#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXStringUtilities.h"

#define KX_TRACE_PATH online_Fennick_common_Framework_CMIMETypeHandlerRegistry

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, findHandler, getMIMEDescription);

CMIMETypeHandlerRegistry::~CMIMETypeHandlerRegistry() {
  for (auto& entry : mHandlers) {
    delete entry.second;
    entry.second = nullptr;
  }
}

CMIMETypeHandlerRegistry& CMIMETypeHandlerRegistry::getRegistry() {
  // Built on first use, so registrations made by static initialisers in other files work whatever
  // order those files are initialised in.
  static CMIMETypeHandlerRegistry registry;
  return registry;
}

CMIMETypeHandlerRegistry::SMIMETypeHandler* CMIMETypeHandlerRegistry::findHandler(
    char const* mimeType) const {
  CKXTraceScope trace(KX_SCOPE(findHandler));
  CKXString key(mimeType);
  KXStringUtilities::toLower(key);
  int const index = mHandlers.find(key);
  if (index < 0) {
    // A null pointer must not reach %s, so it is printed as empty text.
    trace.sendFormattedWarning("Vor_FK_Framework MIME type \"%s\" is not registered",
                               mimeType != nullptr ? mimeType : "");
    return nullptr;
  }
  return mHandlers[index].second;
}

char* CMIMETypeHandlerRegistry::getMIMEDescription() {
  // Static because the caller gets a bare pointer into it. The next call rebuilds the string, so
  // the earlier pointer should not be used after that.
  static CKXString description;
  getRegistry().describe(description);
  return const_cast<char*>(description.c_str());
}

void CMIMETypeHandlerRegistry::describe(CKXString& description) const {
  CKXTraceScope trace(KX_SCOPE(getMIMEDescription));
  description.clear();
  int const count = size();
  trace.sendFormattedMessage("Vor_FK_Framework Registered %d MIME types", count);
  for (int i = 0; i < count; ++i) {
    CKXString const& type = mHandlers[i].first;
    SMIMETypeHandler const* handler = mHandlers[i].second;
    if (handler == nullptr) {
      trace.sendFormattedError("Vor_FK_Framework Handler is null for MIME type \"%s\"",
                               type.c_str());
      continue;
    }
    // Separated by ";" (also when an earlier entry had no handler).
    if (!description.isEmpty()) description.append(";", 1);
    description.append(type);
    // The two colons leave the file extensions and the description of the entry empty. Types a/x
    // and b/y give "a/x::;b/y::".
    description.append("::", 2);
    trace.sendFormattedMessage(
        "Vor_FK_Framework Registered MIME type \"%s\", IsRegistrationInBPCRequired=%s",
        type.c_str(), handler->IsRegistrationInBPCRequired ? "true" : "false");
  }
}

bool CMIMETypeHandlerRegistry::registerType(char const* mimeType, CreatorFactory createCreator,
                                            bool registrationInBPCRequired) {
  CKXString key(mimeType);
  if (mHandlers.find(key) >= 0) return false;
  KXStringUtilities::toLower(key);
  IScriptableObjectCreator* creator = createCreator != nullptr ? createCreator() : nullptr;
  SMIMETypeHandler* handler =
      new (std::nothrow) SMIMETypeHandler(creator, registrationInBPCRequired);
  // If the handler could not be allocated, nothing else owns the creator. The null handler is
  // still inserted; describe() reports and skips it, and findHandler() returns null for its type.
  if (handler == nullptr) delete creator;
  // A type differing only in case from a registered one keeps the first handler.
  if (!mHandlers.insert(key, handler)) delete handler;
  return true;
}
