#pragma once

#include <map>

#include "interfaces/vehicle/DMMQLMAuxiliaryInputTypes.h"
#include "interfaces/vehicle/DMMQLMAuxiliaryInputValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// A small catalogue: one channel "channel1" of provider 1 with three tracks, all of them in
// the playlist, the first one playing.
DMMQLMAuxiliaryInputTypes::tChannel simulatedMusicChannel();

struct SMusicScenario : SServiceScenario, DMMQLMAuxiliaryInputValues::SAttributes {
  SMusicScenario() {
    trackTime = {0, 200};
    fingerprintStatus = 0;
    skipMode = 0;
    repeatMode = 0;
    combiListMode = {0, 0};
    playbackSpeed = 100;
    playbackMode = 0;
  }
  // The catalogue that the metadata, playlist and object requests read and change.
  DMMQLMAuxiliaryInputTypes::tChannel channel = simulatedMusicChannel();
  TKXVector<CKXString> playlist = listOf<CKXString>({"track1", "track2", "track3"});
  std::map<CKXString, CKXString> objects;
  TKXVector<DMMQLMAuxiliaryInputTypes::tHistoryItem> history =
      listOf({DMMQLMAuxiliaryInputTypes::tHistoryItem("track1", "2026-06-01T11:00:00",
                                                      "2026-06-01T11:03:20", 200, 200)});
  CKXString userID = "driver";
  // The result code that every response begins with; 0 is success. Any other code changes
  // nothing.
  unsigned int resultCode = 0;
  int overallCapacity = 1000000;
  int remainingCapacity = 750000;
  CKXString apiVersion = "6.1";
  // CurrentAudioFileInfo is the playlist entry at this position (its field is not used).
  int playlistPos = 0;  // CurrentAudioFileInfo: the playlist entry at this position
};

class CSimulatedMusic : public TSimulatedService<SMusicScenario, CDMMQLMAuxiliaryInputXPBProxy> {
 public:
  explicit CSimulatedMusic(char const* roleName);
  ~CSimulatedMusic() override;

  // CurrentAudioFileInfo: the playlist entry at `playlistPos`.
  bool derivesAttribute(unsigned int attributeId) const override;

 protected:
  void writeAttribute(unsigned int attributeId, CXPBOStream& out) const override;
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  void answerWithContent(CReceivedRequest const& request, CXPBIStream& in, CXPBOStream& out);
  bool changePlaylist(CReceivedRequest const& request, CXPBIStream& in,
                      std::vector<unsigned int>& changed);
  bool changeModes(CReceivedRequest const& request, CXPBIStream& in,
                   std::vector<unsigned int>& changed);
  DMMQLMAuxiliaryInputTypes::tItem const* findItem(CKXString const& itemID) const;
  DMMQLMAuxiliaryInputTypes::TItemList itemsOf(TKXVector<CKXString> const& itemIDs) const;
  DMMQLMAuxiliaryInputTypes::tAudioFileInfo currentAudioFileInfo() const;

  unsigned int mNextQueryID = 1;
};
