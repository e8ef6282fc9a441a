/*
 * Gives three test proxies fixed role strings, independent of platform and environment, and
 * expands the client creator macro for each; the order of those expansions is significant.
 */
#include "common/XPB/core/tests/TestProxy.h"

template <>
char const* TRoleName<CTestXPBProxy>::getRoleName() {
  return "TestRole";
}
template <>
char const* TRoleName<CSecondTestXPBProxy>::getRoleName() {
  return "SecondRole";
}
template <>
char const* TRoleName<CUnregisteredTestXPBProxy>::getRoleName() {
  return "UnregisteredRole";
}

// In registry order.
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CTestXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CSecondTestXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CUnregisteredTestXPBProxy);
