#pragma once

#include "common/Framework/CObjectWrapper.h"
#include "interfaces/vehicle/DMMQLMAuxiliaryInputStreaming.h"
#include "platform/kx/CKXString.h"

// The page's station object and the bus record of the internet radio.
class CPUloRadioHelper {
 public:
  // Reads the eight fields of `object` into `station`: six strings, "estimatedBitrate" and
  // "minBuffer" as numbers ("minBuffer" keeps its low 16 bits). False when a field is
  // missing or of another type; `station` may then be partly filled.
  static bool convertJSObject2UloRadioType(CObjectWrapper const& object,
                                           DMMQLMAuxiliaryInputStreaming::tRadioStation& station);
  // The station as a trace text.
  static CKXString toString(DMMQLMAuxiliaryInputStreaming::tRadioStation const& station);
};
