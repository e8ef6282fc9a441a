/*
 * Gives every request the scenario's result and, when a station is played with success, fills the
 * stream attributes from the station and the scenario's "while playing" values. The base class
 * publishes them after the answer.
 */
#include "testing/services/simulated/CSimulatedStreaming.h"

#include "interfaces/vehicle/DMMQLMAuxiliaryInputStreamingServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = DMMQLMAuxiliaryInputStreamingServiceCodec;
using namespace DMMQLMAuxiliaryInputStreaming;

CSimulatedStreaming::CSimulatedStreaming(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedStreaming::~CSimulatedStreaming() {
  down();
}

// Playing a station starts the stream: its status, decoder, metadata and HTTP status change.
void CSimulatedStreaming::answer(CReceivedRequest const& request, CXPBOStream& out,
                                 std::vector<unsigned int>& changed) {
  Codec::writeResponseRequestResult(out, mScenario.result);
  // Other requests, and a play request that the scenario lets fail, end with the answer and leave
  // the stream as it is.
  if (request.methodId != UPD_ID_requestPlayRadioStation || mScenario.result != 0) return;
  CXPBIStream in;
  request.open(in);
  tRadioStation station;
  Codec::readRequestPlayRadioStation(in, station);
  mScenario.audioStreamStatus.playbackStatus =
      static_cast<ePlaybackStatus>(mScenario.playingStatus);
  // Clears an error that a scenario or a step may have set before.
  mScenario.audioStreamStatus.errorCode = eErrorCode();
  // The bitrate is the station's own estimate; the queued amount and the codec come from the
  // scenario.
  mScenario.bufferStatus = tDecoderInformation(
      mScenario.queuedWhilePlaying, station.estimatedBitrate, mScenario.codecWhilePlaying);
  mScenario.stationAndStreamMetadata.stationName = station.radioStationName;
  mScenario.stationAndStreamMetadata.stationSlogan = station.radioStationSlogan;
  mScenario.stationAndStreamMetadata.genre = station.radioStationGenreName;
  mScenario.httpStatus = static_cast<eHttpStatus>(mScenario.httpStatusWhilePlaying);
  // publish() goes through the ids in this order, so the metadata goes out first and the HTTP
  // status last.
  changed = {UPD_ID_StationAndStreamMetadata, UPD_ID_BufferStatus, UPD_ID_AudioStreamStatus,
             UPD_ID_HttpStatus};
}
