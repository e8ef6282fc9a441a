#pragma once

class CKXEvent;

// Process, thread and time services. Sleeping, bounded waits for an event and the monotonic
// clock can be replaced by a test time source (see platform/kx/testing/CKXVirtualTime.h).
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

// Waits until `event` is set or `ms` milliseconds have passed; true when it is set
// (CKXEvent::waitMs).
bool waitForEvent(CKXEvent& event, unsigned int ms);
// Ends the waits for `event` that the test time source holds (CKXEvent::set).
void eventSet(CKXEvent const& event);

// The processors that are online now; at least 1.
int getOnlineProcessorCount();

// Processor time the process has used, as the C library's clock() counts it: ticks of
// CPU_CLOCK_TICKS_PER_SECOND since an arbitrary start, wrapping at the width of an unsigned
// long; all bits set when the system cannot tell. A test source replaces it.
constexpr long CPU_CLOCK_TICKS_PER_SECOND = 1000000;
unsigned long getProcessCPUClock();

// Replacement of the clock and of sleeping, for tests.
class ITimeSource {
 public:
  virtual ~ITimeSource() = default;
  virtual unsigned long long monotonicNs() = 0;
  virtual void sleepMs(unsigned int ms) = 0;
  // A wait for `event` with the bound `ms`: true when it is set. By default a wait passes as
  // a sleep of its bound unless its event is set already.
  virtual bool waitForEvent(CKXEvent& event, unsigned int ms);
  // `event` has been set: a wait for it that this source holds must end.
  virtual void eventSet(CKXEvent const&) {}
};
// Installs `source` (null: the real clock) and returns the one it replaces. Waits for
// calls into the replaced source that are under way.
ITimeSource* setTimeSource(ITimeSource* source);

// Replacement of the process's processor clock, for tests.
class ICPUClockSource {
 public:
  virtual ~ICPUClockSource() = default;
  virtual unsigned long processCPUClock() = 0;
};
// Installs `source` (null: the C library's clock()) and returns the one it replaces. Waits
// for calls into the replaced source that are under way.
ICPUClockSource* setCPUClockSource(ICPUClockSource* source);

}  // namespace KXOperatingSystem
