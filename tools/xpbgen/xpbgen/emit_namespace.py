"""The namespace of an interface or type set: constants, update ids, types, serialisers."""

from . import cpp, names

REPLY_BASE = 0x80000000
ATTRIBUTE_BASE = 0xC0000000
IMPL_VERSION = 0xFFFFFFFE


def chain_owner_includes(desc, chain_owners):
    """Headers of other namespaces whose chain readers this namespace's payloads need."""
    includes = set()
    for message in desc.replies + desc.attributes:
        for param in message.params:
            owner = chain_owners.get(names.cpp_type(param.type))
            if owner is not None and owner.name != desc.name:
                includes.add(names.header_path(owner))
    return includes


def emit_header(desc, by_name, chain_owners):
    uses = {names.header_path(by_name[n]) for n, _ in desc.uses}
    includes = cpp.base_includes(desc.types, uses | chain_owner_includes(desc, chain_owners))
    out = [cpp.banner(desc), "#pragma once", ""] + cpp.include_lines(includes)
    out += ["", "class CXPBIStream;", "class CXPBOStream;", "", "namespace %s {" % desc.name, ""]
    out += _constants(desc)
    if desc.kind == "interface":
        out += _update_ids(desc)
    for decl in desc.types:
        out += _declaration(decl)
    out += _serialiser_declarations(desc)
    out += ["}  // namespace %s" % desc.name, ""]
    out += _chain_readers(desc)
    return "\n".join(out)


def _constants(desc):
    out = []
    if desc.kind == "interface":
        out.append("constexpr char const* SERVICE_NAME = \"%s\";" % desc.name)
    if desc.type_name_constant:
        out.append("constexpr char const* TYPE_NAME = \"%s\";" % desc.name)
    if desc.version is not None:
        out.append("constexpr int MAJOR_VERSION = %d;" % desc.version[0])
        out.append("constexpr int MINOR_VERSION = %d;" % desc.version[1])
    return out + [""] if out else out


def _update_ids(desc):
    out = ["enum UpdateIdEnum : unsigned int {"]
    for message in desc.requests + desc.replies:
        out.append("  %s = %s," % (names.update_id_name(message), cpp.hex_id(message.update_id)))
    for attribute in desc.attributes:
        out.append("  %s = %s," % (names.update_id_name(attribute),
                                   cpp.hex_id(attribute.update_id)))
    out += ["  UPD_ID_implVersion = %s" % cpp.hex_id(IMPL_VERSION), "};", "",
            "// \"UPD_ID_\" and the declared name; \"UPD_ID_NOP\" for an id the interface lacks.",
            "char const* toString(UpdateIdEnum id);", ""]
    return out


def _declaration(decl):
    if decl.kind == "enum":
        if not decl.enumerators:
            return ["enum %s : unsigned int {};" % decl.name, ""]
        body = ["  %s = %du," % (e.name, e.value) for e in decl.enumerators]
        body[-1] = body[-1].rstrip(",")
        return ["enum %s : unsigned int {" % decl.name] + body + ["};", ""]
    if decl.kind in ("list", "map"):
        return ["using %s = %s;" % (decl.name, names.cpp_decl(decl)), ""]
    out = ["struct %s {" % decl.name]
    for fld in decl.fields:
        out.append("  %s %s%s;" % (names.cpp_type(fld.type), fld.name, cpp.field_default(fld)))
    params = ", ".join("%s %s" % (names.parameter_type(f.type), f.name) for f in decl.fields)
    explicit = "explicit " if len(decl.fields) == 1 else ""
    out += ["",
            "  %s();" % decl.name,
            "  %s%s(%s);" % (explicit, decl.name, params),
            "  %s(%s const& other);" % (decl.name, decl.name),
            "  %s& operator=(%s const& other);" % (decl.name, decl.name),
            "  ~%s();" % decl.name,
            "};", ""]
    return out


def _serialiser_declarations(desc):
    out = []
    for decl in desc.types:
        for side in ("write", "read"):
            if getattr(decl.directions, side) == "public":
                out.append(cpp.serialiser_signature(decl, side) + ";")
    return out + [""] if out else out


def _chain_readers(desc):
    out = []
    for decl in desc.types:
        if not decl.chain:
            continue
        cpp_type = names.cpp_decl(decl)
        out += ["template <>", "struct TXPBValueReader<%s> {" % cpp_type,
                "  static void read(CXPBIStream const& stream, %s& value) {" % cpp_type,
                "    %s::%s(stream, value);" % (desc.name, names.reader(decl.name)),
                "  }", "};", ""]
    return out


def emit_source(desc):
    includes = {names.header_path(desc), "common/XPB/wire/XPBWireList.h"}
    if any(d.kind == "map" for d in desc.types):
        includes.add("common/XPB/wire/XPBWireMap.h")
    out = [cpp.banner(desc)] + cpp.include_lines(includes) + ["", "namespace %s {" % desc.name,
                                                                ""]
    if desc.kind == "interface":
        out += _to_string(desc)
    for decl in desc.types:
        if decl.kind == "struct":
            out += _struct_members(decl)
    locals_ = [(d, s) for d in desc.types for s in ("write", "read")
               if getattr(d.directions, s) == "local"]
    if locals_:
        out += ["namespace {", ""]
        out += _serialisers(desc, local=True)
        out += ["}  // namespace", ""]
    out += _serialisers(desc, local=False)
    out += ["}  // namespace %s" % desc.name, ""]
    return "\n".join(out)


def _serialisers(desc, local):
    wanted = "local" if local else "public"
    out = []
    for decl in desc.types:
        for side in ("write", "read"):
            if getattr(decl.directions, side) != wanted:
                continue
            out.append(cpp.serialiser_signature(decl, side) + " {")
            out += ["  " + s for s in cpp.serialiser_body(decl, side, names.read_function,
                                                          names.write_function)]
            out += ["}", ""]
    return out


def _name_table(variable, messages):
    if not messages:
        return []
    out = ["char const* const %s[] = {" % variable]
    out += ["    \"%s\"," % names.update_id_name(m) for m in messages]
    return out + ["};", ""]


def _to_string(desc):
    out = ["namespace {", ""]
    out += _name_table("kRequestNames", desc.requests)
    out += _name_table("kReplyNames", desc.replies)
    out += _name_table("kAttributeNames", desc.attributes)
    out += ["}  // namespace", "",
            "char const* toString(UpdateIdEnum id) {",
            "  unsigned int const value = id;"]
    if desc.requests:
        out += ["  if (value < %du) return kRequestNames[value];" % len(desc.requests)]
    if desc.replies:
        out += ["  if (value >= %s && value - %s < %du) return kReplyNames[value - %s];" %
                (cpp.hex_id(REPLY_BASE), cpp.hex_id(REPLY_BASE), len(desc.replies),
                 cpp.hex_id(REPLY_BASE))]
    if desc.attributes:
        out += ["  if (value >= %s && value - %s < %du) return kAttributeNames[value - %s];" %
                (cpp.hex_id(ATTRIBUTE_BASE), cpp.hex_id(ATTRIBUTE_BASE), len(desc.attributes),
                 cpp.hex_id(ATTRIBUTE_BASE))]
    out += ["  if (value == %s) return \"UPD_ID_implVersion\";" % cpp.hex_id(IMPL_VERSION),
            "  return \"UPD_ID_NOP\";", "}", ""]
    return out


def _struct_members(decl):
    name = decl.name
    params = ", ".join("%s %s" % (names.parameter_type(f.type), f.name) for f in decl.fields)
    inits = ", ".join("%s(%s)" % (f.name, f.name) for f in decl.fields)
    out = ["%s::%s() {}" % (name, name), "",
           "%s::%s(%s)" % (name, name, params), "    : %s {}" % inits, "",
           "// Members are built empty, then assigned.",
           "%s::%s(%s const& other) { *this = other; }" % (name, name, name), "",
           "%s& %s::operator=(%s const& other) {" % (name, name, name),
           "  if (this == &other) return *this;"]
    out += ["  %s = other.%s;" % (f.name, f.name) for f in decl.fields]
    out += ["  return *this;", "}", "", "%s::~%s() {}" % (name, name), ""]
    return out
