/*
 * Plays the part of a music service from a scenario held in memory: a request comes in, the codec
 * reads its values, and the response is built from mScenario. answer() splits requests by the
 * response they call for. Those with content of their own go to answerWithContent(), the others
 * get a bare result code and then pass through changePlaylist() and, if that declines,
 * changeModes(). The two change methods list the affected attributes in `changed`. The current
 * track is not stored but worked out from playlist, playlistPos and the catalogue whenever it is
 * written.
 */
#include "testing/services/simulated/CSimulatedMusic.h"

#include <algorithm>

#include "interfaces/vehicle/DMMQLMAuxiliaryInput.h"
#include "interfaces/vehicle/DMMQLMAuxiliaryInputServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = DMMQLMAuxiliaryInputServiceCodec;
using namespace DMMQLMAuxiliaryInput;
using namespace DMMQLMAuxiliaryInputTypes;

namespace {

// Only id, title, artist and number differ between tracks. The length of 200 is repeated in the
// scenario's trackTime and history entry, so change them together.
tItem track(char const* id, char const* title, char const* artist, int number) {
  tItem item;
  item.itemID = id;
  item.contentType = static_cast<eContentType>(1);
  item.name1 = title;
  item.name2 = artist;
  item.name3 = "Simulated Album";
  item.genre = "Pop";
  item.trackNumber = number;
  item.trackLength = 200;
  item.status = static_cast<eItemStatus>(1);
  item.audioFormat = static_cast<eAudioFormat>(1);
  item.collectionID = "album1";
  return item;
}

// Elements [start, start + count) of a list, within its bounds; a count below 1 means all.
template <typename T>
TKXVector<T> slice(TKXVector<T> const& list, int start, int count) {
  // With three elements, start 1 and count 5 give end = min(3, 6) = 3, so elements 1 and 2 are
  // returned. A negative start counts from 0, and a start at or past the end gives an empty list
  // because the loop is not entered.
  TKXVector<T> part;
  int const size = static_cast<int>(list.size());
  int const first = std::max(start, 0);
  int const end = count < 1 ? size : std::min(size, first + count);
  for (int index = first; index < end; ++index) part.push_back(list[index]);
  return part;
}

}  // namespace

// The ids track1 to track3 are named again in the scenario's default playlist, and track1 in its
// history. An id changed only here would no longer be found by findItem() and would drop out of
// playlist answers. amountForPlayback repeats the number of items by hand.
tChannel simulatedMusicChannel() {
  tChannel channel;
  channel.channelID = "channel1";
  channel.type = static_cast<eChannelType>(1);
  channel.name = "Simulated Hits";
  channel.version = 1;
  channel.itemList.push_back(track("track1", "Morning Drive", "The Simulators", 1));
  channel.itemList.push_back(track("track2", "Open Road", "The Simulators", 2));
  channel.itemList.push_back(track("track3", "Night Lights", "Test Pattern", 3));
  channel.amountForPlayback = 3;
  return channel;
}

CSimulatedMusic::CSimulatedMusic(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedMusic::~CSimulatedMusic() {
  // Called while the object is still a complete CSimulatedMusic. Once this body ends, mNextQueryID
  // is gone and virtual calls no longer reach the overrides of this class.
  down();
}

// Must name the same attributes as the special branch in writeAttribute(), which computes the
// value instead of taking a stored one.
bool CSimulatedMusic::derivesAttribute(unsigned int attributeId) const {
  return attributeId == UPD_ID_CurrentAudioFileInfo;
}

void CSimulatedMusic::writeAttribute(unsigned int attributeId, CXPBOStream& out) const {
  if (attributeId == UPD_ID_CurrentAudioFileInfo) {
    Codec::writeAttributeCurrentAudioFileInfo(out, currentAudioFileInfo());
  } else {
    TSimulatedService::writeAttribute(attributeId, out);
  }
}

// Returns a pointer into the scenario's item list, so it must not be kept across a change of that
// list. With duplicate ids the first item wins; an unknown id gives nullptr, which callers have to
// check.
tItem const* CSimulatedMusic::findItem(CKXString const& itemID) const {
  for (tItem const& item : mScenario.channel.itemList) {
    if (item.itemID == itemID) return &item;
  }
  return nullptr;
}

// Copies the items in the order of the ids and repeats an item whose id is repeated. Unknown ids
// are dropped, so the result can be shorter than the input and its positions need not match.
TItemList CSimulatedMusic::itemsOf(TKXVector<CKXString> const& itemIDs) const {
  TItemList items;
  for (CKXString const& id : itemIDs) {
    if (tItem const* item = findItem(id)) items.push_back(*item);
  }
  return items;
}

// The playlist entry at the position; a default item past the end.
tAudioFileInfo CSimulatedMusic::currentAudioFileInfo() const {
  int const pos = mScenario.playlistPos;
  tItem const* item = nullptr;
  // The position is checked on each call because the playlist can shrink or be replaced without
  // playlistPos being adjusted. The position itself is reported even when no item is found there.
  if (pos >= 0 && pos < static_cast<int>(mScenario.playlist.size())) {
    item = findItem(mScenario.playlist[pos]);
  }
  return tAudioFileInfo(item != nullptr ? *item : tItem(), pos);
}

// Requests answered by responseRequestResult; only a result code of 0 changes anything.
void CSimulatedMusic::answer(CReceivedRequest const& request, CXPBOStream& out,
                             std::vector<unsigned int>& changed) {
  // One stream serves whichever method handles the request. Request values can be read from it
  // only once and in order, so a method that declines a request must not have read from it.
  CXPBIStream in;
  request.open(in);
  if (Codec::answerTo(request.methodId) != UPD_ID_responseRequestResult) {
    answerWithContent(request, in, out);
    return;
  }
  // The response is written before the request values are read, so it depends on the scenario
  // alone. A request that neither change method knows still gets this result.
  Codec::writeResponseRequestResult(out, mScenario.resultCode);
  if (mScenario.resultCode != 0) return;
  // changePlaylist() returns false from its default branch without touching the stream, which is
  // why changeModes() can still read the request from its start.
  if (!changePlaylist(request, in, changed)) changeModes(request, in, changed);
}

// Writes a response that has more than a result code. A non-zero code does not suppress the
// content; it is sent along with it, and requestSetPlaylist then leaves the playlist alone.
// Requests whose values do not affect the answer are not read at all.
void CSimulatedMusic::answerWithContent(CReceivedRequest const& request, CXPBIStream& in,
                                        CXPBOStream& out) {
  unsigned int const rc = mScenario.resultCode;
  TItemList const& items = mScenario.channel.itemList;
  CKXString requestID, key, itemID, channelID, userID;
  unsigned int providerID = 0, queryID = 0, length = 0;
  int start = 0, count = 0;
  TKXVector<CKXString> ids;
  switch (request.methodId) {
    case UPD_ID_requestGetMetadata: {
      Codec::readRequestGetMetadata(in, start, count, queryID, requestID);
      TKXVector<CKXString> titles;
      for (tItem const& item : slice(items, start, count)) titles.push_back(item.name1);
      // The number sent is that of the titles in this slice, not of the whole catalogue.
      Codec::writeResponseGetMetadata(out, rc, static_cast<int>(titles.size()), CKXBuffer(),
                                      titles);
      return;
    }
    case UPD_ID_requestGetContentForDeletion:
      Codec::writeResponseGetContentForDeletion(
          out, rc, listOf({tUniqueID(mScenario.channel.channelID, 1)}));
      return;
    case UPD_ID_requestGetCacheStatus:
      Codec::writeResponseGetCacheStatus(out, rc, mScenario.overallCapacity,
                                         mScenario.remainingCapacity);
      return;
    case UPD_ID_requestGetObject: {
      Codec::readRequestGetObject(in, key, requestID);
      // A single lookup serves both the flag and the value. A missing key is reported by the false
      // flag and an empty string, while the result code stays that of the scenario.
      auto const found = mScenario.objects.find(key);
      bool const exists = found != mScenario.objects.end();
      Codec::writeResponseGetObject(out, rc, exists, exists ? found->second : CKXString());
      return;
    }
    case UPD_ID_requestQueryMetadata: {
      int maxResults = 0;
      CKXBuffer resultMask, filterMask;
      TKXVector<CKXString> filter;
      Codec::readRequestQueryMetadata(in, maxResults, resultMask, filterMask, filter, start, count,
                                      userID, providerID, requestID);
      TKXVector<CKXString> found;
      for (tItem const& item : slice(items, start, count)) found.push_back(item.itemID);
      // The total is the size of the whole catalogue, while `found` holds only the requested
      // slice: start 1 and count 1 give a total of 3 and the single id "track2". The filter values
      // are read but do not narrow the result. Each query takes a new id, whatever the result
      // code.
      Codec::writeResponseQueryMetadata(out, rc, mNextQueryID++, static_cast<int>(items.size()),
                                        resultMask, found);
      return;
    }
    case UPD_ID_requestGetContentAvailability:
      Codec::readRequestGetContentAvailability(in, ids, providerID, requestID);
      Codec::writeResponseGetContentAvailability(out, rc, itemsOf(ids));
      return;
    case UPD_ID_requestGetContentAvailability2:
      Codec::readRequestGetContentAvailability2(in, ids, providerID, userID, requestID);
      Codec::writeResponseGetContentAvailability2(out, rc, itemsOf(ids));
      return;
    case UPD_ID_requestGetContentObjectMetadata: {
      Codec::readRequestGetContentObjectMetadata(in, itemID, providerID, requestID);
      tItem const* item = findItem(itemID);
      // An unknown item gives result 1 and a default item even when the scenario's code is 0.
      Codec::writeResponseGetContentObjectMetadata(out, item != nullptr ? rc : 1u,
                                                   item != nullptr ? *item : tItem());
      return;
    }
    case UPD_ID_requestGetChannelTracklist:
      Codec::readRequestGetChannelTracklist(in, channelID, providerID, start, count, requestID);
      Codec::writeResponseGetChannelTracklist(out, rc, slice(items, start, count));
      return;
    case UPD_ID_requestSetPlaylist: {
      // Known items make the new playlist; the positions of unknown ones are reported.
      Codec::readRequestSetPlaylist(in, ids, providerID, requestID);
      TKXVector<CKXString> playlist;
      TPosList failed;
      // For the ids track2, nosuch, track1 the playlist becomes track2, track1 and `failed` holds
      // 1, the position in the request and not in the new playlist.
      for (int pos = 0; pos < static_cast<int>(ids.size()); ++pos) {
        if (findItem(ids[pos]) != nullptr) {
          playlist.push_back(ids[pos]);
        } else {
          failed.push_back(pos);
        }
      }
      // The new list replaces the old one as a whole, and playlistPos keeps its value. The failed
      // positions are reported even when the code prevents the change.
      if (rc == 0) mScenario.playlist = playlist;
      Codec::writeResponseSetPlaylist(out, rc, failed);
      return;
    }
    case UPD_ID_requestGetChannelMetadata:
      Codec::writeResponseGetChannelMetadata(out, rc, mScenario.channel);
      return;
    case UPD_ID_requestGetSongsPlayedinLum:
      Codec::writeResponseGetSongsPlayedinLum(out, rc, mScenario.history);
      return;
    case UPD_ID_requestCheckOfflineAvailabilityOfChannels: {
      Codec::readRequestCheckOfflineAvailabilityOfChannels(in, userID, providerID, requestID, ids);
      TChannelItemListList channels;
      // Each requested id gets an entry, in request order. An id other than the scenario's channel
      // keeps an empty item list instead of being left out.
      for (CKXString const& id : ids) {
        tChannelItemList entry;
        entry.channelID = id;
        if (id == mScenario.channel.channelID) {
          for (tItem const& item : items) entry.itemIDList.push_back(item.itemID);
        }
        channels.push_back(entry);
      }
      Codec::writeResponseCheckOfflineAvailabilityOfChannels(out, rc, channels);
      return;
    }
    case UPD_ID_requestGetPlaylist:
      Codec::readRequestGetPlaylist(in, requestID, start, count);
      // Ids are resolved before slicing, so start and count refer to the items that were found,
      // not to raw playlist positions.
      Codec::writeResponseGetPlaylist(out, rc, slice(itemsOf(mScenario.playlist), start, count));
      return;
    case UPD_ID_requestGetNextRandomSong: {
      // Not random: the entry after the current one.
      int const size = static_cast<int>(mScenario.playlist.size());
      // Wraps at the end: position 2 of 3 gives 3 % 3 = 0. Adding size before the second remainder
      // keeps the index valid for a negative playlistPos: -5 gives -4 % 3 = -1, then 2. An empty
      // playlist is handled first because a remainder by 0 is undefined. playlistPos itself does
      // not move.
      int const pos = size == 0 ? 0 : ((mScenario.playlistPos + 1) % size + size) % size;
      tItem const* next = size == 0 ? nullptr : findItem(mScenario.playlist[pos]);
      Codec::writeResponseGetNextRandomSong(out, rc, next != nullptr ? *next : tItem());
      return;
    }
    case UPD_ID_requestGetFingerprint: {
      Codec::readRequestGetFingerprint(in, requestID, length);
      CKXString fingerprint;
      static char const kDigits[] = "0123456789abcdef";
      // The digits repeat up to the requested length, so 18 gives "0123456789abcdef01". The cap of
      // 256 bounds the answer however large the requested length is.
      for (unsigned int k = 0; k < std::min(length, 256u); ++k)
        fingerprint.append(kDigits + k % 16, 1);
      Codec::writeResponseGetFingerprint(out, rc, fingerprint);
      return;
    }
    case UPD_ID_requestGetEntertainmentAPIVersion:
      Codec::writeResponseGetEntertainmentAPIVersion(out, rc, mScenario.apiVersion);
      return;
    case UPD_ID_requestGetListIndex: {
      // The first letter of each title, with the index of its first item.
      TCharacterIndexList index;
      for (int k = 0; k < static_cast<int>(items.size()); ++k) {
        CKXString letter;
        letter.append(items[k].name1.c_str(), items[k].name1.isEmpty() ? 0 : 1);
        // Only the last entry is compared, so a new one starts wherever the letter changes. The
        // default titles give M at 0, O at 1 and N at 2. In an unsorted list a letter can appear
        // more than once, and an empty title counts as an empty letter.
        if (index.empty() || index[index.size() - 1].character != letter) {
          index.push_back(tCharacterIndex(letter, static_cast<unsigned int>(k)));
        }
      }
      Codec::writeResponseGetListIndex(out, rc, index);
      return;
    }
    default:
      return;
  }
}

// Playlist, position, objects, user and downloads; false for a request that changes none.
bool CSimulatedMusic::changePlaylist(CReceivedRequest const& request, CXPBIStream& in,
                                     std::vector<unsigned int>& changed) {
  CKXString requestID, key, object, itemID, userID;
  unsigned int providerID = 0, time = 0;
  int pos = 0;
  TKXVector<CKXString> ids;
  int const size = static_cast<int>(mScenario.playlist.size());
  switch (request.methodId) {
    case UPD_ID_requestSetPlayPos:
      Codec::readRequestSetPlayPos(in, pos, time, requestID);
      // The upper bound is applied first and 0 last, so an empty playlist, where size - 1 is -1,
      // ends at position 0 rather than -1.
      mScenario.playlistPos = std::max(0, std::min(pos, size - 1));
      mScenario.trackTime.current = time;
      changed = {UPD_ID_CurrentAudioFileInfo, UPD_ID_TrackTime};
      return true;
    case UPD_ID_requestSkipTrack:
      Codec::readRequestSkipTrack(in, pos, requestID);
      // The step is relative and may be negative. It stops at the ends instead of wrapping: from
      // position 1 of 3, a step of 5 lands on 2 and a step of -4 on 0.
      mScenario.playlistPos = std::max(0, std::min(mScenario.playlistPos + pos, size - 1));
      mScenario.trackTime.current = 0;
      changed = {UPD_ID_CurrentAudioFileInfo, UPD_ID_TrackTime};
      return true;
    case UPD_ID_requestAddToPlaylist:
    case UPD_ID_requestUpdatePlaylist: {
      // Known items go in at the position; the action is not interpreted.
      if (request.methodId == UPD_ID_requestAddToPlaylist) {
        Codec::readRequestAddToPlaylist(in, ids, providerID, pos, requestID);
      } else {
        eAction action{};
        Codec::readRequestUpdatePlaylist(in, ids, providerID, pos, action);
      }
      // The limit is size, not size - 1, so that a position past the end appends. `at` advances
      // only for items that are inserted, which keeps them together and in request order even when
      // unknown ids lie between them.
      int at = std::max(0, std::min(pos, size));
      for (CKXString const& id : ids) {
        if (findItem(id) != nullptr) mScenario.playlist.insert(at++, id);
      }
      return true;
    }
    case UPD_ID_requestRemoveFromPlaylist: {
      TPosList positions;
      Codec::readRequestRemoveFromPlaylist(in, positions, requestID);
      std::sort(positions.begin(), positions.end());
      // Erasing from the highest position down keeps the remaining positions valid: for 0 and 2 of
      // three tracks, entry 2 goes first, then 0, and the middle track is left. The size is read
      // anew each time because it shrinks in the loop.
      for (int k = static_cast<int>(positions.size()) - 1; k >= 0; --k) {
        if (positions[k] >= 0 && positions[k] < static_cast<int>(mScenario.playlist.size())) {
          mScenario.playlist.erase(positions[k]);
        }
      }
      changed = {UPD_ID_CurrentAudioFileInfo};
      return true;
    }
    case UPD_ID_requestSetObject:
      Codec::readRequestSetObject(in, key, object, requestID);
      mScenario.objects[key] = object;
      return true;
    case UPD_ID_requestDeleteObject:
      Codec::readRequestDeleteObject(in, key, requestID);
      mScenario.objects.erase(key);
      return true;
    case UPD_ID_requestSetCurrentUser: {
      bool autoLogin = false;
      eLogonAction action{};
      Codec::readRequestSetCurrentUser(in, userID, providerID, autoLogin, action, requestID);
      mScenario.userID = userID;
      return true;
    }
    case UPD_ID_requestControlDownload: {
      // Every download completes at once.
      eDownloadCtrl control{};
      Codec::readRequestControlDownload(in, itemID, control, providerID, requestID);
      // The control value is read but has no influence; whatever it is, the same finished status
      // is stored for the requested item and provider.
      mScenario.downloadStatus = tDownloadStatus(itemID, providerID, static_cast<eItemStatus>(1),
                                                 100, 4000000, 4000000, true, 0, 200);
      changed = {UPD_ID_DownloadStatus};
      return true;
    }
    default:
      return false;
  }
}

// The player's modes; false for a request that changes none.
bool CSimulatedMusic::changeModes(CReceivedRequest const& request, CXPBIStream& in,
                                  std::vector<unsigned int>& changed) {
  CKXString requestID;
  unsigned int first = 0, second = 0;
  int speed = 0;
  switch (request.methodId) {
    case UPD_ID_requestSetTrackTime:
      Codec::readRequestSetTrackTime(in, first, requestID);
      // Only the current time moves; the other value in trackTime stays as the scenario set it.
      mScenario.trackTime.current = first;
      changed = {UPD_ID_TrackTime};
      return true;
    case UPD_ID_requestSetSkipMode:
      // The codec reads straight into the scenario, so the requested mode is stored as it arrives,
      // without a range check. The repeat and playback modes work the same way.
      Codec::readRequestSetSkipMode(in, requestID, mScenario.skipMode);
      changed = {UPD_ID_SkipMode};
      return true;
    case UPD_ID_requestSetRepeatMode:
      Codec::readRequestSetRepeatMode(in, requestID, mScenario.repeatMode);
      changed = {UPD_ID_RepeatMode};
      return true;
    case UPD_ID_requestSetPlaybackMode:
      Codec::readRequestSetPlaybackMode(in, requestID, mScenario.playbackMode);
      changed = {UPD_ID_PlaybackMode};
      return true;
    case UPD_ID_requestSetCombilistMode:
      Codec::readRequestSetCombilistMode(in, requestID, first, second);
      mScenario.combiListMode = tCombiListMode(first, second);
      changed = {UPD_ID_CombiListMode};
      return true;
    case UPD_ID_requestSetPlaybackSpeed:
      Codec::readRequestSetPlaybackSpeed(in, requestID, speed);
      mScenario.playbackSpeed = speed;
      changed = {UPD_ID_PlaybackSpeed};
      return true;
    default:
      return false;
  }
}
