/*
 * Wraps a signed count of seconds as a value type, so that times compare as plain integers and
 * moments before 1970 are negative.
 */
#pragma once

// A point in time, in whole seconds since 1970-01-01 00:00:00 UTC.
class CKXDateAndTime {
 public:
  CKXDateAndTime() = default;
  explicit CKXDateAndTime(long long secondsSinceEpoch) : mSeconds(secondsSinceEpoch) {}

  long long getSecondsSinceEpoch() const { return mSeconds; }

  bool operator==(CKXDateAndTime const& o) const { return mSeconds == o.mSeconds; }
  bool operator!=(CKXDateAndTime const& o) const { return mSeconds != o.mSeconds; }
  bool operator<(CKXDateAndTime const& o) const { return mSeconds < o.mSeconds; }
  bool operator>(CKXDateAndTime const& o) const { return mSeconds > o.mSeconds; }
  bool operator<=(CKXDateAndTime const& o) const { return mSeconds <= o.mSeconds; }
  bool operator>=(CKXDateAndTime const& o) const { return mSeconds >= o.mSeconds; }

 private:
  // A default object equals the epoch itself, so it cannot be told from a real time of 0.
  long long mSeconds = 0;
};
