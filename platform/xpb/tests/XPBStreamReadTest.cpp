/*
 * Pins down the decoding rules with hand-written bytes, checking value, read position and error
 * after the reads. A scalar starts at the next multiple of its own size, counted from the first
 * data byte; strings and buffers start with a four-byte count. Once a read has failed, later reads
 * consume nothing. The last tests cover how bytes get into a stream: load() copies them, capacity
 * behind them is not read, and loadFrame() takes the header words off first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBIStream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A stream loaded with hand-written bytes.
class Loaded {
 public:
  // load() copies the bytes, so a temporary list may be passed.
  explicit Loaded(Bytes const& bytes) {
    stream.load(bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  // Moves the read position to `position` with single-byte reads.
  Loaded& at(unsigned int position) {
    // Single bytes are not aligned, so this stops exactly at `position`. It must lie within the
    // loaded data: a failed read does not advance, and the loop would not end.
    unsigned char skip = 0;
    while (stream.getReadPosition() < position) stream.read<unsigned char>(skip);
    return *this;
  }
  CXPBIStream stream;
};

Bytes const kTwelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

TEST(XPBStreamRead, ScalarsAreAlignedFromTheFirstDataByte) {
  struct SCase {
    unsigned int start;
    unsigned int size;
    unsigned long long expected;
    unsigned int endPosition;
  };
  SCase const cases[] = {
      {5, 4, 0x0B0A0908u, 12},            // int at 5 reads bytes 8 to 11
      {4, 8, 0x0F0E0D0C0B0A0908ull, 16},  // u64 at 4 reads bytes 8 to 15
      {3, 2, 0x0504u, 6},                 // short at 3 reads bytes 4 and 5
      {1, 1, 0x01u, 2},                   // a byte is not aligned
  };
  // The eight-byte value is read from bytes 8 to 15, so twelve bytes are not enough.
  Bytes sixteen = kTwelve;
  for (unsigned char b = 12; b < 16; ++b) sixteen.push_back(b);
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.start);
    Loaded in(sixteen);
    in.at(c.start);
    unsigned long long value = 0;
    if (c.size == 1) {
      unsigned char v = 0;
      in.stream.read(v);
      value = v;
    } else if (c.size == 2) {
      short v = 0;
      in.stream.read(v);
      // Goes through unsigned short so that a negative value would not be sign-extended into the
      // 64-bit comparison.
      value = static_cast<unsigned short>(v);
    } else if (c.size == 4) {
      int v = 0;
      in.stream.read(v);
      value = static_cast<unsigned int>(v);
    } else {
      in.stream.read(value);
    }
    EXPECT_EQ(in.stream.getError(), 0);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(in.stream.getReadPosition(), c.endPosition);
  }
}

TEST(XPBStreamRead, AnIntPastTheEndFailsAndLeavesItsTarget) {
  // The int at 5 is taken from 8 to 11 and leaves the position at 12, the end, where the next one
  // fails. From 9 the read aligns to 12 and fails as well; the position keeps the alignment step,
  // the target keeps 77.
  Loaded in(kTwelve);
  in.at(5);
  int value = 0;
  in.stream.read(value);
  ASSERT_EQ(in.stream.getReadPosition(), 12u);
  value = 77;
  in.stream.read(value);
  EXPECT_EQ(in.stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  EXPECT_EQ(value, 77);

  Loaded late(kTwelve);
  late.at(9);
  late.stream.read(value);
  EXPECT_EQ(late.stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  EXPECT_EQ(late.stream.getReadPosition(), 12u);
  EXPECT_EQ(value, 77);
}

TEST(XPBStreamRead, AfterAFailedIntAShortThatWouldFitDoesNothing) {
  Loaded in({0, 0, 0, 0, 0x22, 0x11, 3});  // 7 bytes
  in.at(1);
  int big = 5;
  // Needs bytes 4 to 7, but the data ends after byte 6. The position stays at the aligned 4, and
  // the error alone stops the short that follows.
  in.stream.read(big);  // aligned to 4: three bytes before the end
  EXPECT_EQ(in.stream.getReadPosition(), 4u);
  short small = 9;
  in.stream.read(small);  // bytes 4 and 5 would fit
  EXPECT_EQ(in.stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  EXPECT_EQ(big, 5);
  EXPECT_EQ(small, 9);
  EXPECT_EQ(in.stream.getReadPosition(), 4u);
}

TEST(XPBStreamRead, ABoolOnAStreamInErrorBecomesFalse) {
  Loaded in({1, 0, 0, 0});
  int value = 0;
  in.stream.read(value);
  in.stream.read(value);  // past the end
  bool flag = true;
  // Bool is the exception among the reads: on a stream in error its target is set to false, not
  // left alone.
  in.stream.read(flag);
  EXPECT_FALSE(flag);

  // The second byte alone makes this true, so the bool is taken from the whole four-byte word and
  // not from its first byte.
  Loaded good({0, 2, 0, 0});  // any value other than 0 is true
  good.stream.read(flag);
  EXPECT_TRUE(flag);
}

TEST(XPBStreamRead, Strings) {
  struct SCase {
    char const* name;
    Bytes bytes;
    char const* expected;
    unsigned int endPosition;
    int error;
  };
  // The count includes the terminating zero: "abc" has count 4 and ends at 4 + 4 = 8, and count 1
  // is just the zero. A count of 100 with 10 bytes left fails after the count is consumed, at
  // position 4; a count that is itself cut off leaves the position at 0. The old text is gone in
  // both failures.
  SCase const cases[] = {
      {"abc", {4, 0, 0, 0, 'a', 'b', 'c', 0, 9, 0, 0, 0}, "abc", 8, 0},
      {"count 1", {1, 0, 0, 0, 0, 0xEE}, "", 5, 0},
      {"count 0", {0, 0, 0, 0, 0xEE}, "", 4, 0},
      {"count 100 with 10 left", {100, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "", 4, 34},
      {"count without room", {4, 0}, "", 0, 34},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded in(c.bytes);
    CKXString text("old");
    in.stream.read(text);
    EXPECT_STREQ(text.c_str(), c.expected);
    EXPECT_EQ(in.stream.getReadPosition(), c.endPosition);
    EXPECT_EQ(in.stream.getError(), c.error);
  }
}

TEST(XPBStreamRead, AStringNeedsNoPaddingBeforeTheNextInt) {
  // The string ends at 8, already a multiple of 4, so the int follows directly in bytes 8 to 11.
  Loaded in({4, 0, 0, 0, 'a', 'b', 'c', 0, 9, 0, 0, 0});
  CKXString text;
  int next = 0;
  in.stream.read(text);
  in.stream.read(next);
  EXPECT_EQ(next, 9);
  EXPECT_EQ(in.stream.getError(), 0);
}

TEST(XPBStreamRead, Buffers) {
  struct SCase {
    char const* name;
    Bytes bytes;
    Bytes expected;
    unsigned int endPosition;
    int error;
  };
  // FB FF FF FF is -5 as a little-endian int. It gives an empty buffer without an error, and the
  // bytes behind the count stay unread. A count of 8 with two bytes left also empties the buffer
  // but sets the error.
  SCase const cases[] = {
      {"three bytes", {3, 0, 0, 0, 0xAA, 0xBB, 0xCC}, {0xAA, 0xBB, 0xCC}, 7, 0},
      {"count 0", {0, 0, 0, 0, 0xAA}, {}, 4, 0},
      {"count -5 consumes only the count", {0xFB, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5}, {}, 4, 0},
      {"count past the end", {8, 0, 0, 0, 1, 2}, {}, 4, 34},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded in(c.bytes);
    unsigned char const old[] = {7, 7};
    CKXBuffer buffer(old, 2);
    in.stream.read(buffer);
    EXPECT_EQ(Bytes(buffer.getData(), buffer.getData() + buffer.getSize()), c.expected);
    EXPECT_EQ(in.stream.getReadPosition(), c.endPosition);
    EXPECT_EQ(in.stream.getError(), c.error);
  }
}

TEST(XPBStreamRead, RawBytes) {
  Loaded in({1, 2, 3});
  unsigned char out[3] = {0, 0, 0};
  in.stream.read(out, 2);
  EXPECT_EQ(out[1], 2);
  // The read is all or nothing: a partial copy would have put 3 into out[0], which must still be
  // 1.
  in.stream.read(out, 2);  // one byte left
  EXPECT_EQ(in.stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  EXPECT_EQ(out[0], 1);

  Loaded end({1});
  end.stream.read(out, 1);
  // Asking for zero bytes at the end is not a read past the end.
  end.stream.read(out, 0);  // zero bytes at the very end
  EXPECT_EQ(end.stream.getError(), 0);
}

TEST(XPBStreamRead, ReadsWorkThroughAConstStream) {
  Loaded in({5, 0, 0, 0});
  CXPBIStream const& view = in.stream;
  int value = 0;
  // Reading advances the position and may set the error even through a const reference, so a const
  // stream is not an unchanging one.
  view.read(value);
  EXPECT_EQ(value, 5);
}

TEST(XPBStreamRead, LoadMakesCapacityTheDataSizeAndCopiesTheBytes) {
  Bytes bytes = {1, 0, 0, 0, 2, 0};
  CXPBIStream stream;
  stream.load(bytes.data(), 6);
  // Changes the source after the load; `first` must still read 1, from the stream's own copy.
  bytes[0] = 9;
  EXPECT_EQ(stream.getCapacity(), 6u);
  int first = 0;
  int second = 0;
  stream.read(first);
  stream.read(second);  // 2 of 4 bytes: the buffer behind the data is never read
  EXPECT_EQ(first, 1);
  EXPECT_EQ(stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
}

// Room behind the data (here made with setCapacity) is never read: every read and every
// count is bounded by the data size, not by the capacity.
TEST(XPBStreamRead, ReadsStopAtTheDataEvenWithRoomBehindIt) {
  struct SCase {
    char const* name;
    Bytes bytes;
    std::function<void(CXPBIStream const&)> read;
  };
  SCase const cases[] = {
      {"int",
       {1, 0, 0, 0, 2, 0},
       [](CXPBIStream const& in) {
         int value = 0;
         in.read(value);
         in.read(value);
       }},
      {"byte",
       {1},
       [](CXPBIStream const& in) {
         unsigned char value = 0;
         in.read(value);
         in.read(value);
       }},
      {"string count",
       {8, 0, 0, 0, 'a', 'b'},
       [](CXPBIStream const& in) {
         CKXString text;
         in.read(text);
       }},
      {"buffer count",
       {8, 0, 0, 0, 1, 2},
       [](CXPBIStream const& in) {
         CKXBuffer buffer;
         in.read(buffer);
       }},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded in(c.bytes);
    // Done after the load, which sets the capacity to the data size. The room grows to at least
    // 256 bytes while the size stays, so a read bounded by capacity would succeed here and fail
    // the test.
    ASSERT_GE(in.stream.setCapacity(256), 256u);
    ASSERT_EQ(in.stream.getSize(), c.bytes.size());
    c.read(in.stream);
    EXPECT_EQ(in.stream.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
    EXPECT_LE(in.stream.getReadPosition(), in.stream.getSize());
  }
}

TEST(XPBStreamRead, LoadFrameSplitsTheHeaderWordsFromThePayload) {
  // Twelve header bytes, then the payload. The words are little-endian: 05 00 00 80 is update id
  // 0x80000005, and 11 00 00 00 is sequence number 0x11. Reading starts behind them, at the 42.
  Bytes frame = {0x02, 0x02, 0, 0, 0x05, 0, 0, 0x80, 0x11, 0, 0, 0, 42, 0, 0, 0};
  CXPBIStream stream;
  ASSERT_TRUE(stream.loadFrame(frame.data(), 16));
  EXPECT_EQ(stream.getResultCode(), 0x202u);
  EXPECT_EQ(stream.getUpdateId(), 0x80000005u);
  EXPECT_EQ(stream.getSequenceNr(), 0x11);
  int value = 0;
  stream.read(value);
  EXPECT_EQ(value, 42);
  // One byte short of a header: the load is refused, and the payload of the earlier frame is
  // dropped too, leaving size 0.
  EXPECT_FALSE(stream.loadFrame(frame.data(), 11));
  EXPECT_EQ(stream.getSize(), 0u);
}

}  // namespace
