/*
 * Counts the tokens that share one state: a copy adds a reference, destruction or reassignment
 * gives one back, and whoever gives back the last one deletes the state.
 */
#include "common/XPB/invokers/CLivenessToken.h"

CLivenessToken::CLivenessToken() : mState(new SState) {}

CLivenessToken::CLivenessToken(CLivenessToken const& other) : mState(other.mState) {
  mState->references.fetch_add(1, std::memory_order_relaxed);
}

CLivenessToken& CLivenessToken::operator=(CLivenessToken const& other) {
  // Tokens that already share a state, including a token assigned to itself, need no change of
  // count.
  if (mState != other.mState) {
    other.mState->references.fetch_add(1, std::memory_order_relaxed);
    release(mState);
    mState = other.mState;
  }
  return *this;
}

CLivenessToken::~CLivenessToken() {
  release(mState);
}

void CLivenessToken::release(SState* state) {
  // fetch_sub returns the old count, so 1 means this was the last reference. The acquire and
  // release order makes the other owners' earlier writes visible before the state is deleted.
  if (state->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete state;
}
