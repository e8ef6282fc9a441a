#pragma once

#include "common/Framework/CPluginInstanceProxy.h"
#include "common/XPB/invokers/CLivenessToken.h"
#include "platform/kx/CKXEvent.h"
#include "platform/kx/CKXMutex.h"
#include "platform/kx/CKXThreadCtrl.h"

// Measures the processor load of the browser process: a thread of its own takes a sample
// (monotonic time, process CPU clock) every 100 ms and keeps those of the last three
// seconds. When the load over them rises above 0.5 (half a processor), one alarm per
// excursion goes to the plugin thread, where the listener hears of it. Built and destroyed
// on the plugin thread.
//
// The thread waits out each period on its stop request, so stop() (and destruction) ends
// the wait at once and the join returns promptly. Once its instance is gone the thread ends
// by itself in place of its next sample: no alarm could reach anyone, and a page may hold
// the object long after it removed the element.
class CPCPUConsumptionMonitor : public CKXThreadCtrl::IRunnable {
 public:
  class ICriticalCPUListener {
   public:
    // Plugin thread.
    virtual void onCriticalCPU(double used) = 0;
    virtual ~ICriticalCPUListener() = default;
  };

  // `listenerToken` is the listener's liveness token: an alarm that reaches the plugin
  // thread after the listener is gone is freed without a call.
  CPCPUConsumptionMonitor(CPluginInstanceProxy const& instance, ICriticalCPUListener* listener,
                          CLivenessToken const& listenerToken);
  ~CPCPUConsumptionMonitor() override;
  CPCPUConsumptionMonitor(CPCPUConsumptionMonitor const&) = delete;
  CPCPUConsumptionMonitor& operator=(CPCPUConsumptionMonitor const&) = delete;

  // The monitor thread's loop.
  void run() override;
  // Ends sampling: the thread is woken and joined. Later calls do nothing. Plugin thread.
  void stop();
  // The load from the oldest kept sample until now, without a minimum of samples; plugin
  // thread.
  double getCPUConsumption() const;
  // The plugin-thread end of an alarm.
  static void pluginThreadCriticalCPU(void* data);

  // Processor seconds per wall-clock second; 0.0 for no elapsed time.
  static double load(unsigned int cpuFrom, unsigned int cpuTo, unsigned long long elapsedNs);

 private:
  struct SSample {
    unsigned long long time;
    unsigned int cpuClock;
    SSample* next;
  };
  struct SAlarm {
    ICriticalCPUListener* listener;
    double used;
    CLivenessToken listenerToken;
  };

  // Frees an alarm that never ran (its instance went first).
  static void discardAlarm(void* data);
  // One cycle's sample, pruning and load, under the mutex.
  double takeSample();
  void raiseAlarm(double used);

  CPluginInstanceProxy const mInstance;
  ICriticalCPUListener* const mListener;
  CLivenessToken const mListenerToken;
  int mSampleCount;
  SSample* mOldestSample;
  SSample* mNewestSample;
  mutable CKXMutex mMutex;
  int mThreadId;
  CKXEvent mStopRequested;
  bool mStopped;   // plugin thread only
  bool mCritical;  // monitor thread only
};
