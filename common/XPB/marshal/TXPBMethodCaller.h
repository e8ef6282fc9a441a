#pragma once

#include <utility>

#include "common/XPB/marshal/TXPBParameterWrapper.h"

// Calls a member on its target with the values of a parameter wrapper: a const& parameter
// binds to the wrapper's own copy, a by-value parameter gets a copy of it. Virtual members
// run the override of the target's dynamic type.
template <class T, class R, class... A>
struct TXPBMethodCaller {
  template <class W>
  static R callMethod(T& target, R (T::*method)(A...), W const& parameters) {
    return call(target, method, parameters, std::make_index_sequence<sizeof...(A)>());
  }

 private:
  template <class W, std::size_t... I>
  static R call(T& target, R (T::*method)(A...), W const& parameters, std::index_sequence<I...>) {
    (void)parameters;  // unused when the member takes no arguments
    return (target.*method)(NXPBParameterSlots::TValueAt<int(I) + 1>::get(parameters)...);
  }
};

// Turns the member's result into the int of a call wrapper: the member's int unchanged,
// -1 after a void member.
template <class TCaller, class R>
struct TReturnValueHelper;

template <class T, class... A>
struct TReturnValueHelper<TXPBMethodCaller<T, int, A...>, int> {
  template <class W>
  static int callMethod(T& target, int (T::*method)(A...), W const& parameters) {
    return TXPBMethodCaller<T, int, A...>::callMethod(target, method, parameters);
  }
};

template <class T, class... A>
struct TReturnValueHelper<TXPBMethodCaller<T, void, A...>, void> {
  template <class W>
  static int callMethod(T& target, void (T::*method)(A...), W const& parameters) {
    TXPBMethodCaller<T, void, A...>::callMethod(target, method, parameters);
    return -1;
  }
};
