#pragma once

#include "common/Framework/IScriptableObjectCreator.h"

// What the registry knows of one MIME type: the creator of its scriptable object (owned) and
// whether its instances register with the browser plugin controller.
struct SMIMETypeHandler {
  SMIMETypeHandler() : creator(nullptr), IsRegistrationInBPCRequired(false) {}
  SMIMETypeHandler(IScriptableObjectCreator* objectCreator, bool registrationRequired)
      : creator(objectCreator), IsRegistrationInBPCRequired(registrationRequired) {}
  virtual ~SMIMETypeHandler() { delete creator; }
  SMIMETypeHandler(SMIMETypeHandler const&) = delete;
  SMIMETypeHandler& operator=(SMIMETypeHandler const&) = delete;

  IScriptableObjectCreator* creator;
  bool IsRegistrationInBPCRequired;
};
