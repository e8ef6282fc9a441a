// A connection deleted while its bus thread is stuck leaves the clients and the bus
// connection alive on purpose, and they stay on the bus: this test has a process of its own.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/XPB/core/CXPBClientConnection.h"
#include "platform/kx/CKXThreadCtrl.h"
#include "platform/kx/testing/CKXVirtualTime.h"
#include "testing/services/CTestHoldClient.h"
#include "testing/services/CTestLatch.h"

namespace {

// The bus thread, stuck when its connection is deleted, ends later on its own: nobody joins
// it, and it leaves no thread behind (ThreadSanitizer reports a thread that ended unjoined).
TEST(AbandonedBusThreadTest, ThreadStuckAtDeletionEndsLaterWithoutAJoin) {
  CTestLatch latch;
  CTestHoldClient hold;
  int id = 0;
  {
#if defined(__SANITIZE_ADDRESS__)
    // What the deletion leaves alive is left on purpose.
    __lsan::ScopedDisabler leftAlive;
#endif
    CXPBClientConnection* connection = new CXPBClientConnection("Fennick");
    connection->addClient(hold);
    connection->runConnection();
    id = connection->getXPBThreadID();
    ASSERT_NE(0, id);
    ASSERT_TRUE(hold.hold(latch));
    ASSERT_TRUE(latch.waitHeld(5000));
    CKXVirtualTime time;
    delete connection;
  }
  EXPECT_EQ(EINVAL, CKXThreadCtrl::join(id, 1));  // given up: detached
  latch.release();
  // A detached thread leaves the table of threads when it ends; a join never finds it
  // joinable (0 would mean the test joined it itself).
  int result = EINVAL;
  for (int waited = 0; result == EINVAL && waited < 5000; waited += 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    result = CKXThreadCtrl::join(id, 1);
  }
  EXPECT_EQ(ESRCH, result);
}

}  // namespace
