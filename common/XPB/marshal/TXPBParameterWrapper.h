/*
 * Builds a holder with 17 numbered places out of one small base class per place, which a macro
 * generates. The wrapper's constructor takes one argument per place, with the type TArg selects,
 * and hands it to the base of the same number, which copies it. Void places are filled by default
 * arguments, so a caller passes just the real values. Readers then fetch a place by its number
 * through TValueAt, without naming the types the wrapper was made with.
 */
#pragma once

// The captured arguments of one outbound call: one heap object that owns a copy of every
// argument, value1 to valueN in parameter order. Unused places are void. Values are read,
// never written, after construction, and released last first.

namespace NXPBParameterSlots {

// Takes the place of an argument where the type is void, since a parameter cannot have type void.
struct SNoValue {};

// Constructor argument of one place: a const reference to its value, nothing for void.
template <class V>
struct TArg {
  // A reference avoids a second copy on the way in; the one copy is made when the place's base
  // initializes its member.
  typedef V const& type;
};
template <>
struct TArg<void> {
  typedef SNoValue type;
};

// Reads value K of a parameter wrapper.
template <int K>
struct TValueAt;

// Generates everything for place K. A macro is needed because a template cannot form the member
// name valueK from a number, and distinct names keep the 17 inherited members from being
// ambiguous. The void version has no member, so reading an unused place does not compile. get()
// returns a reference into the wrapper, for example to wrapper.value3 for K = 3, and is valid only
// as long as the wrapper lives.
#define FENNICK_XPB_PARAMETER_SLOT(K)               \
  template <class V>                                \
  struct TValue##K {                                \
    explicit TValue##K(V const& v) : value##K(v) {} \
    V value##K;                                     \
  };                                                \
  template <>                                       \
  struct TValue##K<void> {                          \
    explicit TValue##K(SNoValue) {}                 \
  };                                                \
  template <>                                       \
  struct TValueAt<K> {                              \
    template <class W>                              \
    static auto const& get(W const& wrapper) {      \
      return wrapper.value##K;                      \
    }                                               \
  };

// To add a place, extend this list together with the wrapper's template parameters, bases,
// constructor arguments and initializers, and raise the limit of 17 asserted in TXPBMethodWrapper.
FENNICK_XPB_PARAMETER_SLOT(1)
FENNICK_XPB_PARAMETER_SLOT(2)
FENNICK_XPB_PARAMETER_SLOT(3)
FENNICK_XPB_PARAMETER_SLOT(4)
FENNICK_XPB_PARAMETER_SLOT(5)
FENNICK_XPB_PARAMETER_SLOT(6)
FENNICK_XPB_PARAMETER_SLOT(7)
FENNICK_XPB_PARAMETER_SLOT(8)
FENNICK_XPB_PARAMETER_SLOT(9)
FENNICK_XPB_PARAMETER_SLOT(10)
FENNICK_XPB_PARAMETER_SLOT(11)
FENNICK_XPB_PARAMETER_SLOT(12)
FENNICK_XPB_PARAMETER_SLOT(13)
FENNICK_XPB_PARAMETER_SLOT(14)
FENNICK_XPB_PARAMETER_SLOT(15)
FENNICK_XPB_PARAMETER_SLOT(16)
FENNICK_XPB_PARAMETER_SLOT(17)

#undef FENNICK_XPB_PARAMETER_SLOT

}  // namespace NXPBParameterSlots

// Declares constructor argument aK with a default. For a wrapper of <int, CKXString>, a1 and a2
// are const references and a3 to a17 default to SNoValue(). Leaving out a real argument does not
// compile, because a reference type has no value-initialized default.
#define FENNICK_XPB_ARG(K)                             \
  typename NXPBParameterSlots::TArg<V##K>::type a##K = \
      typename NXPBParameterSlots::TArg<V##K>::type()

// Bases are declared in place order, so they are destroyed value17 first, value1 last.
template <class V1 = void, class V2 = void, class V3 = void, class V4 = void, class V5 = void,
          class V6 = void, class V7 = void, class V8 = void, class V9 = void, class V10 = void,
          class V11 = void, class V12 = void, class V13 = void, class V14 = void, class V15 = void,
          class V16 = void, class V17 = void>
class TXPBParameterWrapper : public NXPBParameterSlots::TValue1<V1>,
                             public NXPBParameterSlots::TValue2<V2>,
                             public NXPBParameterSlots::TValue3<V3>,
                             public NXPBParameterSlots::TValue4<V4>,
                             public NXPBParameterSlots::TValue5<V5>,
                             public NXPBParameterSlots::TValue6<V6>,
                             public NXPBParameterSlots::TValue7<V7>,
                             public NXPBParameterSlots::TValue8<V8>,
                             public NXPBParameterSlots::TValue9<V9>,
                             public NXPBParameterSlots::TValue10<V10>,
                             public NXPBParameterSlots::TValue11<V11>,
                             public NXPBParameterSlots::TValue12<V12>,
                             public NXPBParameterSlots::TValue13<V13>,
                             public NXPBParameterSlots::TValue14<V14>,
                             public NXPBParameterSlots::TValue15<V15>,
                             public NXPBParameterSlots::TValue16<V16>,
                             public NXPBParameterSlots::TValue17<V17> {
 public:
  // One argument per non-void place, in order; copies each.
  explicit TXPBParameterWrapper(FENNICK_XPB_ARG(1), FENNICK_XPB_ARG(2), FENNICK_XPB_ARG(3),
                                FENNICK_XPB_ARG(4), FENNICK_XPB_ARG(5), FENNICK_XPB_ARG(6),
                                FENNICK_XPB_ARG(7), FENNICK_XPB_ARG(8), FENNICK_XPB_ARG(9),
                                FENNICK_XPB_ARG(10), FENNICK_XPB_ARG(11), FENNICK_XPB_ARG(12),
                                FENNICK_XPB_ARG(13), FENNICK_XPB_ARG(14), FENNICK_XPB_ARG(15),
                                FENNICK_XPB_ARG(16), FENNICK_XPB_ARG(17))
      : NXPBParameterSlots::TValue1<V1>(a1),
        NXPBParameterSlots::TValue2<V2>(a2),
        NXPBParameterSlots::TValue3<V3>(a3),
        NXPBParameterSlots::TValue4<V4>(a4),
        NXPBParameterSlots::TValue5<V5>(a5),
        NXPBParameterSlots::TValue6<V6>(a6),
        NXPBParameterSlots::TValue7<V7>(a7),
        NXPBParameterSlots::TValue8<V8>(a8),
        NXPBParameterSlots::TValue9<V9>(a9),
        NXPBParameterSlots::TValue10<V10>(a10),
        NXPBParameterSlots::TValue11<V11>(a11),
        NXPBParameterSlots::TValue12<V12>(a12),
        NXPBParameterSlots::TValue13<V13>(a13),
        NXPBParameterSlots::TValue14<V14>(a14),
        NXPBParameterSlots::TValue15<V15>(a15),
        NXPBParameterSlots::TValue16<V16>(a16),
        NXPBParameterSlots::TValue17<V17>(a17) {}

  // Virtual only from this class down: the TValueK bases have no virtual destructor, so a wrapper
  // must not be deleted through a pointer to one of them.
  virtual ~TXPBParameterWrapper() {}

  // Deleting the copy operations also leaves the class without moves, so a wrapper is handed on by
  // pointer and its captured values stay at one address until its owner deletes it.
  TXPBParameterWrapper(TXPBParameterWrapper const&) = delete;
  TXPBParameterWrapper& operator=(TXPBParameterWrapper const&) = delete;
};

#undef FENNICK_XPB_ARG
