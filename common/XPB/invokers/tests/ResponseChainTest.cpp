// Response wrappers, their parameter chains and callers: what a payload decodes to, and
// which handler calls it leads to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Framework/CPlugin.h"
#include "common/XPB/marshal/TXPBResponseMethodWrapper.h"
#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/xpb/CXPBIStream.h"

namespace {

// Both statics live until the process ends, so a proxy made from the returned reference never
// outlasts the plugin. The result variable comes first because the plugin's constructor takes it,
// and it is destroyed after the plugin.
CPlugin const& testPlugin() {
  static NPError sResult = NPERR_NO_ERROR;
  static CPlugin sPlugin(nullptr, nullptr, nullptr, sResult);
  return sPlugin;
}

// Records the last call of any of its handlers as text.
struct SRecorder {
  // Counted across all handlers, so a test can tell a handler that was never called from one that
  // was called with an empty text.
  int calls = 0;
  std::string arguments;

  void record(std::string text) {
    ++calls;
    arguments = std::move(text);
  }
  void threeInts(unsigned int a, int b, int c) {
    record(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
  }
  // The byte is promoted to an integer by to_string, so 9 is recorded as the digit "9" and not as
  // a control character.
  void mixed(int a, unsigned char b, unsigned short c) {
    record(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
  }
  void flag(bool value) { record(value ? "true" : "false"); }
  void wide(int a, unsigned long long b) { record(std::to_string(a) + "," + std::to_string(b)); }
  void numberAndText(unsigned int a, CKXString const& b) {
    record(std::to_string(a) + "," + b.c_str());
  }
  void text(CKXString const& value) { record(value.c_str()); }
  void six(int a, unsigned int b, CKXString const& c, CKXString const& d, CKXString const& e,
           CKXString const& f) {
    record(std::to_string(a) + "," + std::to_string(b) + "," + c.c_str() + "," + d.c_str() + "," +
           e.c_str() + "," + f.c_str());
  }
  void buffer(CKXBuffer const& value, bool last) {
    record(std::to_string(value.getSize()) + "," + (last ? "true" : "false"));
  }
  void attribute(unsigned int value, XPB::DataStateType state) {
    record(std::to_string(value) + "," + std::to_string(static_cast<unsigned>(state)));
  }
  void textAttribute(CKXString const& value, XPB::DataStateType state) {
    record(std::string(value.c_str()) + "," + std::to_string(static_cast<unsigned>(state)));
  }
  void failed(unsigned int request, XPB::ResultType result) {
    record(std::to_string(request) + "," + std::to_string(static_cast<unsigned>(result)));
  }
  void none() { record("-"); }
};

typedef std::vector<unsigned char> Bytes;

// Lays out each word with its lowest byte first, whatever the host's byte order: 0x01020304
// becomes 04 03 02 01. A negative int is given as its bit pattern, so 0xFFFFFFFD is read back as
// -3.
Bytes le32(std::initializer_list<unsigned int> words) {
  Bytes bytes;
  for (unsigned int w : words) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(w >> (8 * i)));
  }
  return bytes;
}

// Joins the bytes with no padding in between. A payload whose next value must be aligned has to
// bring its own filler bytes. The left side is taken by value, so a constant such as abc can be
// reused in a longer chain.
Bytes operator+(Bytes a, Bytes const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes raw(std::initializer_list<unsigned char> values) {
  return Bytes(values);
}

typedef std::function<int(SRecorder&, CXPBIStream&,
                          NXPBCommonHelpers::COptionalXPBResponseParameters&)>
    Delivery;

// Delivers one message to a new wrapper of `handler` on the delivering thread (direct call);
// what the wrapper's invoke returned.
template <class... A>
Delivery to(void (SRecorder::*handler)(A...)) {
  // The handler's own parameter list is deduced as A... and so selects the parameter chain under
  // test; a table row needs to name nothing but the handler. The wrapper is built anew inside each
  // delivery, so no sequence number is carried from one case to the next.
  return [handler](SRecorder& recorder, CXPBIStream& stream,
                   NXPBCommonHelpers::COptionalXPBResponseParameters& parameters) {
    TXPBResponseMethodWrapper<SRecorder, void, A...> wrapper(recorder, handler,
                                                             CPluginInstanceProxy(testPlugin()));
    return wrapper.invoke(stream, parameters);
  };
}

// Differs from 0, which invoke returns once the payload was decoded, even if the handler could not
// be called afterwards.
int const kNotDecoded = CXPBMethodWrapperBase::PAYLOAD_NOT_DECODED;

// One payload and what must come of it. The field called decides both the expected return value
// and the number of calls; where it is false, arguments is "" because the recorder starts out
// empty.
struct SChainCase {
  char const* name;
  Delivery deliver;
  Bytes payload;
  bool inError;
  bool called;
  char const* arguments;
};

TEST(ResponseChainTest, PayloadsDecodeIntoHandlerArguments) {
  // The count of 4 includes the terminating NUL. Count and text fill 8 bytes, so a value that
  // follows is already aligned to 4.
  Bytes const abc = le32({4}) + raw({'a', 'b', 'c', 0});
  // Offsets count from the start of the payload. In the aligned short case, 7 fills bytes 0 to 3,
  // 9 is byte 4, 0xEE is skipped and bytes 6 and 7 give 0x0102, which is 258. In the whole 64-bit
  // case, 0xAA is the skipped filler and the words at 8 and 12 give 0x0102030405060708. With only
  // 12 bytes, 4 remain after the alignment and decoding fails.
  SChainCase const cases[] = {
      {"three 32-bit values", to(&SRecorder::threeInts), le32({1, 2, 0xFFFFFFFD}), false, true,
       "1,2,-3"},
      {"payload 4 bytes short", to(&SRecorder::threeInts), le32({1, 2}), false, false, ""},
      {"trailing bytes ignored", to(&SRecorder::threeInts), le32({1, 2, 3, 99}), false, true,
       "1,2,3"},
      {"stream already in error", to(&SRecorder::threeInts), le32({1, 2, 3}), true, false, ""},
      {"byte at 4, short aligned to 6", to(&SRecorder::mixed),
       le32({7}) + raw({9, 0xEE, 0x02, 0x01}), false, true, "7,9,258"},
      {"single byte left", to(&SRecorder::mixed), le32({7}) + raw({9}), false, false, ""},
      {"bool from 2", to(&SRecorder::flag), le32({2}), false, true, "true"},
      {"64-bit aligned to 8, whole", to(&SRecorder::wide), le32({1, 0xAA, 0x05060708, 0x01020304}),
       false, true, "1,72623859790382856"},
      {"64-bit without 8 bytes after alignment", to(&SRecorder::wide), le32({1, 0xAA, 5}), false,
       false, ""},
      {"empty string from count 0", to(&SRecorder::numberAndText), le32({5, 0}), false, true, "5,"},
      {"string with its NUL", to(&SRecorder::text), abc, false, true, "abc"},
      {"string count past the end", to(&SRecorder::text), le32({9}) + raw({'a'}), false, false, ""},
      {"six values in order", to(&SRecorder::six),
       le32({0xFFFFFFFF, 2}) + abc + le32({0}) + abc + le32({2}) + raw({'z', 0}), false, true,
       "-1,2,abc,,abc,z"},
      {"buffer then bool", to(&SRecorder::buffer), le32({3}) + raw({1, 2, 3, 0}) + le32({1}), false,
       true, "3,true"},
      {"attribute: value from payload, state from parameters", to(&SRecorder::attribute), le32({9}),
       false, true, "9,1"},
      {"attribute of a text", to(&SRecorder::textAttribute), abc, false, true, "abc,1"},
      {"attribute payload short", to(&SRecorder::attribute), raw({9, 0}), false, false, ""},
      {"request failed on an empty payload", to(&SRecorder::failed), Bytes(), false, true, "3,517"},
      {"request failed reads no payload", to(&SRecorder::failed), raw({1}), false, true, "3,517"},
      {"request failed on a stream in error", to(&SRecorder::failed), Bytes(), true, false, ""},
      {"no values on an empty payload", to(&SRecorder::none), Bytes(), false, true, "-"},
  };
  for (SChainCase const& c : cases) {
    SCOPED_TRACE(c.name);
    SRecorder recorder;
    CXPBIStream stream;
    // An empty payload leaves the stream as constructed, with nothing loaded, and avoids passing a
    // data pointer that may be null.
    if (!c.payload.empty()) stream.load(c.payload.data(), static_cast<unsigned>(c.payload.size()));
    // The three-value case in error carries a complete payload, so the error state alone must be
    // what keeps the handler from being called.
    if (c.inError) stream.setError(34);
    NXPBCommonHelpers::COptionalXPBResponseParameters parameters;
    // The handler then runs inside invoke on this thread, so the recorder can be checked as soon
    // as the delivery returns.
    parameters.callInPluginThread = false;
    // The request failure handler takes its arguments from here and not from the stream: 3 is the
    // request and 0x205 is recorded as 517. The attribute handlers take their state from
    // dataState.
    parameters.updateId = 3;
    parameters.resultCode = 0x205;
    parameters.dataState = XPB::DATA_STATE_INVALID;
    // Every message that reaches no handler here did not decode, and says so.
    EXPECT_EQ(c.called ? 0 : kNotDecoded, c.deliver(recorder, stream, parameters));
    EXPECT_EQ(c.called ? 1 : 0, recorder.calls);
    EXPECT_EQ(c.arguments, recorder.arguments);
  }
}

TEST(ResponseChainTest, UndecodablePayloadIsLoggedWithItsSize) {
  CKXTraceCapture trace;
  SRecorder recorder;
  // Two words are 8 bytes where three values need 12, so the third value cannot be read.
  Bytes const payload = le32({1, 2});
  CXPBIStream stream;
  stream.load(payload.data(), 8);
  NXPBCommonHelpers::COptionalXPBResponseParameters parameters;
  parameters.callInPluginThread = false;
  parameters.clientSequenceNr = 12;
  EXPECT_EQ(kNotDecoded, to(&SRecorder::threeInts)(recorder, stream, parameters));
  std::string const expected = "Vor_FK_XPB TXPBResponseMethodWrapper::invoke() failed, pid: " +
                               std::to_string(KXOperatingSystem::getCurrentPID()) +
                               ", tid: " + std::to_string(KXOperatingSystem::getCurrentTID()) +
                               ", stream size: 8, clientSequenceNr: 12";
  EXPECT_EQ(1u, trace.count(expected));
}

TEST(ResponseChainTest, ValidDeliveryUpdatesTheInvokersNumbersAndAnInvalidOneDoesNot) {
  SRecorder recorder;
  // One wrapper serves both deliveries here, unlike in to(), because the numbers kept by its
  // invoker are what is compared.
  TXPBResponseMethodWrapper<SRecorder, void, unsigned int, XPB::DataStateType> wrapper(
      recorder, &SRecorder::attribute, CPluginInstanceProxy(testPlugin()));
  // Without a stream there is nothing to deliver: the fixed value comes back and no handler runs,
  // as the single call counted at the end confirms.
  EXPECT_EQ(-9999, wrapper.invoke());
  Bytes const payload = le32({4});
  CXPBIStream good;
  good.load(payload.data(), 4);
  CXPBIStream empty;
  NXPBCommonHelpers::COptionalXPBResponseParameters parameters;
  parameters.callInPluginThread = false;
  parameters.clientSequenceNr = 7;
  parameters.xpbSequenceNr = 70;
  wrapper.invoke(good, parameters);
  // Only the client number changes between the deliveries, so the 7 expected below shows that the
  // failed one left the invoker's numbers alone.
  parameters.clientSequenceNr = 8;
  wrapper.invoke(empty, parameters);
  EXPECT_EQ(7, wrapper.getInvoker().getClientSequenceNr());
  EXPECT_EQ(70, wrapper.getInvoker().getXPBSequenceNr());
  EXPECT_EQ(1, recorder.calls);
}

TEST(ResponseChainTest, EachFormWarnsWhenItsInstanceIsGone) {
  // The text is a printf format that must hold exactly two %d, first for the process and then for
  // the thread. The three forms differ in wording and spacing, so each row spells out its own.
  struct SFormCase {
    Delivery deliver;
    Bytes payload;
    char const* text;
  };
  SFormCase const cases[] = {
      {to(&SRecorder::threeInts), le32({1, 2, 3}),
       "Vor_FK_XPB TXPBResponseMethodCaller::callMethod() failed to call method in plugin "
       "thread, pid=%d, tid=%d"},
      {to(&SRecorder::failed), Bytes(),
       "Vor_FK_XPB TXPBResponseMethodCaller::callMethod<UInt32, XPB::ResultType>() failed to "
       "call method in plugin thread, pid=%d, tid=%d"},
      {to(&SRecorder::attribute), le32({1}),
       "Vor_FK_XPB TXPBResponseMethodCaller::callMethod() failed to call method in plugin "
       "thread, pid = %d, tid=%d"},
  };
  // Made before the capture: the test plugin's constructor traces a line of its own.
  testPlugin();
  for (SFormCase const& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each case starts empty, so the counts below cover this delivery alone.
    CKXTraceCapture trace;
    SRecorder recorder;
    CXPBIStream stream;
    if (!c.payload.empty()) stream.load(c.payload.data(), static_cast<unsigned>(c.payload.size()));
    NXPBCommonHelpers::COptionalXPBResponseParameters parameters;  // plugin thread asked for
    EXPECT_EQ(0, c.deliver(recorder, stream, parameters));         // decoded, but for no one
    char expected[300];
    snprintf(expected, sizeof(expected), c.text, KXOperatingSystem::getCurrentPID(),
             KXOperatingSystem::getCurrentTID());
    EXPECT_EQ(1u, trace.count(expected));
    // Together with the count above, this shows that the warning is the only line traced.
    EXPECT_EQ(1u, trace.lines().size());
    EXPECT_EQ(0, recorder.calls);
  }
}

TEST(ResponseChainTest, DirectCallWithoutHandlerIsAnError) {
  CKXTraceCapture trace;
  SRecorder recorder;
  Bytes const payload = le32({1, 2, 3});
  CXPBIStream stream;
  stream.load(payload.data(), 12);
  NXPBCommonHelpers::COptionalXPBResponseParameters parameters;
  parameters.callInPluginThread = false;
  // The typed pointer is needed because to() deduces the parameter types from it; a bare nullptr
  // would give it none.
  void (SRecorder::*none)(unsigned int, int, int) = nullptr;
  // The payload is complete and decodes, so the result is 0. The null handler is noticed only when
  // the call is made, and is reported through the trace alone.
  EXPECT_EQ(0, to(none)(recorder, stream, parameters));
  EXPECT_TRUE(
      trace.containsText("Vor_FK_XPB TXPBResponseMethodCaller::callMethod() method is null, pid=" +
                         std::to_string(KXOperatingSystem::getCurrentPID()) +
                         ", tid=" + std::to_string(KXOperatingSystem::getCurrentTID())));
  EXPECT_EQ(0, recorder.calls);
}

}  // namespace
