/*
 * Checks that the trace scope macros create one object per path and method, with the right texts
 * and level. Scopes are declared, defined and looked up at file level first; the tests then read
 * them back through expectScope or compare addresses. Equal addresses matter as much as equal
 * texts, since they show that the different ways to name a scope lead to one object. The order of
 * the macro calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kx/CKXTraceScopeDef.h"

// A header's declarations, before the definitions they name.
KX_DECLARE_TRACE_SCOPES(online_Fennick_platform_kx_DeclaredFirst, used, other);

namespace {
// Stands between the declaration and the definition on purpose: it compiles only if the
// declaration alone is enough to refer to the scope.
CKXTraceScopeDef const& declaredBeforeItsDefinition() {
  return KX_TRACE_SCOPE(online_Fennick_platform_kx_DeclaredFirst, used);
}
}  // namespace

KX_DEFINE_TRACE_SCOPES(online_Fennick_platform_kx_DeclaredFirst, used, other);

// Has to come before the definitions below, which pass this macro as their path and must see its
// value, not its name.
#define KX_TRACE_PATH online_Fennick_platform_kx_tests_CKXTraceScopeDefTest

// One list of 64 methods, the most one call takes.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, m01, m02, m03, m04, m05, m06, m07, m08, m09, m10, m11, m12,
                       m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27,
                       m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39, m40, m41, m42,
                       m43, m44, m45, m46, m47, m48, m49, m50, m51, m52, m53, m54, m55, m56, m57,
                       m58, m59, m60, m61, m62, m63, m64);
// A further call for the same path adds to the scopes of the list above.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, single);
// The level is given here; scopes from the plain lists are expected to have 255.
KX_DEFINE_TRACE_SCOPE_LEVEL(KX_TRACE_PATH, quiet, CKXTraceScopeDef::DEFAULTLEVEL);

namespace {
char const kPath[] = "online_Fennick_platform_kx_tests_CKXTraceScopeDefTest";

// Compares through std::string, so the characters count and not the addresses of the two texts.
void expectScope(CKXTraceScopeDef const& scope, char const* path, char const* method,
                 unsigned char level) {
  EXPECT_EQ(std::string(path), scope.getScopePath());
  EXPECT_EQ(std::string(method), scope.getMethod());
  EXPECT_EQ(level, scope.getLevel());
}

TEST(CKXTraceScopeDefTest, TheFilePathNamesTheScopePathNotTheMacro) {
  // If the macro were turned into text unexpanded, the path would read "KX_TRACE_PATH" and this
  // would fail.
  expectScope(KX_SCOPE(single), kPath, "single", 255);
  expectScope(KX_SCOPE(quiet), kPath, "quiet", CKXTraceScopeDef::DEFAULTLEVEL);
  // KX_SCOPE and the path spelled out name the same object.
  EXPECT_EQ(&KX_SCOPE(single),
            &KX_TRACE_SCOPE(online_Fennick_platform_kx_tests_CKXTraceScopeDefTest, single));
}

TEST(CKXTraceScopeDefTest, OneListOf64MethodsDefinesEachOfThem) {
  CKXTraceScopeDef const* const scopes[] = {
      &KX_SCOPE(m01), &KX_SCOPE(m02), &KX_SCOPE(m03), &KX_SCOPE(m04), &KX_SCOPE(m05),
      &KX_SCOPE(m06), &KX_SCOPE(m07), &KX_SCOPE(m08), &KX_SCOPE(m09), &KX_SCOPE(m10),
      &KX_SCOPE(m11), &KX_SCOPE(m12), &KX_SCOPE(m13), &KX_SCOPE(m14), &KX_SCOPE(m15),
      &KX_SCOPE(m16), &KX_SCOPE(m17), &KX_SCOPE(m18), &KX_SCOPE(m19), &KX_SCOPE(m20),
      &KX_SCOPE(m21), &KX_SCOPE(m22), &KX_SCOPE(m23), &KX_SCOPE(m24), &KX_SCOPE(m25),
      &KX_SCOPE(m26), &KX_SCOPE(m27), &KX_SCOPE(m28), &KX_SCOPE(m29), &KX_SCOPE(m30),
      &KX_SCOPE(m31), &KX_SCOPE(m32), &KX_SCOPE(m33), &KX_SCOPE(m34), &KX_SCOPE(m35),
      &KX_SCOPE(m36), &KX_SCOPE(m37), &KX_SCOPE(m38), &KX_SCOPE(m39), &KX_SCOPE(m40),
      &KX_SCOPE(m41), &KX_SCOPE(m42), &KX_SCOPE(m43), &KX_SCOPE(m44), &KX_SCOPE(m45),
      &KX_SCOPE(m46), &KX_SCOPE(m47), &KX_SCOPE(m48), &KX_SCOPE(m49), &KX_SCOPE(m50),
      &KX_SCOPE(m51), &KX_SCOPE(m52), &KX_SCOPE(m53), &KX_SCOPE(m54), &KX_SCOPE(m55),
      &KX_SCOPE(m56), &KX_SCOPE(m57), &KX_SCOPE(m58), &KX_SCOPE(m59), &KX_SCOPE(m60),
      &KX_SCOPE(m61), &KX_SCOPE(m62), &KX_SCOPE(m63), &KX_SCOPE(m64)};
  // Rebuilds each name from its index with two digits: i = 0 gives "m01", i = 63 gives 64 / 10 = 6
  // and 64 % 10 = 4, so "m64". A scope stored under a neighbour's name is thus noticed.
  for (int i = 0; i < 64; ++i) {
    char method[4];
    method[0] = 'm';
    method[1] = static_cast<char>('0' + (i + 1) / 10);
    method[2] = static_cast<char>('0' + (i + 1) % 10);
    method[3] = '\0';
    SCOPED_TRACE(method);
    expectScope(*scopes[i], kPath, method, 255);
  }
}

TEST(CKXTraceScopeDefTest, ADeclarationNamesTheObjectDefinedLater) {
  expectScope(declaredBeforeItsDefinition(), "online_Fennick_platform_kx_DeclaredFirst", "used",
              255);
  // The reference taken ahead of the definition and one taken after it must be the same object.
  EXPECT_EQ(&declaredBeforeItsDefinition(),
            &KX_TRACE_SCOPE(online_Fennick_platform_kx_DeclaredFirst, used));
  expectScope(KX_TRACE_SCOPE(online_Fennick_platform_kx_DeclaredFirst, other),
              "online_Fennick_platform_kx_DeclaredFirst", "other", 255);
}
}  // namespace
