#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interfaces/tests/browser_small/BrowserSmallTestProxy.h"
#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBConnection.h"
#include "testing/services/CTestBusThread.h"
#include "testing/services/CTestService.h"

unsigned int const kBusWait = 5000;

// Proxy Q on a running bus with a test service up under the service name given by hand, so
// the proxy connects only when its own service name matches.
template <class Q>
class TProxyOnBus : public testing::Test {
 protected:
  explicit TProxyOnBus(char const* serviceName) : service(serviceName, "TestRole") {}

  void SetUp() override {
    ASSERT_TRUE(connection.add(proxy));
    thread.reset(new CTestBusThread(connection));
    ASSERT_TRUE(service.up());
    ASSERT_TRUE(CXPBBus::waitUntilIdle(kBusWait));
    ASSERT_TRUE(proxy.isConnected());
  }
  void TearDown() override {
    service.down();
    thread.reset();
    connection.remove(proxy);
  }

  // The one request the service received: its method id and payload.
  void takeOnlyRequest(CReceivedRequest& request) {
    std::vector<CReceivedRequest> const requests = service.getRequests();
    ASSERT_EQ(requests.size(), 1u);
    request = requests[0];
    service.clearRequests();
  }

  CXPBConnection connection;
  Q proxy;
  CTestService service;
  std::unique_ptr<CTestBusThread> thread;
};
