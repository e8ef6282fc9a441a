/*
 * Copies the page's station object into the bus record field by field, and formats that record as
 * one line for the trace.
 */
#include "plugins/UloRadioPlugin/CPUloRadioHelper.h"

bool CPUloRadioHelper::convertJSObject2UloRadioType(
    CObjectWrapper const& object, DMMQLMAuxiliaryInputStreaming::tRadioStation& station) {
  // Read as an int first, since a page number may not fit the record's 16 bits: 70000 is stored as
  // 70000 - 65536 = 4464.
  int minBuffer = 0;
  // Reading stops at the first field that fails, so the fields after it keep their old values.
  if (!object.getProperty("radioStationID", station.radioStationID) ||
      !object.getProperty("radioStationName", station.radioStationName) ||
      !object.getProperty("radioStationGenreid", station.radioStationGenreid) ||
      !object.getProperty("radioStationGenreName", station.radioStationGenreName) ||
      !object.getProperty("radioStationSlogan", station.radioStationSlogan) ||
      !object.getProperty("sourceURL", station.sourceURL) ||
      !object.getProperty("estimatedBitrate", station.estimatedBitrate) ||
      !object.getProperty("minBuffer", minBuffer)) {
    return false;
  }
  station.minBuffer = static_cast<unsigned short>(minBuffer);
  return true;
}

// Some labels differ from the page's property names: sourceURL appears as radioStationSourceURL,
// radioStationID as radioStationId.
CKXString CPUloRadioHelper::toString(DMMQLMAuxiliaryInputStreaming::tRadioStation const& station) {
  CKXString text;
  text.format(
      "{radioStationId: %s, radioStationName: %s, radioStationGenreId: %s, radioStationGenreName: "
      "%s, radioStationSlogan: %s, radioStationSourceURL: %s, estimatedBitrate: %d, minBuffer: "
      "%d}",
      station.radioStationID.c_str(), station.radioStationName.c_str(),
      station.radioStationGenreid.c_str(), station.radioStationGenreName.c_str(),
      station.radioStationSlogan.c_str(), station.sourceURL.c_str(), station.estimatedBitrate,
      static_cast<int>(station.minBuffer));
  return text;
}
