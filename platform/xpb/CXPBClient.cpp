/*
 * Gives a bus client its default behaviour: the callbacks here do nothing until a derived class
 * overrides them, subscription calls go on to the bus with this client as the subscriber, and
 * destruction takes the client off its connection.
 */
#include "platform/xpb/CXPBClient.h"

#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBConnection.h"

CXPBClient::CXPBClient(char const* serviceName, char const* roleName, int majorVersion,
                       int minorVersion)
    : mServiceName(serviceName),
      mRoleName(roleName),
      mMajorVersion(static_cast<unsigned short>(majorVersion)),
      mMinorVersion(static_cast<unsigned short>(minorVersion)),
      mChannel(*this) {}

// The derived part is already gone here, so a releaseInternalEvent() triggered by remove() reaches
// the empty base version and not the override.
CXPBClient::~CXPBClient() {
  CXPBConnection* connection = getConnection();
  if (connection != nullptr) connection->remove(*this);
}

char const* CXPBClient::getUpdateIDString(unsigned int /*updateId*/) {
  return "";
}

void CXPBClient::processInternalEvent(int /*code*/, void* /*data*/) {}

void CXPBClient::processResponse(CXPBIStream& /*stream*/) {}

void CXPBClient::releaseInternalEvent(int /*code*/, void* /*data*/) {}

bool CXPBClient::setNotification(unsigned int updateId) {
  return CXPBBus::setNotification(*this, updateId, true);
}

bool CXPBClient::clearNotification(unsigned int updateId) {
  return CXPBBus::setNotification(*this, updateId, false);
}
