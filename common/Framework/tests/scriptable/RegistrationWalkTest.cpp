/*
 * Runs walks over registered callbacks while those callbacks add, remove or free the very
 * registrations being walked. Page functions get handlers that call back into the plugin in the
 * middle of a notification, and the calls recorded on them afterwards show which handles were
 * reached. The last test leaves the page out and drives the walk over plain nested maps with its
 * own lookup. The handlers capture test locals by reference, so they may run only while the test
 * body is still active.
 */
#include <vector>

#include "common/Framework/NRegistrationWalk.h"
#include "common/Framework/tests/scriptable/ScriptableFixture.h"
#include "containers/TKXMap.h"

namespace {

class RegistrationWalkTest : public ScriptableFixture {
 protected:
  // Returns the handle the plugin gave out. The first test pins these to 1, 2, 3 and 4 in order of
  // registration, because its handlers later remove listeners by the literal numbers 3 and 2.
  int addListener(CJSFunction* callback) {
    CVariant handle;
    EXPECT_TRUE(call("addListener", {CVariant(static_cast<NPObject*>(callback))}, &handle));
    return handle.toInt();
  }
  // The handles each listener was called with.
  static std::vector<int> handlesOf(CJSFunction const* listener) {
    // args[0] is read without a check, so this fits only listeners that were called with at least
    // one argument.
    std::vector<int> handles;
    for (CJSFunction::SCall const& c : listener->calls()) {
      handles.push_back(c.args[0].toInt());
    }
    return handles;
  }
  // A page call of "notifyListeners" that holds no reference of its own on the object.
  void notifyListeners() {
    NPObject* object = pluginObject();
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    // A failed ASSERT leaves only this helper, not the test that called it, which is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(object->_class->invoke(object, mBrowser.stringIdentifier("notifyListeners"),
                                       nullptr, 0, &result));
  }
};

// Two walks over one listener map. In the first, handle 1 removes 3 and adds 20 entries, handle 2
// removes itself, 3 is skipped and 4 is still reached. The second reaches 1, 4 and the 20 new
// entries.
TEST_F(RegistrationWalkTest, PageCallbacksAddAndRemoveListenersDuringAWalk) {
  CJSFunction* first = mBrowser.newFunction();
  CJSFunction* removesItself = mBrowser.newFunction();
  CJSFunction* removedByFirst = mBrowser.newFunction();
  CJSFunction* last = mBrowser.newFunction();
  CJSFunction* added = mBrowser.newFunction();
  ASSERT_EQ(1, addListener(first));
  ASSERT_EQ(2, addListener(removesItself));
  ASSERT_EQ(3, addListener(removedByFirst));
  ASSERT_EQ(4, addListener(last));
  NPObject* object = pluginObject();
  // Captured by reference: setting it to false before the second walk turns the same handler into
  // one that changes nothing.
  bool firstWalk = true;
  first->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    if (firstWalk) {
      EXPECT_TRUE(mBrowser.call(object, "removeListener", {CVariant(int32_t(3))}));
      // Enough new entries to move the map's storage under the walk.
      for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(
            mBrowser.call(object, "addListener", {CVariant(static_cast<NPObject*>(added))}));
      }
    }
    return true;
  });
  // Erases the entry whose callback is running, so the walk cannot rely on that entry once the
  // callback has returned.
  removesItself->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    return mBrowser.call(object, "removeListener", {CVariant(int32_t(2))});
  });

  ASSERT_NO_FATAL_FAILURE(notifyListeners());
  EXPECT_EQ(std::vector<int>({1}), handlesOf(first));
  EXPECT_EQ(std::vector<int>({2}), handlesOf(removesItself));
  // Handle 3 was registered when the walk began but removed before its turn, so it must not be
  // called.
  EXPECT_EQ(std::vector<int>(), handlesOf(removedByFirst));
  EXPECT_EQ(std::vector<int>({4}), handlesOf(last));
  // Entries added during a walk wait for the next one; otherwise a listener that keeps adding
  // could make a walk endless.
  EXPECT_EQ(0u, added->callCount());

  firstWalk = false;
  ASSERT_NO_FATAL_FAILURE(notifyListeners());
  EXPECT_EQ(std::vector<int>({1, 1}), handlesOf(first));
  EXPECT_EQ(1u, removesItself->callCount());
  EXPECT_EQ(0u, removedByFirst->callCount());
  EXPECT_EQ(std::vector<int>({4, 4}), handlesOf(last));
  // One function registered 20 times keeps 20 separate entries and is called once for each;
  // duplicates are not merged.
  EXPECT_EQ(20u, added->callCount());
  EXPECT_EQ(2, plugin().mWalksCompleted);
}

// The first callback frees the plugin, so the second must not be called even though it was
// registered before the walk began.
TEST_F(RegistrationWalkTest, WalkEndsWhenAPageCallbackRemovesThePlugin) {
  CJSFunction* destroyer = mBrowser.newFunction();
  CJSFunction* later = mBrowser.newFunction();
  addListener(destroyer);
  addListener(later);
  destroyer->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    destroyPage();  // frees the plugin object and its listener map
    return true;
  });
  // The plugin object dies inside this call; neither the walk nor the plugin touches anything
  // of it afterwards.
  NPObject* object = pluginObject();
  NPVariant result;
  VOID_TO_NPVARIANT(result);
  // The outcome of the call is left unchecked, since what matters is what ran. From here on
  // plugin() and instance() are off limits because both go through the dead object; mPluginAlive
  // belongs to the fixture and can still be read.
  object->_class->invoke(object, mBrowser.stringIdentifier("notifyListeners"), nullptr, 0, &result);
  EXPECT_FALSE(mPluginAlive);
  EXPECT_EQ(1u, destroyer->callCount());
  EXPECT_EQ(0u, later->callCount());
}

// A callback that asks again while being answered must land in the next round. Otherwise asksAgain
// would be answered over and over within a single answerWaiting call.
TEST_F(RegistrationWalkTest, WaitingCallbacksAreAnsweredOnceAndOneThatAsksAgainWaits) {
  CJSFunction* asksAgain = mBrowser.newFunction();
  CJSFunction* other = mBrowser.newFunction();
  NPObject* object = pluginObject();
  asksAgain->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    return mBrowser.call(object, "waitForAnswer", {CVariant(static_cast<NPObject*>(asksAgain))});
  });
  ASSERT_TRUE(call("waitForAnswer", {CVariant(static_cast<NPObject*>(asksAgain))}));
  ASSERT_TRUE(call("waitForAnswer", {CVariant(static_cast<NPObject*>(other))}));
  ASSERT_TRUE(call("answerWaiting"));
  EXPECT_EQ(std::vector<int>({0}), handlesOf(asksAgain));
  EXPECT_EQ(std::vector<int>({1}), handlesOf(other));
  // The new request of the first callback waits for the next answer.
  ASSERT_EQ(1u, plugin().mWaiting.size());
  // Without its handler the callback no longer asks again, so the second answer can leave the
  // waiting list empty. Its number is 0 once more, as the first request of that round.
  asksAgain->setHandler(nullptr);
  ASSERT_TRUE(call("answerWaiting"));
  EXPECT_EQ(std::vector<int>({0, 0}), handlesOf(asksAgain));
  EXPECT_EQ(1u, other->callCount());
  EXPECT_EQ(0u, plugin().mWaiting.size());
}

TEST_F(RegistrationWalkTest, EntriesAreLookedUpAgainThroughNestedContainers) {
  // Registrations by attribute and handle, as plugins keep them; the inner map goes away
  // with its last registration.
  typedef TKXMap<int, int> Registrations;
  TKXMap<int, Registrations> byAttribute;
  Registrations registrations;
  registrations.insert(1, 10);
  registrations.insert(2, 20);
  byAttribute.insert(7, registrations);
  TKXVector<int> handles;
  handles.push_back(1);
  handles.push_back(2);
  // Starts from the outer map on every call and keeps no index or reference between calls. The
  // returned pointer leads into the inner map's storage, so it is good only until a callback
  // changes either map.
  auto const find = [&](int handle) -> int const* {
    int const attribute = byAttribute.find(7);
    if (attribute < 0) {
      return nullptr;
    }
    // find() yields a position, negative when the key is missing, and operator[] takes that
    // position rather than the key.
    Registrations const& live = byAttribute[attribute].second;
    int const index = live.find(handle);
    return index < 0 ? nullptr : &live[index].second;
  };
  std::vector<int> visited;
  // Handle 1 is visited with 10. For handle 2 the lookup finds key 7 again, but the fresh map
  // holds only handle 3, so the result is null and 20 is never visited.
  NRegistrationWalk::forEachRegistered(instance(), handles, find, [&](int handle, int value) {
    visited.push_back(value);
    if (handle == 1) {
      // Both registrations end and the attribute's map is freed; a new one takes its key.
      byAttribute.erase(byAttribute.find(7));
      Registrations fresh;
      fresh.insert(3, 30);
      byAttribute.insert(7, fresh);
    }
  });
  EXPECT_EQ(std::vector<int>({10}), visited);
}

}  // namespace
