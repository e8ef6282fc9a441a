#!/usr/bin/env python3
"""Lists the trace scopes that built shared objects define, and compares them with a list.

A trace scope is a constant CKXTraceScopeDef: a pointer to its scope path, a pointer to its
method name and its level byte. The objects are found by what they hold, not by their names:
every object symbol whose first word points to a string that begins with "online_Fennick"
and whose second word points to a string. Each is printed as "path method level", one a
line, sorted; a scope defined twice in one shared object is an error.

Usage:
  list-trace-scopes.py --expected LIST OBJECT...   fails unless the objects define LIST
  list-trace-scopes.py OBJECT...                   prints what the objects define
The shared objects are read directly (ELF, 32 or 64 bits, little endian), with their local
symbols, so a build that is not stripped is needed.
"""
import struct
import sys

SCOPE_PATH_PREFIX = b"online_Fennick"
SHT_SYMTAB, SHT_RELA, SHT_REL, SHT_NOBITS = 2, 4, 9, 8
STT_OBJECT = 1
# The relocation types that set a word to the load base plus an addend.
RELATIVE = {8, 23}  # R_X86_64_RELATIVE, R_ARM_RELATIVE


class Elf:
    def __init__(self, data):
        if data[:4] != b"\x7fELF" or data[5] != 1:
            raise ValueError("not a little-endian ELF file")
        self.data = data
        self.wide = data[4] == 2
        self.word = 8 if self.wide else 4
        if self.wide:
            shoff, = struct.unpack_from("<Q", data, 0x28)
            shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
        else:
            shoff, = struct.unpack_from("<I", data, 0x20)
            shentsize, shnum = struct.unpack_from("<HH", data, 0x2E)
        self.sections = [self._section(shoff + i * shentsize) for i in range(shnum)]
        self.relative = self._relative_addends()

    def _section(self, at):
        if self.wide:
            _, kind, _, addr, offset, size, link, _, _, entsize = struct.unpack_from(
                "<IIQQQQIIQQ", self.data, at)
        else:
            _, kind, _, addr, offset, size, link, _, _, entsize = struct.unpack_from(
                "<IIIIIIIIII", self.data, at)
        return {"type": kind, "addr": addr, "offset": offset, "size": size, "link": link,
                "entsize": entsize}

    def _relative_addends(self):
        """Address to addend of every relative relocation that carries its addend apart."""
        addends = {}
        for section in self.sections:
            if section["type"] != SHT_RELA or section["entsize"] == 0:
                continue
            for at in range(section["offset"], section["offset"] + section["size"],
                            section["entsize"]):
                if self.wide:
                    where, info, addend = struct.unpack_from("<QQq", self.data, at)
                    kind = info & 0xFFFFFFFF
                else:
                    where, info, addend = struct.unpack_from("<IIi", self.data, at)
                    kind = info & 0xFF
                if kind in RELATIVE:
                    addends[where] = addend
        return addends

    def offset_of(self, addr):
        """File offset of a loaded address, or None where no section holds it in the file."""
        for section in self.sections:
            if (section["addr"] and section["type"] != SHT_NOBITS and
                    section["addr"] <= addr < section["addr"] + section["size"]):
                return section["offset"] + addr - section["addr"]
        return None

    def pointer_at(self, addr):
        if addr in self.relative:
            return self.relative[addr]
        offset = self.offset_of(addr)
        if offset is None:
            return None
        return struct.unpack_from("<Q" if self.wide else "<I", self.data, offset)[0]

    def string_at(self, addr):
        offset = self.offset_of(addr) if addr else None
        if offset is None:
            return None
        end = self.data.find(b"\0", offset, offset + 512)
        return self.data[offset:end] if end >= 0 else None

    def object_symbols(self):
        """(address, size) of every defined object symbol in the symbol tables."""
        for section in self.sections:
            if section["type"] != SHT_SYMTAB:
                continue
            for at in range(section["offset"], section["offset"] + section["size"],
                            section["entsize"]):
                if self.wide:
                    _, info, _, shndx, value, size = struct.unpack_from("<IBBHQQ", self.data, at)
                else:
                    _, value, size, info, _, shndx = struct.unpack_from("<IIIBBH", self.data, at)
                if info & 0xF == STT_OBJECT and shndx != 0 and size >= 2 * self.word + 1:
                    yield value, size

    def scopes(self):
        """(path, method, level) of every trace-scope definition, duplicates kept."""
        seen = set()
        for addr, _ in self.object_symbols():
            if addr in seen:
                continue
            seen.add(addr)
            path_at, method_at = self.pointer_at(addr), self.pointer_at(addr + self.word)
            path = self.string_at(path_at) if path_at else None
            if path is None or not path.startswith(SCOPE_PATH_PREFIX):
                continue
            method = self.string_at(method_at) if method_at else None
            offset = self.offset_of(addr + 2 * self.word)
            if method is None or offset is None:
                continue
            yield path.decode(), method.decode(), self.data[offset]


def defined_scopes(objects):
    """Sorted "path method level" lines of the objects, and the errors found on the way."""
    lines, errors = set(), []
    for name in objects:
        with open(name, "rb") as handle:
            scopes = list(Elf(handle.read()).scopes())
        if not scopes:
            errors.append("%s: no trace scopes found (stripped?)" % name)
        named = {}
        for path, method, level in scopes:
            if (path, method) in named:
                errors.append("%s: %s %s is defined twice" % (name, path, method))
            named[(path, method)] = level
            lines.add("%s %s %d" % (path, method, level))
    return sorted(lines), errors


def main(argv):
    expected = None
    if len(argv) >= 2 and argv[0] == "--expected":
        expected, argv = argv[1], argv[2:]
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    lines, errors = defined_scopes(argv)
    for error in errors:
        print(error, file=sys.stderr)
    if expected is None:
        print("\n".join(lines))
        return 1 if errors else 0
    with open(expected, encoding="utf-8") as handle:
        wanted = [line.strip() for line in handle if line.strip() and not line.startswith("#")]
    missing = sorted(set(wanted) - set(lines))
    extra = sorted(set(lines) - set(wanted))
    for line in missing:
        print("missing: " + line, file=sys.stderr)
    for line in extra:
        print("not in the list: " + line, file=sys.stderr)
    if not (missing or extra or errors):
        print("%d trace scopes as listed" % len(lines))
    return 1 if missing or extra or errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
