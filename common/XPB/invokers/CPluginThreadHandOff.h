#pragma once

#include "common/XPB/invokers/CLivenessToken.h"

class CXPBRequestContainer;

// One call handed to the browser for the plugin thread: the request container and the
// liveness token of the object the call reaches. The host calls run() once with it.
class CPluginThreadHandOff {
 public:
  CPluginThreadHandOff(CXPBRequestContainer* container, CLivenessToken const& target)
      : container(container), target(target) {}
  CPluginThreadHandOff(CPluginThreadHandOff const&) = delete;
  CPluginThreadHandOff& operator=(CPluginThreadHandOff const&) = delete;

  // Plugin thread. Tells the container's keeper its client sequence number, runs the method
  // wrapper, holding the token's plugin object meanwhile, and frees wrapper, container and
  // hand-off. When the target is gone, only frees.
  static void run(void* handOff);
  // Frees a hand-off that will never run: wrapper, container and hand-off.
  static void discard(void* handOff);

 private:
  CXPBRequestContainer* container;
  CLivenessToken target;
};
