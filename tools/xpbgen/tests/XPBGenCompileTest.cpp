// The fixture descriptions use every construct of the format; their generated code must
// compile and encode as written here by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/fixture/CXPBGenDemoXPBProxy.h"
#include "interfaces/fixture/XPBGenDemo.h"
#include "interfaces/fixture/XPBGenDemoServiceCodec.h"
#include "interfaces/fixture/XPBGenDemoValues.h"
#include "interfaces/fixture/XPBGenTypes.h"
#include "interfaces/fixture/XPBGenTypesServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using namespace XPBGenTypes;

TEST(XPBGenFixture, ConstantsAndDefaults) {
  EXPECT_STREQ(TYPE_NAME, "XPBGenTypes");
  // Covers both numbers in one comparison: major 3 and minor 4, for example, give 3 * 10 + 4 = 34.
  EXPECT_EQ(MAJOR_VERSION * 10 + MINOR_VERSION, 34);
  EXPECT_EQ(XPBGenDemo::MAJOR_VERSION, 7);
  EXPECT_EQ(BLUE, 0xFFFFFFFFu);
  tPacked packed;
  EXPECT_EQ(packed.flag, 255);
  EXPECT_EQ(packed.width, 0xFFFF);
  EXPECT_EQ(packed.small, 0);
  EXPECT_TRUE(packed.on);
  EXPECT_EQ(static_cast<unsigned int>(packed.colour), 2u);
  EXPECT_EQ(packed.limit, 20000);
  tScalars scalars;
  EXPECT_EQ(scalars.ratio, 1.5f);
  EXPECT_EQ(scalars.size3, 0);
}

// u8 fields are single bytes, the u16 and the 32-bit values are aligned again.
TEST(XPBGenFixture, StructureFieldsInOrderWithAlignment) {
  CXPBOStream out;
  // By offset: flag at 0 and a pad byte, width at 2 with its low byte first, small at 4 and three
  // pad bytes, on as four bytes at 8, colour at 12, limit at 16. That makes 20 bytes, and -1 fills
  // the last four with 0xFF.
  XPBWriteTPacked(out, tPacked(1, 0x0203, 4, true, GREEN, -1));
  EXPECT_EQ(bytesOf(out), (std::vector<unsigned char>{1, 0, 3, 2, 4, 0, 0,    0,    1,    0,
                                                      0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(XPBGenFixture, ListOfListsAndEnumKeyedMap) {
  CXPBIStream in;
  // Two inner lists: one packed record, then none.
  loadBytes(in, {2, 0, 0, 0, 1, 0, 0, 0, 9, 0, 8, 0, 7, 0, 0, 0,
                 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0});
  TPackedLists lists;
  XPBReadTPackedLists(in, lists);
  EXPECT_TRUE(in.isGood());
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[0].size(), 1u);
  EXPECT_EQ(lists[0][0].flag, 9);
  EXPECT_EQ(lists[0][0].width, 8);
  EXPECT_EQ(lists[0][0].limit, 5);
  EXPECT_TRUE(lists[1].empty());

  TByColour byColour;
  // Inserted in the reverse of the order expected on the wire. BLUE is 0xFFFFFFFF, so it comes
  // after RED only if keys compare as unsigned; as a signed -1 it would come first.
  byColour.insert(BLUE, tPacked());
  byColour.insert(RED, tPacked());
  CXPBOStream out;
  XPBWriteTByColour(out, byColour);
  // A four-byte count, then two entries of a 4-byte key and a 20-byte record. The keys therefore
  // start at 4 and at 4 + 24 = 28.
  ASSERT_EQ(out.getSize(), 4u + 2u * 24u);
  EXPECT_EQ(out.getData()[4], 0);      // RED first
  EXPECT_EQ(out.getData()[28], 0xFF);  // then BLUE
}

TEST(XPBGenFixture, LocalReaderServesItsList) {
  CXPBIStream in;
  // One element, then a string length of 2 that counts the closing NUL as well as the 'x'.
  loadBytes(in, {1, 0, 0, 0, 2, 0, 0, 0, 'x', 0});
  THiddenList hidden;
  TXPBValueReader<THiddenList>::read(in, hidden);
  EXPECT_TRUE(in.isGood());
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0].label, "x");
}

TEST(XPBGenFixture, ServiceCodecReadsWhatTheLibraryWrites) {
  // The fractions 0.25 and 2.5 are exact in binary, so the round trip can be compared with plain
  // equality.
  tScalars scalars(0x0102030405060708ull, -2, -3, 0.25f, 2.5, CKXBuffer("ab", 2), "text", 7, 8, 9);
  CXPBOStream out;
  XPBWriteTScalars(out, scalars);
  CXPBIStream in;
  loadBytes(in, bytesOf(out));
  tScalars back;
  XPBGenTypesServiceCodec::XPBReadTScalars(in, back);
  EXPECT_TRUE(in.isGood());
  // Nothing may be left over: a reader that skipped a trailing field would still report a good
  // stream.
  EXPECT_EQ(in.getRemaining(), 0u);
  EXPECT_EQ(back.big, scalars.big);
  EXPECT_EQ(back.negative, -2);
  EXPECT_EQ(back.shortValue, -3);
  EXPECT_EQ(back.ratio, 0.25f);
  EXPECT_EQ(back.precise, 2.5);
  EXPECT_EQ(back.bytes, scalars.bytes);
  EXPECT_EQ(back.text, "text");
  EXPECT_EQ(back.size3, 9);

  // The opposite direction: the service codec writes a reply and the library's value reader takes
  // it. The payload is the bare list, without a header to skip.
  CXPBOStream reply;
  TStrings strings;
  strings.push_back("s");
  XPBGenDemoServiceCodec::writeResponseAll(reply, strings);
  CXPBIStream replyIn;
  loadBytes(replyIn, bytesOf(reply));
  TStrings readBack;
  TXPBValueReader<TKXVector<CKXString> >::read(replyIn, readBack);
  EXPECT_EQ(readBack, strings);
}

// A request's arguments read back by the peer from every prefix of their bytes: each one
// short of the whole ends in the stream's error, the whole reads cleanly.
TEST(XPBGenFixture, EveryTruncationOfAPayloadFails) {
  TPackedLists lists;
  // The 2 adds no records, as the record with limit 4, pushed second, is expected at index 1
  // below.
  lists.push_back(TPackedList(2));
  lists[0].push_back(tPacked());
  lists[0].push_back(tPacked(1, 2, 3, false, RED, 4));
  lists.push_back(TPackedList());
  TByColour byColour;
  byColour.insert(GREEN, tPacked());
  TTextMap texts;
  texts.insert("key", "value");
  CXPBOStream out;
  XPBGenTypesServiceCodec::XPBWriteTPackedLists(out, lists);
  XPBGenTypesServiceCodec::XPBWriteTByColour(out, byColour);
  XPBGenTypesServiceCodec::XPBWriteTTextMap(out, texts);
  std::vector<unsigned char> const bytes = bytesOf(out);
  // The upper bound is inclusive, so the last pass reads the whole payload. Length 0 already fails
  // in the first reader, while one byte short of the end is noticed in the last one, inside the
  // text map.
  for (size_t length = 0; length <= bytes.size(); ++length) {
    CXPBIStream in;
    loadBytes(in, std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
    TPackedLists readLists;
    TByColour readByColour;
    TTextMap readTexts;
    // The three reads must follow the order of the writes. They go on after a failure, so the test
    // also requires that the later reads leave the error standing.
    XPBGenTypesServiceCodec::XPBReadTPackedLists(in, readLists);
    XPBGenTypesServiceCodec::XPBReadTByColour(in, readByColour);
    XPBGenTypesServiceCodec::XPBReadTTextMap(in, readTexts);
    if (length < bytes.size()) {
      // The length is printed on failure to tell which cut was accepted.
      EXPECT_EQ(in.getError(), CXPBStreamBase::ERROR_READ_PAST_END) << length;
    } else {
      EXPECT_TRUE(in.isGood());
      ASSERT_EQ(readLists.size(), 2u);
      EXPECT_EQ(readLists[0][1].limit, 4);
      EXPECT_EQ(readByColour.size(), 1u);
      ASSERT_EQ(readTexts.size(), 1u);
      EXPECT_EQ(readTexts[0].second, "value");
    }
  }
}

// Overrides just the two connection callbacks. That it can be created at all shows that the
// generated reply and update handlers are not pure virtual.
class CDemoProxy : public CXPBGenDemoXPBProxy {
 public:
  CDemoProxy() : CXPBGenDemoXPBProxy("role") {}
  void componentConnected() override {}
  void componentDisconnected() override {}
};

TEST(XPBGenFixture, ProxyNamesAndInterleavedReplies) {
  CDemoProxy proxy;
  // The test takes no step to connect the proxy, and a request made in this state is expected to
  // return -1.
  EXPECT_EQ(proxy.requestNothing(), -1);
  EXPECT_EQ(proxy.requestColour(RED), -1);
  EXPECT_STREQ(proxy.getUpdateIDString(0x80000001u), "UPD_ID_informationBetween");
  EXPECT_STREQ(proxy.getUpdateIDString(0x80000002u), "UPD_ID_responseNothing");
  EXPECT_STREQ(proxy.getUpdateIDString(0xC0000000u), "UPD_ID_hidden");
  EXPECT_STREQ(proxy.getUpdateIDString(0xC0000001u), "UPD_ID_Packed");
  // An id that names no update falls back to the NOP name instead of a null pointer, which could
  // not be printed.
  EXPECT_STREQ(proxy.getUpdateIDString(3), "UPD_ID_NOP");
  // The real check is made by the compiler: the assignments build only if the members have exactly
  // these parameter types. An attribute handler takes a data state after its value, an information
  // takes its parameters alone.
  void (CXPBGenDemoXPBProxy::*handler)(TKXVector<tHidden> const&, XPB::DataStateType) =
      &CXPBGenDemoXPBProxy::onHiddenUpdate;
  void (CXPBGenDemoXPBProxy::*information)(eOther, unsigned char) =
      &CXPBGenDemoXPBProxy::informationBetween;
  EXPECT_NE(handler, nullptr);
  EXPECT_NE(information, nullptr);
}

// Each receive-side member carries its own update id and kind, responses and informations
// numbered together in declaration order.
template <auto Member>
constexpr bool isUpdate(unsigned int id, XPBWire::eUpdateKind kind) {
  return TXPBUpdate<Member>::id == id && TXPBUpdate<Member>::kind == kind;
}
static_assert(isUpdate<&CXPBGenDemoXPBProxy::responseAll>(0x80000000u, XPBWire::UPDATE_RESPONSE),
              "first reply");
static_assert(isUpdate<&CXPBGenDemoXPBProxy::informationBetween>(0x80000001u,
                                                                 XPBWire::UPDATE_INFORMATION),
              "an information between two responses");
static_assert(isUpdate<&CXPBGenDemoXPBProxy::responseNothing>(0x80000002u,
                                                              XPBWire::UPDATE_RESPONSE),
              "a response after an information");
// Attributes have a count of their own from 0xC0000000, so the three members before do not shift
// it.
static_assert(isUpdate<&CXPBGenDemoXPBProxy::onHiddenUpdate>(0xC0000000u,
                                                             XPBWire::UPDATE_ATTRIBUTE),
              "first attribute");
static_assert(isUpdate<&CXPBGenDemoXPBProxy::onPackedUpdate>(0xC0000001u,
                                                             XPBWire::UPDATE_ATTRIBUTE),
              "an attribute named with a capital");

// One response may answer several requests; an information answers none.
TEST(XPBGenFixture, ServiceCodecAnswersEachRequest) {
  using namespace XPBGenDemoServiceCodec;
  // Requests 0 and 2 share the response 0x80000002, and request 1 has 0x80000000. The id between
  // them, 0x80000001, belongs to an information and so is no answer here.
  EXPECT_EQ(answerTo(0), 0x80000002u);
  EXPECT_EQ(answerTo(1), 0x80000000u);
  EXPECT_EQ(answerTo(2), 0x80000002u);
  EXPECT_EQ(answerTo(3), NO_ANSWER);
  // The largest id must be turned down as well, so a lookup by index needs a bound that holds for
  // the whole unsigned range.
  EXPECT_EQ(answerTo(0xFFFFFFFFu), NO_ANSWER);
}

// The peers' values: each attribute written by its own writer from its field, scalars set by
// id as a cast sets them, and the names of record fields and information parameters in wire
// order.
TEST(XPBGenFixture, ValuesWriteEachAttributeAsItsWriter) {
  // hidden keeps its default while the other two get distinct values, so a writer that picked the
  // wrong field would give different bytes.
  XPBGenDemoValues::SAttributes values;
  values.packed = tPacked(1, 0x0203, 4, true, GREEN, -1);
  values.level = 0x0506;
  struct SCase {
    unsigned int id;
    CXPBOStream expected;
  };
  // Sized at once and filled in place, so the streams inside need not be copied or moved.
  std::vector<SCase> cases(3);
  cases[0].id = XPBGenDemo::UPD_ID_hidden;
  XPBGenDemoServiceCodec::writeAttributeHidden(cases[0].expected, values.hidden);
  cases[1].id = XPBGenDemo::UPD_ID_Packed;
  XPBGenDemoServiceCodec::writeAttributePacked(cases[1].expected, values.packed);
  cases[2].id = XPBGenDemo::UPD_ID_Level;
  XPBGenDemoServiceCodec::writeAttributeLevel(cases[2].expected, values.level);
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.id);
    CXPBOStream out;
    EXPECT_TRUE(XPBGenDemoValues::writeAttribute(c.id, values, out));
    EXPECT_EQ(bytesOf(out), bytesOf(c.expected));
  }
  CXPBOStream none;
  // A request's id is no attribute: the call reports false and must leave the stream empty, not
  // half written.
  EXPECT_FALSE(XPBGenDemoValues::writeAttribute(XPBGenDemo::UPD_ID_requestColour, values, none));
  EXPECT_EQ(none.getSize(), 0u);
}

TEST(XPBGenFixture, ValuesSetOnlyScalarAttributesByCast) {
  XPBGenDemoValues::SAttributes values;
  // Passing a value that is too wide is no error: the cast keeps the low 16 bits, so 0x12345
  // becomes 0x2345.
  EXPECT_TRUE(XPBGenDemoValues::setScalar(XPBGenDemo::UPD_ID_Level, 0x12345ull, values));
  EXPECT_EQ(values.level, 0x2345);
  tPacked const before = values.packed;
  // A record cannot be set from one number, so the call is refused and the field keeps its value.
  EXPECT_FALSE(XPBGenDemoValues::setScalar(XPBGenDemo::UPD_ID_Packed, 1, values));
  EXPECT_EQ(values.packed.flag, before.flag);
  EXPECT_FALSE(XPBGenDemoValues::setScalar(0xC0000003u, 1, values));
}

// A visitor that notes each name it is given and returns false to stop. The name is stored before
// the test, so the one that is refused is recorded too. The default limit of 100 lies far above
// the six fields visited here.
struct SNameRecorder {
  std::vector<std::string> names;
  template <typename T>
  bool operator()(char const* name, T&) {
    names.push_back(name);
    return names.size() < stopAfter;
  }
  size_t stopAfter = 100;
};

TEST(XPBGenFixture, ValuesNameRecordFieldsInWireOrderUntilRefused) {
  tPacked packed;
  SNameRecorder all;
  EXPECT_TRUE(visitFields(packed, all));
  EXPECT_EQ(all.names,
            (std::vector<std::string>{"flag", "width", "small", "on", "colour", "limit"}));
  SNameRecorder refusing;
  // After "flag" the size is 1 and 1 < 2 goes on; after "width" 2 < 2 is false, so the visit ends
  // with two names and returns false itself.
  refusing.stopAfter = 2;
  EXPECT_FALSE(visitFields(packed, refusing));
  EXPECT_EQ(refusing.names.size(), 2u);
}

// Supplies the parameters by type, with one overload for each. As both take a non-const reference,
// a parameter generated with another type would not compile. Returning true lets the writer go on
// to the next.
struct SBetweenFiller {
  bool operator()(char const* name, eOther& value) {
    names.push_back(name);
    value = static_cast<eOther>(3);
    return true;
  }
  bool operator()(char const* name, unsigned char& value) {
    names.push_back(name);
    value = 9;
    return true;
  }
  std::vector<std::string> names;
};

TEST(XPBGenFixture, ValuesWriteAnInformationFromItsNamedParameters) {
  SBetweenFiller filler;
  CXPBOStream out;
  EXPECT_TRUE(
      XPBGenDemoValues::writeInformation(XPBGenDemo::UPD_ID_informationBetween, filler, out));
  EXPECT_EQ(filler.names, (std::vector<std::string>{"arg1", "arg2"}));
  CXPBOStream expected;
  // Uses the same 3 and 9 that the filler assigns, so equal bytes show that the filled values
  // reached the stream in declaration order.
  XPBGenDemoServiceCodec::writeInformationBetween(expected, static_cast<eOther>(3), 9);
  EXPECT_EQ(bytesOf(out), bytesOf(expected));
  CXPBOStream none;
  // A response's id is refused even though the filler is ready to supply values.
  EXPECT_FALSE(XPBGenDemoValues::writeInformation(XPBGenDemo::UPD_ID_responseAll, filler, none));
}

}  // namespace
