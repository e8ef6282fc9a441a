#pragma once

// The role name under which proxy P joins the bus, chosen for the browser's platform.
// One specialisation per proxy; the text stays valid after the call.
template <class P>
struct TRoleName {
  static char const* getRoleName();
};

// front on the head unit, left on the left rear seat, right on the right rear seat, ""
// on any other platform.
char const* selectRolename(char const* front, char const* left, char const* right);

class CDSCPBrowserXPBProxy;
class CDSCPBrowserPluginXPBProxy;
class CDConnTRVFennickXPBProxy;
class CSPMainBrowserPresCtrlXPBProxy;
class CBpcSocialmediaXPBProxy;
class CBrowserPluginControlsXPBProxy;
class CBpcPluginContollerXPBProxy;
class CDConnTRVACMPlusPlusXPBProxy;
class CDConnQLMCABXPBProxy;
class CDTeleAppCABXPBProxy;
class CDConnTRVDUMMXPBProxy;
class CBpcSearchSpellerXPBProxy;
class CDConnTRVProvDataModuleXPBProxy;
class CSPRdcXPBProxy;
class CSPTavikXPBProxy;
class CDMMQLMAuxiliaryInputXPBProxy;
class CDMMQLMAuxiliaryInputStreamingXPBProxy;
class CDCARQLMPiaOnlineProfileControlXPBProxy;
class CSPUssoXPBProxy;

template <>
char const* TRoleName<CDSCPBrowserXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDSCPBrowserPluginXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDConnTRVFennickXPBProxy>::getRoleName();
template <>
char const* TRoleName<CSPMainBrowserPresCtrlXPBProxy>::getRoleName();
template <>
char const* TRoleName<CBpcSocialmediaXPBProxy>::getRoleName();
template <>
char const* TRoleName<CBrowserPluginControlsXPBProxy>::getRoleName();
template <>
char const* TRoleName<CBpcPluginContollerXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDConnTRVACMPlusPlusXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDConnQLMCABXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDTeleAppCABXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDConnTRVDUMMXPBProxy>::getRoleName();
template <>
char const* TRoleName<CBpcSearchSpellerXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDConnTRVProvDataModuleXPBProxy>::getRoleName();
template <>
char const* TRoleName<CSPRdcXPBProxy>::getRoleName();
template <>
char const* TRoleName<CSPTavikXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDMMQLMAuxiliaryInputXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDMMQLMAuxiliaryInputStreamingXPBProxy>::getRoleName();
template <>
char const* TRoleName<CDCARQLMPiaOnlineProfileControlXPBProxy>::getRoleName();
template <>
char const* TRoleName<CSPUssoXPBProxy>::getRoleName();
