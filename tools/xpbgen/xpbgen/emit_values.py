"""The values a peer of an interface keeps and sends, for the simulated services: per
interface, a structure with one field per attribute, the attribute's writer by id and a setter
of scalar and enumeration attributes by id; per description, visitors that name every field of
its records and every parameter of its informations, so that values can be filled from text."""

from . import cpp, names

SUFFIX = "Values"


def namespace(desc):
    return desc.name + SUFFIX


def value_field(attribute_name):
    """The field of an attribute: its name with a leading capital or run of capitals lowered
    ("SpeedIndicator" speedIndicator, "ACL" acl, "PIAUploadState" piaUploadState)."""
    upper = 0
    while upper < len(attribute_name) and attribute_name[upper].isupper():
        upper += 1
    if upper == len(attribute_name):
        return attribute_name.lower()
    if upper > 1 and attribute_name[upper].islower():
        upper -= 1
    return attribute_name[:upper].lower() + attribute_name[upper:]


def _is_scalar(ref):
    if ref.basic is not None:
        return ref.basic not in ("string", "buffer")
    return ref.decl.kind == "enum"


def _declaration(ref, name):
    """A variable of type `ref`, value-initialised when it is a scalar or an enumeration."""
    return "%s %s%s;" % (names.cpp_type(ref), name, "{}" if _is_scalar(ref) else "")


def _informations(desc):
    return [m for m in desc.replies if m.kind == "information"]


def emit_header(desc, by_name):
    includes = {names.header_path(desc)}
    includes |= {names.header_path(by_name[n], SUFFIX) for n, _ in desc.uses}
    if _informations(desc):
        includes.add(names.header_path(desc, "ServiceCodec"))
    out = [cpp.banner(desc), "#pragma once", ""] + cpp.include_lines(includes)
    out += ["", "class CXPBOStream;", ""]
    out += _field_visitors(desc)
    if desc.kind == "interface":
        out += _interface_values(desc)
    return "\n".join(out)


def _field_visitors(desc):
    """visitFields(record, visit) in the record's own namespace, found by argument lookup:
    visit(name, field) for every field in wire order, until one returns false."""
    structs = [d for d in desc.types if d.kind == "struct"]
    if not structs:
        return []
    out = ["namespace %s {" % desc.name, ""]
    for decl in structs:
        out.append("template <typename TVisit>")
        out.append("bool visitFields(%s& value, TVisit& visit) {" % decl.name)
        if decl.fields:
            calls = ["visit(\"%s\", value.%s)" % (f.name, f.name) for f in decl.fields]
            out.append("  return " + " &&\n         ".join(calls) + ";")
        else:
            out += ["  (void)value;", "  (void)visit;", "  return true;"]
        out += ["}", ""]
    return out + ["}  // namespace %s" % desc.name, ""]


def _interface_values(desc):
    ns = namespace(desc)
    out = ["// The attribute values a peer of %s sends, by the attributes' names." % desc.name,
           "namespace %s {" % ns, "",
           "struct SAttributes {",
           "  // Request ids count from 0, attribute ids from 0xC0000000.",
           "  static constexpr unsigned int REQUEST_COUNT = %du;" % len(desc.requests),
           "  static constexpr unsigned int ATTRIBUTE_COUNT = %du;" % len(desc.attributes)]
    out += ["  " + _declaration(a.params[0].type, value_field(a.name)) for a in desc.attributes]
    out += ["};", "",
            "// Writes the payload of attribute `attributeId`; false for an id that is no attribute.",
            "bool writeAttribute(unsigned int attributeId, SAttributes const& values, "
            "CXPBOStream& stream);",
            "// Sets a scalar or enumeration attribute, converted to its type as a cast does; false",
            "// for any other id.",
            "bool setScalar(unsigned int attributeId, unsigned long long value, "
            "SAttributes& values);", ""]
    out += _attribute_visitor(desc)
    out += _information_writer(desc)
    out += ["}  // namespace %s" % ns, ""]
    return out


def _attribute_visitor(desc):
    out = ["// visit(field) on the field of attribute `attributeId`; false for an id that is no",
           "// attribute.",
           "template <typename TVisit>",
           "bool visitAttribute(unsigned int attributeId, SAttributes& values, TVisit& visit) {"]
    return out + _switch(desc, desc.attributes, lambda a: [
        "      return visit(values.%s);" % value_field(a.name)], ["(void)values;", "(void)visit;"])


def _information_writer(desc):
    codec = names.codec_namespace(desc.name)
    informations = _informations(desc)
    out = ["// Fills the parameters of information `informationId` through read(name, value), each",
           "// from its default, and writes its payload; false for an id that is no information or",
           "// when read() refuses a parameter.",
           "template <typename TRead>",
           "bool writeInformation(unsigned int informationId, TRead& read, CXPBOStream& stream) {"]
    if not informations:
        out += ["  (void)informationId;", "  (void)read;", "  (void)stream;", "  return false;",
                "}", ""]
        return out
    out.append("  switch (informationId) {")
    for information in informations:
        out.append("    case %s::%s: {" % (desc.name, names.update_id_name(information)))
        param_names = names.param_names(information)
        locals_ = ["value%d" % (k + 1) for k in range(len(param_names))]
        for param, local in zip(information.params, locals_):
            out.append("      " + _declaration(param.type, local))
        if information.params:
            calls = ["read(\"%s\", %s)" % (n, v) for n, v in zip(param_names, locals_)]
            out.append("      if (!(" + " && ".join(calls) + ")) return false;")
        args = ", ".join(["stream"] + locals_)
        out += ["      %s::write%s(%s);" % (codec, names.capitalised(information.name), args),
                "      return true;", "    }"]
    out += ["    default:", "      return false;", "  }", "}", ""]
    return out


def emit_source(desc):
    includes = {names.header_path(desc, SUFFIX)}
    out = [cpp.banner(desc)]
    if desc.kind != "interface":
        return "\n".join(out + cpp.include_lines(includes) + [""])
    includes |= {names.header_path(desc, "ServiceCodec"), "platform/xpb/CXPBOStream.h"}
    codec = names.codec_namespace(desc.name)
    ns = namespace(desc)
    out += cpp.include_lines(includes) + ["", "namespace %s {" % ns, ""]
    out.append("bool writeAttribute(unsigned int attributeId, SAttributes const& values, "
               "CXPBOStream& stream) {")
    out += _switch(desc, desc.attributes, lambda a: [
        "      %s::writeAttribute%s(stream, values.%s);" % (
            codec, names.capitalised(a.name), value_field(a.name)), "      return true;"],
        ["(void)values;", "(void)stream;"])
    out.append("bool setScalar(unsigned int attributeId, unsigned long long value, "
               "SAttributes& values) {")
    scalars = [a for a in desc.attributes if _is_scalar(a.params[0].type)]
    out += _switch(desc, scalars, lambda a: ["      values.%s = %s;" % (
        value_field(a.name), _converted(a.params[0].type)), "      return true;"],
        ["(void)value;", "(void)values;"])
    out += ["}  // namespace %s" % ns, ""]
    return "\n".join(out)


def _converted(ref):
    if ref.basic == "bool":
        return "value != 0"
    return "static_cast<%s>(value)" % names.cpp_type(ref)


def _switch(desc, attributes, statements, unused):
    """The body of a function on `attributeId`: for each attribute its case with `statements`,
    which end in a return; false for any other id; `unused` silences the other parameters of a
    function without cases."""
    if not attributes:
        return ["  (void)attributeId;"] + ["  " + u for u in unused] + ["  return false;", "}",
                                                                         ""]
    out = ["  switch (attributeId) {"]
    for attribute in attributes:
        out.append("    case %s::%s:" % (desc.name, names.update_id_name(attribute)))
        out += statements(attribute)
    return out + ["    default:", "      return false;", "  }", "}", ""]
