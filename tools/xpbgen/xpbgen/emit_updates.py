"""The update traits of a proxy: TXPBUpdate<&Proxy::member> with the member's id and kind."""

from . import names

INCLUDE = "common/XPB/wire/TXPBUpdate.h"

_KINDS = {
    "response": "XPBWire::UPDATE_RESPONSE",
    "information": "XPBWire::UPDATE_INFORMATION",
    "attribute": "XPBWire::UPDATE_ATTRIBUTE",
}


def members(desc):
    """(proxy member, update id name, kind) of every response, information and attribute."""
    found = [(reply.name, names.update_id_name(reply), reply.kind) for reply in desc.replies]
    found += [(names.attribute_handler(attribute.name), names.update_id_name(attribute),
               "attribute") for attribute in desc.attributes]
    return found


def emit_traits(desc):
    """The lines that follow the proxy class in its header."""
    cls = names.proxy_class(desc.name)
    out = ["#include \"%s\"" % INCLUDE, "",
           "// The update id and kind of each receive-side member of %s." % cls]
    for member, id_name, kind in members(desc):
        out += ["template <>",
                "struct TXPBUpdate<&%s::%s> {" % (cls, member),
                "  static constexpr unsigned int id = %s::%s;" % (desc.name, id_name),
                "  static constexpr XPBWire::eUpdateKind kind = %s;" % _KINDS[kind],
                "};"]
    out.append("")
    return "\n".join(out)
