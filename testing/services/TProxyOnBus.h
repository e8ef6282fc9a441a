#pragma once

// The one fixture of the interface tests: a proxy on a running connection, connected to a
// test service that plays its peer, and the bytes written by hand that its tests compare.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBConnection.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "platform/xpb/XPBTypes.h"
#include "testing/services/CTestBusThread.h"
#include "testing/services/CTestService.h"

using Bytes = std::vector<unsigned char>;

// Bytes written by hand, as a loaded input stream, and the bytes of an output stream.
inline void loadBytes(CXPBIStream& stream, Bytes const& bytes) {
  stream.load(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

inline Bytes bytesOf(CXPBOStream const& stream) {
  unsigned char const* data = stream.getData();
  return data == nullptr ? Bytes() : Bytes(data, data + stream.getSize());
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (Bytes const& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes byte(unsigned char value) {
  return {value};
}

inline Bytes zeros(unsigned int n) {
  return Bytes(n, 0);
}

// Little-endian values.
inline Bytes le16(unsigned short value) {
  return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
}

inline Bytes le32(unsigned int value) {
  return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

inline Bytes le64(unsigned long long value) {
  Bytes bytes;
  for (int shift = 0; shift < 64; shift += 8)
    bytes.push_back(static_cast<unsigned char>(value >> shift));
  return bytes;
}

inline Bytes f32(float value) {
  unsigned int bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return le32(bits);
}

inline Bytes f64(double value) {
  unsigned long long bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return le64(bits);
}

// A string as the bus carries it: its length with the NUL, the characters, the NUL, and the
// `padding` zero bytes that the caller knows will follow before the next aligned value.
inline Bytes text(char const* characters, unsigned int padding) {
  unsigned int const n = static_cast<unsigned int>(std::strlen(characters));
  Bytes bytes = le32(n == 0 ? 0 : n + 1);
  bytes.reserve(bytes.size() + n + 1 + padding);
  if (n != 0) bytes.insert(bytes.end(), characters, characters + n + 1);
  bytes.insert(bytes.end(), padding, 0);
  return bytes;
}

// A proxy of interface P whose connection callbacks do nothing.
template <class P>
class TTestProxy : public P {
 public:
  explicit TTestProxy(char const* roleName = "TestRole") : P(roleName) {}
  // Leaves the bus before the derived members go.
  ~TTestProxy() override {
    if (CXPBConnection* connection = this->getConnection()) connection->remove(*this);
  }
  void componentConnected() override {}
  void componentDisconnected() override {}
};

// Proxy P, built from the role name, on a running connection, with a service S up under the
// service name and role given. The proxy connects only when its own service name matches.
template <class P, class S = CTestService>
class TProxyOnBus : public ::testing::Test {
 protected:
  TProxyOnBus(char const* serviceName, char const* roleName)
      : proxy(roleName), service(serviceName, roleName) {}
  // A service that knows its own name, such as a simulated one.
  explicit TProxyOnBus(char const* roleName) : proxy(roleName), service(roleName) {}

  void SetUp() override {
    ASSERT_TRUE(connection.add(proxy));
    ASSERT_TRUE(service.up());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(proxy.isConnected());
  }
  void TearDown() override {
    service.down();
    settle();
    connection.remove(proxy);
  }

  // Until every connection is idle: nothing queued or being delivered (bounded).
  bool settle() { return CXPBBus::waitUntilIdle(5000); }

  // The one request received since the last take, checked for its method id; forgotten.
  CReceivedRequest takeRequest(unsigned int methodId) {
    std::vector<CReceivedRequest> const requests = service.getRequests();
    service.clearRequests();
    EXPECT_EQ(requests.size(), 1u);
    if (requests.size() != 1) return CReceivedRequest();
    EXPECT_EQ(requests[0].methodId, methodId);
    return requests[0];
  }

  // Sends a message of `updateId` from the peer and waits until the proxy has taken it.
  void deliver(unsigned int updateId, Bytes const& payload,
               unsigned int resultCode = XPB::RESULT_DATA_VALID) {
    ASSERT_TRUE(service.sendMessage(proxy.getClientHandle(), resultCode, updateId, 0,
                                    payload.data(), static_cast<unsigned int>(payload.size())));
    ASSERT_TRUE(settle());
  }

  CXPBConnection connection;
  P proxy;
  CTestBusThread busThread{connection};
  S service;
};
