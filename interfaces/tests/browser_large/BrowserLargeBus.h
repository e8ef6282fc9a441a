#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBConnection.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/services/CTestBusThread.h"
#include "testing/services/CTestService.h"

// A proxy P on a running connection, connected to a test service that plays its peer.
template <typename P>
class TProxyOnBus : public ::testing::Test {
 protected:
  TProxyOnBus(char const* serviceName, char const* roleName)
      : proxy(roleName), service(serviceName, roleName) {}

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

  bool settle() { return CXPBBus::waitUntilIdle(5000); }

  // The payload of the one request the service has received, checked for its method id.
  std::vector<unsigned char> onlyRequest(unsigned int methodId) {
    std::vector<CReceivedRequest> const requests = service.getRequests();
    EXPECT_EQ(requests.size(), 1u);
    if (requests.size() != 1) return {};
    EXPECT_EQ(requests[0].methodId, methodId);
    return requests[0].payload;
  }

  // Sends a message of `updateId` from the peer and waits until the proxy has taken it.
  void deliver(unsigned int updateId, std::vector<unsigned char> const& payload,
               unsigned int resultCode = XPB::RESULT_DATA_VALID) {
    ASSERT_TRUE(service.sendMessage(clientHandle(), resultCode, updateId, 0, payload.data(),
                                    static_cast<unsigned int>(payload.size())));
    ASSERT_TRUE(settle());
  }

  int clientHandle() { return proxy.getClientHandle(); }

  CXPBConnection connection;
  P proxy;
  CTestBusThread busThread{connection};
  CTestService service;
};
