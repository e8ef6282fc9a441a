#pragma once

#include "common/Framework/CObjectWrapper.h"
#include "containers/TKXVector.h"

// JavaScript functions called together, in the order added, for one notification. Each
// call is traced; a failing callback does not stop the others. The invoker calls its own
// copies, so callbacks may change the registrations they came from.
class CMultiInvoker {
 public:
  CMultiInvoker() = default;
  virtual ~CMultiInvoker() = default;

  void addCallback(CObjectWrapper const& callback) { mCallbacks.push_back(callback); }

  void operator()() const {
    for (size_t i = 0; i < mCallbacks.size(); ++i) {
      mCallbacks[i]().discardResult();
    }
  }
  template <typename T>
  void operator()(T const& argument) const {
    for (size_t i = 0; i < mCallbacks.size(); ++i) {
      mCallbacks[i](argument).discardResult();
    }
  }

 private:
  TKXVector<CObjectWrapper> mCallbacks;
};
