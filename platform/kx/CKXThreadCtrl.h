#pragma once

// Threads of the library. A thread is known by its system thread id (the value
// KXOperatingSystem::getCurrentTID() gives inside it).
class CKXThreadCtrl {
 public:
  class IRunnable {
   public:
    virtual ~IRunnable() = default;
    virtual void run() = 0;
  };

  // Inherit the creator's priority / use the system's stack size.
  static constexpr int DEFAULTPRIORITY = -1;
  static constexpr int DEFAULTSTACKSIZE = 0;

  // Starts a thread that calls runnable.run() and returns its id once it runs; 0 when no
  // thread was started. A detached thread cleans up by itself; any other must be joined.
  // A priority other than DEFAULTPRIORITY is applied where the system permits it and is
  // ignored otherwise; stackSize DEFAULTSTACKSIZE keeps the system's default.
  static int startThread(IRunnable& runnable, bool detached, int priority, int stackSize);

  // Waits for a joinable thread started here to end. timeoutMs 0 waits without limit.
  // 0 on success, else an errno value (ESRCH: unknown or already joined, EINVAL: detached,
  // ETIMEDOUT: still running). Two threads must not join the same thread at once.
  static int join(int threadId, int timeoutMs);

  // Gives up a joinable thread started here: it cleans up by itself when it ends, or at
  // once when it has ended already. 0 on success, else ESRCH (unknown or already joined) or
  // EINVAL (detached already). Must not race a join of the same thread.
  static int detach(int threadId);

  // Names a thread started here, or the calling thread; the name is cut to 15 bytes.
  static bool setThreadName(int threadId, char const* name);

  // Test hook: the next `count` startThread calls fail and return 0 (-1: all of them,
  // until the hook is set to 0 again).
  static void setStartFailuresForTesting(int count);
};
