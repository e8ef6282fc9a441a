/*
 * Hands calls from the posting threads to the taking thread in the order posted, with one mutex
 * guarding the deque.
 */
#include "testing/host/CAsyncCallQueue.h"

namespace TestHost {

void CAsyncCallQueue::post(SCall const& call) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(call);
  }
  mQueued.notify_one();
}

bool CAsyncCallQueue::take(SCall& call) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (mCalls.empty()) return false;
  call = mCalls.front();
  mCalls.pop_front();
  return true;
}

bool CAsyncCallQueue::waitUntilQueued(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mMutex);
  // The condition is tested before waiting too, so a call posted earlier is not missed and a
  // spurious wakeup does not count.
  return mQueued.wait_until(lock, deadline, [this] { return !mCalls.empty(); });
}

size_t CAsyncCallQueue::size() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCalls.size();
}

}  // namespace TestHost
