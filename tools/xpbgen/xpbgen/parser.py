"""Reads one interface description into a Description.

The format, one statement per line ('#' starts a comment; a parameter list may continue
over several lines until its ')'):

    interface NAME MAJOR.MINOR          or   typeset NAME [MAJOR.MINOR] [type-name]
    uses NAMESPACE...
    expect requests N responses N informations N attributes N    (any of them, over lines)
    expect enumerations N records N lists N
    enum NAME [read] [write]
      ENUMERATOR = VALUE                 (indented, the values the interface names)
    struct NAME [read] [write]
      TYPE[*COUNT] [NAME] [= DEFAULT]    (indented, one field or COUNT fields per line)
    list NAME ELEMENT [read] [write] [chain]
    map NAME KEY VALUE [read] [write] [chain]
    request NAME(TYPE [NAME], ...)
    response NAME(TYPE [NAME], ...) [answers REQUEST...]
      answers REQUEST...                 (indented: the response's answers, over lines)
    information NAME(TYPE [NAME], ...)
    attribute NAME TYPE
    failure TYPE                         (a number that every failure message carries)

read-local and write-local give a serialiser that only the generated source uses.
"""

import re

from .errors import DescriptionError
from .model import (Description, Directions, Enumerator, Field, Message, Param, TypeDecl,
                    TypeRef, Where)

IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
TYPE_TEXT = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*::)?[A-Za-z_][A-Za-z0-9_]*$")
DIRECTION_WORDS = {"read", "write", "read-local", "write-local"}
MESSAGE_PREFIX = {"request": "request", "response": "response", "information": "information"}


def _logical_lines(path, text):
    """(line number, indented, text) without comments; '(' lists joined to their ')'."""
    pending = None
    for number, raw in enumerate(text.splitlines(), start=1):
        line = raw.split("#", 1)[0].rstrip()
        if pending is not None:
            start, indented, joined = pending
            joined += " " + line.strip()
            if joined.count("(") <= joined.count(")"):
                pending = None
                yield start, indented, joined
            else:
                pending = (start, indented, joined)
            continue
        if not line.strip():
            continue
        indented = line[0] in " \t"
        line = line.strip()
        if line.count("(") > line.count(")"):
            pending = (number, indented, line)
            continue
        yield number, indented, line
    if pending is not None:
        raise DescriptionError(Where(path, pending[0]), "unclosed '(' in this statement")


# C++ keywords, and names the generated functions use for their own parameters.
RESERVED = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char16_t char32_t
class compl const constexpr const_cast continue decltype default delete do double
dynamic_cast else enum explicit export extern false float for friend goto if inline int long
mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public
register reinterpret_cast return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq stream other
""".split())


def _ident(where, text, what):
    if not IDENT.match(text):
        raise DescriptionError(where, "%s '%s' is not a valid name" % (what, text))
    if text in RESERVED:
        raise DescriptionError(where, "%s '%s' is a reserved word" % (what, text))
    return text


def _type_ref(where, text):
    if not TYPE_TEXT.match(text):
        raise DescriptionError(where, "'%s' is not a type name" % text)
    return TypeRef(text, where)


def _version(where, text):
    match = re.match(r"^(\d+)\.(\d+)$", text)
    if not match:
        raise DescriptionError(where, "version '%s' is not MAJOR.MINOR" % text)
    return int(match.group(1)), int(match.group(2))


def _directions(where, words, allow_chain):
    directions = Directions()
    chain = False
    for word in words:
        if word == "chain" and allow_chain:
            chain = True
        elif word in DIRECTION_WORDS:
            side, _, local = word.partition("-")
            if getattr(directions, side) is not None:
                raise DescriptionError(where, "'%s' is given twice" % side)
            setattr(directions, side, "local" if local else "public")
        else:
            raise DescriptionError(where, "unknown word '%s' (expected read, write%s)" %
                                   (word, ", chain" if allow_chain else ""))
    if chain and directions.read != "public":
        raise DescriptionError(where, "'chain' needs a public reader ('read')")
    return directions, chain


def _params(where, inner):
    params = []
    inner = inner.strip()
    if not inner:
        return params
    for part in inner.split(","):
        words = part.split()
        if len(words) not in (1, 2):
            raise DescriptionError(where, "parameter '%s' is not 'TYPE [NAME]'" % part.strip())
        name = _ident(where, words[1], "parameter") if len(words) == 2 else None
        params.append(Param(name, _type_ref(where, words[0])))
        if name is not None and name in ("value", "state"):
            raise DescriptionError(where, "parameter '%s' is a reserved word" % name)
    return params


def _parse_message(where, keyword, rest):
    match = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)\s*\((.*)\)\s*(.*)$", rest)
    if not match:
        raise DescriptionError(where, "%s is not 'NAME(TYPE [NAME], ...)'" % keyword)
    name, inner, tail = match.groups()
    prefix = MESSAGE_PREFIX[keyword]
    if not name.startswith(prefix) or len(name) == len(prefix):
        raise DescriptionError(where, "%s name '%s' must begin with '%s'" % (keyword, name, prefix))
    message = Message(keyword, name, _params(where, inner), where)
    tail_words = tail.split()
    if tail_words:
        if keyword != "response" or tail_words[0] != "answers" or len(tail_words) < 2:
            raise DescriptionError(where, "unexpected '%s' after the parameters" % tail)
        message.answers = [(word, where) for word in tail_words[1:]]
    return message


def _continue_answers(where, response, line):
    words = line.split()
    if words[0] == "answers":
        if response.answers:
            raise DescriptionError(where, "'answers' is given twice")
        words = words[1:]
    elif not response.answers:
        raise DescriptionError(where, "an indented line after a response continues 'answers'")
    if not words:
        raise DescriptionError(where, "'answers' names at least one request")
    for word in words:
        response.answers.append((_ident(where, word, "request"), where))


def _parse_field(where, decl, line):
    match = re.match(r"^(\S+?)(?:\*(\d+))?(?:\s+([A-Za-z_][A-Za-z0-9_]*))?(?:\s*=\s*(\S+))?$",
                     line)
    if not match:
        raise DescriptionError(where, "field is not 'TYPE[*COUNT] [NAME] [= DEFAULT]'")
    type_text, count, name, default = match.groups()
    if name is not None:
        _ident(where, name, "field")
    count = int(count) if count else 1
    if count < 1:
        raise DescriptionError(where, "a field count must be at least 1")
    for index in range(count):
        position = len(decl.fields) + 1
        if name is None:
            field_name = "field%d" % position
        elif count > 1:
            field_name = "%s%d" % (name, index + 1)
        else:
            field_name = name
        decl.fields.append(Field(field_name, _type_ref(where, type_text), default, where))


def _parse_enumerator(where, decl, line):
    match = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)$", line)
    if not match:
        raise DescriptionError(where, "enumerator is not 'NAME = VALUE'")
    value = int(match.group(2), 0)
    if value > 0xFFFFFFFF:
        raise DescriptionError(where, "enumerator value %s does not fit 32 bits" % match.group(2))
    decl.enumerators.append(Enumerator(match.group(1), value, where))


def parse(path, text, folder):
    desc = None
    block = None  # the enum or struct whose members follow, indented
    response = None  # the response whose answers clause indented lines may continue
    for number, indented, line in _logical_lines(path, text):
        where = Where(path, number)
        if indented:
            if response is not None:
                _continue_answers(where, response, line)
                continue
            if block is None:
                raise DescriptionError(where, "indented line outside an enum or struct")
            if block.kind == "enum":
                _parse_enumerator(where, block, line)
            else:
                _parse_field(where, block, line)
            continue
        block = None
        response = None
        words = line.split()
        keyword = words[0]
        if desc is None:
            if keyword not in ("interface", "typeset"):
                raise DescriptionError(where, "a description begins with 'interface' or 'typeset'")
            desc = _parse_head(path, folder, where, words)
            continue
        if keyword in ("interface", "typeset"):
            raise DescriptionError(where, "a description names one interface or type set")
        if keyword == "uses":
            if len(words) < 2:
                raise DescriptionError(where, "'uses' names at least one namespace")
            desc.uses.extend((_ident(where, w, "namespace"), where) for w in words[1:])
        elif keyword == "expect":
            _parse_expect(where, desc, words[1:])
        elif keyword in ("enum", "struct"):
            if len(words) < 2:
                raise DescriptionError(where, "%s needs a name" % keyword)
            directions, _ = _directions(where, words[2:], False)
            block = TypeDecl(keyword, _ident(where, words[1], keyword), where, directions)
            desc.types.append(block)
        elif keyword == "list":
            if len(words) < 3:
                raise DescriptionError(where, "list is 'list NAME ELEMENT [read] [write]'")
            directions, chain = _directions(where, words[3:], True)
            decl = TypeDecl("list", _ident(where, words[1], "list"), where, directions, chain=chain)
            decl.element = _type_ref(where, words[2])
            desc.types.append(decl)
        elif keyword == "map":
            if len(words) < 4:
                raise DescriptionError(where, "map is 'map NAME KEY VALUE [read] [write]'")
            directions, chain = _directions(where, words[4:], True)
            decl = TypeDecl("map", _ident(where, words[1], "map"), where, directions, chain=chain)
            decl.key = _type_ref(where, words[2])
            decl.value = _type_ref(where, words[3])
            desc.types.append(decl)
        elif keyword in MESSAGE_PREFIX:
            if desc.kind != "interface":
                raise DescriptionError(where, "a type set has no %ss" % keyword)
            message = _parse_message(where, keyword, line[len(keyword):].strip())
            if keyword == "request":
                desc.requests.append(message)
            else:
                desc.replies.append(message)
                if keyword == "response":
                    response = message
        elif keyword == "failure":
            if desc.kind != "interface":
                raise DescriptionError(where, "a type set has no failures")
            if len(words) != 2:
                raise DescriptionError(where, "failure is 'failure TYPE'")
            if desc.failure is not None:
                raise DescriptionError(where, "'failure' is given twice")
            desc.failure = _type_ref(where, words[1])
        elif keyword == "attribute":
            if desc.kind != "interface":
                raise DescriptionError(where, "a type set has no attributes")
            if len(words) != 3:
                raise DescriptionError(where, "attribute is 'attribute NAME TYPE'")
            param = Param(None, _type_ref(where, words[2]))
            desc.attributes.append(Message("attribute", _ident(where, words[1], "attribute"),
                                           [param], where))
        else:
            raise DescriptionError(where, "unknown statement '%s'" % keyword)
    if desc is None:
        raise DescriptionError(Where(path, 1), "empty description")
    return desc


def _parse_head(path, folder, where, words):
    kind = words[0]
    if len(words) < 2:
        raise DescriptionError(where, "%s needs a name" % kind)
    desc = Description(path, folder, kind, _ident(where, words[1], kind), where)
    rest = words[2:]
    if kind == "interface":
        if len(rest) != 1:
            raise DescriptionError(where, "interface is 'interface NAME MAJOR.MINOR'")
        desc.version = _version(where, rest[0])
        return desc
    if rest and rest[-1] == "type-name":
        desc.type_name_constant = True
        rest = rest[:-1]
    if len(rest) > 1:
        raise DescriptionError(where, "typeset is 'typeset NAME [MAJOR.MINOR] [type-name]'")
    if rest:
        desc.version = _version(where, rest[0])
    return desc


EXPECT_WORDS = ("requests", "responses", "informations", "attributes", "enumerations", "records",
                "lists")


def _parse_expect(where, desc, words):
    if not words or len(words) % 2:
        raise DescriptionError(where, "expect is 'expect WHAT N ...'")
    for index in range(0, len(words), 2):
        what, count = words[index], words[index + 1]
        if what not in EXPECT_WORDS:
            raise DescriptionError(where, "expect counts %s, not '%s'" %
                                   (", ".join(EXPECT_WORDS), what))
        if not count.isdigit():
            raise DescriptionError(where, "expected count '%s' is not a number" % count)
        desc.expect.append((what, int(count), where))
