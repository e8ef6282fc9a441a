#pragma once

#include <type_traits>

#include "common/XPB/marshal/CXPBEndOfParameters.h"
#include "common/XPB/wire/TXPBValueReader.h"
#include "platform/xpb/CXPBIStream.h"

// One link of a response parameter chain: a value of type V read from the payload, then the
// rest of the chain. Values start at their type's default (0, false, empty). Reading never
// stops early: after a failed read the stream's error makes every later read do nothing,
// and the chain's end decides validity once. The reader is chosen by V alone.
template <class V, class Next>
class TXPBResponseParameterWrapper {
 public:
  typedef V Value;

  TXPBResponseParameterWrapper() : value(), next(), valid(true) {}
  TXPBResponseParameterWrapper(TXPBResponseParameterWrapper const&) = delete;
  TXPBResponseParameterWrapper& operator=(TXPBResponseParameterWrapper const&) = delete;

  void readStream(CXPBIStream const& stream) {
    TXPBValueReader<V>::read(stream, value);
    next.readStream(stream);
  }
  bool isValid() const { return valid && next.isValid(); }

  V const& getValue() const { return value; }
  Next const& getNext() const { return next; }

 private:
  // Destroyed next first, then value.
  V value;
  Next next;
  bool valid;
};

// The chain that decodes values of the types A... (const and references dropped), in order.
template <class... A>
struct TXPBResponseChain;

template <>
struct TXPBResponseChain<> {
  typedef CXPBEndOfParameters type;
};

template <class A, class... Rest>
struct TXPBResponseChain<A, Rest...> {
  typedef TXPBResponseParameterWrapper<std::decay_t<A>, typename TXPBResponseChain<Rest...>::type>
      type;
};

// Value I (0 first) of a chain.
template <int I>
struct TXPBChainValue {
  template <class Chain>
  static auto const& get(Chain const& chain) {
    return TXPBChainValue<I - 1>::get(chain.getNext());
  }
};

template <>
struct TXPBChainValue<0> {
  template <class Chain>
  static auto const& get(Chain const& chain) {
    return chain.getValue();
  }
};
