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

// The one macro family for trace scopes. A scope is the global
// `gsTraceServerScopeDef_<scopePath>_<method>` with the scope path "<scopePath>" and the
// method "<method>"; both arguments are bare identifiers.
//   KX_DEFINE_TRACE_SCOPE(path, method)              defines it at level 255
//   KX_DEFINE_TRACE_SCOPE_LEVEL(path, method, level) defines it at `level`
//   KX_DEFINE_TRACE_SCOPES(path, m1, m2, ...)        defines several, in the order given
//   KX_DECLARE_TRACE_SCOPE(path, method)             declares one defined elsewhere
//   KX_TRACE_SCOPE(path, method)                     names it
// Definitions in one file are initialised in their order, before any later static in it.
#define KX_TRACE_SCOPE(scopePath, method) gsTraceServerScopeDef_##scopePath##_##method
#define KX_DECLARE_TRACE_SCOPE(scopePath, method) \
  extern CKXTraceScopeDef const KX_TRACE_SCOPE(scopePath, method)
#define KX_DEFINE_TRACE_SCOPE_LEVEL(scopePath, method, level) \
  KX_DECLARE_TRACE_SCOPE(scopePath, method);                  \
  CKXTraceScopeDef const KX_TRACE_SCOPE(scopePath, method)(#scopePath, #method, level)
#define KX_DEFINE_TRACE_SCOPE(scopePath, method) KX_DEFINE_TRACE_SCOPE_LEVEL(scopePath, method, 255)

#define KX_TRACE_SCOPE_EXPAND_(x) x
#define KX_TRACE_SCOPE_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, \
                              _16, _17, _18, _19, _20, _21, _22, _23, _24, N, ...)              \
  N
#define KX_TRACE_SCOPE_CONCAT_(a, b) a##b
#define KX_TRACE_SCOPE_JOIN_(a, b) KX_TRACE_SCOPE_CONCAT_(a, b)
#define KX_TRACE_SCOPES_1(p, m) KX_DEFINE_TRACE_SCOPE(p, m)
#define KX_TRACE_SCOPES_2(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);       \
  KX_TRACE_SCOPES_1(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_3(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);       \
  KX_TRACE_SCOPES_2(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_4(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);       \
  KX_TRACE_SCOPES_3(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_5(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);       \
  KX_TRACE_SCOPES_4(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_6(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);       \
  KX_TRACE_SCOPES_5(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_7(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);       \
  KX_TRACE_SCOPES_6(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_8(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);       \
  KX_TRACE_SCOPES_7(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_9(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);       \
  KX_TRACE_SCOPES_8(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_10(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_9(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_11(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_10(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_12(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_11(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_13(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_12(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_14(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_13(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_15(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_14(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_16(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_15(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_17(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_16(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_18(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_17(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_19(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_18(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_20(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_19(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_21(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_20(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_22(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_21(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_23(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_22(p, __VA_ARGS__)
#define KX_TRACE_SCOPES_24(p, m, ...) \
  KX_DEFINE_TRACE_SCOPE(p, m);        \
  KX_TRACE_SCOPES_23(p, __VA_ARGS__)
// Up to 24 methods of one scope path; more take a second line.
#define KX_DEFINE_TRACE_SCOPES(scopePath, ...)                                                     \
  KX_TRACE_SCOPE_EXPAND_(KX_TRACE_SCOPE_JOIN_(                                                     \
      KX_TRACE_SCOPES_, KX_TRACE_SCOPE_COUNT_(__VA_ARGS__, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, \
                                              14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1))(     \
      scopePath, __VA_ARGS__))
