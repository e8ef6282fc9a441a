"""Names and C++ spellings derived from a description; nothing here is written by hand."""

from .model import BASIC_TYPES


def capitalised(name):
    return name[:1].upper() + name[1:]


def reader(type_name):
    return "XPBRead" + capitalised(type_name)


def writer(type_name):
    return "XPBWrite" + capitalised(type_name)


def attribute_handler(attribute_name):
    return "on%sUpdate" % capitalised(attribute_name)


def update_id_name(message):
    return "UPD_ID_" + message.name


def proxy_class(namespace):
    return "C%sXPBProxy" % namespace


def codec_namespace(namespace):
    return namespace + "ServiceCodec"


def cpp_decl(decl):
    """The C++ type a declared type stands for (lists and maps spelled out)."""
    if decl.kind in ("enum", "struct"):
        return "%s::%s" % (decl.namespace, decl.name)
    if decl.kind == "list":
        return "TKXVector<%s>" % cpp_type(decl.element)
    key = cpp_type(decl.key)
    return "TKXMap<%s, %s, XPBBefore<%s> >" % (key, cpp_type(decl.value), key)


def cpp_type(ref):
    if ref.basic is not None:
        return BASIC_TYPES[ref.basic][0]
    return cpp_decl(ref.decl)


def by_reference(ref):
    if ref.basic is not None:
        return BASIC_TYPES[ref.basic][1]
    return ref.decl.kind != "enum"


def parameter_type(ref):
    """How a value of this type is passed: class types by const reference."""
    cpp = cpp_type(ref)
    return "%s const&" % cpp if by_reference(ref) else cpp


def read_function(ref):
    """Expression naming the reader of a type: (CXPBIStream const&, T&)."""
    if ref.basic is not None:
        return "XPBWire::readBasic<%s>" % cpp_type(ref)
    return "%s::%s" % (ref.decl.namespace, reader(ref.decl.name))


def write_function(ref):
    """Expression naming the writer of a type: (CXPBOStream&, T const&), enums by value."""
    if ref.basic is not None:
        return "XPBWire::writeBasic<%s>" % cpp_type(ref)
    return "%s::%s" % (ref.decl.namespace, writer(ref.decl.name))


def codec_read_function(ref):
    if ref.basic is not None:
        return read_function(ref)
    return "%s::%s" % (codec_namespace(ref.decl.namespace), reader(ref.decl.name))


def codec_write_function(ref):
    if ref.basic is not None:
        return write_function(ref)
    return "%s::%s" % (codec_namespace(ref.decl.namespace), writer(ref.decl.name))


def param_names(message):
    """Parameter names: the declared ones, else arg1, arg2, ..."""
    return [p.name or "arg%d" % (i + 1) for i, p in enumerate(message.params)]


def header_path(desc, suffix=""):
    return "interfaces/%s/%s%s.h" % (desc.folder, desc.name, suffix)
