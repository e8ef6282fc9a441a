/*
 * Passes vehicle and map values to script, either stored as properties when an update arrives or
 * fetched when script asks. Update handlers check the data state first, so an invalid update
 * leaves the previous property value in place. The overlay summary is also handed to callbacks
 * that script registered under integer handles. System information comes from a version file that
 * is parsed on the first request and then served from memory; only a read timeout makes a later
 * request read the file again.
 */
#include <errno.h>
#include <string.h>

#include "common/Framework/CObjectMember.h"
#include "common/Framework/CValueStringRepresentation.h"
#include "platform/kx/CKXFileHandle.h"
#include "platform/kx/CKXFileStatus.h"
#include "platform/kx/KXFileOperations.h"
#include "platform/kx/KXOperatingSystem.h"
#include "plugins/EFI/CPQuorinEfiScriptablePlugin.h"
#include "plugins/EFI/EFITraceScopes.h"

#include <fcntl.h>

#define KX_TRACE_PATH online_Fennick_EFI_CPQuorinEfiScriptablePlugin

namespace {

bool isValid(XPB::DataStateType state) {
  return state == XPB::DATA_STATE_VALID;
}

// Letters and digits of the C locale.
bool isAlphanumeric(char c) {
  // NUL lies outside all three ranges, so a loop that runs while this holds stops at the end of a
  // terminated string. Bytes from 128 up fail as well and end a version text.
  unsigned char const byte = static_cast<unsigned char>(c);
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

}  // namespace

// T decides the type handed to setProperty, while the trace prints each value as an int. The
// attribute name appears only in traces; property is the name that gets set.
template <typename T>
void CPQuorinEfiScriptablePlugin::setValidProperty(CKXTraceScopeDef const& scope,
                                                   char const* attribute, char const* property,
                                                   T value, XPB::DataStateType state) {
  CKXTraceScope trace(scope);
  if (!isValid(state)) {
    trace.sendFormattedWarning("Vor_FK_EFI %s value is invalid", attribute);
    return;
  }
  trace.sendFormattedMessage("Vor_FK_EFI %s value is valid: %d", attribute,
                             static_cast<int>(value));
  setProperty(property, value);
}

void CPQuorinEfiScriptablePlugin::onKmlAppearanceUpdate(unsigned int value,
                                                        XPB::DataStateType state) {
  setValidProperty(KX_SCOPE(onKmlAppearanceUpdate), "MapControlAppearance",
                   sMapControlAppearanceStatus, value, state);
}

void CPQuorinEfiScriptablePlugin::onKmlMapModeUpdate(unsigned char value,
                                                     XPB::DataStateType state) {
  // Widened to int so that setProperty is given a number and not a character type. The two brake
  // handlers do the same.
  setValidProperty(KX_SCOPE(onKmlMapModeUpdate), "MapControlMapMode", sMapControlMapModeStatus,
                   static_cast<int>(value), state);
}

void CPQuorinEfiScriptablePlugin::onKmlViewEnabledUpdate(bool value, XPB::DataStateType state) {
  setValidProperty(KX_SCOPE(onKmlViewEnabledUpdate), "MapControlViewEnable",
                   sMapControlViewEnableStatus, value, state);
}

void CPQuorinEfiScriptablePlugin::onHandBrakeUpdate(unsigned char value, XPB::DataStateType state) {
  setValidProperty(KX_SCOPE(onHandBrakeUpdate), "HandBrake", sHandBrake, static_cast<int>(value),
                   state);
}

void CPQuorinEfiScriptablePlugin::onParkingBrakeUpdate(unsigned char value,
                                                       XPB::DataStateType state) {
  setValidProperty(KX_SCOPE(onParkingBrakeUpdate), "ParkingBrake", sParkingBrake,
                   static_cast<int>(value), state);
}

void CPQuorinEfiScriptablePlugin::onLoggedAsUpdate(DConnTRVFennick::tLoggedAs const& value,
                                                   XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onLoggedAsUpdate));
  if (!isValid(state)) {
    trace.sendFormattedWarning("Vor_FK_EFI onLoggedAsUpdate: LoggedAs attribute is invalid");
    return;
  }
  trace.sendFormattedMessage("Vor_FK_EFI onLoggedAsUpdate: loggedIn=%d, userName=%s",
                             value.loggedIn ? 1 : 0, value.userName.c_str());
  // Both fields travel in one object, so a page can't read the flag of one update together with
  // the name of another.
  CObjectWrapper loggedAs = createJSReturnObject();
  loggedAs["loggedIn"] = value.loggedIn;
  loggedAs["userName"] = value.userName;
  setProperty(sLoggedAs, loggedAs);
}

// Turns the overlays into script objects, stores the list as a property and then calls the
// registered callbacks with the same list. With no overlays the list is empty but is still stored
// and passed on, so pages learn that the last overlay has gone.
void CPQuorinEfiScriptablePlugin::onKMLOverlaySummaryUpdated(
    TKXVector<DTeleAppCAB::TKMLOverlay> const& overlays, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(onKMLOverlaySummaryUpdated));
  if (!isValid(state)) {
    trace.sendFormattedError(
        "Vor_FK_EFI KMLOverlaySummary is not processed because state is not DATA_OK (%d)",
        static_cast<int>(state));
    return;
  }
  TKXVector<CObjectWrapper> summary;
  for (DTeleAppCAB::TKMLOverlay const& overlay : overlays) {
    CObjectWrapper entry = createJSReturnObject();
    entry["overlayID"] = static_cast<int>(overlay.overlayID);
    entry["displayLayer"] = static_cast<int>(overlay.displayLayer);
    entry["type"] = static_cast<unsigned int>(overlay.type);
    entry["available"] = overlay.available;
    entry["active"] = overlay.active;
    entry["sessionID"] = static_cast<int>(overlay.sessionID);
    summary.push_back(entry);
  }
  // Set before the callbacks run, so a callback that reads the property sees the list it was
  // called with.
  setProperty(sKmlOverlaySummary, summary);
  NRegistrationWalk::forEachRegistered(
      getInstance(), mKmlOverlaySummaryCallbacks, [&](int, CObjectWrapper const& callback) {
        CKXTraceScope call(KX_SCOPE(onKMLOverlaySummaryUpdated));
        call.sendFormattedMessage(
            "Vor_FK_EFI Calling KML Overlay Summary notification callback %s",
            CValueStringRepresentation::getValueStringRepresentation(callback).c_str());
        // A failing callback is only traced. The lambda returns nothing, so a failure here is not
        // passed back to the walk.
        if (!callback(summary).discardResult()) {
          call.sendFormattedWarning("Vor_FK_EFI JS callback failed");
        }
      });
}

// Returns the handle that removeNotificationOnKmlOverlaySummaryUpdate needs, or -1 if nothing was
// registered. Callbacks are not compared, so adding the same one twice gives two handles, and each
// has to be removed separately.
int CPQuorinEfiScriptablePlugin::addNotificationOnKmlOverlaySummaryUpdate(
    CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(addNotificationOnKmlOverlaySummaryUpdate));
  trace.sendFormattedWarning(
      "Vor_FK_EFI addNotificationOnKmlOverlaySummaryUpdate: This function is deprecated. Use "
      "addNotification(\"kmlOverlaySummary\", Callback) instead");
  if (callback.isNull()) {
    trace.sendFormattedWarning("Vor_FK_EFI Callback can't be null");
    return -1;
  }
  // Counted up before use and not lowered on removal, so the next registration does not get the
  // number of a removed callback. It also moves on when the insert fails, so the next call tries a
  // different handle.
  int const handle = ++mLastKmlNotificationHandle;
  if (!mKmlOverlaySummaryCallbacks.insert(handle, callback)) {
    trace.sendFormattedError("Vor_FK_EFI Callback with handle %d already registered", handle);
    return -1;
  }
  trace.sendFormattedMessage(
      "Vor_FK_EFI Callback %s added",
      CValueStringRepresentation::getValueStringRepresentation(callback).c_str());
  return handle;
}

// A handle that is not registered, for instance one removed before, is traced and leaves the map
// as it was.
void CPQuorinEfiScriptablePlugin::removeNotificationOnKmlOverlaySummaryUpdate(int const& handle) {
  CKXTraceScope trace(KX_SCOPE(removeNotificationOnKmlOverlaySummaryUpdate));
  trace.sendFormattedWarning(
      "Vor_FK_EFI removeNotificationOnKmlOverlaySummaryUpdate: This function is deprecated. Use "
      "removeNotification(\"kmlOverlaySummary\", Callback) instead");
  int const index = mKmlOverlaySummaryCallbacks.find(handle);
  if (index < 0) {
    trace.sendFormattedWarning("Vor_FK_EFI Callback handle %d is invalid", handle);
    return;
  }
  mKmlOverlaySummaryCallbacks.erase(index);
  trace.sendFormattedMessage("Vor_FK_EFI Callback with handle %d was successfully removed", handle);
}

// Asks mFennickInvoker on each call and keeps no copy. Script must read 255 as "no valid value".
int CPQuorinEfiScriptablePlugin::getRSELockState() {
  CKXTraceScope trace(KX_SCOPE(getRSELockState));
  unsigned char value = 0;
  if (!mFennickInvoker.getValidAttributeValue(DConnTRVFennick::UPD_ID_RseLockState, value)) {
    trace.sendFormattedWarning("Vor_FK_EFI getRSELockState: RseLockState value is invalid.");
    return 255;
  }
  trace.sendFormattedMessage("Vor_FK_EFI getRSELockState: current RSE lock state is 0x%02x", value);
  return value;
}

int CPQuorinEfiScriptablePlugin::getHandBrakeLightStatus() {
  CKXTraceScope trace(KX_SCOPE(getHandBrakeLightStatus));
  unsigned char value = 0;
  if (!mFennickInvoker.getValidAttributeValue(DConnTRVFennick::UPD_ID_HandBrakeLight, value)) {
    trace.sendFormattedWarning(
        "Vor_FK_EFI getHandBrakeLightStatus: handBrakeLight value is invalid.");
    // The mark for "no valid value" is 127 here but 255 in getRSELockState, so callers can't share
    // one check.
    return 127;
  }
  trace.sendFormattedMessage(
      "Vor_FK_EFI getHandBrakeLightStatus: current HandBrakeLight status is 0x%02x", value);
  return value;
}

CObjectWrapper CPQuorinEfiScriptablePlugin::getShowTimeDate() {
  CKXTraceScope trace(KX_SCOPE(getShowTimeDate));
  DConnTRVFennick::tShowTimeDate value;
  if (!mFennickInvoker.getValidAttributeValue(DConnTRVFennick::UPD_ID_ShowTimeDate, value)) {
    trace.sendFormattedWarning("Vor_FK_EFI getShowTimeDate: showTimeDate value is invalid.");
    // Without a valid value script gets an empty wrapper, not an object full of zeros, and has to
    // test for that before reading a field. getSplitScreenState fails in the same way.
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  result["showHour"] = static_cast<int>(value.showHour);
  result["showMinute"] = static_cast<int>(value.showMinute);
  result["showSecond"] = static_cast<int>(value.showSecond);
  result["showDay"] = static_cast<int>(value.showDay);
  result["showMonth"] = static_cast<int>(value.showMonth);
  result["showYear"] = static_cast<int>(value.showYear);
  result["showWeekDay"] = static_cast<int>(value.showWeekDay);
  result["statusDisplayTimeDate"] = static_cast<int>(value.statusDisplayTimeDate);
  return result;
}

CObjectWrapper CPQuorinEfiScriptablePlugin::getSplitScreenState() {
  CKXTraceScope trace(KX_SCOPE(getSplitScreenState));
  DConnTRVFennick::tSplitScreenState value;
  if (!mFennickInvoker.getValidAttributeValue(DConnTRVFennick::UPD_ID_SplitScreenState, value)) {
    trace.sendFormattedWarning(
        "Vor_FK_EFI getSplitScreenState: splitScreenState value is invalid.");
    return CObjectWrapper();
  }
  CObjectWrapper result = createJSReturnObject();
  result["SSEnabled"] = value.SSEnabled;
  result["SSBlocked"] = value.SSBlocked;
  result["SSMode"] = static_cast<int>(value.SSMode);
  return result;
}

// Fills the table in which readSystemInformation looks up the letter after the underscore, so it
// has to run before that lookup. There is no row for "I", and several letters share a text, such
// as "B" and "D" with "07-15", so a text does not lead back to one letter.
void CPQuorinEfiScriptablePlugin::CECUSysInfo::initEcuPuMap() {
  static char const* const kTable[][2] = {
      {"A", "11-14"}, {"B", "07-15"}, {"C", "03-15"}, {"D", "07-15"}, {"E", "11-15"},
      {"F", "11-15"}, {"G", "03-16"}, {"H", "07-16"}, {"J", "11-16"}, {"K", "03-17"},
      {"L", "07-17"}, {"M", "11-17"}, {"N", "03-18"}, {"O", "07-18"}, {"P", "11-18"}};
  for (auto const& row : kTable) {
    mPuTable.insert(row[0], row[1]);
  }
}

CObjectWrapper CPQuorinEfiScriptablePlugin::getSystemInformation() {
  CKXTraceScope trace(KX_SCOPE(getSystemInformation));
  if (!mECUSysInfo.mRead) {
    // Set before the read because readSystemInformation clears it again on a timeout; setting it
    // afterwards would undo that. Other failures, such as a missing or empty file, leave it set
    // and are not tried again. The result object is built in any case, from whatever the fields
    // hold.
    mECUSysInfo.mRead = true;
    readSystemInformation();
  }
  CObjectWrapper result = createJSReturnObject();
  result["ecuType"] = mECUSysInfo.mEcuType;
  result["pu"] = mECUSysInfo.mPu;
  result["swVersion"] = mECUSysInfo.mSwVersion;
  return result;
}

// Expects a type, an underscore, one letter and a version of letters and digits. The text
// "X1_Babc12-9" gives the type "X1", the pu "07-15" for the letter B and the version "abc12",
// which ends at the hyphen. The fields are filled step by step, so text that breaks off early
// keeps the parts found so far.
void CPQuorinEfiScriptablePlugin::readSystemInformation() {
  CKXTraceScope trace(KX_SCOPE(getSystemInformation));
  CKXString const path(sECUVersionFilePath);
  trace.sendFormattedMessage("Vor_FK_EFI getSystemInformation, read file (\"%s\")", path.c_str());
  CKXFileStatus status;
  if (!KXFileOperations::getFileStatus(path, status)) {
    trace.sendFormattedMessage("Vor_FK_EFI getSystemInformation. \"%s\" is not found.",
                               path.c_str());
    return;
  }
  // On POSIX systems opening a directory with O_RDONLY can succeed, so the isOpen check below
  // would not catch this case.
  if (status.isDirectory()) {
    trace.sendFormattedMessage(
        "Vor_FK_EFI getSystemInformation. \"%s\" is a directory. File with this name can't be "
        "opened for reading.",
        path.c_str());
    return;
  }
  CKXFileHandle file(path, O_RDONLY);
  if (!file.isOpen()) {
    trace.sendFormattedMessage("Vor_FK_EFI getSystemInformation. File \"%s\" unable to open.",
                               path.c_str());
    return;
  }
  if (status.getSize() == 0) {
    trace.sendFormattedMessage("Vor_FK_EFI getSystemInformation, file is empty.");
    return;
  }
  int const bufferSize = 512;
  if (status.getSize() > static_cast<unsigned long long>(bufferSize)) {
    trace.sendFormattedMessage(
        "Vor_FK_EFI getSystemInformation, file size %llu bytes. Reading first %d bytes",
        status.getSize(), bufferSize);
  }
  char buffer[bufferSize];
  // One byte stays free for the terminating NUL: a full read returns 511, which is the last valid
  // index of the buffer.
  int const count = file.read(buffer, bufferSize - 1, CECUSysInfo::sFileRWTimeout);
  // Checked straight after the read, before another call can change the last error. Clearing mRead
  // lets the next getSystemInformation try again. A count of 0 without a timeout goes on as empty
  // text and changes no field.
  if (count == 0 && KXOperatingSystem::getLastError() == ETIMEDOUT) {
    mECUSysInfo.mRead = false;
    return;
  }
  // Has to return before the NUL is written, since a negative count would index in front of the
  // buffer.
  if (count < 0) {
    trace.sendFormattedError(
        "Vor_FK_EFI getSystemInformation. Unexpected return value %d of CKXFileHandle::read "
        "function while read \"%s\" file. Read canceled.",
        count, path.c_str());
    return;
  }
  buffer[count] = '\0';
  // The content ends at its first NUL, as the text it is.
  unsigned int const length = static_cast<unsigned int>(strlen(buffer));
  if (length > 0) {
    // The first underscore splits the text. A later one counts as the end of the version:
    // "A_B12_3" gives the version "12".
    char const* const underscore = static_cast<char const*>(memchr(buffer, '_', length));
    if (underscore == nullptr) {
      trace.sendFormattedWarning(
          "Vor_FK_EFI getSystemInformation. Cannot successfully parse following file content: "
          "\"%s\".",
          buffer);
    } else {
      mECUSysInfo.mEcuType = CKXString();
      mECUSysInfo.mEcuType.append(buffer, static_cast<unsigned int>(underscore - buffer));
      char const* const code = underscore + 1;
      if (*code == '\0') {
        trace.sendFormattedWarning(
            "Vor_FK_EFI getSystemInformation. Cannot successfully parse following file content: "
            "\"%s\".",
            buffer);
      } else {
        // The table's keys are strings, so the single letter is given a NUL of its own.
        char const letter[2] = {*code, '\0'};
        int const pu = mECUSysInfo.mPuTable.find(letter);
        // An unknown letter is no error: mPu keeps its value and the version is still read.
        if (pu >= 0) {
          mECUSysInfo.mPu = mECUSysInfo.mPuTable.get(pu)->second;
        }
        // Starts behind the letter, which is not part of the version. If end does not move, no
        // version follows and mSwVersion stays as it was.
        char const* end = code + 1;
        while (isAlphanumeric(*end)) {
          ++end;
        }
        if (end == code + 1) {
          trace.sendFormattedWarning(
              "Vor_FK_EFI getSystemInformation. Cannot successfully parse following file "
              "content: \"%s\".",
              buffer);
        } else {
          mECUSysInfo.mSwVersion = CKXString();
          // The length leaves out the letter: for "B0123" end is code + 5, which gives 4
          // characters, "0123".
          mECUSysInfo.mSwVersion.append(code + 1, static_cast<unsigned int>(end - code - 1));
        }
      }
    }
  }
  trace.sendFormattedMessage(
      "Vor_FK_EFI getSystemInformation. Following data read: ecuType=\"%s\", pu=\"%s\", "
      "swVersion=\"%s\".",
      mECUSysInfo.mEcuType.c_str(), mECUSysInfo.mPu.c_str(), mECUSysInfo.mSwVersion.c_str());
}
