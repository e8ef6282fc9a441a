#!/usr/bin/env python3
"""Tests of scripts/check-layering.py on small trees of its own."""
import contextlib
import importlib.machinery
import io
import os
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# The checker's file name has a hyphen, so it is loaded by path.
LOADER = importlib.machinery.SourceFileLoader("check_layering",
                                              os.path.join(HERE, "..", "check-layering.py"))
check = types.ModuleType(LOADER.name)
LOADER.exec_module(check)


class CheckLayeringTest(unittest.TestCase):
    def run_on(self, files):
        """Writes `files` (path: text) into a fresh tree; the exit code and printed lines."""
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as handle:
                    handle.write(text)
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                code = check.main(root)
            return code, output.getvalue().splitlines()

    def test_a_shell_out_in_test_code_fails_the_check(self):
        for path, line in [
            ("plugins/X/tests/XTest.cpp", '  ASSERT_EQ(0, std::system("true"));'),
            ("testing/files/Helper.cpp", "  FILE* f = popen(command, \"r\");"),
            ("platform/kx/tests/KTest.cpp", "  system (command.c_str());"),
        ]:
            with self.subTest(path=path):
                code, lines = self.run_on({path: "int f() {\n" + line + "\n}\n"})
                self.assertEqual(1, code)
                self.assertIn("%s:2: test code calls" % path, lines[0])

    def test_other_text_passes(self):
        code, lines = self.run_on({
            "plugins/X/tests/XTest.cpp": "// system() is not called here\n"
                                         "std::filesystem(); KXOperatingSystem::sleepMs(1);\n",
            "plugins/X/CPX.cpp": "void f() { system(\"production code is not test code\"); }\n",
            "build/plugins/X/tests/XTest.cpp": "system(\"an ignored build folder\");\n",
            "b/CMakeCache.txt": "",
            "b/tests/XTest.cpp": "system(\"a build tree\");\n",
        })
        self.assertEqual((0, []), (code, lines))

    def test_production_code_that_includes_test_code_fails(self):
        code, lines = self.run_on({
            "plugins/X/CPX.cpp": '#include "testing/files/TestFiles.h"\n',
        })
        self.assertEqual(1, code)
        self.assertIn("production code includes test code", lines[0])

    def test_a_trace_scope_spelled_another_way_fails(self):
        for path, text, problem in [
            ("plugins/X/CPX.cpp",
             "CKXTraceScope trace(gsTraceServerScopeDef_online_Fennick_X_CPX_f);\n",
             "a hand-spelled scope name"),
            ("common/Framework/C.h", "extern CKXTraceScopeDef const gsTraceServerScopeDef_a_b;\n",
             "a hand-spelled scope name"),
            ("common/XPB/core/C.cpp", 'CKXTraceScopeDef const sF(kScope, "f", 255);\n',
             "a hand-built scope definition"),
            ("plugins/X/CPX.cpp", "#define SCOPE(m) KX_TRACE_SCOPE(online_Fennick_X_CPX, m)\n",
             "a scope alias of its own"),
            ("plugins/X/XTraceScopes.h", "#define X_SCOPE(method) \\\n  KX_SCOPE(method)\n",
             "a scope alias of its own"),
            ("common/Framework/C.cpp", "#define DEFINE_ONE(m) KX_DEFINE_TRACE_SCOPES(p, m)\n",
             "a scope alias of its own"),
            ("testing/example/CPE.cpp", "#define HELPER KX_SCOPE(method)\n",
             "a scope alias of its own"),
            ("plugins/X/XTraceScopes.h", "#define KX_TRACE_PATH online_Fennick_X_CPX\n",
             "a header defines KX_TRACE_PATH"),
        ]:
            with self.subTest(path=path, text=text):
                code, lines = self.run_on({path: text})
                self.assertEqual(1, code)
                self.assertIn("%s:1: %s" % (path, problem), lines[0])

    def test_the_one_trace_scope_spelling_passes(self):
        code, lines = self.run_on({
            "plugins/X/CPX.cpp": "#define KX_TRACE_PATH online_Fennick_X_CPX\n"
                                 "KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, f);\n"
                                 "void f() { CKXTraceScope trace(KX_SCOPE(f)); }\n"
                                 "void g(CKXTraceScopeDef const& scope);\n",
            "plugins/X/XTraceScopes.h":
                "KX_DECLARE_TRACE_SCOPES(online_Fennick_X_CPX, f);\n"
                "inline void h() { CKXTraceScope t(KX_TRACE_SCOPE(online_Fennick_X_CPX, f)); }\n",
            "platform/kx/CKXTraceScopeDef.h":
                "#define KX_TRACE_SCOPE_NAME_(p, m) gsTraceServerScopeDef_##p##_##m\n",
            "platform/kx/tests/T.cpp":
                'CKXTraceScopeDef const gsDef("online_Fennick_T", "m", 255);\n',
        })
        self.assertEqual((0, []), (code, lines))


if __name__ == "__main__":
    unittest.main()
