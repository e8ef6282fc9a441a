"""The service side of an interface, for the test services: both serialisers of every type,
a reader of each request's arguments and a writer of each reply's and attribute's payload."""

from . import cpp, names


def _codec_header(desc):
    return names.header_path(desc, "ServiceCodec")


def emit_header(desc, by_name):
    ns = names.codec_namespace(desc.name)
    includes = {names.header_path(desc)} | {_codec_header(by_name[n]) for n, _ in desc.uses}
    out = [cpp.banner(desc), "#pragma once", ""] + cpp.include_lines(includes)
    out += ["", "class CXPBIStream;", "class CXPBOStream;", "",
            "// How a peer of %s reads what the library sends and writes what it receives." %
            desc.name, "namespace %s {" % ns, ""]
    for decl in desc.types:
        for side in ("write", "read"):
            out.append(cpp.serialiser_signature(decl, side) + ";")
    if desc.types:
        out.append("")
    for request in desc.requests:
        out.append("void %s;" % _request_reader(request))
    for message in desc.replies:
        out.append("void %s;" % _payload_writer(message, "write" + names.capitalised(message.name)))
    for attribute in desc.attributes:
        out.append("void %s;" % _payload_writer(
            attribute, "writeAttribute" + names.capitalised(attribute.name)))
    if desc.kind == "interface":
        out += ["",
                "// The update id of the response that answers request `requestId`; NO_ANSWER when",
                "// none does or the id is no request.",
                "constexpr unsigned int NO_ANSWER = 0xFFFFFFFFu;",
                "unsigned int answerTo(unsigned int requestId);"]
    out += ["", "}  // namespace %s" % ns, ""]
    return "\n".join(out)


def _answers_table(desc):
    answer = {}
    for reply in desc.replies:
        for name, _ in reply.answers:
            answer[name] = reply.update_id
    out = []
    if desc.requests:
        out += ["namespace {", "", "unsigned int const kAnswers[] = {"]
        for request in desc.requests:
            value = answer.get(request.name)
            out.append("    %s,  // %s" % (cpp.hex_id(value) if value is not None else "NO_ANSWER",
                                           request.name))
        out += ["};", "", "}  // namespace", ""]
    out.append("unsigned int answerTo(unsigned int requestId) {")
    if desc.requests:
        out.append("  return requestId < %du ? kAnswers[requestId] : NO_ANSWER;" %
                   len(desc.requests))
    else:
        out += ["  (void)requestId;", "  return NO_ANSWER;"]
    return out + ["}", ""]


def _request_reader(request):
    params = ["CXPBIStream const& stream"]
    for param, name in zip(request.params, names.param_names(request)):
        params.append("%s& %s" % (names.cpp_type(param.type), name))
    return "read%s(%s)" % (names.capitalised(request.name), ", ".join(params))


def _payload_writer(message, function):
    params = ["CXPBOStream& stream"]
    message_names = names.param_names(message) if message.kind != "attribute" else ["value"]
    for param, name in zip(message.params, message_names):
        params.append("%s %s" % (names.parameter_type(param.type), name))
    return "%s(%s)" % (function, ", ".join(params))


def emit_source(desc):
    ns = names.codec_namespace(desc.name)
    includes = {_codec_header(desc), "common/XPB/wire/XPBWireList.h"}
    if any(d.kind == "map" for d in desc.types):
        includes.add("common/XPB/wire/XPBWireMap.h")
    out = [cpp.banner(desc)] + cpp.include_lines(includes) + ["", "namespace %s {" % ns, ""]
    for decl in desc.types:
        for side in ("write", "read"):
            out.append(cpp.serialiser_signature(decl, side) + " {")
            out += ["  " + s for s in cpp.serialiser_body(decl, side, names.codec_read_function,
                                                          names.codec_write_function)]
            out += ["}", ""]
    for request in desc.requests:
        out.append("void %s {" % _request_reader(request))
        for param, name in zip(request.params, names.param_names(request)):
            out.append("  %s(stream, %s);" % (names.codec_read_function(param.type), name))
        if not request.params:
            out.append("  (void)stream;")
        out += ["}", ""]
    for message in desc.replies + desc.attributes:
        if message.kind == "attribute":
            function = "writeAttribute" + names.capitalised(message.name)
            message_names = ["value"]
        else:
            function = "write" + names.capitalised(message.name)
            message_names = names.param_names(message)
        out.append("void %s {" % _payload_writer(message, function))
        for param, name in zip(message.params, message_names):
            out.append("  %s(stream, %s);" % (names.codec_write_function(param.type), name))
        if not message.params:
            out.append("  (void)stream;")
        out += ["}", ""]
    if desc.kind == "interface":
        out += _answers_table(desc)
    out += ["}  // namespace %s" % ns, ""]
    return "\n".join(out)
