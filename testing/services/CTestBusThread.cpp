/*
 * Ties a bus connection's run to one thread, which stop() or destruction ends and joins.
 */
#include "testing/services/CTestBusThread.h"

#include "platform/xpb/CXPBConnection.h"

CTestBusThread::CTestBusThread(CXPBConnection& connection)
    : mConnection(connection), mThread([this] { mResult = mConnection.start(); }) {
  // Kept because get_id() no longer names the thread after join().
  mThreadId = mThread.get_id();
}

CTestBusThread::~CTestBusThread() {
  stop();
}

int CTestBusThread::stop() {
  if (mThread.joinable()) {
    mConnection.stop(0);
    mThread.join();
  }
  return mResult;
}
