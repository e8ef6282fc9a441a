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

// Defines the scope `gsTraceServerScopeDef_<scopePath>_<method>` for the scope path
// "<scopePath>" and the method "<method>" at level 255; KX_TRACE_SCOPE names it. Both
// arguments are bare identifiers.
#define KX_DEFINE_TRACE_SCOPE(scopePath, method)                              \
  extern CKXTraceScopeDef const gsTraceServerScopeDef_##scopePath##_##method; \
  CKXTraceScopeDef const gsTraceServerScopeDef_##scopePath##_##method(#scopePath, #method, 255)
#define KX_TRACE_SCOPE(scopePath, method) gsTraceServerScopeDef_##scopePath##_##method
