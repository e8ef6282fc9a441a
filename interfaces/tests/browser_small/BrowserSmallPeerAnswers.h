#pragma once

#include <gtest/gtest.h>

#include "interfaces/browser/BpcPluginContoller.h"
#include "interfaces/browser/BpcPluginContollerServiceCodec.h"
#include "interfaces/browser/BpcSocialmediaServiceCodec.h"
#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "platform/xpb/XPBTypes.h"
#include "testing/services/CTestService.h"

// Peer answers that the proxy tests and the invoker tests share.

// Memory consumption (request 5): 1000 of 4000 used, for the plugin id asked about.
inline void answerMemoryConsumption(CTestService& service, CReceivedRequest const& request) {
  CXPBIStream in;
  request.open(in);
  int pluginId = 0;
  BpcPluginContollerServiceCodec::readRequestMemoryConsumption(in, pluginId);
  CXPBOStream out;
  BpcPluginContollerServiceCodec::writeResponseMemoryConsumption(out, pluginId, 1000, 4000);
  service.respond(request, BpcPluginContoller::UPD_ID_responseMemoryConsumption, out);
}

// The apps icon (request 0), expected as ("/mnt/icon.png", true, 5): refused as busy.
inline void refuseBrowserAppsIcon(CTestService& service, CReceivedRequest const& request) {
  CXPBIStream in;
  request.open(in);
  CKXString path;
  bool flag = false;
  int pluginId = 0;
  BpcSocialmediaServiceCodec::readRequestSetBrowserAppsIcon(in, path, flag, pluginId);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(path, "/mnt/icon.png");
  EXPECT_TRUE(flag);
  EXPECT_EQ(pluginId, 5);
  service.fail(request, XPB::RESULT_BUSY);
}
