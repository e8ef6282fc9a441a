/*
 * Keeps a process-wide table of calls waiting to run, each under a number that stands in for the
 * real data pointer. Entering and erasing happen under one mutex, so whichever of run(), remove()
 * and discardAll() comes first gets the call and the others find nothing. Functions supplied by
 * callers run after the mutex is released, so they may use the table again.
 */
#include "common/Framework/CPluginThreadCalls.h"

#include <stdint.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

struct SCall {
  CPluginInstance const* owner;
  CPluginThreadCalls::Function function;
  void* data;
  CPluginThreadCalls::Function discard;
};

struct SCalls {
  std::mutex mutex;
  std::map<uintptr_t, SCall> outstanding;
  // Raised before use, so the first number is 1, and none comes back until the counter wraps.
  uintptr_t lastNumber = 0;
};

// Lives for the whole process: a browser may run a call at any time.
SCalls& calls() {
  static SCalls* const state = new SCalls;
  return *state;
}

// Takes the call out; false when it is not outstanding.
bool take(void* number, SCall& call) {
  SCalls& state = calls();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto const found = state.outstanding.find(reinterpret_cast<uintptr_t>(number));
  if (found == state.outstanding.end()) return false;
  // Copied before the erase, which destroys the entry.
  call = found->second;
  state.outstanding.erase(found);
  return true;
}

}  // namespace

void* CPluginThreadCalls::add(CPluginInstance const* owner, Function function, void* data,
                              Function discard) {
  SCalls& state = calls();
  std::lock_guard<std::mutex> lock(state.mutex);
  uintptr_t number = ++state.lastNumber;
  if (number == 0) number = ++state.lastNumber;  // 0 is no number
  state.outstanding[number] = SCall{owner, function, data, discard};
  return reinterpret_cast<void*>(number);
}

void CPluginThreadCalls::remove(void* number) {
  SCall call;
  take(number, call);
}

void CPluginThreadCalls::run(void* number) {
  SCall call;
  if (take(number, call)) call.function(call.data);
}

void CPluginThreadCalls::discardAll(CPluginInstance const* owner) {
  // Collected first and discarded after unlocking: a discard function that called add() would
  // otherwise wait for a mutex its own thread holds.
  std::vector<SCall> owned;
  {
    SCalls& state = calls();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (auto it = state.outstanding.begin(); it != state.outstanding.end();) {
      if (it->second.owner == owner) {
        owned.push_back(it->second);
        it = state.outstanding.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (SCall const& call : owned) {
    if (call.discard != nullptr) call.discard(call.data);
  }
}

size_t CPluginThreadCalls::outstandingCount() {
  SCalls& state = calls();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.outstanding.size();
}
