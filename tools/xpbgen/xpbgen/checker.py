"""Resolves the type names of all descriptions and checks them; assigns the update ids."""

from .errors import DescriptionError
from .model import BASIC_TYPES, INTEGER_RANGES
from . import names

REQUEST_BASE = 0x00000000
REPLY_BASE = 0x80000000
ATTRIBUTE_BASE = 0xC0000000
RANGE_SIZE = 0x3FFFFFFF  # ids per range, leaving the reserved last id of each


# Names every generated namespace may declare itself.
NAMESPACE_MEMBERS = ("SERVICE_NAME", "TYPE_NAME", "MAJOR_VERSION", "MINOR_VERSION",
                     "UpdateIdEnum", "toString")


def check_all(descriptions):
    """descriptions: list of Description. Returns {namespace: Description} once all are sound."""
    by_name = {}
    for desc in descriptions:
        if desc.name in by_name:
            raise DescriptionError(desc.where, "namespace '%s' is also described in %s" %
                                   (desc.name, by_name[desc.name].path))
        by_name[desc.name] = desc
    for desc in descriptions:
        _check_uses(desc, by_name)
    _check_use_cycles(descriptions, by_name)
    for desc in descriptions:
        _check_names(desc)
        _resolve(desc, by_name)
        _check_defaults(desc)
        _check_messages(desc)
        _check_expect(desc)
        _check_directions(desc)
        desc.types = _dependency_order(desc)
    _choose_chain_readers(descriptions)
    return by_name


def _check_uses(desc, by_name):
    seen = set()
    for name, where in desc.uses:
        if name == desc.name:
            raise DescriptionError(where, "'%s' cannot use itself" % name)
        if name in seen:
            raise DescriptionError(where, "'%s' is used twice" % name)
        if name not in by_name:
            raise DescriptionError(where, "unknown namespace '%s' (no description declares it)" %
                                   name)
        seen.add(name)


def _check_use_cycles(descriptions, by_name):
    state = {}

    def visit(desc, where):
        mark = state.get(desc.name)
        if mark == "done":
            return
        if mark == "open":
            raise DescriptionError(where, "'%s' uses itself through other descriptions" %
                                   desc.name)
        state[desc.name] = "open"
        for name, use_where in desc.uses:
            visit(by_name[name], use_where)
        state[desc.name] = "done"

    for desc in descriptions:
        visit(desc, desc.where)


def _check_names(desc):
    seen = {}

    def claim(name, where, what):
        if name in NAMESPACE_MEMBERS:
            raise DescriptionError(where, "'%s' is a name of the generated namespace" % name)
        if name in seen:
            raise DescriptionError(where, "duplicate name '%s' (%s, first declared at line %d)" %
                                   (name, what, seen[name].line))
        seen[name] = where

    for decl in desc.types:
        decl.namespace = desc.name
        claim(decl.name, decl.where, decl.kind)
        if decl.kind == "enum":
            values = {}
            for enumerator in decl.enumerators:
                if enumerator.name.startswith("UPD_ID_"):
                    raise DescriptionError(enumerator.where, "UPD_ID_ names the update ids")
                claim(enumerator.name, enumerator.where, "enumerator")
                if enumerator.value in values:
                    raise DescriptionError(enumerator.where, "value %d is also '%s'" %
                                           (enumerator.value, values[enumerator.value]))
                values[enumerator.value] = enumerator.name
        if decl.kind == "struct":
            if not decl.fields:
                raise DescriptionError(decl.where, "struct '%s' has no fields" % decl.name)
            field_names = set()
            for fld in decl.fields:
                if fld.name == decl.name:
                    raise DescriptionError(fld.where, "a field cannot be named after its struct")
                if fld.name in field_names:
                    raise DescriptionError(fld.where, "duplicate field '%s'" % fld.name)
                field_names.add(fld.name)
    for decl in desc.types:
        for function in (names.reader(decl.name), names.writer(decl.name)):
            if function in seen:
                raise DescriptionError(decl.where, "serialiser %s of '%s' clashes with a name" %
                                       (function, decl.name))
    members = {}
    for message in desc.requests + desc.replies:
        for member in (message.name, message.name + "Failed"):
            if member in members:
                raise DescriptionError(message.where, "duplicate name '%s' (line %d)" %
                                       (member, members[member].line))
        members[message.name] = message.where
        if message.kind == "request":
            members[message.name + "Failed"] = message.where
    for attribute in desc.attributes:
        handler = names.attribute_handler(attribute.name)
        if handler in members:
            raise DescriptionError(attribute.where, "duplicate name '%s' (line %d)" %
                                   (handler, members[handler].line))
        members[handler] = attribute.where
    for message in desc.requests + desc.replies + desc.attributes:
        param_names = names.param_names(message)
        for index, name in enumerate(param_names):
            if name in param_names[:index]:
                raise DescriptionError(message.where, "duplicate parameter '%s'" % name)


def _resolve_ref(desc, by_name, ref):
    if ref.text in BASIC_TYPES:
        ref.basic = ref.text
        return
    namespace, _, name = ref.text.rpartition("::")
    if namespace:
        if namespace != desc.name and namespace not in [n for n, _ in desc.uses]:
            raise DescriptionError(ref.where, "namespace '%s' is not in this description's 'uses'"
                                   % namespace)
        owner = by_name[namespace]
    else:
        owner = desc
    decl = owner.find_type(name)
    if decl is None:
        raise DescriptionError(ref.where, "unknown type '%s'" % ref.text)
    ref.decl = decl


def _resolve(desc, by_name):
    for decl in desc.types:
        for ref in _decl_refs(decl):
            _resolve_ref(desc, by_name, ref)
    for message in desc.requests + desc.replies + desc.attributes:
        for param in message.params:
            _resolve_ref(desc, by_name, param.type)
    if desc.failure is not None:
        text = desc.failure.text
        if text not in BASIC_TYPES or BASIC_TYPES[text][1] or text in ("bool", "float", "double"):
            raise DescriptionError(desc.failure.where, "a failure carries an integer, not '%s'" %
                                   text)
        desc.failure.basic = text
    for decl in desc.types:
        if decl.kind == "map" and decl.key.decl is not None and decl.key.decl.kind != "enum":
            raise DescriptionError(decl.where, "a map key is a number, a string or an enumeration")
        if decl.kind == "map" and decl.key.basic in ("buffer", "float", "double", "bool"):
            raise DescriptionError(decl.where, "a map key is a number, a string or an enumeration")


def _decl_refs(decl):
    if decl.kind == "struct":
        return [fld.type for fld in decl.fields]
    if decl.kind == "list":
        return [decl.element]
    if decl.kind == "map":
        return [decl.key, decl.value]
    return []


def _check_defaults(desc):
    for decl in desc.types:
        if decl.kind != "struct":
            continue
        for fld in decl.fields:
            if fld.default is None:
                continue
            kind = fld.type.basic or fld.type.decl.kind
            if kind == "bool":
                if fld.default not in ("true", "false"):
                    raise DescriptionError(fld.where, "a bool default is true or false")
                continue
            if kind in ("float", "double"):
                try:
                    float(fld.default)
                except ValueError:
                    raise DescriptionError(fld.where, "'%s' is not a number" % fld.default)
                continue
            if kind not in INTEGER_RANGES:
                raise DescriptionError(fld.where, "a %s field takes no default" % kind)
            try:
                value = int(fld.default, 0)
            except ValueError:
                raise DescriptionError(fld.where, "'%s' is not an integer" % fld.default)
            low, high = INTEGER_RANGES[kind]
            if not low <= value <= high:
                raise DescriptionError(fld.where, "default %s does not fit %s" %
                                       (fld.default, fld.type.text))


def _check_messages(desc):
    if desc.kind != "interface":
        return
    request_names = {m.name for m in desc.requests}
    answered_by = {}
    for index, message in enumerate(desc.requests):
        message.update_id = REQUEST_BASE + index
    for index, message in enumerate(desc.replies):
        message.update_id = REPLY_BASE + index
        for name, where in message.answers:
            if name not in request_names:
                raise DescriptionError(where, "'%s' answers no request of this interface (%s)" %
                                       (message.name, name))
            if name in answered_by:
                raise DescriptionError(where, "'%s' is already answered by '%s'" %
                                       (name, answered_by[name]))
            answered_by[name] = message.name
    for index, message in enumerate(desc.attributes):
        message.update_id = ATTRIBUTE_BASE + index
    for group in (desc.requests, desc.replies, desc.attributes):
        if len(group) > RANGE_SIZE:
            raise DescriptionError(desc.where, "too many messages for one id range")


def _check_expect(desc):
    counts = {
        "requests": len(desc.requests),
        "responses": len([m for m in desc.replies if m.kind == "response"]),
        "informations": len([m for m in desc.replies if m.kind == "information"]),
        "attributes": len(desc.attributes),
        "enumerations": len([d for d in desc.types if d.kind == "enum"]),
        "records": len([d for d in desc.types if d.kind == "struct"]),
        "lists": len([d for d in desc.types if d.kind == "list"]),
    }
    for what, count, where in desc.expect:
        if counts[what] != count:
            raise DescriptionError(where, "expected %d %s, the description declares %d" %
                                   (count, what, counts[what]))


def has_serialiser(ref, side, namespace):
    """True when the type of `ref` can be read or written from code of `namespace`."""
    if ref.basic is not None:
        return True
    access = getattr(ref.decl.directions, side)
    return access == "public" or (access == "local" and ref.decl.namespace == namespace)


def _check_directions(desc):
    for decl in desc.types:
        for side in ("read", "write"):
            if getattr(decl.directions, side) is None:
                continue
            for ref in _decl_refs(decl):
                if not has_serialiser(ref, side, desc.name):
                    raise DescriptionError(ref.where, "%s '%s' needs a %s of '%s'" %
                                           (decl.kind, decl.name, _side_noun(side), ref.text))
    for message in desc.requests:
        for param in message.params:
            if not has_serialiser(param.type, "write", None) or _is_local(param.type, "write"):
                raise DescriptionError(param.type.where, "request '%s' needs a writer of '%s'" %
                                       (message.name, param.type.text))
    for message in desc.replies + desc.attributes:
        for param in message.params:
            if not has_serialiser(param.type, "read", None) or _is_local(param.type, "read"):
                raise DescriptionError(param.type.where, "%s '%s' needs a reader of '%s'" %
                                       (message.kind, message.name, param.type.text))


def _is_local(ref, side):
    return ref.decl is not None and getattr(ref.decl.directions, side) == "local"


def _side_noun(side):
    return "reader" if side == "read" else "writer"


def _dependency_order(desc):
    ordered, state = [], {}

    def visit(decl, where):
        mark = state.get(decl.name)
        if mark == "done":
            return
        if mark == "open":
            raise DescriptionError(where, "type '%s' contains itself" % decl.name)
        state[decl.name] = "open"
        for ref in _decl_refs(decl):
            if ref.decl is not None and ref.decl.namespace == desc.name:
                visit(ref.decl, ref.where)
        state[decl.name] = "done"
        ordered.append(decl)

    for decl in desc.types:
        visit(decl, decl.where)
    return ordered


def _choose_chain_readers(descriptions):
    """Exactly one reader serves each C++ type in the response chains."""
    candidates = {}
    for desc in descriptions:
        for decl in desc.types:
            if decl.directions.read == "public":
                candidates.setdefault(names.cpp_decl(decl), []).append(decl)
    received = {}
    for desc in descriptions:
        for message in desc.replies + desc.attributes:
            for param in message.params:
                received.setdefault(names.cpp_type(param.type), param.type.where)
    for cpp, decls in candidates.items():
        marked = [d for d in decls if d.chain]
        if len(marked) > 1:
            raise DescriptionError(marked[1].where, "'%s' and %s:%d both claim the chain reader "
                                   "of %s" % (marked[1].name, marked[0].where.path,
                                              marked[0].where.line, cpp))
        if len(decls) == 1:
            decls[0].chain = True
        elif not marked and cpp in received:
            raise DescriptionError(received[cpp], "%s has several readers (%s); mark the one for "
                                   "received payloads with 'chain'" %
                                   (cpp, ", ".join("%s::%s" % (d.namespace, d.name)
                                                   for d in decls)))
