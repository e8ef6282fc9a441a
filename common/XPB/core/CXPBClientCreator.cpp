/*
 * Keeps the registry that turns every linked-in creator into a client. The constructor and
 * destructor enter and remove the creator in one shared list, and createAllClients walks that list
 * for a given connection. No lock is taken here, so creators must not come or go during the walk.
 */
#include "common/XPB/core/CXPBClientCreator.h"

#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_XPB_CXPBClientCreator
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, createAllClients);

CXPBClientCreator::CXPBClientCreator() {
  getClientCreators().push_back(this);
}

CXPBClientCreator::~CXPBClientCreator() {
  getClientCreators().remove(this);
}

TKXVector<CXPBClientCreator*>& CXPBClientCreator::getClientCreators() {
  // Built by the first creator, so destroyed after every creator has left it.
  static TKXVector<CXPBClientCreator*> sCreators;
  return sCreators;
}

TKXVector<CXPBClientBase*> CXPBClientCreator::createAllClients(CXPBConnection& connection) {
  CKXTraceScope scope(KX_SCOPE(createAllClients));
  TKXVector<CXPBClientCreator*>& creators = getClientCreators();
  scope.sendFormattedMessage("Vor_FK_XPB Creating %d XPB clients",
                             static_cast<int>(creators.size()));
  TKXVector<CXPBClientBase*> clients(static_cast<int>(creators.size()));
  for (int i = 0; i < static_cast<int>(creators.size()); ++i) {
    CXPBClientCreator** creator = creators.get(i);
    // get() yields a pointer to the list slot, hence the double dereference. Pushing nullptr keeps
    // result i matched to creator i.
    clients.push_back(creator != nullptr ? (*creator)->createClient(connection) : nullptr);
  }
  scope.sendFormattedMessage("Vor_FK_XPB Created %d XPB clients", static_cast<int>(clients.size()));
  return clients;
}
