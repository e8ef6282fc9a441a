// Requests of the connected-apps, tele-app, download, provisioning, access control and app
// installation interfaces as a test service receives them, against bytes written by hand.
// Alignment counts from the start of the payload.
#include <gtest/gtest.h>

#include "interfaces/vehicle/CDConnQLMCABXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVACMPlusPlusXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVDUMMXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVProvDataModuleXPBProxy.h"
#include "interfaces/vehicle/CDTeleAppCABXPBProxy.h"
#include "interfaces/vehicle/CSPRdcXPBProxy.h"
#include "testing/services/TProxyOnBus.h"

namespace {

using KeyValuePairs = DConnQLMCAB::TypeKeyValuePairs;

// The base class supplies `proxy`, the object under test, and takeRequest, which hands over what
// the service side received. Each test makes one call and then takes one request, so the payload
// compared belongs to the call just made.
class CabRequests : public TProxyOnBus<TTestProxy<CDConnQLMCABXPBProxy>> {
 protected:
  // Protected is enough: TEST_F derives a class of its own from the fixture for each test and only
  // that class is constructed.
  CabRequests() : TProxyOnBus("DConnQLMCAB", "TestRole") {}
};

class DummRequests : public TProxyOnBus<TTestProxy<CDConnTRVDUMMXPBProxy>> {
 protected:
  DummRequests() : TProxyOnBus("DConnTRVDUMM", "TestRole") {}
};

class ProvRequests : public TProxyOnBus<TTestProxy<CDConnTRVProvDataModuleXPBProxy>> {
 protected:
  ProvRequests() : TProxyOnBus("DConnTRVProvDataModule", "TestRole") {}
};

class AcmRequests : public TProxyOnBus<TTestProxy<CDConnTRVACMPlusPlusXPBProxy>> {
 protected:
  AcmRequests() : TProxyOnBus("DConnTRVACMPlusPlus", "TestRole") {}
};

class RdcRequests : public TProxyOnBus<TTestProxy<CSPRdcXPBProxy>> {
 protected:
  RdcRequests() : TProxyOnBus("SPRdc", "TestRole") {}
};

class TeleAppRequests : public TProxyOnBus<TTestProxy<CDTeleAppCABXPBProxy>> {
 protected:
  TeleAppRequests() : TProxyOnBus("DTeleAppCAB", "TestRole") {}
};

TEST_F(CabRequests, StartCabAgentCarriesTheAppAndTheFlag) {
  // The enumeration value is cast from a plain number, so the same 178 can be looked for in the
  // bytes.
  int const sequenceNr = proxy.requestStartCabAgent(static_cast<DConnQLMCAB::eAppID>(178), true);
  // A request that went out returns a positive sequence number, and the service must receive the
  // same one, since it ties a later answer to this call.
  EXPECT_GT(sequenceNr, 0);
  // The argument is the method id the request must arrive under, here 2.
  CReceivedRequest const request = takeRequest(2);
  EXPECT_EQ(request.sequenceNr, sequenceNr);
  // The enumeration and the bool take four bytes each: 178 at offset 0 and true as the word 1 at
  // offset 4.
  EXPECT_EQ(request.payload, concat({le32(178), le32(1)}));
}

TEST_F(CabRequests, StartFELWithAnEmptyMap) {
  EXPECT_GT(proxy.requestStartFEL(static_cast<DConnQLMCAB::eStartFELFunction>(3), KeyValuePairs()),
            0);
  // An empty map still sends its entry count, so the payload is eight bytes and not four.
  EXPECT_EQ(takeRequest(17).payload, concat({le32(3), le32(0)}));
}

// Keys ascending in byte order, a prefix first, whatever order they were added in.
TEST_F(CabRequests, KeyValuePairsGoInKeyOrder) {
  KeyValuePairs pairs;
  pairs.insert("b", "2");
  pairs.insert("ab", "3");
  pairs.insert("a", "1");
  pairs.insert("B", "0");
  EXPECT_GT(proxy.requestStartHttpTransfer(static_cast<DConnQLMCAB::eHttpTransferFunction>(1),
                                           pairs, "", "x"),
            0);
  // Added as b, ab, a, B and sent as B, a, ab, b, because 'B' is 0x42 and 'a' is 0x61. The second
  // argument of text is the padding up to the next multiple of 4: two bytes after a one-character
  // text, one after "ab". The last text of a payload gets none. The le32(0) before it is the empty
  // string argument.
  EXPECT_EQ(
      takeRequest(16).payload,
      concat({le32(1), le32(4), text("B", 2), text("0", 2), text("a", 2), text("1", 2),
              text("ab", 1), text("3", 2), text("b", 2), text("2", 2), le32(0), text("x", 0)}));
}

// 18 values with every string empty: the u64 and i64 at multiples of 8.
TEST_F(CabRequests, StartCabAgentParamsNavi2Aligns64BitValues) {
  CKXString const e;
  EXPECT_GT(proxy.requestStartCabAgentParamsNavi2(0x0102030405060708ull,
                                                  static_cast<DConnQLMCAB::eAppID>(176), e, e, e, 5,
                                                  e, 9ull, e, e, -1ll, 2ll, e, e, e, 6, -3ll, 4ll),
            0);
  // The u16 5 lies at 24. Six zero bytes follow, two of gap and the four of the empty string's
  // count at 28, which puts the 9 at 32. The u16 6 at 76 needs two bytes of gap to bring -3 to 80.
  // Negative values appear in two's complement, so -3 ends in FD.
  Bytes const expected = concat({le64(0x0102030405060708ull),
                                 le32(176),
                                 le32(0),
                                 le32(0),
                                 le32(0),
                                 le16(5),
                                 le32(0),
                                 zeros(2),
                                 le64(9),
                                 le32(0),
                                 le32(0),
                                 le64(0xFFFFFFFFFFFFFFFFull),
                                 le64(2),
                                 le32(0),
                                 le32(0),
                                 le32(0),
                                 le16(6),
                                 zeros(2),
                                 le64(0xFFFFFFFFFFFFFFFDull),
                                 le64(4)});
  // Stops the test if the hand-written bytes are miscounted, before they are compared with the
  // request. The last value starts at 88 and ends at 96.
  ASSERT_EQ(expected.size(), 96u);
  EXPECT_EQ(takeRequest(14).payload, expected);
}

TEST_F(CabRequests, TrafficInformationFieldsInOrder) {
  DConnQLMCAB::TrafficInfoParameters parameters;
  parameters.field7 = 7;
  parameters.field10 = -2;
  parameters.field14 = true;
  EXPECT_GT(proxy.requestTrafficInformationFunction(static_cast<DConnQLMCAB::eTrafficInfoFct>(1),
                                                    parameters),
            0);
  // The 24 zero bytes are the six words ahead of field7, which lands at 28. Field10 is 16 bits
  // wide, so -2 is FFFE at 40, and two bytes of gap bring the next word to 44. Field14 is the word
  // 1 at 56.
  EXPECT_EQ(takeRequest(13).payload,
            concat({le32(1), zeros(24), le32(7), le32(0), le32(0), le16(0xFFFE), zeros(2), le32(0),
                    le32(0), le32(0), le32(1), le32(0)}));
}

TEST_F(DummRequests, SendHTTPRequestWithAnEmptyHeaderList) {
  EXPECT_GT(proxy.requestSendHTTPRequest(1, "u", static_cast<DConnTRVDUMM::EHTTPMethods>(2),
                                         TKXVector<CKXString>(), "", 9),
            0);
  // The one-byte first argument is followed by three bytes of gap, because the text's count must
  // start at 4. The empty list and the empty string each leave just a zero count, so the 9 comes
  // at 24.
  EXPECT_EQ(takeRequest(9).payload,
            concat({byte(1), zeros(3), text("u", 2), le32(2), le32(0), le32(0), le32(9)}));
}

// Requests without arguments differ only in their method ids.
TEST_F(DummRequests, ComponentVersionHasNoArguments) {
  EXPECT_GT(proxy.requestComponentVersion(), 0);
  EXPECT_EQ(takeRequest(14).payload, Bytes());
}

// Both payloads are empty, so the ids 1 and 4 given to takeRequest are all that tells the two
// requests apart.
TEST_F(RdcRequests, RequestsWithoutArgumentsDifferInTheirIds) {
  EXPECT_GT(proxy.requestGetInstalledApplicationsList(), 0);
  EXPECT_EQ(takeRequest(1).payload, Bytes());
  EXPECT_GT(proxy.requestReadAppList(), 0);
  EXPECT_EQ(takeRequest(4).payload, Bytes());
}

TEST_F(RdcRequests, InstallAndStoreAppList) {
  EXPECT_GT(proxy.requestInstallApplication(SPRdc::InstallInfo()), 0);
  // A default record is four empty strings, an enumeration and a bool, each a zero word: 6 * 4 =
  // 24 bytes.
  EXPECT_EQ(takeRequest(0).payload, zeros(24));
  unsigned char const list[] = {'[', ']', 0};
  EXPECT_GT(proxy.requestStoreAppList(CKXBuffer(list, 3)), 0);
  // A buffer is its length and then its bytes as they are. The closing 0 is counted in the 3
  // because the caller passed it as data; no terminator or padding is added.
  EXPECT_EQ(takeRequest(3).payload, concat({le32(3), byte('['), byte(']'), byte(0)}));
}

TEST_F(ProvRequests, ControlResetAndEntries) {
  EXPECT_GT(proxy.requestProvisioningControl(
                static_cast<DConnTRVProvisioningTypes::eProvisioningTask>(2)),
            0);
  EXPECT_EQ(takeRequest(7).payload, le32(2));
  EXPECT_GT(proxy.requestResetToDefaultFromDiagnose(), 0);
  EXPECT_EQ(takeRequest(5).payload, Bytes());
  EXPECT_GT(proxy.requestNetAccessEntry(static_cast<DConnTRVACMTypes::eCostBearer>(1), "a", "bc"),
            0);
  // "a" is padded from 10 to 12 so that the count of "bc" is aligned; "bc" ends the payload and
  // stays unpadded.
  EXPECT_EQ(takeRequest(8).payload, concat({le32(1), text("a", 2), text("bc", 0)}));
}

// The app code is one byte; the enumeration follows at the next multiple of 4.
TEST_F(AcmRequests, ReportLinkwayErrorAlignsItsType) {
  EXPECT_GT(proxy.requestReportLinkwayError(44, static_cast<DConnTRVACMTypes::eLinkwayErrorType>(3),
                                            "e7", "e8"),
            0);
  EXPECT_EQ(takeRequest(6).payload,
            concat({byte(44), zeros(3), le32(3), text("e7", 1), text("e8", 0)}));
  EXPECT_GT(proxy.requestOpenIncomingPort(1, static_cast<DConnTRVDataComCommonTypes::eDevice>(2),
                                          static_cast<DConnTRVDataComCommonTypes::eProtocol>(3), 80,
                                          81, 4),
            0);
  // After the two enumerations the u16 ports lie side by side at 12 and 14, each already at a
  // multiple of 2. The last byte sits at 16 and the payload ends there with 17 bytes, without
  // being rounded up.
  EXPECT_EQ(takeRequest(3).payload,
            concat({byte(1), zeros(3), le32(2), le32(3), le16(80), le16(81), byte(4)}));
}

TEST_F(TeleAppRequests, FunctionCallAndTraceCarryTheirText) {
  EXPECT_GT(proxy.requestEfiFunctionSyncCall("f://x"), 0);
  EXPECT_EQ(takeRequest(0).payload, text("f://x", 0));
  EXPECT_GT(proxy.requestTraceFatalError(""), 0);
  // The empty text is its zero count alone, with no terminator byte after it.
  EXPECT_EQ(takeRequest(4).payload, le32(0));
}

}  // namespace
