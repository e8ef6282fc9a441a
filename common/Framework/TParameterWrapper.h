#pragma once

#include <type_traits>

#include "common/Framework/CEndOfParameters.h"
#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/TValueConverter.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/npapi/npruntime.h"

KX_DECLARE_TRACE_SCOPES(online_Fennick_common_Framework_TParameterWrapper, constructor);

// Writes "Parameter %u (Args=%p) is invalid|missing".
void reportInvalidParameter(unsigned int index, NPVariant const* args, unsigned int argc);

// One link of a parameter chain: the argument at `index`, converted to A. The rest of the
// chain is built (and converts) first, so every bad argument is reported, from the last.
template <typename A, typename Next>
class TParameterWrapper {
 public:
  TParameterWrapper(CPluginInstanceProxy const& instance, NPVariant const* args, unsigned int argc,
                    bool reportErrors, unsigned int index)
      : value(),
        next(instance, (argc > 1 && args != nullptr) ? args + 1 : nullptr,
             (argc > 1 && args != nullptr) ? argc - 1 : 0, reportErrors, index + 1),
        valid(argc != 0 && args != nullptr &&
              TValueConverter<A>::convertValue(instance, args, value)) {
    if (!valid && reportErrors) {
      reportInvalidParameter(index, args, argc);
    }
  }

  bool isValid() const { return valid && next.isValid(); }

  A value;
  Next next;
  bool valid;
};

// The chain type for the parameters A... of a method as declared (`int const&` -> `int`).
template <typename... A>
struct TParameterChain;

template <>
struct TParameterChain<> {
  typedef CEndOfParameters Type;
};

template <typename First, typename... Rest>
struct TParameterChain<First, Rest...> {
  typedef TParameterWrapper<std::remove_cv_t<std::remove_reference_t<First> >,
                            typename TParameterChain<Rest...>::Type>
      Type;
};

// The converted value of link I.
template <unsigned int I>
struct TParameterAt {
  template <typename Chain>
  static auto const& get(Chain const& chain) {
    return TParameterAt<I - 1>::get(chain.next);
  }
};

template <>
struct TParameterAt<0> {
  template <typename Chain>
  static auto const& get(Chain const& chain) {
    return chain.value;
  }
};
