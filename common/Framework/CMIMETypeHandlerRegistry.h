#pragma once

#include "common/Framework/SMIMETypeHandler.h"
#include "containers/TKXMap.h"
#include "platform/kx/CKXString.h"

// The MIME types the library serves, keyed by the lower-cased type, each with its handler.
// Filled by the plugin files' static initialisers while the library loads, read on the
// plugin thread afterwards; no lock.
class CMIMETypeHandlerRegistry {
 public:
  typedef ::SMIMETypeHandler SMIMETypeHandler;
  typedef IScriptableObjectCreator* (*CreatorFactory)();

  CMIMETypeHandlerRegistry() = default;
  // Deletes every handler, and with it its creator.
  virtual ~CMIMETypeHandlerRegistry();
  CMIMETypeHandlerRegistry(CMIMETypeHandlerRegistry const&) = delete;
  CMIMETypeHandlerRegistry& operator=(CMIMETypeHandlerRegistry const&) = delete;

  // The library's registry, built on first use.
  static CMIMETypeHandlerRegistry& getRegistry();

  // The handler of `mimeType`, compared without regard to case; null (with a warning) when
  // the type is not registered.
  SMIMETypeHandler* findHandler(char const* mimeType) const;

  // The NPAPI description of the library's registry ("type::;type::"), owned by the registry
  // and valid until the next call.
  static char* getMIMEDescription();
  // The description of this registry, in map order (descending byte order of the keys).
  void describe(CKXString& description) const;

  // A plugin file's registration: when `mimeType` (exactly as written) is not a key yet, a
  // creator from `createCreator` and a handler are entered under the lower-cased type; a key
  // that is already present keeps its handler. True when the exact type was not yet a key.
  bool registerType(char const* mimeType, CreatorFactory createCreator,
                    bool registrationInBPCRequired);

  int size() const { return static_cast<int>(mHandlers.size()); }

 private:
  TKXMap<CKXString, SMIMETypeHandler*> mHandlers;
};
