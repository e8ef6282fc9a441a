#pragma once

#include <atomic>

#include "platform/xpb/CXPBClient.h"

class CTestLatch;

// A client that holds its connection's bus thread inside a delivery: hold() posts an
// internal event whose delivery waits in the latch. Added under names no service uses.
class CTestHoldClient : public CXPBClient {
 public:
  CTestHoldClient();
  // Posts the hold; false when the client is not added or its connection refused the post.
  bool hold(CTestLatch& latch);
  // Holds that were posted but never delivered (released by the connection).
  int releasedCount() const { return mReleased; }

 protected:
  void processInternalEvent(int code, void* data) override;
  void releaseInternalEvent(int code, void* data) override;

 private:
  std::atomic<int> mReleased{0};
};
