// The example service's client: its role name and its creator in the example module.
#include "common/XPB/core/TRoleName.h"
#include "common/XPB/core/TXPBClientCreator.h"
#include "interfaces/example/CFennickExampleXPBProxy.h"

template <>
char const* TRoleName<CFennickExampleXPBProxy>::getRoleName() {
  return "FennickExample";
}

FENNICK_XPB_DEFINE_CLIENT_CREATOR(CFennickExampleXPBProxy);
