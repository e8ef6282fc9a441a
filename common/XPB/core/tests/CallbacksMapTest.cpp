/*
 * Checks the map from update id to handler, which response processors consult to find whom to
 * call. The map owns its wrappers, so the tests watch a counter of live wrappers while entries are
 * replaced, removed and destroyed. The rest covers what a lookup yields for a missing id and which
 * entries count as open to notification.
 */
#include <gtest/gtest.h>

#include "common/XPB/core/CCallbacksMap.h"
#include "common/XPB/core/tests/XPBCoreTestSupport.h"

namespace {

using namespace NXPBCommonHelpers;

class CallbacksMapTest : public ::testing::Test {
 protected:
  // The counter is static and would otherwise carry over from an earlier test.
  void SetUp() override { CRecordingWrapper::sLive = 0; }
  // Ownership passes to the map with addCallback(), so no test deletes a wrapper itself.
  CXPBMethodWrapperBase* wrapper(char const* tag) { return new CRecordingWrapper(log, tag); }
  CDeliveryLog log;
};

TEST_F(CallbacksMapTest, ReplaceRemoveAndDestroyDeleteEachWrapperOnce) {
  {
    // The inner scope destroys the map before the final count, which must then have fallen from 3
    // to 0.
    CCallbacksMap map;
    map.addCallback(RESPONSE_CALLBACK, 0x80000001u, wrapper("first"), true, true, false);
    CXPBMethodWrapperBase* second = wrapper("second");
    // Adding under a used id deletes the old wrapper and takes over the new flags as well, so one
    // of the two wrappers is left.
    map.addCallback(RESPONSE_CALLBACK, 0x80000001u, second, false, true, false);
    EXPECT_EQ(1, CRecordingWrapper::sLive);
    CCallbacksMap::CValue const value = map.getValue(0x80000001u);
    EXPECT_EQ(second, value.method);
    EXPECT_FALSE(value.callInPluginThread);

    map.addCallback(ATTRIBUTE_UPDATE_CALLBACK, 0xC0000002u, wrapper("a"), true, true, false);
    map.addCallback(REQUEST_FAILED_CALLBACK, 0x7FFFFFFEu, wrapper("f"), true, true, false);
    map.addCallback(INFORMATION_CALLBACK, 0x80000005u, wrapper("i"), true, true, false);
    EXPECT_EQ(4, CRecordingWrapper::sLive);

    map.removeCallback(0x80000005u);
    map.removeCallback(0x80000005u);  // nothing left to remove
    EXPECT_EQ(3, CRecordingWrapper::sLive);
  }
  EXPECT_EQ(0, CRecordingWrapper::sLive);
}

TEST_F(CallbacksMapTest, NullWrapperChangesNothing) {
  CCallbacksMap map;
  CXPBMethodWrapperBase* kept = wrapper("kept");
  map.addCallback(RESPONSE_CALLBACK, 0x80000001u, kept, true, true, false);
  // A null wrapper neither displaces the kept one nor changes the entry's type, and the next call
  // creates no entry for 0x80000002.
  map.addCallback(INFORMATION_CALLBACK, 0x80000001u, nullptr, true, true, false);
  map.addCallback(INFORMATION_CALLBACK, 0x80000002u, nullptr, true, true, false);
  EXPECT_EQ(kept, map.getValue(0x80000001u).method);
  EXPECT_EQ(RESPONSE_CALLBACK, map.getCallbackTypeById(0x80000001u));
  EXPECT_EQ(1u, map.getAllUpdateIds().size());
}

TEST_F(CallbacksMapTest, MissingEntryIsTheDefaultValue) {
  CCallbacksMap map;
  // The default has callInPluginThread set although there is no handler, so callers must test
  // isValid() or method before they act on the flags.
  CCallbacksMap::CValue const value = map.getValue(0x80000009u);
  EXPECT_EQ(INVALID_CALLBACK_TYPE, value.type);
  EXPECT_EQ(nullptr, value.method);
  EXPECT_TRUE(value.callInPluginThread);
  EXPECT_TRUE(value.secondFlag);
  EXPECT_FALSE(value.excludedFromNotification);
  EXPECT_FALSE(value.isValid());
  EXPECT_EQ(INVALID_CALLBACK_TYPE, map.getCallbackTypeById(0x80000009u));
}

TEST_F(CallbacksMapTest, NotifyAbleEntriesAndIdOrder) {
  CCallbacksMap map;
  map.addCallback(ATTRIBUTE_UPDATE_CALLBACK, 0xC0000002u, wrapper("a"), true, true, false);
  map.addCallback(REQUEST_FAILED_CALLBACK, 0x7FFFFFFEu, wrapper("f"), true, true, false);
  map.addCallback(RESPONSE_CALLBACK, 0x80000001u, wrapper("r"), true, true, false);
  map.addCallback(INFORMATION_CALLBACK, 0x80000003u, wrapper("i"), true, true, false);
  // The last flag excludes this attribute from notification, although its type would allow it.
  map.addCallback(ATTRIBUTE_UPDATE_CALLBACK, 0xC0000001u, wrapper("x"), true, true, true);

  struct SCase {
    unsigned int id;
    bool notifyAble;
  };
  // Type and flag both count: 0x80000001 fails as a response although 0x80000003 from the same id
  // range passes as information, 0xC0000001 fails by its flag, and 0xC0000009 has no entry.
  SCase const cases[] = {{0xC0000002u, true},  {0x80000003u, true},  {0x7FFFFFFEu, false},
                         {0x80000001u, false}, {0xC0000001u, false}, {0xC0000009u, false}};
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.notifyAble, map.isNotifyAble(c.id));
  }
  EXPECT_EQ(
      (std::vector<unsigned int>{0x7FFFFFFEu, 0x80000001u, 0x80000003u, 0xC0000001u, 0xC0000002u}),
      asStd(map.getAllUpdateIds()));
  EXPECT_EQ((std::vector<unsigned int>{0x80000003u, 0xC0000002u}), asStd(map.getAllNotifiedIds()));
}

}  // namespace
