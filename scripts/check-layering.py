#!/usr/bin/env python3
"""Checks the floors' include rules over the source tree; prints each offending include.

A file may include only files of its own floor or floors below it. Plugins never include
one another, and production code never includes test code (testing/ or any tests/ folder).
Test code never shells out (system(), popen()): it makes, links and removes files through
testing/files/TestFiles.h, which keeps it inside what it owns.
Trace scopes have one spelling outside platform/kx (platform/kx/CKXTraceScopeDef.h): no
hand-spelled gsTraceServerScopeDef_ name, no hand-built CKXTraceScopeDef, no macro of a file's
own around the scope macros, and no KX_TRACE_PATH in a header.
Usage: check-layering.py REPOSITORY_ROOT
"""
import os
import re
import sys

# Floors from the bottom up; a path belongs to the longest prefix that names it.
FLOORS = [
    ("platform/npapi", 0),
    ("platform/kx", 0),
    ("platform/xpb", 1),
    ("containers", 1),
    ("common/FixedPaths", 1),
    ("common/BrowserId", 2),
    ("common/XPB/wire", 2),
    ("interfaces", 3),
    ("common/XPB/core", 3),
    ("common/Framework", 4),
    ("common/XPB/marshal", 5),
    ("common/XPB/invokers", 5),
    ("common/Registration", 6),
    ("common/SandboxPath", 6),
    ("common/Plugin", 8),
    ("plugins", 9),
    ("module", 10),
]
PRODUCTION = [prefix for prefix, _ in FLOORS]
SOURCE = re.compile(r"\.(h|hpp|cpp|cc|c)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SHELL_CALL = re.compile(r"\b(system|popen)\s*\(")
SCOPE_HOME = "platform/kx"
SCOPE_MACRO = re.compile(r"\bKX_(?:SCOPE|TRACE_SCOPE|DEFINE_TRACE_SCOPES?|DEFINE_TRACE_SCOPE_LEVEL|"
                         r"DECLARE_TRACE_SCOPES?)\b")
SCOPE_SPELLINGS = [
    (re.compile(r"gsTraceServerScopeDef_"),
     "a hand-spelled scope name: use KX_SCOPE(method) or KX_TRACE_SCOPE(path, method)"),
    (re.compile(r"\bCKXTraceScopeDef\s+(?:const\s+)?\w+\s*[({]"),
     "a hand-built scope definition: use KX_DEFINE_TRACE_SCOPES"),
]
DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)(.*)$", re.S)


def floor_of(path):
    best = None
    for prefix, rank in FLOORS:
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, rank)
    return best


def is_test(path):
    parts = path.split("/")
    return parts[0] == "testing" or "tests" in parts


def plugin_of(path):
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "plugins" else None


def problems(path, target):
    source_floor, target_floor = floor_of(path), floor_of(target)
    if source_floor is None or is_test(path):
        return
    if is_test(target):
        yield "production code includes test code"
        return
    if target_floor is None:
        return
    if target_floor[1] > source_floor[1]:
        yield "%s includes the higher floor %s" % (source_floor[0], target_floor[0])
    source_plugin, target_plugin = plugin_of(path), plugin_of(target)
    if source_plugin and target_plugin and source_plugin != target_plugin:
        yield "plugin %s includes plugin %s" % (source_plugin, target_plugin)


def shell_call(line):
    """The shell-out function a line of C++ calls outside a // comment, or None."""
    match = SHELL_CALL.search(line.split("//", 1)[0])
    return match.group(1) if match else None


def logical_lines(lines):
    """(number, text) of each logical line: a line ending in a backslash joins the next."""
    pending, start = "", 0
    for number, line in enumerate(lines, 1):
        if not pending:
            start = number
        if line.rstrip("\n").endswith("\\"):
            pending += line.rstrip("\n")[:-1] + " "
            continue
        yield start, pending + line
        pending = ""
    if pending:
        yield start, pending


def scope_spelling(path, line):
    """Why a logical line of `path` breaks the one trace-scope spelling, or None."""
    if path == SCOPE_HOME or path.startswith(SCOPE_HOME + "/"):
        return None
    code = line.split("//", 1)[0]
    for pattern, problem in SCOPE_SPELLINGS:
        if pattern.search(code):
            return problem
    define = DEFINE.match(code)
    if define:
        if define.group(1) == "KX_TRACE_PATH":
            if path.endswith((".h", ".hpp")):
                return ("a header defines KX_TRACE_PATH: only the source file that opens the "
                        "scopes does")
        elif SCOPE_MACRO.search(define.group(2)):
            return "a scope alias of its own: use KX_SCOPE(method) on the file's KX_TRACE_PATH"
    return None


def is_build_tree(folder, name, root):
    """The ignored top-level build/ folder, a hidden folder or any CMake build tree."""
    return (name.startswith(".") or (folder == root and name == "build") or
            os.path.exists(os.path.join(folder, name, "CMakeCache.txt")))


def sources(root):
    """Repository-relative paths of the C++ sources, build trees left out."""
    root = os.path.normpath(root)
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if not is_build_tree(folder, f, root))
        for name in sorted(files):
            if SOURCE.search(name):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def main(root):
    # One read of each source; the include breaks are printed first.
    includes, others = [], []
    shell_outs = 0
    spellings = 0
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            text = handle.readlines()
        if floor_of(path):
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                for problem in problems(path, match.group(1)):
                    includes.append('%s:%d: includes "%s": %s' %
                                    (path, number, match.group(1), problem))
        for number, line in logical_lines(text):
            problem = scope_spelling(path, line)
            if problem:
                others.append("%s:%d: %s" % (path, number, problem))
                spellings += 1
            called = shell_call(line) if is_test(path) else None
            if called:
                others.append("%s:%d: test code calls %s(): use testing/files/TestFiles.h" %
                              (path, number, called))
                shell_outs += 1
    for line in includes + others:
        print(line)
    failures = len(includes)
    if failures:
        print("%d include(s) break the floors" % failures)
    if shell_outs:
        print("%d shell-out(s) in test code" % shell_outs)
    if spellings:
        print("%d trace scope(s) spelled another way" % spellings)
    return 1 if failures or shell_outs or spellings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
