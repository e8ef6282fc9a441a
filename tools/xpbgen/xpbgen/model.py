"""What one interface description declares, after parsing."""

from dataclasses import dataclass, field
from typing import List, Optional, Tuple

# Scalar and text types of the bus: description name -> (C++ type, passed by const reference).
BASIC_TYPES = {
    "u8": ("unsigned char", False),
    "u16": ("unsigned short", False),
    "u32": ("unsigned int", False),
    "u64": ("unsigned long long", False),
    "i16": ("short", False),
    "i32": ("int", False),
    "int": ("int", False),
    "i64": ("long long", False),
    "bool": ("bool", False),
    "float": ("float", False),
    "double": ("double", False),
    "string": ("CKXString", True),
    "buffer": ("CKXBuffer", True),
}

# Inclusive ranges of the integer scalars, for checking defaults.
INTEGER_RANGES = {
    "u8": (0, 0xFF),
    "u16": (0, 0xFFFF),
    "u32": (0, 0xFFFFFFFF),
    "u64": (0, 0xFFFFFFFFFFFFFFFF),
    "i16": (-0x8000, 0x7FFF),
    "i32": (-0x80000000, 0x7FFFFFFF),
    "int": (-0x80000000, 0x7FFFFFFF),
    "i64": (-0x8000000000000000, 0x7FFFFFFFFFFFFFFF),
    "enum": (0, 0xFFFFFFFF),
}


@dataclass
class Where:
    path: str
    line: int

    def __str__(self):
        return "%s:%d" % (self.path, self.line)


@dataclass
class TypeRef:
    """A type named in a description: a basic type or a declared type, maybe qualified."""

    text: str
    where: Where
    # Filled by the resolver.
    basic: Optional[str] = None
    decl: Optional["TypeDecl"] = None


# Which serialisers a type has: each of "read" and "write" is None, "public" or "local"
# (local: only inside the generated source, for the lists and structures that need it).
@dataclass
class Directions:
    read: Optional[str] = None
    write: Optional[str] = None


@dataclass
class Enumerator:
    name: str
    value: int
    where: Where


@dataclass
class Field:
    name: str
    type: TypeRef
    default: Optional[str]
    where: Where


@dataclass
class TypeDecl:
    kind: str  # "enum", "struct", "list", "map"
    name: str
    where: Where
    directions: Directions
    namespace: str = ""
    enumerators: List[Enumerator] = field(default_factory=list)
    fields: List[Field] = field(default_factory=list)
    element: Optional[TypeRef] = None  # list
    key: Optional[TypeRef] = None  # map
    value: Optional[TypeRef] = None  # map
    chain: bool = False  # serves its C++ type in the response chains


@dataclass
class Param:
    name: Optional[str]
    type: TypeRef


@dataclass
class Message:
    kind: str  # "request", "response", "information", "attribute"
    name: str
    params: List[Param]
    where: Where
    answers: List[Tuple[str, Where]] = field(default_factory=list)
    update_id: int = 0


@dataclass
class Description:
    path: str
    folder: str  # "browser" or "vehicle"
    kind: str  # "interface" or "typeset"
    name: str
    where: Where
    version: Optional[Tuple[int, int]] = None
    type_name_constant: bool = False
    uses: List[Tuple[str, Where]] = field(default_factory=list)
    expect: List[Tuple[str, int, Where]] = field(default_factory=list)
    types: List[TypeDecl] = field(default_factory=list)
    requests: List[Message] = field(default_factory=list)
    replies: List[Message] = field(default_factory=list)  # responses and informations, in order
    attributes: List[Message] = field(default_factory=list)
    # The value a failure message carries, read by the proxy's own dispatcher; None: nothing.
    failure: Optional[TypeRef] = None

    def find_type(self, name):
        for decl in self.types:
            if decl.name == name:
                return decl
        return None
