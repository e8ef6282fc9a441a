#include "platform/kx/testing/CKXTraceCapture.h"

CKXTraceCapture::CKXTraceCapture() : mPrevious(KXTrace::setSink(this)) {}

CKXTraceCapture::~CKXTraceCapture() {
  KXTrace::setSink(mPrevious);
  pthread_mutex_destroy(&mMutex);
}

void CKXTraceCapture::write(KXTrace::Level level, char const* scopePath, char const* method,
                            char const* text) {
  SKXTraceLine line{level, scopePath, method, text};
  pthread_mutex_lock(&mMutex);
  mLines.push_back(std::move(line));
  pthread_mutex_unlock(&mMutex);
}

std::vector<SKXTraceLine> CKXTraceCapture::lines() const {
  pthread_mutex_lock(&mMutex);
  std::vector<SKXTraceLine> copy = mLines;
  pthread_mutex_unlock(&mMutex);
  return copy;
}

std::vector<std::string> CKXTraceCapture::texts() const {
  std::vector<std::string> result;
  pthread_mutex_lock(&mMutex);
  result.reserve(mLines.size());
  for (SKXTraceLine const& line : mLines) {
    result.push_back(line.text);
  }
  pthread_mutex_unlock(&mMutex);
  return result;
}

bool CKXTraceCapture::contains(KXTrace::Level level, std::string const& scopePath,
                               std::string const& method, std::string const& text) const {
  bool found = false;
  pthread_mutex_lock(&mMutex);
  for (SKXTraceLine const& line : mLines) {
    if (line.level == level && line.scopePath == scopePath && line.method == method &&
        line.text == text) {
      found = true;
      break;
    }
  }
  pthread_mutex_unlock(&mMutex);
  return found;
}

bool CKXTraceCapture::containsText(std::string const& text) const {
  return count(text) != 0;
}

size_t CKXTraceCapture::count(std::string const& text) const {
  size_t n = 0;
  pthread_mutex_lock(&mMutex);
  for (SKXTraceLine const& line : mLines) {
    if (line.text == text) {
      ++n;
    }
  }
  pthread_mutex_unlock(&mMutex);
  return n;
}

void CKXTraceCapture::clear() {
  pthread_mutex_lock(&mMutex);
  mLines.clear();
  pthread_mutex_unlock(&mMutex);
}
