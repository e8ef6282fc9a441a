#pragma once

// Process, thread and time services. Sleeping and the monotonic clock can be replaced by
// a test time source (see platform/kx/testing/CKXVirtualTime.h).
namespace KXOperatingSystem {

int getCurrentPID();
// The system thread id of the calling thread.
int getCurrentTID();
// The calling thread's errno value.
int getLastError();

// Nanoseconds since an arbitrary start; also stored in *out when `out` is set.
unsigned long long getMonotonicTime(unsigned long long* out = nullptr);
unsigned long long getMonotonicTimeMs();
// Nanoseconds from `start` (a getMonotonicTime value) to now.
unsigned long long timeDiffMonotonic(unsigned long long start);

// Sleeps at least `ms` milliseconds, resuming after signals.
void sleepMs(unsigned int ms);

// Replacement of the clock and of sleeping, for tests.
class ITimeSource {
 public:
  virtual ~ITimeSource() = default;
  virtual unsigned long long monotonicNs() = 0;
  virtual void sleepMs(unsigned int ms) = 0;
};
// Installs `source` (null: the real clock) and returns the one it replaces. Waits for
// calls into the replaced source that are under way.
ITimeSource* setTimeSource(ITimeSource* source);

}  // namespace KXOperatingSystem
