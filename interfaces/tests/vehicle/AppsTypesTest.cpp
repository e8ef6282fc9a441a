// Records and lists of the connected-apps, tele-app, download, provisioning, access control and
// app installation interfaces against bytes written by hand, read with the reader their C++
// type selects, as the response chains read them.
#include <gtest/gtest.h>

#include "interfaces/vehicle/DConnQLMCAB.h"
#include "interfaces/vehicle/DConnTRVACMTypes.h"
#include "interfaces/vehicle/DConnTRVDUMM.h"
#include "interfaces/vehicle/DConnTRVProvisioningTypes.h"
#include "interfaces/vehicle/DTeleAppCAB.h"
#include "interfaces/vehicle/SPRdc.h"
#include "testing/services/TProxyOnBus.h"

namespace {

// A received payload, read into `value` in place; the stream's error state is returned.
template <typename T>
int readFrom(Bytes const& bytes, T& value) {
  CXPBIStream in;
  loadBytes(in, bytes);
  // The reader is chosen by T alone, so one helper serves single records, lists and lists of
  // lists.
  TXPBValueReader<T>::read(in, value);
  // A read without an error must also use up the whole payload; otherwise a field missing from the
  // reader would go unnoticed. After an error the rest is not checked.
  EXPECT_TRUE(!in.isGood() || in.getRemaining() == 0) << in.getRemaining();
  return in.getError();
}

// A list read that ends after the first field of its one element: the element is a new slot,
// so every other field keeps its record default.
TEST(DownloadManagerTypes, NewSlotsCarryTheRecordDefaults) {
  TKXVector<DConnTRVDUMM::STransfer> transfers;
  // Six bytes hold the count 1 and the u16 id. The next field is an enumeration aligned to 8, past
  // the end, so the read stops with error 34, the value these tests expect for each payload that
  // is too short.
  EXPECT_EQ(readFrom(concat({le32(1), le16(7)}), transfers), 34);
  ASSERT_EQ(transfers.size(), 1u);
  DConnTRVDUMM::STransfer const& transfer = transfers[0];
  EXPECT_EQ(transfer.transferId, 7);
  // The failed reads leave numbers and enumerations untouched, so 255 here is what the record's
  // constructor set, not something from the wire.
  EXPECT_EQ(transfer.loadingType, 255u);
  EXPECT_EQ(transfer.field3, 0xFF);
  EXPECT_EQ(transfer.state, 255u);
  EXPECT_EQ(transfer.totalLength, 0u);
  EXPECT_EQ(transfer.responseCode, 255u);
  EXPECT_EQ(transfer.loadInitUnit, 255u);
  EXPECT_EQ(transfer.field13, 0);
  // The id's own default can't be seen in the slot above, where 7 replaced it, so it is checked on
  // a fresh record.
  EXPECT_EQ(DConnTRVDUMM::STransfer().transferId, 0xFFFF);

  TKXVector<DConnTRVDUMM::SMessage> messages;
  EXPECT_EQ(readFrom(concat({le32(1), le16(3)}), messages), 34);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].messageId, 3);
  EXPECT_EQ(messages[0].state, 255u);
  // The message's own id was read as 3, while its queue id lies beyond the cut and keeps the
  // default FFFF.
  EXPECT_EQ(messages[0].queueId, 0xFFFF);

  TKXVector<DConnTRVDUMM::SQueue> queues;
  EXPECT_EQ(readFrom(concat({le32(1), le16(4)}), queues), 34);
  ASSERT_EQ(queues.size(), 1u);
  EXPECT_EQ(queues[0].queueId, 4);
  EXPECT_EQ(queues[0].state, 255u);
  // A bool read on a stream in error becomes false, whatever it held.
  EXPECT_FALSE(queues[0].field4);
  // The default is true, which shows that the false above came from the failed read and not from
  // the constructor.
  EXPECT_TRUE(DConnTRVDUMM::SQueue().field4);
  EXPECT_EQ(DConnTRVDUMM::SReceiveMessage().queueId, 0);
}

// The u8 field directly after the enumeration and bool at their aligned places.
TEST(DownloadManagerTypes, TransferInWireOrder) {
  // Offsets count from the list's count, so the element starts at 4. Its u16 is followed by two
  // bytes of gap to 8, and the single byte at 12 by three to 16. The text at 24 ends at 30 and is
  // padded to 32, where the 1000 starts. The u16 6 at 56 again needs two bytes before the word at
  // 60.
  Bytes const bytes =
      concat({le32(1), le16(9), zeros(2), le32(2), byte(5), zeros(3), le32(3), le32(1),
              text("a", 2), le32(1000), le32(500), le32(0), le32(1), le32(200), le32(1), le16(6),
              zeros(2), le32(0xFFFFFFFFu), text("", 0)});
  TKXVector<DConnTRVDUMM::STransfer> transfers;
  EXPECT_EQ(readFrom(bytes, transfers), 0);
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_EQ(transfers[0].transferId, 9);
  EXPECT_EQ(transfers[0].loadingType, 2u);
  EXPECT_EQ(transfers[0].field3, 5);
  EXPECT_EQ(transfers[0].state, 3u);
  EXPECT_TRUE(transfers[0].field5);
  EXPECT_EQ(transfers[0].field6, "a");
  EXPECT_EQ(transfers[0].totalLength, 1000u);
  EXPECT_EQ(transfers[0].processedLength, 500u);
  EXPECT_TRUE(transfers[0].field10);
  EXPECT_EQ(transfers[0].responseCode, 200u);
  EXPECT_EQ(transfers[0].field13, 6);
  // FFFFFFFF is read as a signed 32-bit value, hence -1.
  EXPECT_EQ(transfers[0].field14, -1);
}

TEST(ConnectedAppsTypes, FileReceivedDefaultsToApp255) {
  DConnQLMCAB::FileReceived received;
  EXPECT_EQ(received.appId, 255u);
  EXPECT_EQ(received.fileId, 0);
  // The u16 at 4 leaves two bytes of gap before the path's count at 8. The path ends the payload,
  // so it has no padding.
  EXPECT_EQ(readFrom(concat({le32(178), le16(9), zeros(2), text("/f", 0)}), received), 0);
  EXPECT_EQ(received.appId, 178u);
  EXPECT_EQ(received.fileId, 9);
  EXPECT_EQ(received.path, "/f");
}

// Eight single bytes without padding; seven are too few.
TEST(ConnectedAppsTypes, NetworkApplicationStateIsEightBytes) {
  DConnQLMCAB::TypeNetworkApplicationState state;
  EXPECT_EQ(readFrom({1, 2, 3, 4, 5, 6, 7, 8}, state), 0);
  EXPECT_EQ(state.Button1to4, 1);
  EXPECT_EQ(state.Button29to32, 8);
  DConnQLMCAB::TypeNetworkApplicationState cut;
  // The seven bytes present are still stored before the eighth read fails, so a record read with
  // an error can be partly filled.
  EXPECT_EQ(readFrom({1, 2, 3, 4, 5, 6, 7}, cut), 34);
  EXPECT_EQ(cut.Button25to28, 7);
  // Never read, so this is the default of a new record.
  EXPECT_EQ(cut.Button29to32, 0);
}

TEST(ConnectedAppsTypes, AgentAndFileTransferStatus) {
  DConnQLMCAB::TypeCABAgentStatus agent;
  // The second id follows the enumeration at 8 without a gap, and the record ends at 10: the end
  // of a record is not padded.
  EXPECT_EQ(readFrom(concat({le16(7), zeros(2), le32(10), le16(8)}), agent), 0);
  EXPECT_EQ(agent.cabId, 7);
  EXPECT_EQ(agent.agentStatus, 10u);
  EXPECT_EQ(agent.cabId2, 8);
  DConnQLMCAB::TypeCABFileTransferStatus transfer;
  // The three words after the first gap run from 4 to 16. The u16 status at 16 then needs two
  // bytes of gap before the text's count at 20.
  EXPECT_EQ(readFrom(concat({le16(3), zeros(2), le32(1), le32(60), le32(100), le16(200), zeros(2),
                             text("x", 0)}),
                     transfer),
            0);
  EXPECT_EQ(transfer.cabId, 3);
  EXPECT_EQ(transfer.transferStatus, 1u);
  EXPECT_EQ(transfer.processedLength, 60u);
  EXPECT_EQ(transfer.totalLength, 100u);
  EXPECT_EQ(transfer.httpStatusCode, 200);
  EXPECT_EQ(transfer.field6, "x");
}

TEST(AppInstallationTypes, DefaultInstallInfoIsSixZeroWords) {
  CXPBOStream out;
  SPRdc::XPBWriteInstallInfo(out, SPRdc::InstallInfo());
  EXPECT_EQ(bytesOf(out), zeros(24));
  // Each text with its terminator, "app" and "1.0", is exactly four bytes long, so no padding is
  // needed and the two empty strings between them are bare zero counts.
  SPRdc::InstallInfo info("app", "", "", "1.0", static_cast<SPRdc::eTask>(1), true);
  CXPBOStream filled;
  SPRdc::XPBWriteInstallInfo(filled, info);
  EXPECT_EQ(bytesOf(filled),
            concat({text("app", 0), le32(0), le32(0), text("1.0", 0), le32(1), le32(1)}));
}

TEST(AppInstallationTypes, ApplicationListOfThreeStringsEach) {
  SPRdc::ApplicationList apps;
  // "/p" and "id" take three bytes with their terminator and one of padding; "2" is last and takes
  // none. All three strings belong to one element, as the count of 1 says.
  EXPECT_EQ(readFrom(concat({le32(1), text("/p", 1), text("id", 1), text("2", 0)}), apps), 0);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].path, "/p");
  EXPECT_EQ(apps[0].applicationId, "id");
  EXPECT_EQ(apps[0].version, "2");
}

// Starting at a multiple of 4: the three bytes, a gap byte, then the enumerations aligned.
TEST(AccessControlTypes, GrantAccessStatusBytesThenAlignedValues) {
  // The gap byte is AA and not zero, so the test also shows that the reader skips it without
  // looking at its value. The two lists filled here are the count 1 with the value 2, and the
  // count 2 with the values 1 and 3; the zero between them is a value of its own that is not
  // compared.
  Bytes const bytes = concat({byte(1),  byte(2),  byte(3),  byte(0xAA),   le32(5),      le32(6),
                              le32(7),  le32(1),  le32(2),  le32(0),      le32(2),      le32(1),
                              le32(3),  le32(0),  le32(0),  le32(4),      text("d", 2), le32(1),
                              byte(15), byte(16), zeros(2), text("e", 2), text("f", 0)});
  TKXVector<DConnTRVACMTypes::CGrantAccessStatus> grants;
  CXPBIStream in;
  // The list's count goes in front. It is four bytes long, so the record starts at 4 and the gaps
  // written above stay right; a prefix of another length would shift them.
  Bytes const message = concat({le32(1), bytes});
  loadBytes(in, message);
  TXPBValueReader<TKXVector<DConnTRVACMTypes::CGrantAccessStatus>>::read(in, grants);
  // Stops here on a read error, as the checks below would only compare defaults.
  ASSERT_TRUE(in.isGood());
  EXPECT_EQ(in.getRemaining(), 0u);
  ASSERT_EQ(grants.size(), 1u);
  DConnTRVACMTypes::CGrantAccessStatus const& grant = grants[0];
  EXPECT_EQ(grant.appCode, 1);
  EXPECT_EQ(grant.field2, 2);
  EXPECT_EQ(grant.field3, 3);
  EXPECT_EQ(grant.accessStateData, 5u);
  EXPECT_EQ(grant.availabilityOfAccess, 7u);
  ASSERT_EQ(grant.accessTypes.size(), 1u);
  EXPECT_EQ(grant.accessTypes[0], 2u);
  ASSERT_EQ(grant.costBearers.size(), 2u);
  EXPECT_EQ(grant.costBearers[0], 1u);
  EXPECT_EQ(grant.costBearers[1], 3u);
  EXPECT_EQ(grant.connectedDevice, 4u);
  EXPECT_EQ(grant.field13, "d");
  EXPECT_TRUE(grant.field14);
  // Two single bytes, 15 and 16, lie next to each other and share one gap of two before the next
  // text.
  EXPECT_EQ(grant.field16, 16);
  EXPECT_EQ(grant.field18, "f");
}

// The four codes the connection-data plugin shows are strings 16 to 19.
TEST(AccessControlTypes, ConnectedDeviceCodesAreStrings16To19) {
  // One element of 24 fields in wire order. The word 2 before the first "262" is field 15, so the
  // four texts after it are 16 to 19, and the closing words 5, 6 and 7 are 22 to 24.
  Bytes const bytes =
      concat({le32(1),     le32(2),        text("", 0),   le32(3),        le32(0),
              le32(4),     le32(1),        le32(2),       le32(3),        le32(1),
              le32(1),     le32(0),        le32(1),       text("op", 1),  text("", 0),
              le32(2),     text("262", 0), text("01", 1), text("262", 0), text("02", 1),
              text("", 0), text("", 0),    le32(5),       le32(6),        le32(7)});
  TKXVector<DConnTRVACMTypes::CConnectedDeviceList> devices;
  EXPECT_EQ(readFrom(bytes, devices), 0);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].device, 2u);
  EXPECT_EQ(devices[0].deviceConnector, 4u);
  EXPECT_EQ(devices[0].costBearer, 1u);
  EXPECT_EQ(devices[0].field11, false);
  EXPECT_EQ(devices[0].field12, true);
  EXPECT_EQ(devices[0].operatorName, "op");
  // The two pairs share "262" but differ in "01" and "02", so swapping the pairs would show in the
  // second value of each.
  EXPECT_EQ(devices[0].smcc, "262");
  EXPECT_EQ(devices[0].smnc, "01");
  EXPECT_EQ(devices[0].nmcc, "262");
  EXPECT_EQ(devices[0].nmnc, "02");
  EXPECT_EQ(devices[0].field24, 7u);
}

// Two single bytes, a gap of two, the enumeration, two bools and the u16: the second element
// of a list starts at 22.
TEST(TeleAppTypes, OverlayListSecondElementStartsAt22) {
  // The first element runs from 4 to 22 and takes 18 bytes. The second has its two single bytes at
  // 22 and 23, so its enumeration falls on 24 with no gap and it takes only 16. An element
  // therefore has no fixed size, and a reader can't step over one by a constant.
  Bytes const bytes = concat({le32(2), byte(1), byte(2), zeros(2), le32(3), le32(1), le32(0),
                              le16(100), byte(4), byte(5), le32(6), le32(0), le32(1), le16(200)});
  ASSERT_EQ(bytes.size(), 38u);
  TKXVector<DTeleAppCAB::TKMLOverlay> overlays;
  EXPECT_EQ(readFrom(bytes, overlays), 0);
  ASSERT_EQ(overlays.size(), 2u);
  EXPECT_EQ(overlays[0].overlayID, 1);
  EXPECT_EQ(overlays[0].displayLayer, 2);
  EXPECT_EQ(overlays[0].type, 3u);
  EXPECT_TRUE(overlays[0].available);
  EXPECT_FALSE(overlays[0].active);
  EXPECT_EQ(overlays[0].sessionID, 100);
  EXPECT_EQ(overlays[1].overlayID, 4);
  EXPECT_EQ(overlays[1].displayLayer, 5);
  EXPECT_EQ(overlays[1].type, 6u);
  EXPECT_TRUE(overlays[1].active);
  EXPECT_EQ(overlays[1].sessionID, 200);
  // The vector still holds the two elements from before; reading a count of zero must empty it and
  // not leave them.
  EXPECT_EQ(readFrom(le32(0), overlays), 0);
  EXPECT_TRUE(overlays.empty());
}

// The outer count, then each inner list with its own count.
TEST(ProvisioningTypes, PortalAccessDataSetsOfOneAndNoEntries) {
  // 2 is the number of sets. The first set has the count 1 and one record of three texts; the
  // second is only its count of 0, which must still give an empty list in its place.
  Bytes const bytes = concat({le32(2), le32(1), text("a", 2), text("b", 2), text("c", 2), le32(0)});
  TKXVector<TKXVector<DConnTRVProvisioningTypes::PortalAccessData>> sets;
  EXPECT_EQ(readFrom(bytes, sets), 0);
  ASSERT_EQ(sets.size(), 2u);
  ASSERT_EQ(sets[0].size(), 1u);
  EXPECT_EQ(sets[0][0].field1, "a");
  EXPECT_EQ(sets[0][0].field3, "c");
  EXPECT_TRUE(sets[1].empty());
}

// A plain list of configuration parameters, and the attempt's enumerations around its strings.
TEST(ProvisioningTypes, ConfigParamsAndAttempt) {
  TKXVector<DConnTRVProvisioningTypes::ConfigData> params;
  // Name and value follow each other as plain texts: "k" is padded by two bytes, "v" ends the
  // payload.
  EXPECT_EQ(readFrom(concat({le32(1), text("k", 2), text("v", 0)}), params), 0);
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].name, "k");
  EXPECT_EQ(params[0].value, "v");
  DConnTRVProvisioningTypes::TProvisioningAttempt attempt;
  // Two words, the text "t" padded to a multiple of 4, three zero words, then the enumerations 2
  // and 3. A text skipped or added in the reader would shift the last two, which is why they have
  // values different from the first.
  EXPECT_EQ(readFrom(concat({le32(1), le32(0), text("t", 2), le32(0), le32(0), le32(0), le32(2),
                             le32(3)}),
                     attempt),
            0);
  EXPECT_EQ(attempt.attemptResult, 1u);
  EXPECT_EQ(attempt.lastSuccessfulAttemptTime, "t");
  EXPECT_EQ(attempt.provDataState, 2u);
  EXPECT_EQ(attempt.otaTrigger, 3u);
}

}  // namespace
