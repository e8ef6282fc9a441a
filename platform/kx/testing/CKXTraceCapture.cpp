/*
 * Keeps traced lines in memory so that a test can query them. Construction makes the object the
 * trace sink; write then appends a copy of each line, possibly from several threads, and the query
 * methods read the list under the same mutex. Each write also signals mWritten, on which
 * waitForTextStart sleeps.
 */
#include "platform/kx/testing/CKXTraceCapture.h"

#include <chrono>

// mPrevious is declared last, so the mutex and the list already exist if another thread's line
// arrives as soon as setSink installs this object.
CKXTraceCapture::CKXTraceCapture() : mPrevious(KXTrace::setSink(this)) {}

CKXTraceCapture::~CKXTraceCapture() {
  // setSink waits for writes under way here, so none still uses the members when they are
  // destroyed.
  KXTrace::setSink(mPrevious);
}

void CKXTraceCapture::write(KXTrace::Level level, char const* scopePath, char const* method,
                            char const* text) {
  SKXTraceLine line{level, scopePath, method, text};
  std::lock_guard<std::mutex> lock(mMutex);
  mLines.push_back(std::move(line));
  mWritten.notify_all();
}

std::vector<SKXTraceLine> CKXTraceCapture::lines() const {
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<SKXTraceLine> copy = mLines;
  return copy;
}

std::vector<std::string> CKXTraceCapture::texts() const {
  std::vector<std::string> result;
  std::lock_guard<std::mutex> lock(mMutex);
  result.reserve(mLines.size());
  for (SKXTraceLine const& line : mLines) {
    result.push_back(line.text);
  }
  return result;
}

bool CKXTraceCapture::contains(KXTrace::Level level, std::string const& scopePath,
                               std::string const& method, std::string const& text) const {
  bool found = false;
  std::lock_guard<std::mutex> lock(mMutex);
  for (SKXTraceLine const& line : mLines) {
    if (line.level == level && line.scopePath == scopePath && line.method == method &&
        line.text == text) {
      found = true;
      break;
    }
  }
  return found;
}

bool CKXTraceCapture::containsText(std::string const& text) const {
  return count(text) != 0;
}

size_t CKXTraceCapture::count(std::string const& text) const {
  size_t n = 0;
  std::lock_guard<std::mutex> lock(mMutex);
  for (SKXTraceLine const& line : mLines) {
    if (line.text == text) {
      ++n;
    }
  }
  return n;
}

bool CKXTraceCapture::waitForTextStart(std::string const& prefix, unsigned int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mMutex);
  // The predicate runs before the first sleep, so a line already captured returns at once; an
  // empty prefix matches any line.
  return mWritten.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (SKXTraceLine const& line : mLines) {
      if (line.text.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  });
}

void CKXTraceCapture::clear() {
  std::lock_guard<std::mutex> lock(mMutex);
  mLines.clear();
}
