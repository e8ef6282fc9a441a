#pragma once

#include "common/Framework/CPluginInstanceProxy.h"
#include "platform/npapi/npruntime.h"

// End of every parameter chain: valid when no argument is left over.
class CEndOfParameters {
 public:
  CEndOfParameters(CPluginInstanceProxy const& instance, NPVariant const* args, unsigned int argc,
                   bool reportErrors, unsigned int index);

  bool isValid() const { return mValid; }

 private:
  bool mValid;
};
