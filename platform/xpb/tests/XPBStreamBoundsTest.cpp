/*
 * Checks that decoding stays within the loaded bytes and does not allocate by a count the data
 * cannot back. One message of mixed types is written, read back whole, and then read again from a
 * copy cut at each shorter length. Hand-made counts are read while CLargestAllocation records the
 * largest block requested. The reads are not checked one by one: the stream keeps its first error,
 * so a single look at getError() after the last read covers them all.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"

// Present in sanitized builds: lets a test see every allocation the sanitizer makes.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace {

using Bytes = std::vector<unsigned char>;

// The largest block allocated while a CLargestAllocation lives; `available` is false where
// the sanitizer's hooks are missing.
class CLargestAllocation {
 public:
  // The hooks are installed once per process, by the first object. The weak symbol is null without
  // a sanitizer, and `available` then stays false. The old maximum is cleared before recording
  // starts; the state is shared by all objects, so only one may live at a time.
  CLargestAllocation() {
    static bool const installed =
        __sanitizer_install_malloc_and_free_hooks != nullptr &&
        __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    available = installed;
    largest().store(0);
    recording().store(true);
  }
  ~CLargestAllocation() { recording().store(false); }
  size_t bytes() const { return largest().load(); }
  bool available = false;

 private:
  static std::atomic<bool>& recording() {
    static std::atomic<bool> on{false};
    return on;
  }
  static std::atomic<size_t>& largest() {
    static std::atomic<size_t> size{0};
    return size;
  }
  // Runs inside the allocator, possibly on several threads, so it must not allocate. A failed
  // exchange reloads `seen`: for a size of 500, if another thread has just stored 800, the loop
  // ends and 800 stays.
  static void onMalloc(const volatile void*, size_t size) {
    if (!recording().load()) return;
    size_t seen = largest().load();
    while (size > seen && !largest().compare_exchange_weak(seen, size)) {
    }
  }
  static void onFree(const volatile void*) {}
};

struct SComposite {
  unsigned char flags = 0;
  int count = 0;
  CKXString name;
  CKXBuffer blob;
  unsigned long long id = 0;
  bool enabled = false;
  double ratio = 0;
  short delta = 0;
  CKXString tail;
};

// The order must match readComposite, because the reader picks each type by position. The sizes
// are mixed on purpose: the single byte and the five-byte blob leave the next scalar off its
// alignment, so padding is covered too.
void writeComposite(CXPBOStream& out) {
  unsigned char const blob[] = {9, 8, 7, 6, 5};
  out.write<unsigned char>(3);
  out.write<int>(-42);
  out.write(CKXString("station"));
  out.write(CKXBuffer(blob, 5));
  out.write<unsigned long long>(0x1122334455667788ull);
  out.write(true);
  out.write<double>(0.25);
  out.write<short>(-7);
  out.write(CKXString("end"));
}

void readComposite(CXPBIStream const& in, SComposite& c) {
  in.read(c.flags);
  in.read(c.count);
  in.read(c.name);
  in.read(c.blob);
  in.read(c.id);
  in.read(c.enabled);
  in.read(c.ratio);
  in.read(c.delta);
  in.read(c.tail);
}

TEST(XPBStreamBounds, TheWholeMessageDecodes) {
  CXPBOStream out;
  writeComposite(out);
  CXPBIStream in;
  in.load(out.getData(), out.getSize());
  SComposite c;
  readComposite(in, c);
  ASSERT_EQ(in.getError(), 0);
  // Nothing is left over: the reader consumed exactly what the writer produced, padding included.
  EXPECT_EQ(in.getReadPosition(), in.getSize());
  EXPECT_EQ(c.flags, 3);
  EXPECT_EQ(c.count, -42);
  EXPECT_STREQ(c.name.c_str(), "station");
  EXPECT_EQ(c.blob.getSize(), 5u);
  EXPECT_EQ(c.id, 0x1122334455667788ull);
  EXPECT_TRUE(c.enabled);
  EXPECT_EQ(c.ratio, 0.25);
  EXPECT_EQ(c.delta, -7);
  EXPECT_STREQ(c.tail.c_str(), "end");
}

TEST(XPBStreamBounds, LoadHonoursTheCapacityLimit) {
  unsigned char const bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CXPBIStream in;
  in.setCapacityLimit(4);
  // Eight bytes exceed the limit of 4, so nothing is loaded and no data is kept. A later load that
  // just fits clears the error.
  EXPECT_EQ(0u, in.load(bytes, sizeof bytes));
  EXPECT_EQ(in.getError(), CXPBStreamBase::ERROR_NO_MEMORY);
  EXPECT_EQ(nullptr, in.getData());
  EXPECT_EQ(4u, in.load(bytes, 4));
  EXPECT_TRUE(in.isGood());
}

TEST(XPBStreamBounds, EveryTruncatedPrefixFailsWithReadPastEnd) {
  CXPBOStream out;
  writeComposite(out);
  Bytes const whole(out.getData(), out.getData() + out.getSize());
  for (unsigned int n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    // A copy of exactly n bytes, so the sanitizer sees any read behind them.
    Bytes prefix(whole.begin(), whole.begin() + n);
    CXPBIStream in;
    in.load(prefix.data(), n);
    SComposite c;
    readComposite(in, c);
    // The message ends with the bytes of a string, so even a cut of one byte makes the last read
    // fail.
    EXPECT_EQ(in.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
    EXPECT_LE(in.getReadPosition(), n);
  }
}

TEST(XPBStreamBounds, HostileCountsEndAtOnceWithoutALargeAllocation) {
  struct SCase {
    char const* name;
    Bytes bytes;
  };
  SCase const cases[] = {
      {"0x7FFFFFFF", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}},
      {"0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}},
      {"0x80000000", {0x00, 0x00, 0x00, 0x80, 'a', 'b'}},
      {"one more than remains", {0x03, 0x00, 0x00, 0x00, 'a', 'b'}},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    CXPBIStream strings;
    strings.load(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
    // Starts non-empty so that the check below can tell an emptied target from an untouched one.
    CKXString text("keep");
    CXPBIStream buffers;
    buffers.load(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
    CKXBuffer blob(16);
    {
      // A count is checked against the bytes that remain before anything is allocated.
      CLargestAllocation allocation;
      strings.read(text);
      buffers.read(blob);
      if (allocation.available) {
        EXPECT_LT(allocation.bytes(), 4096u);
      }
    }
    EXPECT_EQ(strings.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_LT(text.getCapacity(), 64u);
    EXPECT_EQ(blob.getSize(), 0u);
    // A negative count is an empty buffer, not an error.
    bool const negative = (c.bytes[3] & 0x80) != 0;
    EXPECT_EQ(buffers.getError(), negative ? 0 : CXPBStreamBase::ERROR_READ_PAST_END);
  }
}

TEST(XPBStreamBounds, AStreamInErrorChangesNoTarget) {
  CXPBIStream in;
  int value = 0;
  // This first read fails and sets the error. The reads after it must then leave string, buffer
  // and raw byte as they were, unlike a read that itself fails on its count, which empties its
  // target.
  in.read(value);  // empty stream
  ASSERT_EQ(in.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  CKXString text("kept");
  unsigned char const old[] = {1};
  CKXBuffer blob(old, 1);
  unsigned char raw = 5;
  in.read(text);
  in.read(blob);
  in.read(&raw, 1);
  EXPECT_STREQ(text.c_str(), "kept");
  EXPECT_EQ(blob.getSize(), 1u);
  EXPECT_EQ(raw, 5);
}

}  // namespace
