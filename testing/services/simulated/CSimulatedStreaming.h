#pragma once

#include "interfaces/vehicle/DMMQLMAuxiliaryInputStreaming.h"
#include "testing/services/simulated/CSimulatedService.h"

// The radio streaming service, idle until a station is played.
struct SStreamingScenario : SServiceScenario {
  DMMQLMAuxiliaryInputStreaming::tCurrentAudioStreamMetadata stationAndStreamMetadata;
  DMMQLMAuxiliaryInputStreaming::tDecoderInformation bufferStatus{0, 0, ""};
  DMMQLMAuxiliaryInputStreaming::tCurrentAudioStreamStatus audioStreamStatus;  // 0, 0: stopped
  DMMQLMAuxiliaryInputStreaming::eHttpStatus httpStatus{};
  // The result of every request; 0 is success.
  DMMQLMAuxiliaryInputStreaming::eResult result{};
  // What playing a station makes of the stream status and the decoder.
  unsigned int playingStatus = 1;
  int queuedWhilePlaying = 4096;
  CKXString codecWhilePlaying = "mp3";
  unsigned int httpStatusWhilePlaying = 200;
};

class CSimulatedStreaming
    : public TSimulatedService<SStreamingScenario, CDMMQLMAuxiliaryInputStreamingXPBProxy> {
 public:
  explicit CSimulatedStreaming(char const* roleName);
  ~CSimulatedStreaming() override;

 protected:
  void writeAttribute(unsigned int attributeId, CXPBOStream& out) const override;
  bool applyStep(SStep const& step) override;
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
