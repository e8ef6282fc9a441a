#include "platform/kx/CKXThreadCtrl.h"

#include <errno.h>
#include <pthread.h>
#include <string.h>
#include <time.h>

#include <map>

#include "platform/kx/KXOperatingSystem.h"

namespace {

struct SThread {
  pthread_t handle;
  bool detached;  // at its start, or by detach() since
  bool finished;  // its body has returned
};

// Threads started here, by system thread id: joinable ones until joined, detached ones
// until they end.
pthread_mutex_t gThreadsLock = PTHREAD_MUTEX_INITIALIZER;
std::map<int, SThread>* gThreads = nullptr;
int gStartFailures = 0;

// Signalled under gThreadsLock when a joinable thread's body has returned; waits on it are
// measured on the monotonic clock.
pthread_cond_t gThreadEnded;
pthread_once_t gThreadEndedOnce = PTHREAD_ONCE_INIT;

void makeThreadEnded() {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&gThreadEnded, &attributes);
  pthread_condattr_destroy(&attributes);
}

pthread_cond_t& threadEnded() {
  pthread_once(&gThreadEndedOnce, makeThreadEnded);
  return gThreadEnded;
}

std::map<int, SThread>& threads() {
  if (gThreads == nullptr) {
    gThreads = new std::map<int, SThread>();  // Never freed: threads may outlive statics.
  }
  return *gThreads;
}

// Handed from startThread to the new thread; lives on the starter's stack until the new
// thread has reported its id.
struct SStart {
  CKXThreadCtrl::IRunnable* runnable;
  bool detached;
  pthread_mutex_t lock;
  pthread_cond_t started;
  int threadId;
};

void* threadMain(void* argument) {
  SStart* start = static_cast<SStart*>(argument);
  CKXThreadCtrl::IRunnable* const runnable = start->runnable;
  bool const detached = start->detached;
  int const self = KXOperatingSystem::getCurrentTID();
  pthread_mutex_lock(&gThreadsLock);
  threads()[self] = SThread{pthread_self(), detached, false};
  pthread_mutex_unlock(&gThreadsLock);

  pthread_mutex_lock(&start->lock);
  start->threadId = self;
  pthread_cond_signal(&start->started);
  pthread_mutex_unlock(&start->lock);
  // `start` is gone from here on.

  runnable->run();

  pthread_cond_t& ended = threadEnded();
  pthread_mutex_lock(&gThreadsLock);
  if (threads()[self].detached) {
    threads().erase(self);
  } else {
    threads()[self].finished = true;
    pthread_cond_broadcast(&ended);
  }
  pthread_mutex_unlock(&gThreadsLock);
  return nullptr;
}

bool takeStartFailure() {
  pthread_mutex_lock(&gThreadsLock);
  bool const fail = gStartFailures != 0;
  if (gStartFailures > 0) {
    --gStartFailures;
  }
  pthread_mutex_unlock(&gThreadsLock);
  return fail;
}

}  // namespace

int CKXThreadCtrl::startThread(IRunnable& runnable, bool detached, int priority, int stackSize) {
  if (takeStartFailure()) {
    return 0;
  }
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    return 0;
  }
  pthread_attr_setdetachstate(&attributes,
                              detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
  if (stackSize > 0) {
    pthread_attr_setstacksize(&attributes, static_cast<size_t>(stackSize));
  }
  if (priority != DEFAULTPRIORITY) {
    int policy;
    sched_param parameter;
    pthread_getschedparam(pthread_self(), &policy, &parameter);
    parameter.sched_priority = priority;
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, policy);
    pthread_attr_setschedparam(&attributes, &parameter);
  }

  SStart start;
  start.runnable = &runnable;
  start.detached = detached;
  start.threadId = 0;
  pthread_mutex_init(&start.lock, nullptr);
  pthread_cond_init(&start.started, nullptr);

  pthread_t thread;
  int result = pthread_create(&thread, &attributes, threadMain, &start);
  if (result != 0 && priority != DEFAULTPRIORITY) {
    // The priority may be refused; the thread still runs with the inherited one.
    pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
    result = pthread_create(&thread, &attributes, threadMain, &start);
  }
  pthread_attr_destroy(&attributes);

  if (result == 0) {
    pthread_mutex_lock(&start.lock);
    while (start.threadId == 0) {
      pthread_cond_wait(&start.started, &start.lock);
    }
    pthread_mutex_unlock(&start.lock);
  }
  pthread_cond_destroy(&start.started);
  pthread_mutex_destroy(&start.lock);
  return start.threadId;
}

int CKXThreadCtrl::join(int threadId, int timeoutMs) {
  pthread_cond_t& ended = threadEnded();
  pthread_mutex_lock(&gThreadsLock);
  auto const found = threads().find(threadId);
  if (found == threads().end()) {
    pthread_mutex_unlock(&gThreadsLock);
    return ESRCH;
  }
  if (found->second.detached) {
    pthread_mutex_unlock(&gThreadsLock);
    return EINVAL;
  }
  if (timeoutMs > 0) {
    // The bound is measured on the monotonic clock: a change of the wall clock neither
    // shortens nor stretches it. The join itself follows once the body has returned.
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    while (!found->second.finished) {
      if (pthread_cond_timedwait(&ended, &gThreadsLock, &deadline) == ETIMEDOUT &&
          !found->second.finished) {
        pthread_mutex_unlock(&gThreadsLock);
        return ETIMEDOUT;
      }
    }
  }
  pthread_t const thread = found->second.handle;
  pthread_mutex_unlock(&gThreadsLock);

  int const result = pthread_join(thread, nullptr);
  if (result == 0) {
    pthread_mutex_lock(&gThreadsLock);
    threads().erase(threadId);
    pthread_mutex_unlock(&gThreadsLock);
  }
  return result;
}

int CKXThreadCtrl::detach(int threadId) {
  pthread_mutex_lock(&gThreadsLock);
  auto const found = threads().find(threadId);
  int result = ESRCH;
  if (found != threads().end()) {
    result = found->second.detached ? EINVAL : pthread_detach(found->second.handle);
  }
  if (result == 0) {
    // A thread whose body has returned no longer looks at the table: it goes now. Any other
    // leaves it when its body returns.
    if (found->second.finished) {
      threads().erase(found);
    } else {
      found->second.detached = true;
    }
  }
  pthread_mutex_unlock(&gThreadsLock);
  return result;
}

bool CKXThreadCtrl::setThreadName(int threadId, char const* name) {
  if (name == nullptr) {
    return false;
  }
  char shortName[16];
  strncpy(shortName, name, sizeof shortName - 1);
  shortName[sizeof shortName - 1] = '\0';
  if (threadId == KXOperatingSystem::getCurrentTID()) {
    return pthread_setname_np(pthread_self(), shortName) == 0;
  }
  pthread_mutex_lock(&gThreadsLock);
  auto const found = threads().find(threadId);
  bool const known = found != threads().end();
  // Named under the lock: a detached thread leaves the table before it ends.
  bool const named = known && pthread_setname_np(found->second.handle, shortName) == 0;
  pthread_mutex_unlock(&gThreadsLock);
  return named;
}

void CKXThreadCtrl::setStartFailuresForTesting(int count) {
  pthread_mutex_lock(&gThreadsLock);
  gStartFailures = count;
  pthread_mutex_unlock(&gThreadsLock);
}
