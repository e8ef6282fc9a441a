#pragma once

#include "common/XPB/core/CXPBClientConnection.h"
#include "common/XPB/core/TRoleName.h"
#include "interfaces/testinterfaces/CCoreTestXPBProxy.h"
#include "interfaces/testinterfaces/CSecondTestXPBProxy.h"
#include "interfaces/testinterfaces/CUnregisteredTestXPBProxy.h"

// The bus core tests' interfaces, generated from testinterfaces/: the peer of the connection
// tests, a second interface registered after it, and one whose creator a test takes out of
// the registry.
typedef CCoreTestXPBProxy CTestXPBProxy;

template <>
char const* TRoleName<CTestXPBProxy>::getRoleName();
template <>
char const* TRoleName<CSecondTestXPBProxy>::getRoleName();
template <>
char const* TRoleName<CUnregisteredTestXPBProxy>::getRoleName();

FENNICK_XPB_DECLARE_CLIENT_CREATOR(CTestXPBProxy);
FENNICK_XPB_DECLARE_CLIENT_CREATOR(CSecondTestXPBProxy);
FENNICK_XPB_DECLARE_CLIENT_CREATOR(CUnregisteredTestXPBProxy);
