/*
 * Serves process, thread, time and sleep requests from the system, or from test sources when these
 * are installed. Calls that can be replaced take the read lock of their source, look at the
 * pointer and call into it with the lock still held. The setters take the write lock, so a swap
 * cannot happen in the middle of a call. A source must therefore not call its own setter from one
 * of its methods, as that thread would wait for itself.
 */
#include "platform/kx/KXOperatingSystem.h"

#include <errno.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/kx/CKXEvent.h"

namespace {

// The installed test time source. Readers hold the lock while they call into it, so a
// replacement waits for calls under way.
pthread_rwlock_t gTimeSourceLock = PTHREAD_RWLOCK_INITIALIZER;
KXOperatingSystem::ITimeSource* gTimeSource = nullptr;

// The installed test processor clock, guarded the same way.
pthread_rwlock_t gCPUClockSourceLock = PTHREAD_RWLOCK_INITIALIZER;
KXOperatingSystem::ICPUClockSource* gCPUClockSource = nullptr;

static_assert(CLOCKS_PER_SEC == KXOperatingSystem::CPU_CLOCK_TICKS_PER_SECOND,
              "clock() counts microseconds");

unsigned long long realMonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned long long>(now.tv_sec) * 1000000000ull +
         static_cast<unsigned long long>(now.tv_nsec);
}

// `ms` milliseconds from now on the monotonic clock.
timespec monotonicDeadline(unsigned int ms) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(ms / 1000u);
  deadline.tv_nsec += static_cast<long>(ms % 1000u) * 1000000L;
  // Both parts are below one second, so one carry is enough. With 900000000 ns on the clock and ms
  // = 1999, the sum is 1899000000, which becomes one more second and 899000000 ns.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

void realSleepMs(unsigned int ms) {
  // An absolute deadline: a signal neither shortens the sleep nor makes it drift.
  timespec const deadline = monotonicDeadline(ms);
  // clock_nanosleep returns the error number instead of setting errno. The deadline is absolute,
  // so the retry needs no remaining time.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace

namespace KXOperatingSystem {

int getCurrentPID() {
  return static_cast<int>(getpid());
}

int getCurrentTID() {
  return static_cast<int>(syscall(SYS_gettid));
}

int getLastError() {
  return errno;
}

unsigned long long getMonotonicTime(unsigned long long* out) {
  unsigned long long now;
  pthread_rwlock_rdlock(&gTimeSourceLock);
  if (gTimeSource != nullptr) {
    now = gTimeSource->monotonicNs();
  } else {
    now = realMonotonicNs();
  }
  pthread_rwlock_unlock(&gTimeSourceLock);
  if (out != nullptr) {
    *out = now;
  }
  return now;
}

unsigned long long getMonotonicTimeMs() {
  return getMonotonicTime() / 1000000ull;
}

unsigned long long timeDiffMonotonic(unsigned long long start) {
  unsigned long long const now = getMonotonicTime();
  // A start later than now, possible when the time source was swapped in between, gives 0 and not
  // a huge wrapped difference.
  return now > start ? now - start : 0;
}

void sleepMs(unsigned int ms) {
  pthread_rwlock_rdlock(&gTimeSourceLock);
  if (gTimeSource != nullptr) {
    gTimeSource->sleepMs(ms);
    pthread_rwlock_unlock(&gTimeSourceLock);
    return;
  }
  // Unlocked before the real sleep, or setTimeSource would be held up for its whole length.
  pthread_rwlock_unlock(&gTimeSourceLock);
  realSleepMs(ms);
}

bool ITimeSource::waitForEvent(CKXEvent& event, unsigned int ms) {
  if (event.isSet()) return true;
  // Calls the source's own sleepMs, so virtual time moves on by the full bound even if the event
  // is set meanwhile.
  sleepMs(ms);
  return event.isSet();
}

bool waitForEvent(CKXEvent& event, unsigned int ms) {
  pthread_rwlock_rdlock(&gTimeSourceLock);
  if (gTimeSource != nullptr) {
    bool const set = gTimeSource->waitForEvent(event, ms);
    pthread_rwlock_unlock(&gTimeSourceLock);
    return set;
  }
  pthread_rwlock_unlock(&gTimeSourceLock);
  // Taken before the mutex, so time spent waiting for the lock counts towards the bound. The
  // event's condition must use the monotonic clock for this deadline to make sense.
  timespec const deadline = monotonicDeadline(ms);
  pthread_mutex_lock(&event.mMutex);
  // 0 is a wake-up, perhaps a spurious one; anything else ends the wait.
  int woken = 0;
  while (!event.isSet() && woken == 0) {
    woken = pthread_cond_timedwait(&event.mSetCondition, &event.mMutex, &deadline);
  }
  // Read again under the mutex, so an event set just as the wait timed out still counts.
  bool const set = event.isSet();
  pthread_mutex_unlock(&event.mMutex);
  return set;
}

void eventSet(CKXEvent const& event) {
  pthread_rwlock_rdlock(&gTimeSourceLock);
  // With the real clock there is nothing to do here, since those waiters block on the event's own
  // condition.
  if (gTimeSource != nullptr) gTimeSource->eventSet(event);
  pthread_rwlock_unlock(&gTimeSourceLock);
}

int getOnlineProcessorCount() {
  long const count = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when it cannot tell, which becomes 1.
  return count >= 1 ? static_cast<int>(count) : 1;
}

unsigned long getProcessCPUClock() {
  pthread_rwlock_rdlock(&gCPUClockSourceLock);
  unsigned long const ticks = gCPUClockSource != nullptr ? gCPUClockSource->processCPUClock()
                                                         : static_cast<unsigned long>(clock());
  pthread_rwlock_unlock(&gCPUClockSourceLock);
  return ticks;
}

ICPUClockSource* setCPUClockSource(ICPUClockSource* source) {
  pthread_rwlock_wrlock(&gCPUClockSourceLock);
  ICPUClockSource* const previous = gCPUClockSource;
  gCPUClockSource = source;
  pthread_rwlock_unlock(&gCPUClockSourceLock);
  return previous;
}

ITimeSource* setTimeSource(ITimeSource* source) {
  // Granted only once the readers have left, so on return no call made through this namespace is
  // still inside the previous source.
  pthread_rwlock_wrlock(&gTimeSourceLock);
  ITimeSource* const previous = gTimeSource;
  gTimeSource = source;
  pthread_rwlock_unlock(&gTimeSourceLock);
  return previous;
}

}  // namespace KXOperatingSystem
