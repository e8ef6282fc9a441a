// The queue behind NPN_PluginThreadAsyncCall: any thread posts, the plugin thread takes.
#ifndef FENNICK_TESTING_HOST_CASYNCCALLQUEUE_H
#define FENNICK_TESTING_HOST_CASYNCCALLQUEUE_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/npapi/npapi.h"

namespace TestHost {

class CAsyncCallQueue {
 public:
  struct SCall {
    NPP instance;
    void (*function)(void*);
    void* data;
    std::thread::id poster;
  };

  void post(SCall const& call);
  // The oldest call, if any; never blocks.
  bool take(SCall& call);
  // Blocks until a call is queued or `deadline` has passed; true when one is queued.
  bool waitUntilQueued(std::chrono::steady_clock::time_point deadline);
  size_t size() const;

 private:
  mutable std::mutex mMutex;
  std::condition_variable mQueued;
  std::deque<SCall> mCalls;
};

}  // namespace TestHost

#endif  // FENNICK_TESTING_HOST_CASYNCCALLQUEUE_H
