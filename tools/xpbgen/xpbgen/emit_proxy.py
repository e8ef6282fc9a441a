"""The proxy class C<Name>XPBProxy of an interface."""

from . import cpp, names


def _signature(message, with_names=True):
    params = []
    for param, name in zip(message.params, names.param_names(message)):
        text = names.parameter_type(param.type)
        params.append("%s %s" % (text, name) if with_names else text)
    return ", ".join(params)


def _attribute_signature(attribute, with_names=True):
    value = names.parameter_type(attribute.params[0].type)
    if with_names:
        return "%s value, XPB::DataStateType state" % value
    return "%s, XPB::DataStateType" % value


def emit_header(desc):
    cls = names.proxy_class(desc.name)
    ns = desc.name
    out = [cpp.banner(desc), "#pragma once", ""]
    out += cpp.include_lines({names.header_path(desc), "platform/xpb/CXPBClient.h",
                              "platform/xpb/XPBTypes.h"})
    out += ["", "class CXPBIStream;", "",
            "// Client proxy of %s %d.%d. Requests run on the bus thread. In the library the"
            % (ns, desc.version[0], desc.version[1]),
            "// client implementation overrides processResponse and decodes every message through",
            "// its response wrappers (TXPBValueReader); the receive-side members give each",
            "// update's parameter types to registerCallback. This class's own dispatcher decodes",
            "// and calls those members; only code that uses the proxy directly reaches it.",
            "class %s : public CXPBClient {" % cls, " public:",
            "  %s(char const* serviceName, char const* roleName);" % cls,
            "  explicit %s(char const* roleName);" % cls,
            "  ~%s() override;" % cls, "",
            "  char const* getUpdateIDString(unsigned int updateId) override;",
            "  void componentConnected() override = 0;",
            "  void componentDisconnected() override = 0;",
            "  void processInternalEvent(int code, void* data) override;",
            "  void processResponse(CXPBIStream& stream) override;", ""]
    for attribute in desc.attributes:
        out.append("  virtual void %s(%s);" % (names.attribute_handler(attribute.name),
                                               _attribute_signature(attribute)))
    if desc.attributes:
        out.append("")
    for request in desc.requests:
        out.append("  virtual int %s(%s);" % (request.name, _signature(request)))
        out.append("  virtual void %sFailed(XPB::ResultType result);" % request.name)
    out += ["", "  virtual void responseInvalid(%s::UpdateIdEnum updateId);" % ns]
    for reply in desc.replies:
        out.append("  virtual void %s(%s);" % (reply.name, _signature(reply)))
    out += ["",
            "  // 0 when the client is on no connection.",
            "  int postInternalEvent(int code, void* data);",
            "  int sendInternalEvent(int code, void* data);", "",
            " protected:",
            "  void readErrorEnumerator(CXPBIStream& stream);"]
    if desc.failure is not None:
        out += ["  // What the last failure message carried.",
                "  %s mFailureValue{};" % names.cpp_type(desc.failure)]
    if desc.attributes:
        out += ["", " private:"]
        for attribute in desc.attributes:
            member = "m" + names.capitalised(attribute.name)
            out.append("  %s %s%s;" % (names.cpp_type(attribute.params[0].type), member,
                                       _member_init(attribute.params[0].type)))
            out.append("  XPB::DataStateType %sDataState = XPB::DataStateType();" % member)
    out += ["};", ""]
    return "\n".join(out)


def _member_init(ref):
    return "" if names.by_reference(ref) else "{}"


def emit_source(desc):
    cls = names.proxy_class(desc.name)
    ns = desc.name
    out = [cpp.banner(desc)]
    out += cpp.include_lines({"interfaces/%s/%s.h" % (desc.folder, cls),
                              "common/XPB/wire/XPBProxySupport.h",
                              "common/XPB/wire/XPBWireValues.h",
                              "platform/xpb/CXPBIStream.h"})
    out += ["",
            "%s::%s(char const* serviceName, char const* roleName)" % (cls, cls),
            "    : CXPBClient(serviceName, roleName, %s::MAJOR_VERSION, %s::MINOR_VERSION) {}" %
            (ns, ns), "",
            "%s::%s(char const* roleName) : %s(%s::SERVICE_NAME, roleName) {}" %
            (cls, cls, cls, ns), "",
            "%s::~%s() {}" % (cls, cls), "",
            "char const* %s::getUpdateIDString(unsigned int updateId) {" % cls,
            "  return %s::toString(static_cast<%s::UpdateIdEnum>(updateId));" % (ns, ns), "}", "",
            "void %s::processInternalEvent(int, void*) {}" % cls, ""]
    out += _dispatcher(desc, cls)
    for attribute in desc.attributes:
        out += ["void %s::%s(%s) {}" % (cls, names.attribute_handler(attribute.name),
                                        _attribute_signature(attribute, False)), ""]
    for request in desc.requests:
        out += _request(desc, cls, request)
        out += ["void %s::%sFailed(XPB::ResultType) {}" % (cls, request.name), ""]
    out += ["void %s::responseInvalid(%s::UpdateIdEnum) {}" % (cls, ns), ""]
    for reply in desc.replies:
        out += ["void %s::%s(%s) {}" % (cls, reply.name, _signature(reply, False)), ""]
    out += ["int %s::postInternalEvent(int code, void* data) {" % cls,
            "  return XPBWire::postInternalEvent(*this, code, data);", "}", "",
            "int %s::sendInternalEvent(int code, void* data) {" % cls,
            "  return XPBWire::sendInternalEvent(*this, code, data);", "}", "",
            ] + _error_reader(desc, cls)
    return "\n".join(out)


def _error_reader(desc, cls):
    if desc.failure is None:
        return ["// A failure message of this interface carries nothing to read.",
                "void %s::readErrorEnumerator(CXPBIStream&) {}" % cls, ""]
    return ["// A failure message of this interface carries a value.",
            "void %s::readErrorEnumerator(CXPBIStream& stream) {" % cls,
            "  %s(stream, mFailureValue);" % names.read_function(desc.failure),
            "}", ""]


def _request(desc, cls, request):
    params = names.param_names(request)
    out = ["int %s::%s(%s) {" % (cls, request.name, _signature(request))]
    if not request.params:
        out += ["  return XPBWire::sendRequest(*this, %s::%s, [](CXPBOStream&) {});" %
                (desc.name, names.update_id_name(request)), "}", ""]
        return out
    out += ["  return XPBWire::sendRequest(*this, %s::%s, [&](CXPBOStream& stream) {" %
            (desc.name, names.update_id_name(request))]
    for param, name in zip(request.params, params):
        out.append("    %s(stream, %s);" % (names.write_function(param.type), name))
    out += ["  });", "}", ""]
    return out


def _read_locals(message, prefix="  "):
    out = []
    values = []
    for index, param in enumerate(message.params):
        local = "value%d" % (index + 1)
        cpp_type = names.cpp_type(param.type)
        out.append("%s%s %s{};" % (prefix, cpp_type, local))
        values.append(local)
    for param, local in zip(message.params, values):
        out.append("%s%s(stream, %s);" % (prefix, names.read_function(param.type), local))
    return out, values


def _dispatcher(desc, cls):
    ns = desc.name
    out = ["void %s::processResponse(CXPBIStream& stream) {" % cls,
           "  unsigned int const updateId = stream.getUpdateId();",
           "  switch (updateId) {"]
    for request in desc.requests:
        out += ["    case %s::%s:" % (ns, names.update_id_name(request)),
                "      readErrorEnumerator(stream);",
                "      %sFailed(static_cast<XPB::ResultType>(stream.getResultCode()));" %
                request.name, "      return;"]
    for reply in desc.replies:
        locals_, values = _read_locals(reply, "      ")
        out += ["    case %s::%s: {" % (ns, names.update_id_name(reply))] + locals_
        out += ["      if (!stream.isGood()) break;",
                "      %s(%s);" % (reply.name, ", ".join(values)), "      return;", "    }"]
    for attribute in desc.attributes:
        member = "m" + names.capitalised(attribute.name)
        out += ["    case %s::%s:" % (ns, names.update_id_name(attribute)),
                "      %s(stream, %s);" % (names.read_function(attribute.params[0].type), member),
                "      if (!stream.isGood()) break;",
                "      %sDataState = stream.getResultCode() == XPB::RESULT_DATA_VALID" % member,
                "                        ? XPB::DATA_STATE_VALID : XPB::DATA_STATE_INVALID;",
                "      %s(%s, %sDataState);" % (names.attribute_handler(attribute.name), member,
                                                member),
                "      return;"]
    out += ["    default:", "      break;", "  }",
            "  responseInvalid(static_cast<%s::UpdateIdEnum>(updateId));" % ns, "}", ""]
    return out
