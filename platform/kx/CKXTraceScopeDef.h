#pragma once

// Static definition of a trace scope: scope path, method name and detail level. Built by
// constant initialisation, so a definition is usable from any static initialiser. Both
// strings must outlive it (string literals).
class CKXTraceScopeDef {
 public:
  static constexpr unsigned char DEFAULTLEVEL = 128;

  constexpr CKXTraceScopeDef(char const* scopePath, char const* method, unsigned char level)
      : mScopePath(scopePath != nullptr ? scopePath : ""),
        mMethod(method != nullptr ? method : ""),
        mLevel(level) {}
  constexpr CKXTraceScopeDef(char const* scopePath, char const* method)
      : CKXTraceScopeDef(scopePath, method, DEFAULTLEVEL) {}
  CKXTraceScopeDef(CKXTraceScopeDef const&) = delete;
  CKXTraceScopeDef& operator=(CKXTraceScopeDef const&) = delete;

  char const* getScopePath() const { return mScopePath; }
  char const* getMethod() const { return mMethod; }
  unsigned char getLevel() const { return mLevel; }

 private:
  char const* mScopePath;
  char const* mMethod;
  unsigned char mLevel;
};

// The one way to name a trace scope. A scope is the global
// `gsTraceServerScopeDef_<scopePath>_<method>` with the scope path "<scopePath>" and the
// method "<method>"; both are bare identifiers, and a path may also be given as a macro that
// expands to one. Code outside platform/kx never spells the global's name.
//
// A source file that opens scopes names its scope path once, after its includes, and opens
// them by method name:
//   #define KX_TRACE_PATH online_Fennick_BEV_CPBEVScriptablePlugin
//   KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, GetSpeed);   // where they are defined
//   CKXTraceScope trace(KX_SCOPE(GetSpeed));
// A header never defines KX_TRACE_PATH: it declares the scopes its inline code opens with
// KX_DECLARE_TRACE_SCOPES and names them with KX_TRACE_SCOPE(path, method), as does a source
// file for the few scopes it opens on a second path. The scopes that several files of one
// plugin share are declared once, in the plugin's <Folder>TraceScopes.h.
//   KX_DEFINE_TRACE_SCOPES(path, m1, m2, ...)        defines up to 64, at level 255, in order
//   KX_DEFINE_TRACE_SCOPE_LEVEL(path, method, level) defines one at `level`
//   KX_DECLARE_TRACE_SCOPES(path, m1, m2, ...)       declares up to 64 defined elsewhere
//   KX_TRACE_SCOPE(path, method)                     names one
//   KX_SCOPE(method)                                 names one on the file's KX_TRACE_PATH
// Definitions in one file are initialised in their order, before any later static in it.
// Each layer expands its arguments before the innermost one pastes them, so that
// KX_TRACE_PATH names the file's path and not a scope path "KX_TRACE_PATH".
// scripts/check-layering.py fails on any other spelling, and the test trace_scopes compares
// the scopes the built objects define with module/tests/trace-scopes.txt.
#define KX_TRACE_SCOPE(scopePath, method) KX_TRACE_SCOPE_NAME_(scopePath, method)
#define KX_SCOPE(method) KX_TRACE_SCOPE(KX_TRACE_PATH, method)
#define KX_DEFINE_TRACE_SCOPE_LEVEL(scopePath, method, level) \
  KX_TRACE_SCOPE_DEFINE_(scopePath, method, level)
#define KX_DEFINE_TRACE_SCOPES(scopePath, ...) \
  KX_TRACE_SCOPE_EACH_(KX_TRACE_SCOPE_DEFINE_DEFAULT_, scopePath, __VA_ARGS__)
#define KX_DECLARE_TRACE_SCOPES(scopePath, ...) \
  KX_TRACE_SCOPE_EACH_(KX_TRACE_SCOPE_DECLARE_, scopePath, __VA_ARGS__)

#define KX_TRACE_SCOPE_NAME_(scopePath, method) gsTraceServerScopeDef_##scopePath##_##method
#define KX_TRACE_SCOPE_DECLARE_(scopePath, method) \
  extern CKXTraceScopeDef const KX_TRACE_SCOPE_NAME_(scopePath, method)
#define KX_TRACE_SCOPE_DEFINE_(scopePath, method, level) \
  KX_TRACE_SCOPE_DECLARE_(scopePath, method);            \
  CKXTraceScopeDef const KX_TRACE_SCOPE_NAME_(scopePath, method)(#scopePath, #method, level)
#define KX_TRACE_SCOPE_DEFINE_DEFAULT_(scopePath, method) \
  KX_TRACE_SCOPE_DEFINE_(scopePath, method, 255)
#define KX_TRACE_SCOPE_EXPAND_(x) x
#define KX_TRACE_SCOPE_CONCAT_(a, b) a##b
#define KX_TRACE_SCOPE_JOIN_(a, b) KX_TRACE_SCOPE_CONCAT_(a, b)
// KX_TRACE_SCOPE_EACH_(one, path, m1, ..., mN): one(path, m1); ...; one(path, mN)
#define KX_TRACE_SCOPE_EACH_(one, scopePath, ...) \
  KX_TRACE_SCOPE_EXPAND_(KX_TRACE_SCOPE_JOIN_(    \
      KX_TRACE_SCOPE_EACH_, KX_TRACE_SCOPE_COUNT_(__VA_ARGS__))(one, scopePath, __VA_ARGS__))
// clang-format off
#define KX_TRACE_SCOPE_COUNT_(...) KX_TRACE_SCOPE_EXPAND_(KX_TRACE_SCOPE_PICK_(__VA_ARGS__, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1))
#define KX_TRACE_SCOPE_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60, _61, _62, _63, _64, N, ...) N
#define KX_TRACE_SCOPE_EACH_1(one, p, m) one(p, m)
#define KX_TRACE_SCOPE_EACH_2(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_1(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_3(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_2(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_4(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_3(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_5(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_4(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_6(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_5(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_7(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_6(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_8(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_7(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_9(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_8(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_10(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_9(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_11(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_10(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_12(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_11(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_13(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_12(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_14(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_13(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_15(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_14(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_16(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_15(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_17(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_16(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_18(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_17(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_19(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_18(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_20(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_19(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_21(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_20(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_22(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_21(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_23(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_22(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_24(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_23(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_25(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_24(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_26(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_25(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_27(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_26(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_28(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_27(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_29(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_28(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_30(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_29(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_31(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_30(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_32(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_31(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_33(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_32(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_34(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_33(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_35(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_34(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_36(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_35(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_37(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_36(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_38(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_37(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_39(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_38(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_40(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_39(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_41(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_40(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_42(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_41(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_43(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_42(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_44(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_43(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_45(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_44(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_46(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_45(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_47(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_46(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_48(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_47(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_49(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_48(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_50(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_49(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_51(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_50(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_52(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_51(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_53(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_52(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_54(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_53(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_55(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_54(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_56(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_55(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_57(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_56(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_58(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_57(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_59(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_58(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_60(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_59(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_61(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_60(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_62(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_61(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_63(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_62(one, p, __VA_ARGS__)
#define KX_TRACE_SCOPE_EACH_64(one, p, m, ...) one(p, m); KX_TRACE_SCOPE_EACH_63(one, p, __VA_ARGS__)
// clang-format on
