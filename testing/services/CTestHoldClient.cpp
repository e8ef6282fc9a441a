/*
 * Parks a bus thread by posting it an internal event whose data is a latch, which the delivery
 * then passes.
 */
#include "testing/services/CTestHoldClient.h"

#include "platform/xpb/CXPBConnection.h"
#include "testing/services/CTestLatch.h"

namespace {
int const kHoldCode = 4711;
}

CTestHoldClient::CTestHoldClient() : CXPBClient("TestHold", "TestHold", 1, 0) {}

bool CTestHoldClient::hold(CTestLatch& latch) {
  CXPBConnection* connection = getConnection();
  // The latch is posted by address, so it must outlive the delivery.
  return connection != nullptr &&
         connection->postInternalEvent(103, getClientHandle(), kHoldCode, &latch) != 0;
}

void CTestHoldClient::processInternalEvent(int code, void* data) {
  if (code == kHoldCode) static_cast<CTestLatch*>(data)->pass();
}

void CTestHoldClient::releaseInternalEvent(int code, void* /*data*/) {
  if (code == kHoldCode) ++mReleased;
}
