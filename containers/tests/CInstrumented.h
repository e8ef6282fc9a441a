#pragma once

// An element type that counts its constructions, copies and destructions and marks dead
// objects, so a container that leaks, destroys twice or reads a destroyed element shows.
class CInstrumented {
 public:
  struct SCounts {
    int constructed = 0;  // every constructor, copies and moves included
    int copied = 0;       // copy constructions and copy assignments
    int destroyed = 0;
    int live() const { return constructed - destroyed; }
  };

  static SCounts& counts() {
    static SCounts sCounts;
    return sCounts;
  }
  static void reset() { counts() = SCounts(); }

  CInstrumented() : CInstrumented(0) {}
  explicit CInstrumented(int value) : mValue(value), mAlive(kAlive) { ++counts().constructed; }
  CInstrumented(const CInstrumented& other) : mValue(other.value()), mAlive(kAlive) {
    ++counts().constructed;
    ++counts().copied;
  }
  CInstrumented(CInstrumented&& other) noexcept : mValue(other.value()), mAlive(kAlive) {
    ++counts().constructed;
  }
  CInstrumented& operator=(const CInstrumented& other) {
    check();
    mValue = other.value();
    ++counts().copied;
    return *this;
  }
  CInstrumented& operator=(CInstrumented&& other) noexcept {
    check();
    mValue = other.value();
    return *this;
  }
  ~CInstrumented() {
    check();
    mAlive = kDead;
    ++counts().destroyed;
  }

  int value() const {
    check();
    return mValue;
  }
  bool operator==(const CInstrumented& other) const { return value() == other.value(); }

  // Set when an operation touched a destroyed or never-built object.
  static bool& misuse() {
    static bool sMisuse = false;
    return sMisuse;
  }

 private:
  static constexpr unsigned kAlive = 0xA11FEu;
  static constexpr unsigned kDead = 0xDEADu;
  void check() const {
    if (mAlive != kAlive) {
      misuse() = true;
    }
  }

  int mValue;
  unsigned mAlive;
};
