/*
 * Embeds the plugin in a test page, builds script values to pass to it and reads back what its
 * callbacks receive. A test makes its arguments with object(), array() or item() and hands them to
 * request(), which returns a recording callback; once that has been called, answer() and json()
 * turn the outcome into text to compare. The simulated service comes into being at the first use
 * of music() and is then the same one for the rest of the test. It is released only after the base
 * class has shut the page down.
 */
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/vehicle/DMMQLMAuxiliaryInput.h"
#include "interfaces/vehicle/DMMQLMAuxiliaryInputServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "plugins/AuxinPlugin/CPAuxinScriptablePlugin.h"
#include "testing/host/CJSArray.h"
#include "testing/host/CJSONWriter.h"
#include "testing/host/CJSObject.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedMusic.h"

// The request methods, in the order the object registers them.
static char const* const kRequestMethods[] = {"SetCurrentUser",
                                              "DeleteContent",
                                              "DeleteChannels",
                                              "DeletePersonalProviderContent",
                                              "GetCacheStatus",
                                              "ClearCache",
                                              "GetContentForDeletion",
                                              "GetContentAvailability",
                                              "GetContentAvailability2",
                                              "UpdateContentItem",
                                              "GetContentObjectMetadata",
                                              "GetChannelTracklist",
                                              "GetListIndex",
                                              "ControlDownload",
                                              "SetPlayPos",
                                              "SetPlaylist",
                                              "SetChannelMetadata",
                                              "GetChannelMetadata",
                                              "RenewChannel",
                                              "SetChannelWindow",
                                              "UpdatePlaylist",
                                              "AddToPlaylist",
                                              "RemoveFromPlaylist",
                                              "SetTrackTime",
                                              "SkipTrack",
                                              "SetObject",
                                              "GetObject",
                                              "DeleteObject",
                                              "QueryMetadata",
                                              "GetMetadata",
                                              "GetSongsPlayedinLum",
                                              "CheckOfflineAvailabilityOfChannels",
                                              "GetEntertainmentAPIVersion",
                                              "UpdateCoverart",
                                              "UpdateContentItemBookmarks",
                                              "SetPlaylistByQueryId",
                                              "GetPlaylist",
                                              "SetSkipMode",
                                              "SetRepeatMode",
                                              "SetPlaybackSpeed",
                                              "SetPlaybackMode",
                                              "GetNextRandomSong",
                                              "SetCombilistMode",
                                              "GetFingerprint"};

// A music object on the page of the shipped module, and the simulated music service under
// the library's role (down until musicUp()).
class AuxinFixture : public CPluginTestFixture {
 protected:
  // A vector of pairs and not a map, because the listed order is the order in which the members
  // are set.
  typedef std::vector<std::pair<char const*, CVariant>> Members;

  // The host has to be started before a plugin can be embedded in its page. The service is left
  // out here, so each test begins without one.
  void SetUp() override {
    start();
    embedPlugin(kAuxinPluginMimeType);
  }
  // bringUp() and bringDown() hand the base class a reference to the service, so the service has
  // to outlive the base teardown. Resetting it first would leave that reference dangling while the
  // page shuts down.
  void TearDown() override {
    CPluginTestFixture::TearDown();
    mMusic.reset();
  }

  // Creates the service without bringing it up, which lets a test set its scenario first. Later
  // calls return the same object, so the scenario set here is the one musicUp() publishes.
  CSimulatedMusic& music() {
    if (!mMusic) mMusic.reset(new CSimulatedMusic(CSimulatedMusic::libraryRole()));
    return *mMusic;
  }
  // Can be called again after musicDown(): it brings back the same object with its scenario, not a
  // new one.
  void musicUp() { bringUp(music()); }
  void musicDown() { bringDown(music()); }

  // Page values.
  CVariant object(Members const& members) {
    // The page's own host makes the object, and the members go in one by one in the order given.
    TestHost::CJSObject* made = mBrowser.newObject();
    for (auto const& member : members) made->set(member.first, member.second);
    return CVariant(static_cast<NPObject*>(made));
  }
  CVariant array(std::vector<CVariant> const& elements) {
    // Elements are appended, so they keep their order; an empty list gives an array of length 0,
    // not null.
    TestHost::CJSArray* made = mBrowser.newArray();
    for (CVariant const& element : elements) made->push(element);
    return CVariant(static_cast<NPObject*>(made));
  }
  // A complete item object of the page.
  CVariant item(char const* itemID) {
    // The values differ from one another, so members mixed up on the way to the service can be
    // noticed. The names are those that items also have in results.
    return object({{"itemID", itemID},
                   {"contentType", 1},
                   {"name1", "n1"},
                   {"name2", "n2"},
                   {"name3", "n3"},
                   {"name4", "n4"},
                   {"genre", "g"},
                   {"trackNumber", 7},
                   {"trackLength", 180},
                   {"status", 2},
                   {"coverStatus", 3},
                   {"fileURL", "f"},
                   {"coverURL", "c"},
                   {"coverPath", "p"},
                   {"audioFormat", 4},
                   {"collectionID", "col"},
                   {"data", "d"},
                   {"bookmarks", "b"}});
  }
  static std::string json(CVariant const& value) {
    std::string text;
    // A value that has no JSON text gives a marker instead of a failure here, so the caller's
    // comparison fails and shows it.
    if (TestHost::CJSONWriter::stringify(value, text) != TestHost::CJSONWriter::EResult::Text) {
      return "<no JSON>";
    }
    return text;
  }

  // Calls a request method; the callback records the answer.
  CJSFunction* request(char const* method, CVariant const& properties) {
    // A new callback for each request, so its call 0 belongs to this request and no other.
    CJSFunction* callback = newCallback();
    bool succeeded = false;
    call(mPlugin, method, {CVariant(callback), properties}, &succeeded);
    // This checks only that the method call went through; the answer may come later, so callers
    // wait for the callback before they read it. EXPECT is used because ASSERT would need a
    // function that returns void.
    EXPECT_TRUE(succeeded) << method;
    return callback;
  }
  // The answer {result, errorCode} of the callback's n-th call.
  static CVariant answer(CJSFunction const* callback, size_t n = 0) {
    // The answer is argument 1 of the callback. The n-th call must have happened already, as
    // nothing here waits for it.
    return argument(callback, n, 1);
  }

  // Null until music() is first called, and null again after TearDown().
  std::unique_ptr<CSimulatedMusic> mMusic;
};
