#pragma once

#include "interfaces/vehicle/DMMQLMAuxiliaryInputStreaming.h"
#include "interfaces/vehicle/DMMQLMAuxiliaryInputStreamingValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The radio streaming service, idle until a station is played.
struct SStreamingScenario : SServiceScenario, DMMQLMAuxiliaryInputStreamingValues::SAttributes {
  SStreamingScenario() { bufferStatus = {0, 0, ""}; }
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
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;
};
