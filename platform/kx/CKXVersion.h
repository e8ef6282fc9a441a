/*
 * Holds three ints and derives its four operators from compare(), so equality and order cannot
 * disagree.
 */
#pragma once

// A version of three numbers, compared major first.
class CKXVersion {
 public:
  // Gives 0.0.0 through the member initialisers, equal to CKXVersion(0, 0, 0).
  CKXVersion() = default;
  // Takes the numbers unchecked: a negative one is kept and sorts below 0.
  CKXVersion(int major, int minor, int patch) : mMajor(major), mMinor(minor), mPatch(patch) {}

  int getMajor() const { return mMajor; }
  int getMinor() const { return mMinor; }
  int getPatch() const { return mPatch; }

  // <0, 0 or >0.
  int compare(CKXVersion const& other) const;
  bool operator==(CKXVersion const& o) const { return compare(o) == 0; }
  bool operator!=(CKXVersion const& o) const { return compare(o) != 0; }
  bool operator<(CKXVersion const& o) const { return compare(o) < 0; }
  bool operator>(CKXVersion const& o) const { return compare(o) > 0; }

 private:
  int mMajor = 0;
  int mMinor = 0;
  int mPatch = 0;
};
