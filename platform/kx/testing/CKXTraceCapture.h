#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kx/KXTrace.h"

// One captured trace or system-log line.
struct SKXTraceLine {
  KXTrace::Level level;
  std::string scopePath;
  std::string method;
  std::string text;
};

// While alive, every trace line and every system-log line (scope path "syslog", method the
// severity name, see KXSyslog.h) is captured here instead of printed. Thread-safe; lines
// keep their order. Nest captures only in stack order.
//
//   CKXTraceCapture capture;
//   runCodeUnderTest();
//   EXPECT_TRUE(capture.contains(KXTrace::LEVEL_ERROR, "online_Fennick_common_XPB_X",
//                                "method", "Vor_FK_XPB text"));
class CKXTraceCapture : public KXTrace::ISink {
 public:
  CKXTraceCapture();
  ~CKXTraceCapture() override;
  CKXTraceCapture(CKXTraceCapture const&) = delete;
  CKXTraceCapture& operator=(CKXTraceCapture const&) = delete;

  std::vector<SKXTraceLine> lines() const;
  // Texts only, in order.
  std::vector<std::string> texts() const;
  // A line with exactly these four values.
  bool contains(KXTrace::Level level, std::string const& scopePath, std::string const& method,
                std::string const& text) const;
  // A line with exactly this text, whatever its level, scope and method.
  bool containsText(std::string const& text) const;
  // Lines with exactly this text.
  size_t count(std::string const& text) const;
  // Until a line whose text starts with `prefix` is captured, for a line that another thread
  // writes in its own time; false after `timeoutMs` of real time.
  bool waitForTextStart(std::string const& prefix, unsigned int timeoutMs) const;
  void clear();

  void write(KXTrace::Level level, char const* scopePath, char const* method,
             char const* text) override;

 private:
  mutable std::mutex mMutex;
  mutable std::condition_variable mWritten;
  std::vector<SKXTraceLine> mLines;
  KXTrace::ISink* mPrevious;
};
