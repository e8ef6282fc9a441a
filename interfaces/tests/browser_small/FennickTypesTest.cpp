/*
 * Checks how the browser message types are laid out on the wire, in both directions and without a
 * bus. Each read test loads hand-built 32-bit words into a CXPBIStream, decodes them through
 * readValue and compares the fields and the stream's error state with what was loaded. The write
 * test sends several values into one CXPBOStream and compares the complete byte sequence, so field
 * order and width are both fixed. The static assertion covers a type that is only constructed.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "interfaces/browser/BPCCommonTypes.h"
#include "interfaces/browser/FennickTypes.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using namespace FennickTypes;

// Declared for completeness, carried by no message.
static_assert(std::is_constructible<BrowserShutdownState_t, BrowserInstances_t, bool>::value,
              "BrowserShutdownState_t");

// The chains read a received value with the reader its C++ type selects.
template <typename T>
void readValue(CXPBIStream const& stream, T& value) {
  // T is deduced from the caller's variable, so changing a variable's type in a test also changes
  // which reader is exercised.
  TXPBValueReader<T>::read(stream, value);
}

TEST(FennickTypesRead, CriticalMemoryStatesInFieldOrder) {
  CXPBIStream in;
  // The count 2 comes first, then four words per entry: instance, limit state, memory used, memory
  // total. That makes nine words, and getRemaining() returning 0 at the end shows that all of them
  // were consumed.
  loadBytes(in, concat({le32(2), le32(1), le32(0), le32(100), le32(200), le32(5), le32(3),
                        le32(0xFFFFFFFFu), le32(8)}));
  CriticalMemoryStateArray states;
  readValue(in, states);
  ASSERT_TRUE(in.isGood());
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].browserInstance, 1u);
  EXPECT_EQ(states[0].limitState, 0u);
  EXPECT_EQ(states[0].memoryUsed, 100u);
  EXPECT_EQ(states[0].memoryTotal, 200u);
  EXPECT_EQ(states[1].browserInstance, 5u);
  EXPECT_EQ(states[1].limitState, 3u);
  EXPECT_EQ(states[1].memoryUsed, 0xFFFFFFFFu);
  EXPECT_EQ(states[1].memoryTotal, 8u);
  EXPECT_EQ(in.getRemaining(), 0u);
}

// A count of 0 releases the storage when it is below half the old size (integer division).
TEST(FennickTypesRead, EmptyCriticalMemoryStateListReleasesStorageOnlyBelowHalf) {
  struct SCase {
    int oldSize;
    bool released;
  };
  // With one old entry half is 1 / 2 = 0, and 0 is not below 0, so the storage stays. With two
  // entries half is 1, and 0 is below it, so the storage goes.
  for (SCase const& c : {SCase{1, false}, SCase{2, true}}) {
    CriticalMemoryStateArray states;
    for (int i = 0; i < c.oldSize; ++i) states.push_back(CriticalMemoryState_t());
    // Spare room from the push_backs is dropped before the capacity is recorded, so it reflects
    // the old size alone.
    states.shrink_to_fit();
    auto const oldCapacity = states.capacity();
    CXPBIStream in;
    loadBytes(in, le32(0));
    readValue(in, states);
    EXPECT_TRUE(in.isGood());
    EXPECT_TRUE(states.empty());
    if (c.released) {
      EXPECT_EQ(states.capacity(), 0u) << c.oldSize;
    } else {
      EXPECT_EQ(states.capacity(), oldCapacity) << c.oldSize;
    }
  }
}

TEST(FennickTypesRead, DisplaySize) {
  CXPBIStream in;
  // The width travels as 0xFFFFFFFF and must come back as the signed value -1.
  loadBytes(in, concat({le32(9), le32(static_cast<unsigned int>(-1)), le32(480)}));
  BrowserDisplaySize_t size;
  readValue(in, size);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(size.pluginId, 9u);
  EXPECT_EQ(size.xSize, -1);
  EXPECT_EQ(size.ySize, 480);
}

// Only the first of three words is present. pluginId changes from 1 to 9, the next read runs past
// the end and sets the error, and the remaining fields keep the 640 and 480 they held before.
TEST(FennickTypesRead, TruncatedDisplaySizeKeepsWidthAndHeight) {
  CXPBIStream in;
  loadBytes(in, le32(9));
  BrowserDisplaySize_t size(1, 640, 480);
  readValue(in, size);
  EXPECT_EQ(in.getError(), CXPBStreamBase::ERROR_READ_PAST_END);
  EXPECT_EQ(size.pluginId, 9u);
  EXPECT_EQ(size.xSize, 640);
  EXPECT_EQ(size.ySize, 480);
}

TEST(FennickTypesRead, CurrentlyDisplayedAndOnlineStatesTakeBoolsAsWords) {
  CXPBIStream in;
  // The displayed flag is sent as 2, which shows that any non-zero word, not just 1, reads as
  // true.
  loadBytes(in, concat({le32(1), le32(5), le32(12), le32(2), le32(0),    // displayed list
                        le32(2), le32(7), le32(1), le32(2), le32(0)}));  // online list
  BrowserCurrentlyDisplayedList_t displayed;
  BrowserOnlineStatesArray online;
  readValue(in, displayed);
  readValue(in, online);
  ASSERT_TRUE(in.isGood());
  ASSERT_EQ(displayed.size(), 1u);
  EXPECT_EQ(displayed[0].browserInstance, 5);
  EXPECT_EQ(displayed[0].tabId, 12);
  EXPECT_TRUE(displayed[0].currentlyDisplayed);
  EXPECT_FALSE(displayed[0].hasFocus);
  ASSERT_EQ(online.size(), 2u);
  EXPECT_EQ(online[0].browserInstance, 7u);
  EXPECT_TRUE(online[0].online);
  EXPECT_EQ(online[1].browserInstance, 2u);
  EXPECT_FALSE(online[1].online);
}

// Each tab entry is its string alone.
TEST(FennickTypesRead, TabInfoListReadsOneStringPerEntry) {
  CXPBIStream in;
  // The length 3 counts the terminator of "ab", and one padding byte fills the word. A length of 0
  // has no bytes after it and gives an empty string.
  loadBytes(in, concat({le32(2), le32(3), {'a', 'b', 0, 0}, le32(0), le32(77)}));
  BrowserTabInfoList_t tabs;
  readValue(in, tabs);
  // Reading the trailing 77 proves that the list stopped exactly at its own end; an extra or
  // missing field per entry would shift it.
  int after = 0;
  in.read(after);
  ASSERT_TRUE(in.isGood());
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].tabInfo, "ab");
  EXPECT_TRUE(tabs[1].tabInfo.isEmpty());
  EXPECT_EQ(after, 77);
}

TEST(FennickTypesRead, ReceivedEnumerations) {
  CXPBIStream in;
  // The second word has its top bit set and must arrive unchanged, without sign trouble or
  // clamping.
  loadBytes(in, concat({le32(5), le32(0x80000001u)}));
  BrowserInstances_t instance{};
  BPCCommonTypes::EBrowserSpellerStatus status{};
  readValue(in, instance);
  readValue(in, status);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(instance, 5u);
  EXPECT_EQ(status, 0x80000001u);
}

TEST(FennickTypesWrite, ForwardEventsAndMenuItemsWriteTheirFieldsAsWords) {
  CXPBOStream out;
  XPBWriteHardKeysForwardsEvent_t(out,
                                  HardKeysForwardsEvent_t(static_cast<BrowserHardKeys_t>(4), true));
  XPBWriteMFLKeysForwardEvent_t(out,
                                MFLKeysForwardEvent_t(static_cast<BrowserMFLKeys_t>(5), false));
  XPBWriteRotexShiftsForwardEvent_t(
      out, RotexShiftsForwardEvent_t(static_cast<BrowserRotexShifts_t>(6), true));
  XPBWriteBrowserOptionsMenuParams_t(out, BrowserOptionsMenuParams_t("Go", true));
  XPBWriteBrowserAudioType_t(out, static_cast<BrowserAudioType_t>(2));
  XPBWriteVardelloReadyError_t(out, static_cast<VardelloReadyError_t>(3));
  BPCCommonTypes::XPBWriteEBrowserCharacterSet(
      out, static_cast<BPCCommonTypes::EBrowserCharacterSet>(7));
  BPCCommonTypes::XPBWriteEPredefinedBookmark(out,
                                              static_cast<BPCCommonTypes::EPredefinedBookmark>(8));
  // Expected words follow the order of the calls above. Booleans and enumerations take a full word
  // each, and "Go" is written as length 3 with its terminator and one padding byte.
  EXPECT_EQ(bytesOf(out), concat({le32(4),
                                  le32(1),
                                  le32(5),
                                  le32(0),
                                  le32(6),
                                  le32(1),
                                  le32(3),
                                  {'G', 'o', 0, 0},
                                  le32(1),
                                  le32(2),
                                  le32(3),
                                  le32(7),
                                  le32(8)}));
}

}  // namespace
