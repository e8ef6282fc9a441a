#pragma once

#include <atomic>

class CPlugin;
struct NPObject;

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
  // The plugin object that a call made for the token's object may free through the page,
  // held while such a call runs (CPluginThreadHandOff). Set once, before the first hand-off.
  void setHeldObject(CPlugin const* plugin, NPObject* object) {
    mState->heldPlugin = plugin;
    mState->heldObject = object;
  }
  CPlugin const* getHeldPlugin() const { return mState->heldPlugin; }
  NPObject* getHeldObject() const { return mState->heldObject; }
  // Marks the object gone, for this token and every copy.
  void clear() { mState->alive.store(false, std::memory_order_release); }

 private:
  struct SState {
    std::atomic<int> references{1};
    std::atomic<bool> alive{true};
    CPlugin const* heldPlugin = nullptr;
    NPObject* heldObject = nullptr;
  };
  static void release(SState* state);

  SState* mState;
};
