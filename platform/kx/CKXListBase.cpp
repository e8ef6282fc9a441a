/*
 * Does the pointer work of a circular doubly linked list whose sentinel stands for the end. Since
 * the sentinel always has neighbours, linking and unlinking need no special case for the first or
 * last node.
 */
#include "platform/kx/CKXListBase.h"

#include "platform/kx/KXListAssertions.h"

// The node must be in no list, because its old links are overwritten. Hooking before the sentinel
// appends it.
void CKXListNodeBase::hook(CKXListNodeBase* before) {
  mNext = before;
  mPrevious = before->mPrevious;
  mPrevious->mNext = this;
  before->mPrevious = this;
}

void CKXListNodeBase::unhook() {
  if (!isLinked()) {
    return;
  }
  mPrevious->mNext = mNext;
  mNext->mPrevious = mPrevious;
  // Null links mark the node as free, which makes a second unhook harmless.
  mPrevious = nullptr;
  mNext = nullptr;
}

CKXListBase::CKXListBase() {
  resetLinks();
}

CKXListBase::~CKXListBase() {
  // The sentinel is no node of its own list: clear its links so that its destructor does
  // not unhook it.
  mSentinel.mPrevious = nullptr;
  mSentinel.mNext = nullptr;
}

void CKXListBase::checkNode(const CKXListNodeBase* node, unsigned int line) const {
  KXListAssertions::Fault fault = KXListAssertions::Fault::None;
  if (node == nullptr) {
    fault = KXListAssertions::Fault::NullNode;
  } else if (node == &mSentinel) {
    fault = KXListAssertions::Fault::EndNode;
  } else if (!node->isLinked()) {
    fault = KXListAssertions::Fault::UnlinkedNode;
  }
  // Called for a good node too, with Fault::None.
  KXListAssertions::report(node, line, fault);
}

void CKXListBase::resetLinks() {
  mSentinel.mPrevious = &mSentinel;
  mSentinel.mNext = &mSentinel;
}

void CKXListBase::takeNodes(CKXListBase& other) {
  if (other.mSentinel.mNext == &other.mSentinel) {
    resetLinks();
    return;
  }
  mSentinel.mNext = other.mSentinel.mNext;
  mSentinel.mPrevious = other.mSentinel.mPrevious;
  // The outer nodes still point at the other list's sentinel and must be turned to this one.
  mSentinel.mNext->mPrevious = &mSentinel;
  mSentinel.mPrevious->mNext = &mSentinel;
  other.resetLinks();
}
