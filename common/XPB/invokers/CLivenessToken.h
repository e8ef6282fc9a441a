#pragma once

#include <atomic>

// A small reference-counted flag shared by one object and every hand-off made for it. The
// object clears it first thing in its destructor; a hand-off checks it, on the thread that
// destroys the object, before it touches the object. Copies share the flag; any thread may
// copy or destroy a token.
class CLivenessToken {
 public:
  // A new flag, alive.
  CLivenessToken();
  CLivenessToken(CLivenessToken const& other);
  CLivenessToken& operator=(CLivenessToken const& other);
  ~CLivenessToken();

  bool isAlive() const { return mState->alive.load(std::memory_order_acquire); }
  // Marks the object gone, for this token and every copy.
  void clear() { mState->alive.store(false, std::memory_order_release); }

 private:
  struct SState {
    std::atomic<int> references{1};
    std::atomic<bool> alive{true};
  };
  static void release(SState* state);

  SState* mState;
};
