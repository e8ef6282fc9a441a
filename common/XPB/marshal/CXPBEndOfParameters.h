#pragma once

#include "platform/xpb/CXPBIStream.h"

// The end of every response parameter chain: after the chain's reads, records whether the
// stream is still free of errors. A chain that decodes nothing is this alone.
class CXPBEndOfParameters {
 public:
  CXPBEndOfParameters() : valid(true) {}

  void readStream(CXPBIStream const& stream) { valid = stream.isGood(); }
  bool isValid() const { return valid; }

 private:
  bool valid;
};
