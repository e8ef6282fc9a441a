#pragma once

#include <atomic>
#include <mutex>
#include <vector>

namespace KXPrivate {

// Records the reports of one assertion hook while alive, so tests can see every call with
// its arguments. Captures nest in stack order; the innermost one records. Thread-safe.
template <typename TReport>
class TKXHookCapture {
 public:
  TKXHookCapture() {
    std::lock_guard<std::mutex> lock(sMutex);
    mPrevious = sCurrent.load(std::memory_order_relaxed);
    sCurrent.store(this, std::memory_order_release);
  }
  ~TKXHookCapture() {
    std::lock_guard<std::mutex> lock(sMutex);
    sCurrent.store(mPrevious, std::memory_order_release);
  }
  TKXHookCapture(const TKXHookCapture&) = delete;
  TKXHookCapture& operator=(const TKXHookCapture&) = delete;

  std::vector<TReport> reports() const {
    std::lock_guard<std::mutex> lock(sMutex);
    return mReports;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(sMutex);
    mReports.clear();
  }

  // Called by the hook; costs one atomic load while no capture is installed.
  static void record(const TReport& report) {
    if (sCurrent.load(std::memory_order_acquire) == nullptr) {
      return;
    }
    std::lock_guard<std::mutex> lock(sMutex);
    TKXHookCapture* current = sCurrent.load(std::memory_order_relaxed);
    if (current != nullptr) {
      current->mReports.push_back(report);
    }
  }

 private:
  static inline std::atomic<TKXHookCapture*> sCurrent{nullptr};
  static inline std::mutex sMutex;
  std::vector<TReport> mReports;
  TKXHookCapture* mPrevious = nullptr;
};

}  // namespace KXPrivate

// A failed internal assertion: reports `line` of source `file` as a trace error and returns.
void doCheapAssert(unsigned int line, const char* file);

struct SKXCheapAssertReport {
  unsigned int line;
  const char* file;
};
using CKXCheapAssertCapture = KXPrivate::TKXHookCapture<SKXCheapAssertReport>;
