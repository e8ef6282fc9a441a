"""Reads every description, checks them together and writes the generated C++."""

import os

from . import (checker, emit_codec, emit_namespace, emit_proxy, emit_readers, emit_updates,
               emit_values, names)
from .errors import DescriptionError
from .parser import parse


def load(paths):
    descriptions = []
    for path in paths:
        folder = os.path.basename(os.path.dirname(os.path.abspath(path)))
        with open(path, encoding="utf-8") as handle:
            desc = parse(path, handle.read(), folder)
        stem = os.path.splitext(os.path.basename(path))[0]
        if desc.name != stem:
            raise DescriptionError(desc.where, "'%s' must be described in %s.xpb" %
                                   (desc.name, desc.name))
        descriptions.append(desc)
    return descriptions


def chain_owners(descriptions):
    """C++ type -> the description whose reader serves it in the response chains."""
    owners = {}
    for desc in descriptions:
        for decl in desc.types:
            if decl.chain:
                owners[names.cpp_decl(decl)] = desc
    return owners


def outputs(desc):
    """Generated files of one description, relative to the output root."""
    base = "interfaces/%s/" % desc.folder
    files = {
        base + desc.name + ".h": "namespace_header",
        base + desc.name + ".cpp": "namespace_source",
        base + desc.name + "ServiceCodec.h": "codec_header",
        base + desc.name + "ServiceCodec.cpp": "codec_source",
        base + emit_values.namespace(desc) + ".h": "values_header",
        base + emit_values.namespace(desc) + ".cpp": "values_source",
    }
    if desc.kind == "interface":
        proxy = names.proxy_class(desc.name)
        files[base + proxy + ".h"] = "proxy_header"
        files[base + proxy + ".cpp"] = "proxy_source"
    return files


def render(descriptions, reader_table=False):
    """{relative path: text} for every description, after checking them all; with
    `reader_table`, also the table of every public reader."""
    by_name = checker.check_all(descriptions)
    owners = chain_owners(descriptions)
    rendered = {}
    for desc in descriptions:
        for path, what in outputs(desc).items():
            if what == "namespace_header":
                text = emit_namespace.emit_header(desc, by_name, owners)
            elif what == "namespace_source":
                text = emit_namespace.emit_source(desc)
            elif what == "codec_header":
                text = emit_codec.emit_header(desc, by_name)
            elif what == "codec_source":
                text = emit_codec.emit_source(desc)
            elif what == "values_header":
                text = emit_values.emit_header(desc, by_name)
            elif what == "values_source":
                text = emit_values.emit_source(desc)
            elif what == "proxy_header":
                text = emit_proxy.emit_header(desc) + emit_updates.emit_traits(desc)
            else:
                text = emit_proxy.emit_source(desc)
            rendered[path] = text
    if reader_table:
        rendered[emit_readers.HEADER] = emit_readers.emit_header()
        rendered[emit_readers.SOURCE] = emit_readers.emit_source(descriptions)
    return rendered


def write(rendered, out_dir):
    for path, text in rendered.items():
        target = os.path.join(out_dir, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as handle:
            handle.write(text)


