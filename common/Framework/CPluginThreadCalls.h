#pragma once

#include <stddef.h>

class CPluginInstance;

// The calls that instances have handed to the browser for the plugin thread and that have
// not run yet. The browser gets a number, not the call's data, so the instance can free
// what is outstanding when it goes, whether the browser drops such calls (as browsers do
// for a destroyed instance) or still runs them (they then find nothing). Any thread.
class CPluginThreadCalls {
 public:
  typedef void (*Function)(void*);

  // Enters `function(data)` for `owner`; `discard(data)` frees data without running. The
  // number to hand to the browser with run().
  static void* add(CPluginInstance const* owner, Function function, void* data, Function discard);
  // Takes a call out again, without running or freeing it (the browser did not take it).
  static void remove(void* number);
  // The function handed to the browser: runs the call once, if it is still outstanding.
  static void run(void* number);
  // Frees every outstanding call of `owner` without running it.
  static void discardAll(CPluginInstance const* owner);
  // How many calls are outstanding, of all instances.
  static size_t outstandingCount();
};
