#pragma once

#include <type_traits>

#include "common/XPB/marshal/CXPBInstanceMethodWrapper.h"
#include "common/XPB/marshal/TXPBMethodCaller.h"
#include "common/XPB/marshal/TXPBParameterWrapper.h"

// The parameter wrapper that captures the arguments of a member taking A...
template <class... A>
using TXPBParameterWrapperFor = TXPBParameterWrapper<std::decay_t<A>...>;

// An outbound call: a member of T, the object to call it on and the captured arguments,
// run once on the receiving thread. R is int (a proxy request: its bus sequence number)
// or void (a posted handler). Owns its parameter wrapper; the target is not owned.
template <class T, class R, class... A>
class TXPBMethodWrapper : public CXPBInstanceMethodWrapper {
  static_assert(std::is_same<R, int>::value || std::is_same<R, void>::value,
                "call wrappers return int or nothing");
  static_assert(sizeof...(A) <= 17, "at most 17 arguments");

 public:
  typedef TXPBParameterWrapperFor<A...> Parameters;
  typedef R (T::*Method)(A...);

  TXPBMethodWrapper(CPluginInstanceProxy const& instance, T& target, Method method,
                    Parameters* parameters)
      : CXPBInstanceMethodWrapper(instance),
        mTarget(&target),
        mMethod(method),
        mParameters(parameters) {}

  ~TXPBMethodWrapper() override {
    delete mParameters;
    mParameters = nullptr;
  }

  // -1 without parameters; otherwise the member's int, or -1 after a void member.
  int invoke() override {
    if (mParameters == nullptr) return -1;
    return TReturnValueHelper<TXPBMethodCaller<T, R, A...>, R>::callMethod(*mTarget, mMethod,
                                                                           *mParameters);
  }

  // Outbound wrappers decode nothing.
  int invoke(CXPBIStream&, NXPBCommonHelpers::COptionalXPBResponseParameters&) override {
    return -1;
  }

 private:
  T* mTarget;
  Method mMethod;
  Parameters* mParameters;
};
