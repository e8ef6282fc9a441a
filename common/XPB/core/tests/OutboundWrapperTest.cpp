/*
 * Drives TXPBMethodWrapper in its capturing form: a wrapper is built from a target, a member
 * pointer and a heap-allocated parameter pack, and invoke() makes the call later from that pack.
 * CTarget notes what it was called with, while SCounted counts live copies and logs their
 * destruction, so the tests see both the values that arrive and whether the pack is freed. The
 * counters of SCounted are static, so the fixture resets them before each test. One test calls the
 * decoding overload of invoke() instead, which has to leave stream, parameters and target alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XPB/core/tests/XPBCoreTestSupport.h"
#include "common/XPB/marshal/TXPBMethodWrapper.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"

namespace {

// Counts its live objects and records the order in which they die.
struct SCounted {
  // Both constructors add one and the destructor takes one away; assignment leaves it alone
  // because no object is born or dies. A value above 0 after a wrapper is deleted means a captured
  // copy leaked.
  static int sLive;
  static std::vector<int> sDestroyed;
  int id;
  explicit SCounted(int i = 0) : id(i) { ++sLive; }
  SCounted(SCounted const& other) : id(other.id) { ++sLive; }
  SCounted& operator=(SCounted const& other) {
    id = other.id;
    return *this;
  }
  ~SCounted() {
    --sLive;
    sDestroyed.push_back(id);
  }
};
int SCounted::sLive = 0;
std::vector<int> SCounted::sDestroyed;

class CTarget {
 public:
  virtual ~CTarget() {}
  int takeAll(int a, CKXString const& s, CKXBuffer const& b, TKXVector<CKXString> const& v,
              SCounted const& c) {
    seenInt = a;
    seenString = s.c_str();
    seenBufferSize = b.getSize();
    seenVectorSize = static_cast<int>(v.size());
    seenCounted = c.id;
    // The address tells a directly bound reference from a temporary copy, which the text alone
    // could not.
    stringAddress = &s;
    return 42;
  }
  void wide(unsigned long long big, unsigned short small, bool flag, unsigned char byte) {
    seenBig = big;
    seenSmall = small;
    seenFlag = flag;
    seenByte = byte;
  }
  int none() {
    ++calls;
    return 7;
  }
  void noneVoid() { ++calls; }

  int seenInt = 0;
  std::string seenString;
  unsigned int seenBufferSize = 0;
  // Starts at -1 rather than 0, so that an empty vector that arrived differs from a call that
  // never happened.
  int seenVectorSize = -1;
  // The tests use positive ids, so -1 means takeAll() has not run; the ownership test relies on
  // this.
  int seenCounted = -1;
  CKXString const* stringAddress = nullptr;
  unsigned long long seenBig = 0;
  unsigned short seenSmall = 0;
  bool seenFlag = false;
  unsigned char seenByte = 0;
  int calls = 0;
};

// A proxy-like base behind another base: the member pointer needs its this-adjustment.
class CFirstBase {
 public:
  virtual ~CFirstBase() {}
  // Gives the first base data of its own, so that CRequestBase lies behind it in CSecondBaseImpl.
  // The test checks that the value is unchanged after the call.
  long long padding = 0x1111;
};
class CRequestBase {
 public:
  virtual ~CRequestBase() {}
  virtual int request(int value) { return value; }
};
class CSecondBaseImpl : public CFirstBase, public CRequestBase {
 public:
  int request(int value) override {
    // Inside the override this has to be the full object again, although the call started from a
    // CRequestBase reference.
    seenThis = this;
    return value * 10;
  }
  CSecondBaseImpl const* seenThis = nullptr;
};

class OutboundWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SCounted::sLive = 0;
    SCounted::sDestroyed.clear();
  }
  CTarget target;
};

TEST_F(OutboundWrapperTest, CapturedCopiesSurviveTheCallerChangingOrDestroyingItsValues) {
  typedef TXPBMethodWrapper<CTarget, int, int, CKXString const&, CKXBuffer const&,
                            TKXVector<CKXString> const&, SCounted const&>
      Wrapper;
  Wrapper* wrapper = nullptr;
  {
    CKXString text("before");
    CKXBuffer buffer(3);
    TKXVector<CKXString> list;
    list.push_back("a");
    list.push_back("b");
    SCounted counted(5);
    wrapper = new Wrapper(testHandle(), target, &CTarget::takeAll,
                          new Wrapper::Parameters(9, text, buffer, list, counted));
    // Each original is changed here and destroyed at the end of the scope. A pack that kept
    // references or shared storage could not deliver the old values "before", 3, 2 and 5
    // afterwards.
    text = "after";
    buffer.resize(10);
    list.clear();
    counted.id = 99;
  }
  EXPECT_EQ(1, SCounted::sLive);  // only the captured copy
  EXPECT_EQ(42, wrapper->invoke());
  EXPECT_EQ(9, target.seenInt);
  EXPECT_EQ("before", target.seenString);
  EXPECT_EQ(3u, target.seenBufferSize);
  EXPECT_EQ(2, target.seenVectorSize);
  EXPECT_EQ(5, target.seenCounted);
  delete wrapper;
  // Deleting the wrapper deletes the pack, and with it the copy counted above.
  EXPECT_EQ(0, SCounted::sLive);
}

TEST_F(OutboundWrapperTest, ConstReferenceParametersSeeTheWrappersOwnCopy) {
  typedef TXPBMethodWrapper<CTarget, int, int, CKXString const&, CKXBuffer const&,
                            TKXVector<CKXString> const&, SCounted const&>
      Wrapper;
  // The raw pointer stays usable after the hand-over, because the wrapper keeps this very pack
  // instead of copying it. It is valid only as long as the wrapper lives.
  Wrapper::Parameters* parameters =
      new Wrapper::Parameters(1, "text", CKXBuffer(), TKXVector<CKXString>(), SCounted(1));
  Wrapper wrapper(testHandle(), target, &CTarget::takeAll, parameters);
  wrapper.invoke();
  // value2 is the captured string. Equal addresses show that the const reference binds straight to
  // the pack, with no temporary in between.
  EXPECT_EQ(&parameters->value2, target.stringAddress);
}

TEST_F(OutboundWrapperTest, OwnershipOfTheParameterWrapper) {
  typedef TXPBMethodWrapper<CTarget, int, int, CKXString const&, CKXBuffer const&,
                            TKXVector<CKXString> const&, SCounted const&>
      Wrapper;
  struct SCase {
    char const* name;
    bool withParameters;
    bool run;
    int expectedResult;
    int expectedCalls;
  };
  SCase const cases[] = {
      {"run, then deleted", true, true, 42, 1},
      {"never run, deleted (hand-off refused)", true, false, 0, 0},
      {"null parameters: -1, nothing called", false, true, -1, 0},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each row, so that a leak in one row does not fail the following ones too.
    SCounted::sLive = 0;
    CTarget local;
    Wrapper::Parameters* parameters =
        c.withParameters
            ? new Wrapper::Parameters(1, "s", CKXBuffer(2), TKXVector<CKXString>(), SCounted(3))
            : nullptr;
    CXPBMethodWrapperBase* wrapper =
        new Wrapper(testHandle(), local, &CTarget::takeAll, parameters);
    if (c.run) {
      EXPECT_EQ(c.expectedResult, wrapper->invoke());
    }
    // takeAll() has no call counter, so the captured id 3 in seenCounted stands for one call and
    // the initial -1 for none.
    EXPECT_EQ(c.expectedCalls, local.seenCounted == 3 ? 1 : 0);
    delete wrapper;  // through the base: deletes the parameters once
    EXPECT_EQ(0, SCounted::sLive);
  }
}

TEST_F(OutboundWrapperTest, VoidMembersAndMembersWithoutArgumentsGiveTheRightResult) {
  // An empty pack is still passed for a member without arguments: a null pack would make invoke()
  // return -1 without calling anything.
  TXPBMethodWrapper<CTarget, int> request(testHandle(), target, &CTarget::none,
                                          new TXPBParameterWrapper<>());
  TXPBMethodWrapper<CTarget, void> posted(testHandle(), target, &CTarget::noneVoid,
                                          new TXPBParameterWrapper<>());
  EXPECT_EQ(7, request.invoke());
  // A void member has no result to hand on, so invoke() gives -1 although the call ran. The same
  // -1 comes from a null pack, which is why the call counter is checked as well.
  EXPECT_EQ(-1, posted.invoke());
  EXPECT_EQ(2, target.calls);
}

TEST_F(OutboundWrapperTest, SixtyFourAndSixteenBitArgumentsArriveIntact) {
  typedef TXPBMethodWrapper<CTarget, void, unsigned long long, unsigned short, bool, unsigned char>
      Wrapper;
  // The integer values have their top bit set, so lost upper bits or a sign extension would show:
  // 0xFEDC is 65244, but would be -292 as a signed 16-bit number.
  Wrapper wrapper(testHandle(), target, &CTarget::wide,
                  new Wrapper::Parameters(0xF123456789ABCDEFull, 0xFEDC, true, 0xA5));
  EXPECT_EQ(-1, wrapper.invoke());
  EXPECT_EQ(0xF123456789ABCDEFull, target.seenBig);
  EXPECT_EQ(0xFEDC, target.seenSmall);
  EXPECT_TRUE(target.seenFlag);
  EXPECT_EQ(0xA5, target.seenByte);
}

TEST_F(OutboundWrapperTest, VirtualMemberOnASecondBaseRunsTheOverrideOnTheRightObject) {
  CSecondBaseImpl object;
  CRequestBase& base = object;
  // The wrapper knows only CRequestBase, so the call has to go through virtual dispatch: the
  // override turns 4 into 40, while the base version would return 4.
  TXPBMethodWrapper<CRequestBase, int, int> wrapper(testHandle(), base, &CRequestBase::request,
                                                    new TXPBParameterWrapper<int>(4));
  EXPECT_EQ(40, wrapper.invoke());
  EXPECT_EQ(&object, object.seenThis);
  EXPECT_EQ(0x1111, object.padding);
}

TEST_F(OutboundWrapperTest, CapturedValuesAreReleasedLastFirst) {
  {
    TXPBParameterWrapper<SCounted, int, SCounted, SCounted> parameters(SCounted(1), 2, SCounted(3),
                                                                       SCounted(4));
    // The temporaries passed to the constructor died at the end of the previous statement and
    // logged their ids. Clearing here leaves only the captured members to be recorded.
    SCounted::sDestroyed.clear();
  }
  // Destruction runs against the order of the arguments; the plain int 2 leaves no entry, so the
  // log reads 4, 3, 1.
  EXPECT_EQ((std::vector<int>{4, 3, 1}), SCounted::sDestroyed);
}

TEST_F(OutboundWrapperTest, DecodingInvokeOfAnOutboundWrapperTouchesNothing) {
  TXPBMethodWrapper<CTarget, int> wrapper(testHandle(), target, &CTarget::none,
                                          new TXPBParameterWrapper<>());
  CXPBIStream stream;
  // Four readable bytes and a marker in updateId make a read or a write by the decoding overload
  // visible in the checks below.
  unsigned char const payload[] = {1, 2, 3, 4};
  stream.load(payload, 4);
  NXPBCommonHelpers::COptionalXPBResponseParameters parameters;
  parameters.updateId = 77;
  EXPECT_EQ(-1, wrapper.invoke(stream, parameters));
  EXPECT_EQ(0u, stream.getReadPosition());
  EXPECT_EQ(77u, parameters.updateId);
  // The test never sets this field, so -1 is its start value, left as it was.
  EXPECT_EQ(-1, parameters.clientSequenceNr);
  EXPECT_EQ(0, target.calls);
}

}  // namespace
