#pragma once

#include "common/XPB/wire/XPBWireValues.h"

// The reader of a value type, chosen by the C++ type alone:
// TXPBValueReader<T>::read(CXPBIStream const&, T&). Scalars, strings and buffers use the
// stream members; each interface header specialises it for its enumerations, structures,
// lists and maps, and exactly one interface does so for each list or map type (the
// generator checks this). A type without a reader does not compile.
template <typename T>
struct TXPBValueReader;

#define FENNICK_XPB_BASIC_READER(T)                                                 \
  template <>                                                                       \
  struct TXPBValueReader<T> {                                                       \
    static void read(CXPBIStream const& stream, T& target) { stream.read(target); } \
  }

FENNICK_XPB_BASIC_READER(unsigned char);
FENNICK_XPB_BASIC_READER(short);
FENNICK_XPB_BASIC_READER(unsigned short);
FENNICK_XPB_BASIC_READER(int);
FENNICK_XPB_BASIC_READER(unsigned int);
FENNICK_XPB_BASIC_READER(long long);
FENNICK_XPB_BASIC_READER(unsigned long long);
FENNICK_XPB_BASIC_READER(float);
FENNICK_XPB_BASIC_READER(double);
FENNICK_XPB_BASIC_READER(bool);
FENNICK_XPB_BASIC_READER(CKXString);
FENNICK_XPB_BASIC_READER(CKXBuffer);

#undef FENNICK_XPB_BASIC_READER
