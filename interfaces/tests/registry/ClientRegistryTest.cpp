// The library's nineteen clients: created in registry order, found by interface at their
// position, each on its interface's service under its head-unit role.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XPB/core/CXPBClientConnection.h"
#include "interfaces/ClientRegistry.h"
#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserPluginXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserXPBProxy.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"
#include "interfaces/vehicle/CDCARQLMPiaOnlineProfileControlXPBProxy.h"
#include "interfaces/vehicle/CDConnQLMCABXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVACMPlusPlusXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVDUMMXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVProvDataModuleXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputStreamingXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputXPBProxy.h"
#include "interfaces/vehicle/CDTeleAppCABXPBProxy.h"
#include "interfaces/vehicle/CSPRdcXPBProxy.h"
#include "interfaces/vehicle/CSPTavikXPBProxy.h"
#include "interfaces/vehicle/CSPUssoXPBProxy.h"
#include "platform/kx/testing/CKXTraceCapture.h"

namespace {

// One row of the registry: how to find its client, and what its proxy must say.
struct SRow {
  // Plain function pointers hide the proxy type, so rows for different interfaces fit into one
  // vector.
  CXPBClientBase* (*find)(CXPBClientConnection& connection);
  CXPBClient* (*proxyOf)(CXPBClientBase* client);
  char const* serviceName;
  char const* roleName;
};

// Looks the client up by its proxy type, independently of its position; the test then compares the
// result with the client at the row's index.
template <class P>
CXPBClientBase* find(CXPBClientConnection& connection) {
  return connection.getXPBClient<P>();
}

// The cast is unchecked: the client must really be a TXPBClient<P>. This holds because row() pairs
// find and proxyOf for the same P, and the test passes only what the row's own find returned,
// after checking it for null.
template <class P>
CXPBClient* proxyOf(CXPBClientBase* client) {
  return static_cast<TXPBClient<P>*>(client)->getCallTarget();
}

// P is named once per row, which keeps the lookup and the cast on the same type.
template <class P>
SRow row(char const* serviceName, char const* roleName) {
  return {&find<P>, &proxyOf<P>, serviceName, roleName};
}

// The table's order; the roles of browser 1, the head unit's GAV browser.
std::vector<SRow> const kRegistry = {
    row<CDSCPBrowserXPBProxy>("DSCPBrowser", "DSCPBrowser_GAV"),
    row<CDSCPBrowserPluginXPBProxy>("DSCPBrowserPlugin", "BrowserPluginCtrl"),
    row<CDConnTRVFennickXPBProxy>("DConnTRVFennick", "FennickXPB"),
    row<CSPMainBrowserPresCtrlXPBProxy>("SPMainBrowserPresCtrl", "Browser"),
    row<CBpcSocialmediaXPBProxy>("BpcSocialmedia", "BpcSocialmedia"),
    row<CBrowserPluginControlsXPBProxy>("BrowserPluginControls", "Fennick"),
    row<CBpcPluginContollerXPBProxy>("BpcPluginContoller", "BpcPluginController"),
    row<CDConnTRVACMPlusPlusXPBProxy>("DConnTRVACMPlusPlus", "ACMPlusPlus"),
    row<CDConnQLMCABXPBProxy>("DConnQLMCAB", "Cab"),
    row<CDTeleAppCABXPBProxy>("DTeleAppCAB", "CabInt"),
    row<CDConnTRVDUMMXPBProxy>("DConnTRVDUMM", "DUMM"),
    row<CBpcSearchSpellerXPBProxy>("BpcSearchSpeller", "BpcSearchSpeller"),
    row<CDConnTRVProvDataModuleXPBProxy>("DConnTRVProvDataModule", "ProvDataModuleQLM"),
    row<CSPRdcXPBProxy>("SPRdc", "RDC"),
    row<CSPTavikXPBProxy>("SPTavik", "Tavik"),
    row<CDMMQLMAuxiliaryInputXPBProxy>("DMMQLMAuxiliaryInput", "AuxInVD1"),
    row<CDMMQLMAuxiliaryInputStreamingXPBProxy>("DMMQLMAuxiliaryInputStreaming", "AuxInVDStream1"),
    row<CDCARQLMPiaOnlineProfileControlXPBProxy>("DCARQLMPiaOnlineProfileControl",
                                                 "PortationMaster"),
    row<CSPUssoXPBProxy>("SPUsso", "Usso"),
};

// Adding, removing or moving a client in the library means changing kRegistry, the literal 19 and
// the two trace texts here together.
TEST(ClientRegistry, NineteenClientsInTableOrder) {
  EXPECT_EQ(CXPBClientCreator::getClientCreators().size(), 19u);
  // The capture has to exist before the connection, because the clients are created, and the two
  // messages traced, while the connection is being constructed.
  CKXTraceCapture capture;
  CXPBClientConnection connection("Fennick");
  EXPECT_EQ(capture.count("Vor_FK_XPB Creating 19 XPB clients"), 1u);
  EXPECT_EQ(capture.count("Vor_FK_XPB Created 19 XPB clients"), 1u);
  TKXVector<CXPBClientBase*> const& clients = connection.getClients();
  // A fatal check, since the loop indexes clients with the positions of kRegistry.
  ASSERT_EQ(clients.size(), kRegistry.size());
  for (size_t k = 0; k < kRegistry.size(); ++k) {
    SRow const& r = kRegistry[k];
    // Adds the service name to each failure inside the loop, which would otherwise show only a
    // shared line.
    SCOPED_TRACE(r.serviceName);
    CXPBClientBase* const client = r.find(connection);
    ASSERT_NE(client, nullptr);
    // The same object must be reached by type and by index; this is what ties the creation order
    // to the table.
    EXPECT_EQ(client, clients[k]);
    CXPBClient* const proxy = r.proxyOf(client);
    // Also fatal, because the next two checks call through the pointer.
    ASSERT_NE(proxy, nullptr);
    EXPECT_STREQ(proxy->getServiceName(), r.serviceName);
    EXPECT_STREQ(proxy->getRoleName(), r.roleName);
  }
  // Checked after the loop so that it covers all the lookups made in it: none may have traced a
  // miss.
  EXPECT_EQ(capture.count("Vor_FK_XPB Client not found"), 0u);
}

}  // namespace
