#pragma once

#include <utility>

#include "common/Framework/TParameterWrapper.h"

// Calls a member function of T with the converted values of a parameter chain: by value
// where the parameter is declared by value, as a reference into the chain otherwise.
template <typename T, bool IsConst, typename R, typename... A>
struct TMethodCaller;

template <typename T, typename R, typename... A>
struct TMethodCaller<T, false, R, A...> {
  typedef T Object;
  typedef R (T::*Method)(A...);
  typedef typename TParameterChain<A...>::Type Parameters;

  static R callMethod(T& object, Method method, Parameters const& parameters) {
    return call(object, method, parameters, std::make_index_sequence<sizeof...(A)>());
  }

 private:
  template <size_t... I>
  static R call(T& object, Method method, Parameters const& parameters, std::index_sequence<I...>) {
    return (object.*method)(TParameterAt<I>::get(parameters)...);
  }
};

template <typename T, typename R, typename... A>
struct TMethodCaller<T, true, R, A...> {
  typedef T Object;
  typedef R (T::*Method)(A...) const;
  typedef typename TParameterChain<A...>::Type Parameters;

  static R callMethod(T& object, Method method, Parameters const& parameters) {
    return call(object, method, parameters, std::make_index_sequence<sizeof...(A)>());
  }

 private:
  template <size_t... I>
  static R call(T& object, Method method, Parameters const& parameters, std::index_sequence<I...>) {
    return (object.*method)(TParameterAt<I>::get(parameters)...);
  }
};
