#pragma once

#include "common/XPB/core/CXPBClientConnection.h"
#include "common/XPB/core/TRoleName.h"
#include "common/XPB/wire/XPBProxySupport.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBClient.h"
#include "platform/xpb/CXPBOStream.h"

// A hand-written proxy of a test interface, shaped like the generated ones.
class CTestXPBProxy : public CXPBClient {
 public:
  static char const* const SERVICE_NAME;
  static constexpr unsigned int REQUEST_ECHO = 0;
  static constexpr unsigned int REQUEST_PING = 1;
  static constexpr unsigned int RESPONSE_ECHO = 0x80000000u;
  static constexpr unsigned int INFORMATION_NEWS = 0x80000002u;
  static constexpr unsigned int ATTRIBUTE_LEVEL = 0xC0000000u;

  explicit CTestXPBProxy(char const* role) : CXPBClient(SERVICE_NAME, role, 4, 0) {}

  int postInternalEvent(int code, void* data) {
    return XPBWire::postInternalEvent(*this, code, data);
  }

  virtual int requestEcho(int value, CKXString const& text) {
    if (!isConnected()) return -1;
    CXPBOStream stream(getChannel(), getSocket(), getStreamArg(), XPB::REQUEST_TYPE_REQUEST,
                       XPB::COMMAND_INVOKE, REQUEST_ECHO, getSourceParty(), getTargetParty(), 0);
    stream.write(value);
    stream.write(text);
    return stream.send(-1);
  }
  virtual int requestPing() {
    if (!isConnected()) return -1;
    CXPBOStream stream(getChannel(), getSocket(), getStreamArg(), XPB::REQUEST_TYPE_REQUEST,
                       XPB::COMMAND_INVOKE, REQUEST_PING, getSourceParty(), getTargetParty(), 0);
    return stream.send(-1);
  }
};

// A second interface, registered after the first.
class CSecondTestXPBProxy : public CXPBClient {
 public:
  explicit CSecondTestXPBProxy(char const* role) : CXPBClient("SecondService", role, 1, 2) {}
  int postInternalEvent(int code, void* data) {
    return XPBWire::postInternalEvent(*this, code, data);
  }
};

// An interface whose creator a test takes out of the registry.
class CUnregisteredTestXPBProxy : public CXPBClient {
 public:
  explicit CUnregisteredTestXPBProxy(char const* role) : CXPBClient("Unregistered", role, 1, 0) {}
  int postInternalEvent(int, void*) { return 0; }
};

template <>
char const* TRoleName<CTestXPBProxy>::getRoleName();
template <>
char const* TRoleName<CSecondTestXPBProxy>::getRoleName();
template <>
char const* TRoleName<CUnregisteredTestXPBProxy>::getRoleName();

FENNICK_XPB_DECLARE_CLIENT_CREATOR(CTestXPBProxy);
FENNICK_XPB_DECLARE_CLIENT_CREATOR(CSecondTestXPBProxy);
FENNICK_XPB_DECLARE_CLIENT_CREATOR(CUnregisteredTestXPBProxy);
