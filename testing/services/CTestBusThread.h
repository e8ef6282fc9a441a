#pragma once

#include <thread>

class CXPBConnection;

// Runs a connection's start() on a thread of its own; stops it and joins the thread when it
// goes out of scope (or at stop()).
class CTestBusThread {
 public:
  explicit CTestBusThread(CXPBConnection& connection);
  ~CTestBusThread();
  CTestBusThread(CTestBusThread const&) = delete;
  CTestBusThread& operator=(CTestBusThread const&) = delete;

  // Stops the connection and waits for start() to return; returns its result.
  int stop();
  std::thread::id getThreadId() const { return mThreadId; }

 private:
  CXPBConnection& mConnection;
  std::thread mThread;
  std::thread::id mThreadId;
  int mResult = 0;
};
