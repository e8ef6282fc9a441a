// Compile-time check of the binary layout of the NPAPI declarations. Built for the host, for
// the 32-bit ARM target by make test-armhf and, by scripts/layout32.sh, with -m32.
#include <stddef.h>

#include "platform/npapi/npapi.h"
#include "platform/npapi/npfunctions.h"
#include "platform/npapi/npruntime.h"

namespace {

constexpr size_t kPtr = sizeof(void*);

// Offset of the n-th function entry (1-based) after the two 16-bit header fields.
constexpr size_t entryOffset(size_t n) {
  // The header's 4 bytes are padded to one pointer, so entry 9 lies at 4 + 8 * 4 = 36 on 32-bit
  // and at 8 + 8 * 8 = 72 on 64-bit.
  return kPtr + (n - 1) * kPtr;
}

static_assert(sizeof(NPError) == 2 && sizeof(NPReason) == 2 && sizeof(NPBool) == 1, "");
static_assert(sizeof(int16) == 2 && sizeof(uint16) == 2 && sizeof(int32) == 4 &&
                  sizeof(uint32) == 4,
              "");
static_assert(sizeof(NPP_t) == 2 * kPtr && offsetof(NPP_t, ndata) == kPtr, "");
static_assert(offsetof(NPSavedData, buf) == kPtr, "");
// NPVARIANT_TYPE_WORD copies four bytes out of type, so the enum must be exactly that wide.
static_assert(sizeof(NPVariantType) == 4, "");
static_assert(offsetof(NPString, UTF8Length) == kPtr, "");
static_assert(offsetof(NPObject, referenceCount) == kPtr, "");
// value follows the 4-byte type at the first multiple of its own alignment: 4 on i386, 8 where a
// double needs 8.
static_assert(offsetof(NPVariant, value) == alignof(decltype(NPVariant::value)), "");

static_assert(offsetof(NPClass, allocate) == kPtr, "");
// structVersion fills slot 0, so the twelfth function pointer starts at 12 pointers and the table
// ends after 13.
static_assert(offsetof(NPClass, construct) == 12 * kPtr, "");
static_assert(sizeof(NPClass) == 13 * kPtr, "");

static_assert(offsetof(NPPluginFuncs, newp) == entryOffset(1), "");
static_assert(offsetof(NPPluginFuncs, javaClass) == entryOffset(12), "");
static_assert(offsetof(NPPluginFuncs, getvalue) == entryOffset(13), "");
static_assert(offsetof(NPPluginFuncs, getsiteswithdata) == entryOffset(19), "");
static_assert(offsetof(NPPluginFuncs, didComposite) == entryOffset(20), "");

static_assert(offsetof(NPNetscapeFuncs, geturl) == entryOffset(1), "");
static_assert(offsetof(NPNetscapeFuncs, memalloc) == entryOffset(9), "");
static_assert(offsetof(NPNetscapeFuncs, getvalue) == entryOffset(17), "");
static_assert(offsetof(NPNetscapeFuncs, getstringidentifier) == entryOffset(22), "");
static_assert(offsetof(NPNetscapeFuncs, createobject) == entryOffset(28), "");
static_assert(offsetof(NPNetscapeFuncs, releasevariantvalue) == entryOffset(39), "");
static_assert(offsetof(NPNetscapeFuncs, pluginthreadasynccall) == entryOffset(44), "");
static_assert(offsetof(NPNetscapeFuncs, convertpoint) == entryOffset(52), "");
static_assert(offsetof(NPNetscapeFuncs, setcurrentasyncsurface) == entryOffset(58), "");

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
// The required size ends after entry 52, convertpoint: 4 + 52 * 4 = 212. The plugin table ends
// after entry 19, getsiteswithdata: 4 + 19 * 4 = 80, so didComposite lies beyond it.
static_assert(NP_BROWSER_FUNCS_REQUIRED_SIZE == 212, "browser table size on 32-bit");
static_assert(NP_PLUGIN_FUNCS_REQUIRED_SIZE == 80, "plugin table size on 32-bit");
static_assert(offsetof(NPNetscapeFuncs, memalloc) == 36, "");
static_assert(offsetof(NPNetscapeFuncs, pluginthreadasynccall) == 176, "");
static_assert(offsetof(NPPluginFuncs, getvalue) == 52, "");
static_assert(sizeof(NPClass) == 52 && sizeof(NPObject) == 8, "");
#if defined(__arm__)
// The ARM EABI aligns a double to 8 bytes, so the value union starts at 8.
static_assert(sizeof(NPVariant) == 16 && offsetof(NPVariant, value) == 8, "");
#elif defined(__i386__)
// Here a double inside a struct is aligned to 4 bytes, so there is no padding after type: 4 + 8 =
// 12.
static_assert(sizeof(NPVariant) == 12 && offsetof(NPVariant, value) == 4, "");
#endif
#elif defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 8
static_assert(NP_BROWSER_FUNCS_REQUIRED_SIZE == 424, "browser table size on 64-bit");
static_assert(NP_PLUGIN_FUNCS_REQUIRED_SIZE == 160, "plugin table size on 64-bit");
// 4 bytes of type, 4 of padding, then 16 for NPString, the largest member: 8 + 4, and 4 more to
// fill its alignment.
static_assert(sizeof(NPVariant) == 24, "");
#else
#error "unsupported pointer size"
#endif

}  // namespace
