/*
 * Measures the CPU load over a sliding window of about three seconds and warns a listener when it
 * becomes critical. A thread started by the constructor adds a pair of clock readings to a linked
 * queue, drops the old ones and compares the newest with the oldest. The queue is shared with
 * getCPUConsumption, so both use it under mMutex. An alarm travels to the plugin thread as a heap
 * object with its own liveness token, and the listener is called there only while that token is
 * alive. The thread must be stopped before the queue is freed.
 */
#include "plugins/BPC/CPCPUConsumptionMonitor.h"

#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/CKXTraceScopeDef.h"
#include "platform/kx/KXOperatingSystem.h"

#define KX_TRACE_PATH online_Fennick_BPC_CPCPUConsumptionMonitor

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, destructor, getCPUConsumption, run, pluginThreadCriticalCPU);

namespace {

// With the window below, about 30 samples are held at a time.
unsigned int const kSamplePeriodMs = 100;
// A sample older than this leaves the window.
unsigned long long const kMaxSampleAgeNs = 3000999999ull;
// The thread reports no load until it holds more samples than this.
int const kMinSamplesForLoad = 9;
// Load is CPU seconds per elapsed second, so 0.5 means half a second of CPU time in each second.
// Exactly 0.5 is not yet critical.
double const kCriticalLoad = 0.5;

// Cutting the clock to 32 bits is harmless for differences, which load() takes modulo 2^32.
unsigned int cpuClockNow() {
  return static_cast<unsigned int>(KXOperatingSystem::getProcessCPUClock());
}

}  // namespace

CPCPUConsumptionMonitor::CPCPUConsumptionMonitor(CPluginInstanceProxy const& instance,
                                                 ICriticalCPUListener* listener,
                                                 CLivenessToken const& listenerToken)
    : mInstance(instance),
      mListener(listener),
      mListenerToken(listenerToken),
      mSampleCount(0),
      mOldestSample(nullptr),
      mNewestSample(nullptr),
      mMutex(true, CKXMutex::NONRECURSIVE),
      mThreadId(-1),
      mStopped(false),
      mCritical(false) {
  // Started last, when the members that run() reads have their initial values.
  mThreadId = CKXThreadCtrl::startThread(*this, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                         CKXThreadCtrl::DEFAULTSTACKSIZE);
}

CPCPUConsumptionMonitor::~CPCPUConsumptionMonitor() {
  // Must come before the queue is freed, because the thread still appends to it.
  stop();
  while (mOldestSample != nullptr) {
    SSample* const next = mOldestSample->next;
    delete mOldestSample;
    mOldestSample = next;
  }
  mNewestSample = nullptr;
  mSampleCount = 0;
}

void CPCPUConsumptionMonitor::stop() {
  // Makes a second call do nothing, so the destructor can follow an earlier explicit stop.
  if (mStopped) return;
  mStopped = true;
  CKXTraceScope trace(KX_SCOPE(destructor));
  // Set before the join: it ends the loop in run() and also cuts short its wait between samples.
  mStopRequested.set();
  if (CKXThreadCtrl::join(mThreadId, 0) != 0) {
    trace.sendFormattedError(
        "Vor_FK_BPC Termination of CPU consumption monitoring thread has failed");
  }
}

// For example, 1.5 seconds' worth of ticks over 3000000000 ns gives 0.5. From 4294967290 to 10
// counts as 16 ticks. No elapsed time gives 0 instead of a division by zero.
double CPCPUConsumptionMonitor::load(unsigned int cpuFrom, unsigned int cpuTo,
                                     unsigned long long elapsedNs) {
  if (elapsedNs == 0) return 0.0;
  unsigned int const cpu = cpuTo - cpuFrom;  // wraps with the 32-bit clock
  return (cpu / static_cast<double>(KXOperatingSystem::CPU_CLOCK_TICKS_PER_SECOND)) /
         (static_cast<double>(elapsedNs) / 1000000000.0);
}

void CPCPUConsumptionMonitor::run() {
  CKXTraceScope trace(KX_SCOPE(run));
  // Once the instance is gone no alarm can reach anyone: the thread ends.
  while (!mStopRequested.isSet() && mInstance.isValid()) {
    double const used = takeSample();
    if (used > kCriticalLoad) {
      // Only the step from normal to critical raises an alarm: loads of 0.6, 0.7, 0.4 and 0.6
      // raise two, at the first and the last.
      if (!mCritical) {
        mCritical = true;
        trace.sendFormattedMessage(
            "Vor_FK_BPC CPU consumption is critical. Requesting callback in plugin thread");
        raiseAlarm(used);
      }
    } else if (mCritical) {
      mCritical = false;
      trace.sendFormattedMessage("Vor_FK_BPC CPU consumption is back to normal");
    }
    if (mStopRequested.waitMs(kSamplePeriodMs)) break;
  }
}

double CPCPUConsumptionMonitor::takeSample() {
  // Allocated before the lock is taken, to keep the locked part short.
  SSample* const sample = new SSample;
  CKXScopedLock lock(mMutex);
  unsigned long long const now = KXOperatingSystem::getMonotonicTime(nullptr);
  sample->time = now;
  sample->cpuClock = cpuClockNow();
  sample->next = nullptr;
  if (mNewestSample != nullptr) {
    mNewestSample->next = sample;
  } else {
    mOldestSample = sample;
  }
  mNewestSample = sample;
  ++mSampleCount;
  // The newest sample is never older than the window, so the queue keeps it.
  while (mOldestSample != mNewestSample && now - mOldestSample->time > kMaxSampleAgeNs) {
    SSample* const old = mOldestSample;
    mOldestSample = old->next;
    delete old;
    --mSampleCount;
  }
  if (mSampleCount <= kMinSamplesForLoad) return 0.0;
  return load(mOldestSample->cpuClock, sample->cpuClock, now - mOldestSample->time);
}

void CPCPUConsumptionMonitor::raiseAlarm(double used) {
  // The alarm carries copies of what the plugin thread needs, so handling it does not depend on
  // this monitor still existing.
  SAlarm* const alarm = new SAlarm{mListener, used, mListenerToken};
  // Not taken (the instance is gone, or the host refused): the alarm stays here.
  if (!mInstance.pluginThreadAsyncCall(&CPCPUConsumptionMonitor::pluginThreadCriticalCPU, alarm,
                                       &CPCPUConsumptionMonitor::discardAlarm)) {
    delete alarm;
  }
}

// Measures from the oldest sample up to this moment, not to the newest sample, and does not wait
// for the minimum number of samples that takeSample requires.
double CPCPUConsumptionMonitor::getCPUConsumption() const {
  CKXTraceScope trace(KX_SCOPE(getCPUConsumption));
  double used = 0.0;
  bool sampled = false;
  {
    CKXScopedLock lock(mMutex);
    if (mOldestSample != nullptr) {
      sampled = true;
      used = load(mOldestSample->cpuClock, cpuClockNow(),
                  KXOperatingSystem::timeDiffMonotonic(mOldestSample->time));
    }
  }
  if (!sampled) {
    trace.sendFormattedWarning(
        "Vor_FK_BPC No CPU consumption samples have been recorded. Zero consumption will be "
        "reported.");
    return 0.0;
  }
  trace.sendFormattedMessage("Vor_FK_BPC CPU consumption is %lf", used);
  return used;
}

void CPCPUConsumptionMonitor::discardAlarm(void* data) {
  // The cast back to SAlarm is needed so that the token's destructor runs.
  delete static_cast<SAlarm*>(data);
}

void CPCPUConsumptionMonitor::pluginThreadCriticalCPU(void* data) {
  CKXTraceScope trace(KX_SCOPE(pluginThreadCriticalCPU));
  SAlarm* const alarm = static_cast<SAlarm*>(data);
  if (alarm == nullptr) {
    trace.sendFormattedError("Vor_FK_BPC Plugin thread callback data is null");
    return;
  }
  if (alarm->listener == nullptr) {
    trace.sendFormattedError("Vor_FK_BPC Critical CPU callback listener is null");
  } else if (alarm->listenerToken.isAlive()) {
    trace.sendFormattedMessage(
        "Vor_FK_BPC Plugin thread callback called. Calling critical CPU listener");
    // The listener may destroy the monitor during this call; afterwards only the alarm, owned
    // here, is used.
    alarm->listener->onCriticalCPU(alarm->used);
    trace.sendFormattedMessage("Vor_FK_BPC Critical CPU listener has been called successfully");
  }
  delete alarm;
}
