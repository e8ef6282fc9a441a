#pragma once

#include <stdint.h>

#include "platform/kx/CKXString.h"

// The browser the library runs in, read once at load time from KX_BROWSER_ID (1 to 13).
// Read-only after load, from any thread.
class CBrowserId {
 public:
  enum EPlatform : int32_t {
    PLATFORM_UNKNOWN = 0,
    PLATFORM_HU = 1,
    PLATFORM_RSE_RIGHT = 2,
    PLATFORM_RSE_LEFT = 3
  };
  enum EInstance : int32_t {
    INSTANCE_UNKNOWN = 0,
    INSTANCE_GAV = 1,
    INSTANCE_FEL = 2,
    INSTANCE_WID = 3,
    INSTANCE_ENT = 4,
    INSTANCE_MAIN = 5
  };

  // Reads the environment; an unset, non-numeric or unknown id leaves platform and instance
  // unknown (with an error).
  CBrowserId();

  // "UNKNOWN", "HU", "RSE RIGHT", "RSE LEFT"; "INVALID" for any other value.
  CKXString getPlatformStringRepresentation() const;
  // "UNKNOWN", "GAV", "FEL", "WID", "ENT", "MAIN"; "INVALID" for any other value.
  CKXString getInstanceStringRepresentation() const;

  static CBrowserId sBrowserId;

  uint32_t browserId;
  EPlatform platform;
  EInstance instance;
};
