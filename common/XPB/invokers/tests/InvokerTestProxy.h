#pragma once

#include "common/XPB/core/TRoleName.h"
#include "common/XPB/core/TXPBClientCreator.h"
#include "common/XPB/wire/TXPBUpdate.h"
#include "common/XPB/wire/TXPBValueReader.h"
#include "common/XPB/wire/XPBProxySupport.h"
#include "common/XPB/wire/XPBWireValues.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBClient.h"
#include "platform/xpb/CXPBOStream.h"
#include "platform/xpb/XPBTypes.h"

class CTestLatch;

// A text whose reader first waits in `sLatch`, when one is set: holds the bus thread inside
// the decoding of a message.
struct SLatchedText {
  CKXString text;
  static CTestLatch* sLatch;
};

// A hand-written proxy of a test interface, shaped like the generated ones: requests are
// sent through the same support as theirs; the update members only name the updates.
class CInvokerTestProxy : public CXPBClient {
 public:
  static char const* const SERVICE_NAME;
  static char const* const ROLE_NAME;
  static constexpr unsigned int REQUEST_ECHO = 0;
  static constexpr unsigned int REQUEST_PING = 1;
  static constexpr unsigned int RESPONSE_ECHO = 0x80000000u;
  static constexpr unsigned int RESPONSE_PING = 0x80000001u;
  static constexpr unsigned int INFORMATION_NEWS = 0x80000002u;
  static constexpr unsigned int INFORMATION_HELD = 0x80000003u;
  static constexpr unsigned int ATTRIBUTE_LEVEL = 0xC0000000u;
  static constexpr unsigned int ATTRIBUTE_MODE = 0xC0000001u;

  enum EMode : unsigned int { MODE_OFF = 0, MODE_ON = 1, MODE_AUTO = 5 };

  explicit CInvokerTestProxy(char const* role) : CXPBClient(SERVICE_NAME, role, 2, 1) {}

  int postInternalEvent(int code, void* data) {
    return XPBWire::postInternalEvent(*this, code, data);
  }

  virtual int requestEcho(int value, CKXString const& text) {
    return XPBWire::sendRequest(*this, REQUEST_ECHO, [&](CXPBOStream& stream) {
      stream.write(value);
      stream.write(text);
    });
  }
  virtual int requestPing() {
    return XPBWire::sendRequest(*this, REQUEST_PING, [](CXPBOStream&) {});
  }

  virtual void responseEcho(int, CKXString const&) {}
  virtual void responsePing() {}
  virtual void informationNews(CKXString const&) {}
  virtual void informationHeld(SLatchedText const&) {}
  virtual void onLevelUpdate(unsigned int, XPB::DataStateType) {}
  virtual void onModeUpdate(EMode, XPB::DataStateType) {}
};

// The update traits, as the generator writes them beside a proxy.
template <>
struct TXPBUpdate<&CInvokerTestProxy::responseEcho> {
  static constexpr unsigned int id = CInvokerTestProxy::RESPONSE_ECHO;
  static constexpr XPBWire::eUpdateKind kind = XPBWire::UPDATE_RESPONSE;
};
template <>
struct TXPBUpdate<&CInvokerTestProxy::responsePing> {
  static constexpr unsigned int id = CInvokerTestProxy::RESPONSE_PING;
  static constexpr XPBWire::eUpdateKind kind = XPBWire::UPDATE_RESPONSE;
};
template <>
struct TXPBUpdate<&CInvokerTestProxy::informationNews> {
  static constexpr unsigned int id = CInvokerTestProxy::INFORMATION_NEWS;
  static constexpr XPBWire::eUpdateKind kind = XPBWire::UPDATE_INFORMATION;
};
template <>
struct TXPBUpdate<&CInvokerTestProxy::onLevelUpdate> {
  static constexpr unsigned int id = CInvokerTestProxy::ATTRIBUTE_LEVEL;
  static constexpr XPBWire::eUpdateKind kind = XPBWire::UPDATE_ATTRIBUTE;
};

template <>
struct TXPBValueReader<CInvokerTestProxy::EMode> {
  static void read(CXPBIStream const& stream, CInvokerTestProxy::EMode& value) {
    XPBWire::readEnum(stream, value);
  }
};

template <>
struct TXPBValueReader<SLatchedText> {
  static void read(CXPBIStream const& stream, SLatchedText& value);
};

// An interface whose creator the tests take out of the registry: its invokers find no client.
class CAbsentTestProxy : public CXPBClient {
 public:
  static constexpr unsigned int ATTRIBUTE_VALUE = 0xC0000000u;

  explicit CAbsentTestProxy(char const* role) : CXPBClient("AbsentService", role, 1, 0) {}
  int postInternalEvent(int code, void* data) {
    return XPBWire::postInternalEvent(*this, code, data);
  }
  virtual int requestNothing() { return -1; }
  virtual void onValueUpdate(unsigned int, XPB::DataStateType) {}
};

template <>
char const* TRoleName<CInvokerTestProxy>::getRoleName();
template <>
char const* TRoleName<CAbsentTestProxy>::getRoleName();

FENNICK_XPB_DECLARE_CLIENT_CREATOR(CInvokerTestProxy);
FENNICK_XPB_DECLARE_CLIENT_CREATOR(CAbsentTestProxy);
