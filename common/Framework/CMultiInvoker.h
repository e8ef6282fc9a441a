#pragma once

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "containers/TKXVector.h"

// JavaScript functions called together, in the order added, for one notification. Each
// call is traced; a failing callback does not stop the others, but a callback that destroys
// the instance does: no page function is called for a gone instance. The invoker calls its
// own copies, so callbacks may change the registrations they came from.
class CMultiInvoker {
 public:
  CMultiInvoker() = default;
  virtual ~CMultiInvoker() = default;

  void addCallback(CObjectWrapper const& callback) { mCallbacks.push_back(callback); }

  void operator()() const {
    for (size_t i = 0; i < mCallbacks.size() && instanceLives(mCallbacks[i]); ++i) {
      mCallbacks[i]().discardResult();
    }
  }
  template <typename T>
  void operator()(T const& argument) const {
    for (size_t i = 0; i < mCallbacks.size() && instanceLives(mCallbacks[i]); ++i) {
      mCallbacks[i](argument).discardResult();
    }
  }

 private:
  static bool instanceLives(CObjectWrapper const& callback) {
    CPluginInstanceProxy const* instance = callback.getPluginInstance();
    return instance == nullptr || instance->isValid();
  }

  TKXVector<CObjectWrapper> mCallbacks;
};
