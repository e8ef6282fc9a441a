/*
 * Checks the cache of attribute values from outside: cache() feeds it whole bus messages, and
 * read() or getData() takes the stored bytes out again. Bytes and validity are kept apart, so an
 * entry can hold good old bytes while its state says invalid.
 */
#include <gtest/gtest.h>

#include "common/XPB/core/CAttributeValueCacher.h"
#include "common/XPB/core/tests/XPBCoreTestSupport.h"
#include "platform/kx/testing/CKXTraceCapture.h"

namespace {

unsigned int const kId = 0xC0000003u;

// An empty vector can mean a missing entry or a stream without bytes. The size is written only
// when the entry exists.
std::vector<unsigned char> read(CAttributeValueCacher const& cache, unsigned int id, int* size) {
  CXPBIStream stream;
  int n = -1;
  if (!cache.getData(id, stream, n)) return {};
  if (size != nullptr) *size = n;
  std::vector<unsigned char> result;
  if (stream.getData() != nullptr) {
    result.assign(stream.getData(), stream.getData() + stream.getSize());
  }
  return result;
}

// The message carries result code 0x202 whatever the state: the cacher judges validity by its
// state argument, not by the message.
void cache(CAttributeValueCacher& cacher, unsigned int id, std::vector<unsigned char> const& data,
           XPB::DataStateType state) {
  CXPBIStream stream;
  makeMessage(stream, 0x202, id, 0, data);
  cacher.cacheData(id, stream, state);
}

TEST(AttributeCacheTest, BytesFollowTheLastValidMessageAndStateTheLastMessage) {
  CAttributeValueCacher cacher;
  struct SStep {
    size_t bytes;
    unsigned char first;
    XPB::DataStateType state;
    bool valid;
    size_t expectedSize;
    unsigned char expectedFirst;
  };
  // In the second step the 4 invalid bytes are not stored: the 12 of the first step stay readable,
  // but isDataValid() turns false. The third step then replaces them with 20 valid bytes, so an
  // entry can grow.
  SStep const steps[] = {
      {12, 1, XPB::DATA_STATE_VALID, true, 12, 1},
      {4, 50, XPB::DATA_STATE_INVALID, false, 12, 1},
      {20, 100, XPB::DATA_STATE_VALID, true, 20, 100},
  };
  for (SStep const& step : steps) {
    SCOPED_TRACE(step.bytes);
    cache(cacher, kId, bytes(step.bytes, step.first), step.state);
    EXPECT_TRUE(cacher.isDataReceived(kId));
    EXPECT_EQ(step.valid, cacher.isDataValid(kId));
    int size = -1;
    EXPECT_EQ(bytes(step.expectedSize, step.expectedFirst), read(cacher, kId, &size));
    EXPECT_EQ(static_cast<int>(step.expectedSize), size);
  }
}

TEST(AttributeCacheTest, FirstMessageIsKeptEvenWhenInvalid) {
  CAttributeValueCacher cacher;
  // There are no older bytes to keep, so the invalid ones are stored; a reader has to ask
  // isDataValid() before relying on them.
  cache(cacher, kId, bytes(8, 7), XPB::DATA_STATE_INVALID);
  EXPECT_FALSE(cacher.isDataValid(kId));
  EXPECT_EQ(bytes(8, 7), read(cacher, kId, nullptr));
}

TEST(AttributeCacheTest, MessageWithoutDataLeavesTheEntryAlone) {
  CAttributeValueCacher cacher;
  cache(cacher, kId, bytes(4, 1), XPB::DATA_STATE_VALID);
  CKXTraceCapture capture;
  cache(cacher, kId, {}, XPB::DATA_STATE_INVALID);
  EXPECT_EQ(1u, capture.lines().size());
  EXPECT_EQ(KXTrace::LEVEL_ERROR, capture.lines()[0].level);
  // Position 0 makes this a prefix match; whatever follows "data=" is not checked.
  EXPECT_EQ(0u, capture.lines()[0].text.find("Vor_FK_XPB CAttributeValueCacher.cacheData() "
                                             "corrupted XPB input stream, responseId=0xc0000003, "
                                             "size=0, data="));
  EXPECT_TRUE(cacher.isDataValid(kId));
  EXPECT_EQ(bytes(4, 1), read(cacher, kId, nullptr));
}

TEST(AttributeCacheTest, CopiesHandedOutDoNotAliasTheCache) {
  CAttributeValueCacher cacher;
  cache(cacher, kId, bytes(6, 10), XPB::DATA_STATE_VALID);
  CXPBIStream first;
  ASSERT_TRUE(cacher.getData(kId, first));
  CXPBIStream second;
  ASSERT_TRUE(cacher.getData(kId, second));
  EXPECT_NE(first.getData(), second.getData());
  cache(cacher, kId, bytes(6, 200), XPB::DATA_STATE_VALID);  // same size: copied over in place
  // The first stream still reads 10 although the cache now starts with 200.
  EXPECT_EQ(10, first.getData()[0]);
  EXPECT_EQ(bytes(6, 200), read(cacher, kId, nullptr));
}

TEST(AttributeCacheTest, RemoveAndMissingEntries) {
  CAttributeValueCacher cacher;
  CXPBIStream stream;
  // A miss must leave the caller's size and stream untouched, which the 99 makes visible.
  int size = 99;
  EXPECT_FALSE(cacher.getData(kId, stream, size));
  EXPECT_EQ(99, size);
  EXPECT_EQ(nullptr, stream.getData());
  cache(cacher, kId, bytes(3, 1), XPB::DATA_STATE_VALID);
  EXPECT_TRUE(cacher.removeAttributeFromCache(kId));
  EXPECT_FALSE(cacher.removeAttributeFromCache(kId));
  EXPECT_FALSE(cacher.isDataReceived(kId));
}

}  // namespace
